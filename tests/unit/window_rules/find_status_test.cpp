#include "window_rules/find_status.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(FindPosition, SaysHowManyMatchesAndStandsOnTheFirst) {
  const std::vector<std::pair<unsigned, std::string>> cases = {
      {0, "Keine Treffer"},
      {1, "1 von 1"},
      {7, "1 von 7"},
      {1000, "1 von 1000"},
      {1001, "Mehr als 1000 Treffer"},
      {UINT_MAX, "Mehr als 1000 Treffer"},
  };
  for (const auto& [matches, text] : cases) {
    SCOPED_TRACE(matches);
    FindPosition position;
    position.search(false);
    EXPECT_EQ(position.status(), "");
    position.answered(matches);
    EXPECT_EQ(position.status(), text);
    EXPECT_EQ(position.nothing_found(), matches == 0);
  }
}

// Forward and back go round the count, also with a step taken before the count came; the
// answers to steps, which count only the current match, leave the count alone.
TEST(FindPosition, StepsGoRoundTheCount) {
  FindPosition position;
  position.search(false);
  EXPECT_TRUE(position.previous());
  position.answered(3);
  position.answered(1);
  EXPECT_EQ(position.status(), "3 von 3");
  const std::vector<std::pair<bool, std::string>> steps = {
      {true, "1 von 3"}, {true, "2 von 3"},  {true, "3 von 3"},
      {true, "1 von 3"}, {false, "3 von 3"}, {false, "2 von 3"},
  };
  for (const auto& [forward, text] : steps) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(forward ? position.next() : position.previous());
    position.answered(1);
    EXPECT_EQ(position.status(), text);
  }
  // A single match stays where it is.
  position.search(false);
  position.answered(1);
  position.next();
  EXPECT_EQ(position.status(), "1 von 1");
}

// While the user types, the answers to the older texts come in after the newer texts were
// asked for: only the answer to the newest text gives the count.
TEST(FindPosition, OnlyTheNewestSearchGivesTheCount) {
  FindPosition position;
  position.search(false);  // "a"
  position.search(false);  // "ap"
  position.search(false);  // "apf"
  position.answered(9);
  position.answered(4);
  EXPECT_EQ(position.status(), "");
  EXPECT_FALSE(position.nothing_found());
  position.answered(0);
  EXPECT_EQ(position.status(), "Keine Treffer");
  EXPECT_TRUE(position.nothing_found());
  // An answer nobody asked for changes nothing.
  position.answered(5);
  EXPECT_EQ(position.status(), "Keine Treffer");
}

// An empty text ends the search: no steps are asked for, and a late answer is not shown.
TEST(FindPosition, EmptyTextEndsTheSearch) {
  FindPosition position;
  EXPECT_FALSE(position.next());
  position.search(false);
  position.search(true);
  EXPECT_FALSE(position.next());
  EXPECT_FALSE(position.previous());
  position.answered(4);
  EXPECT_EQ(position.status(), "");
  EXPECT_FALSE(position.nothing_found());
  position.search(false);
  position.answered(2);
  EXPECT_EQ(position.status(), "1 von 2");
}

}  // namespace
}  // namespace verdanta::window_rules
