/*
 * Checks that 100 percent gives no text and other values give the number, a no-break space and a
 * percent sign, so that a line break cannot part them.
 */
#include "window_rules/zoom_indicator.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(ZoomIndicator, NamesEveryZoomButTheNormalOne) {
  const std::vector<std::pair<int, std::optional<std::string>>> cases = {
      {100, std::nullopt}, {110, "110\u00A0%"}, {90, "90\u00A0%"},
      {50, "50\u00A0%"},   {300, "300\u00A0%"},
  };
  for (const auto& [percent, text] : cases) {
    EXPECT_EQ(zoom_indicator_text(percent), text) << percent;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
