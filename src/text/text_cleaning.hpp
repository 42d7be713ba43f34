#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace verdanta::text {

// Drops control, zero-width and direction characters, keeps the first `limit` characters
// (Unicode scalar values) of the rest and trims white space at both ends. Never fails.
std::string clean_text(std::string_view text, std::size_t limit);

// Trims Unicode White_Space at both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace verdanta::text
