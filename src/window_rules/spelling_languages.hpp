#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verdanta::window_rules {

// The dictionaries that text fields are checked with: the user's languages in the order of the
// locale names (e.g. "de_AT.UTF-8" gives "de_AT"; a bare "de" or "en" means German of Germany
// and American English), then German and English, each once. "C" and "POSIX" name no language,
// and anything that is not a language with an optional region is left out.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

}  // namespace verdanta::window_rules
