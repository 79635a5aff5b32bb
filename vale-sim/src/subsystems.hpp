#pragma once
// The six simulation subsystems, in the order the core drives them.

#include "subsystems/animals.hpp"
#include "subsystems/events.hpp"
#include "subsystems/hazards.hpp"
#include "subsystems/mallo.hpp"
#include "subsystems/plants.hpp"
#include "subsystems/visitors.hpp"
#include "vale_sim/subsystem.hpp"
