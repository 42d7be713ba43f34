/*
 * Turns locale names into a list of dictionary names without repeats. Each name is reduced by
 * language_of, which returns an empty string for what it cannot use, and the add step drops those
 * and duplicates. German and English come last, so the list is never empty and the user's own
 * languages keep precedence.
 */
#include "window_rules/spelling_languages.hpp"

#include <algorithm>

namespace verdanta::window_rules {

namespace {

bool all_of_range(std::string_view text, char low, char high) {
  return std::all_of(text.begin(), text.end(), [=](char c) { return c >= low && c <= high; });
}

// "ll" or "ll_CC" (two or three lower-case letters, two upper-case ones), without the encoding
// or modifier that may follow; nothing for any other name.
std::string language_of(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  const auto underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  // The length check also catches an empty language, which all_of_range alone would accept.
  if (language.size() < 2 || language.size() > 3 || !all_of_range(language, 'a', 'z')) {
    return "";
  }
  if (underscore == std::string_view::npos) {
    if (language == "de") {
      return "de_DE";
    }
    if (language == "en") {
      return "en_US";
    }
    return std::string(language);
  }
  // "de_" leaves an empty region and is refused, not treated as a bare "de".
  const std::string_view region = name.substr(underscore + 1);
  if (region.size() != 2 || !all_of_range(region, 'A', 'Z')) {
    return "";
  }
  return std::string(name);
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
  std::vector<std::string> languages;
  const auto add = [&](std::string language) {
    if (!language.empty() &&
        std::find(languages.begin(), languages.end(), language) == languages.end()) {
      languages.push_back(std::move(language));
    }
  };
  for (const auto name : locale_names) {
    add(language_of(name));
  }
  // For "de_AT.UTF-8", "en" and "C" the result is de_AT, en_US, de_DE; the final en_US is already
  // there.
  add("de_DE");
  add("en_US");
  return languages;
}

}  // namespace verdanta::window_rules
