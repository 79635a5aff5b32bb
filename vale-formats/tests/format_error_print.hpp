#pragma once
// Failed expectations show a format error by its message.

#include <ostream>

#include "vale_formats/format_error.hpp"

namespace vale_formats {
inline void PrintTo(const FormatError& e, std::ostream* os) { *os << e.message(); }
}  // namespace vale_formats
