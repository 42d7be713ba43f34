#pragma once

#include <string>
#include <string_view>

namespace verdanta::url {

// The code point sets that URL components escape, each a superset of the one before it
// (special_query and path both extend query).
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(char32_t c, EncodeSet set);

// Appends c as UTF-8, each byte as %XX (upper-case hex) when c is in the set.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);

// Bytes with every valid %XX replaced by the byte it names; a lone '%' stays.
std::string percent_decode(std::string_view input);

}  // namespace verdanta::url
