#include "window_rules/find_status.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(FindStatus, SaysHowManyMatches) {
  const std::vector<std::pair<unsigned, std::string>> cases = {
      {0, "Keine Treffer"},
      {1, "1 Treffer"},
      {7, "7 Treffer"},
      {1000, "1000 Treffer"},
      {1001, "Mehr als 1000 Treffer"},
      {UINT_MAX, "Mehr als 1000 Treffer"},
  };
  for (const auto& [matches, text] : cases) {
    EXPECT_EQ(find_status(matches), text);
  }
}

}  // namespace
}  // namespace verdanta::window_rules
