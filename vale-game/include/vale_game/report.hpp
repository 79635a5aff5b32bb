#pragma once

#include <string>

#include "vale_base/error.hpp"

namespace vale_game {

// The report of a fatal error on standard error: "Error: " and the message, then
// the causes under "Caused by:" (one indented, several numbered).
std::string format_error_report(const vale_base::Error& error);

}  // namespace vale_game
