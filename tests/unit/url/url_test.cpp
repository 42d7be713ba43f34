// What the shared URL data cannot show: byte input that is not UTF-8, and the strict domain form.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.hpp"

namespace verdanta::url {
namespace {

struct Row {
  std::string input;
  std::optional<std::string> expected;  // nothing = refused
};

TEST(Url, ReadsIllFormedUtf8AsReplacementCharacters) {
  const Row rows[] = {
      {"https://x/\xFF", "https://x/%EF%BF%BD"},
      // A truncated sequence is one error; the byte after it is read on its own.
      {"https://x/\xE2\x82"
       "a",
       "https://x/%EF%BF%BDa"},
      // An encoded surrogate is not a scalar value: three errors.
      {"https://x/?\xED\xA0\x80", "https://x/?%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"https://x/#\xC0\xAF", "https://x/#%EF%BF%BD%EF%BF%BD"},
      // U+FFFD is never part of a domain.
      {"https://\xC3/", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto url = parse(row.input);
    EXPECT_EQ(url ? std::optional(url->href()) : std::nullopt, row.expected) << row.input;
  }
}

TEST(Url, StrictDomainsFollowDnsRules) {
  const std::string label63(63, 'a');
  const struct {
    std::string domain;
    std::optional<std::string> lenient;
    std::optional<std::string> strict;
  } rows[] = {
      {"B\xC3\xBC"
       "cher.Example",
       "xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"a_b.example", "a_b.example", std::nullopt},
      {"a..b", "a..b", std::nullopt},
      {label63 + ".example", label63 + ".example", label63 + ".example"},
      {label63 + "a.example", label63 + "a.example", std::nullopt},
      {"a%b", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(domain_to_ascii(row.domain), row.lenient) << row.domain;
    EXPECT_EQ(domain_to_ascii(row.domain, true), row.strict) << row.domain;
  }
}

}  // namespace
}  // namespace verdanta::url
