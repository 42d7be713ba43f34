#pragma once

#include <string>
#include <string_view>

namespace verdanta::profiles {

// A fresh id: 24 lowercase hexadecimal digits from 12 random bytes. Ids name server windows
// and browser-data folders, so they must not be guessable.
std::string new_id();

// Exactly 24 ASCII hexadecimal digits, in either case. Anything else could name a path outside
// the browser-data folders.
bool is_valid_id(std::string_view text);

}  // namespace verdanta::profiles
