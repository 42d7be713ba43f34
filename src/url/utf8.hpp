#pragma once

#include <string>
#include <string_view>

namespace verdanta::url {

// Code points of UTF-8 text; every ill-formed sequence becomes one U+FFFD, so the result holds
// only scalar values, like the string a browser hands to its URL parser.
std::u32string decode_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

std::string encode_utf8(std::u32string_view code_points);

}  // namespace verdanta::url
