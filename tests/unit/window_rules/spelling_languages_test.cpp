/*
 * Runs lists of locale names through spelling_languages and compares whole vectors, so order and
 * duplicates count as much as content. The user's languages lead, and de_DE and en_US are expected
 * in each result, even for an empty list.
 */
#include "window_rules/spelling_languages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(SpellingLanguages, UserLanguagesFirstThenGermanAndEnglish) {
  struct Case {
    std::vector<std::string_view> locale;
    std::vector<std::string> languages;
  };
  // Codeset and modifier suffixes are gone from the results. In the en_GB case en_US moves ahead
  // of de_DE, while fr_CH keeps a bare fr.
  const std::vector<Case> cases = {
      {{"C"}, {"de_DE", "en_US"}},
      {{}, {"de_DE", "en_US"}},
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE", "en_US"}},
      {{"de_AT.UTF-8", "de_AT", "de", "C"}, {"de_AT", "de_DE", "en_US"}},
      {{"en_GB.UTF-8", "en_GB", "en", "C"}, {"en_GB", "en_US", "de_DE"}},
      {{"fr_CH.UTF-8@euro", "fr_CH", "fr", "C"}, {"fr_CH", "fr", "de_DE", "en_US"}},
      {{"sr_RS@latin", "sr", "POSIX"}, {"sr_RS", "sr", "de_DE", "en_US"}},
      // Names that are no language are left out.
      {{"../../etc", "DE_de", "de_de", "d", "deutsch", "de_DEU", "", "_DE", "de_"},
       {"de_DE", "en_US"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spelling_languages(c.locale), c.languages)
        << ::testing::PrintToString(std::vector<std::string>(c.locale.begin(), c.locale.end()));
  }
}

}  // namespace
}  // namespace verdanta::window_rules
