/*
 * Checks how an unread count is read, limited, chosen and summed. A count comes from a window
 * title or as a number, both capped at kMostUnread; WindowUnread picks between badge and title,
 * and UnreadTotal adds up windows by key.
 */
#include "window_rules/unread_count.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(UnreadCount, TitlesCountOnlyWithALeadingNumberInParenthesesAndASpace) {
  struct Case {
    std::string title;
    std::optional<std::int64_t> count;
  };
  // The thirty-digit number has to end at the cap instead of overflowing the 64-bit count. Only
  // ASCII digits count, so the two-byte Arabic digit gives nothing.
  const std::vector<Case> cases = {
      {"(3) Posteingang", 3},
      {"(0) Posteingang", 0},
      {"(007) Agent", 7},
      {"(99999) Viel", 99999},
      {"(100000) Mehr", kMostUnread},
      {"(123456789012345678901234567890) Überlauf", kMostUnread},
      {"Posteingang (3)", std::nullopt},
      {"(3)Posteingang", std::nullopt},
      {"(3)", std::nullopt},
      {"() leer", std::nullopt},
      {"(-3) negativ", std::nullopt},
      {"(3.5) halb", std::nullopt},
      {"(drei) Wort", std::nullopt},
      {" (3) eingerückt", std::nullopt},
      {"(\xd9\xa3) arabische Ziffer", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(title_unread(c.title), c.count) << c.title;
  }
}

TEST(UnreadCount, PageNumbersAreClamped) {
  struct Case {
    double given;
    std::int64_t kept;
  };
  // Fractions are cut, not rounded: 5.9 gives 5. Infinity and NaN must be caught before the
  // conversion, since casting them to an integer is undefined in C++.
  const std::vector<Case> cases = {
      {0, 0},
      {5, 5},
      {5.9, 5},
      {-1, 0},
      {-0.0, 0},
      {99999, 99999},
      {100000, kMostUnread},
      {1e300, kMostUnread},
      {std::numeric_limits<double>::infinity(), kMostUnread},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clamp_unread(c.given), c.kept) << c.given;
  }
}

TEST(UnreadCount, TheBadgeOnceSetOutranksTheTitleEvenAtZero) {
  // An unset badge lets the title's 4 through, but a badge of 0 is a set value and hides it.
  WindowUnread unread{.badge = std::nullopt, .title = 4};
  EXPECT_EQ(unread.shown(), 4);
  unread.badge = 2;
  EXPECT_EQ(unread.shown(), 2);
  unread.badge = 0;  // cleared
  EXPECT_EQ(unread.shown(), 0);
}

TEST(UnreadCount, TheTitleShowsTheCountInFrontOnlyWhenThereIsOne) {
  EXPECT_EQ(title_with_unread(3, "Büro – server.example · Verdanta"),
            "(3) Büro – server.example · Verdanta");
  EXPECT_EQ(title_with_unread(0, "Büro"), "Büro");
}

TEST(UnreadCount, TheTotalSumsOpenWindowsClampedAndForgetsClosedOnes) {
  UnreadTotal total;
  EXPECT_TRUE(total.set("server-a", 3));
  EXPECT_FALSE(total.set("server-a", 3));
  EXPECT_TRUE(total.set("server-b", 4));
  EXPECT_EQ(total.total(), 7);
  EXPECT_TRUE(total.set("server-a", 0));
  EXPECT_EQ(total.total(), 4);
  // False, because server-a already counted 0 and the sum stays 4: the result tells whether the
  // capped total changed, not whether the key was there.
  EXPECT_FALSE(total.forget("server-a"));
  EXPECT_TRUE(total.set("server-a", kMostUnread));
  EXPECT_EQ(total.total(), kMostUnread);
  // Past the cap a change does not show on the desktop.
  EXPECT_FALSE(total.set("server-b", 5));
  // The 5 for server-b was stored although its set returned false, so the total drops from the cap
  // to 5 here.
  EXPECT_TRUE(total.forget("server-a"));
  EXPECT_EQ(total.total(), 5);
  EXPECT_TRUE(total.forget("server-b"));
  EXPECT_EQ(total.total(), 0);
}

}  // namespace
}  // namespace verdanta::window_rules
