#pragma once
// Writes animation definitions as the archives store them, for tests.

#include <cstdint>
#include <vector>

#include "vale_formats/animation.hpp"

namespace vale_test {

// The definition's text with every keyword in its canonical form, one line per
// field present (in field order), then the unknown keys; CR LF line ends.
// `keyword_variants` and the line numbers are not written: a definition read
// back from this text has none of the former and its own line numbers.
// Texts are written as given, so keep them ASCII.
std::vector<std::uint8_t> write_animation_def(const vale_formats::AnimationDef& def);

}  // namespace vale_test
