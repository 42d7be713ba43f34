/*
 * Checks stepping through a fixed series of zoom percentages and storing a step as text. zoom_in
 * and zoom_out move to a neighbouring step, and read_zoom_level accepts only what names a step
 * exactly, so a damaged text gives nullopt and not a nearby value.
 */
#include "window_rules/zoom_level.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(ZoomLevel, StepsUpAndDownAndStopsAtTheEnds) {
  struct Case {
    int from;
    int in;
    int out;
  };
  // At an end the step repeats: 300 zooms in to 300. Values outside the range land on the nearest
  // end in both directions, so 10 gives 50 even when zooming out.
  const std::vector<Case> cases = {
      {100, 110, 90},
      {90, 100, 80},
      {110, 125, 100},
      {50, 67, 50},
      {300, 300, 250},
      {67, 75, 50},
      {250, 300, 200},
      // A value between steps goes to the neighbouring step, never past it.
      {105, 110, 100},
      {10, 50, 50},
      {900, 300, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(zoom_in(c.from), c.in);
    EXPECT_EQ(zoom_out(c.from), c.out);
  }
}

TEST(ZoomLevel, ReadsOnlyAStepInDigits) {
  struct Case {
    std::string text;
    std::optional<int> percent;
  };
  // At most one trailing newline is accepted. The NUL case passes its length, as a plain literal
  // would stop after "12".
  const std::vector<Case> cases = {
      {"125\n", 125},
      {"125", 125},
      {"50\n", 50},
      {"300", 300},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"120\n", std::nullopt},  // not a step
      {"0", std::nullopt},
      {"0125", std::nullopt},  // a second spelling of a step
      {"050\n", std::nullopt},
      {"1250", std::nullopt},
      {"+125", std::nullopt},
      {"-50", std::nullopt},
      {"1.25", std::nullopt},
      {" 125", std::nullopt},
      {"125\n\n", std::nullopt},
      {"125\r\n", std::nullopt},
      {std::string("12\0", 3), std::nullopt},
      {std::string(1 << 20, '1'), std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    // Keeps the case of a million digits from flooding the failure output.
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(read_zoom_level(c.text), c.percent);
  }
}

TEST(ZoomLevel, EveryStepWrittenReadsBack) {
  for (int percent = 50;; percent = zoom_in(percent)) {
    EXPECT_EQ(read_zoom_level(zoom_level_text(percent)), percent);
    // The top step is its own successor, so the loop ends there, after that step has been checked.
    if (percent == zoom_in(percent)) {
      break;
    }
  }
}

}  // namespace
}  // namespace verdanta::window_rules
