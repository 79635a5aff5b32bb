#pragma once
// The six simulation subsystems, in the order the core drives them.

#include "vale_sim/subsystem.hpp"
#include "vale_sim/subsystems/animals.hpp"
#include "vale_sim/subsystems/events.hpp"
#include "vale_sim/subsystems/hazards.hpp"
#include "vale_sim/subsystems/mallo.hpp"
#include "vale_sim/subsystems/plants.hpp"
#include "vale_sim/subsystems/visitors.hpp"
