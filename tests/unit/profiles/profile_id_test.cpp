/*
 * Checks the rules for profile ids and color names. An id is 24 hexadecimal digits; new_id
 * produces lowercase ones, while is_valid_id accepts capitals as well.
 */
#include "profiles/profile_id.hpp"

#include <gtest/gtest.h>

#include "profiles/colors.hpp"
#include "temp_folder.hpp"

namespace verdanta::profiles {
namespace {

TEST(ProfileId, NewIdsAreLowercaseHexAndDiffer) {
  const std::string first = new_id();
  const std::string second = new_id();
  EXPECT_EQ(first.size(), 24u);
  EXPECT_TRUE(testing::is_lowercase_hex(first)) << first;
  EXPECT_TRUE(is_valid_id(first));
  EXPECT_NE(first, second);
}

TEST(ProfileId, Validity) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The path row is exactly 24 characters long, so a length check alone would let it through,
  // although ids serve as folder names. The last row has 24 characters but 25 bytes.
  const Case cases[] = {
      {"0123456789abcdef01234567", true},  {"0123456789ABCDEF01234567", true},
      {"0123456789abcdef0123456", false},  {"0123456789abcdef012345678", false},
      {"0123456789abcdef0123456g", false}, {"", false},
      {"../../../../../../etc/xx", false}, {"0123456789abcdef0123456\xC3\xA4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_id(c.text), c.valid) << c.text;
  }
}

TEST(Colors, OnlyTheSixNamesExactly) {
  for (const std::string_view name : {"blue", "green", "red", "violet", "orange", "slate"}) {
    EXPECT_TRUE(is_known_color(name)) << name;
  }
  // Case and surrounding blanks count, so callers have to trim and lowercase a color beforehand.
  for (const std::string_view name : {"pink", "Blue", " blue", "blue ", "", "grey"}) {
    EXPECT_FALSE(is_known_color(name)) << name;
  }
  EXPECT_TRUE(is_known_color(kDefaultColor));
}

}  // namespace
}  // namespace verdanta::profiles
