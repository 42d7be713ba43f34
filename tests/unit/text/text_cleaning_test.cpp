#include "text/text_cleaning.hpp"

#include <gtest/gtest.h>

#include <string>

namespace verdanta::text {
namespace {

struct Row {
  std::string input;
  std::size_t limit;
  std::string expected;
};

class TextCleaning : public testing::TestWithParam<Row> {};

TEST_P(TextCleaning, DropsCutsAndTrims) {
  const Row& row = GetParam();
  EXPECT_EQ(clean_text(row.input, row.limit), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextCleaning,
    testing::Values(
        Row{"  Büro  ", 40, "Büro"}, Row{std::string(50, 'a'), 40, std::string(40, 'a')},
        // The cut comes first, so the trailing blanks it leaves are trimmed away afterwards.
        Row{"a" + std::string(39, ' ') + "b", 40, "a"},
        // Dropped characters do not count against the limit.
        Row{"Te\u200bam" + std::string(36, 'x') + "\u202e", 40, "Team" + std::string(36, 'x')},
        Row{"\u200b\u200b\u200bab", 2, "ab"}, Row{"A\tB", 40, "AB"},
        Row{"A\u00a0B", 40, "A\u00a0B"}, Row{"\u00a0AB\u00a0", 40, "AB"},
        Row{" \u200b\t\u2066 \u3000\u2069", 40, ""}, Row{"", 40, ""},
        // The limit counts characters, not bytes.
        Row{"äöüß", 3, "äöü"}, Row{"\U0001F600\U0001F600", 1, "\U0001F600"},
        Row{"a\u007fb\u0085c\u009fd", 40, "abcd"}, Row{"\ufeffa", 40, "\ufeffa"},
        Row{"a\u200e\u200f\u202a\u202b\u202c\u202d\u2067\u2068b", 40, "ab"},
        Row{"Version 1.2\n", 32, "Version 1.2"}, Row{"1.2\n3", 32, "1.23"}));

TEST(TrimWhiteSpace, TrimsOnlyTheEnds) {
  EXPECT_EQ(trim_white_space("\u2000 a \u3000 b\u202f\u2029"), "a \u3000 b");
  EXPECT_EQ(trim_white_space("\u200ba"), "\u200ba");  // zero-width space is not white space
}

}  // namespace
}  // namespace verdanta::text
