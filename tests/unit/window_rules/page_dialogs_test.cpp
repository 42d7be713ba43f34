#include "window_rules/page_dialogs.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace verdanta::window_rules {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct ManualClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  Clock clock() {
    return [this] { return now; };
  }
};

TEST(UserInput, CountsForFiveSecondsAndAnswersOneDialog) {
  ManualClock time;
  UserInput input(time.clock());
  EXPECT_FALSE(input.is_recent()) << "no press yet";
  EXPECT_FALSE(input.take());

  input.noted();
  time.now += kUserInputCounts;
  EXPECT_TRUE(input.is_recent());
  time.now += 1ms;
  EXPECT_FALSE(input.is_recent());
  EXPECT_FALSE(input.take());

  input.noted();
  EXPECT_TRUE(input.take());
  EXPECT_FALSE(input.is_recent()) << "a used press counts no more";
  EXPECT_FALSE(input.take());
  input.noted();
  EXPECT_TRUE(input.take()) << "the next press counts again";
}

// The page's print() loop of the report: without a press nothing, after a press one dialog,
// after its cancel nothing until the next press.
TEST(PrintGate, PageNeedsAFreshPressForEachDialog) {
  ManualClock time;
  UserInput input(time.clock());
  PrintGate gate(input);
  EXPECT_FALSE(gate.page_may_print());

  input.noted();
  time.now += 1s;
  ASSERT_TRUE(gate.page_may_print());
  EXPECT_FALSE(gate.page_may_print()) << "one dialog at a time";
  EXPECT_FALSE(gate.user_may_print()) << "one dialog at a time, the user's too";
  gate.closed();  // cancelled
  EXPECT_FALSE(gate.page_may_print()) << "none again right after a cancel";

  input.noted();
  EXPECT_TRUE(gate.page_may_print());
  gate.closed();

  time.now += kUserInputCounts + 1ms;
  input.noted();
  time.now += kUserInputCounts + 1ms;
  EXPECT_FALSE(gate.page_may_print()) << "too long after the press";
}

TEST(PrintGate, UsersOwnPrintWorksWithoutPressAndSpendsThePress) {
  ManualClock time;
  UserInput input(time.clock());
  PrintGate gate(input);
  ASSERT_TRUE(gate.user_may_print());
  gate.closed();
  ASSERT_TRUE(gate.user_may_print());
  gate.closed();

  input.noted();
  ASSERT_TRUE(gate.user_may_print());
  EXPECT_FALSE(gate.page_may_print()) << "the user's dialog is open";
  gate.closed();
  EXPECT_FALSE(gate.page_may_print()) << "the press that printed was the user's";

  input.noted();
  ASSERT_TRUE(gate.page_may_print());
  input.noted();
  EXPECT_FALSE(gate.page_may_print()) << "one dialog at a time";
  gate.closed();
  EXPECT_TRUE(gate.page_may_print()) << "a refusal while a dialog was open used no press";
}

// Downloads of one window: each press lets one start, one dialog at a time, the rest in turn.
TEST(SaveDialogTurns, OneDialogAtATimeAndOnlyForPressedDownloads) {
  ManualClock time;
  UserInput view(time.clock());
  UserInput popup(time.clock());
  SaveDialogTurns turns;

  EXPECT_FALSE(SaveDialogTurns::user_started(view));
  view.noted();
  ASSERT_TRUE(SaveDialogTurns::user_started(view));
  for (int more = 0; more < 29; ++more) {
    EXPECT_FALSE(SaveDialogTurns::user_started(view)) << "thirty downloads of one click";
  }
  EXPECT_TRUE(turns.ready());
  view.noted();
  ASSERT_TRUE(SaveDialogTurns::user_started(view));
  EXPECT_FALSE(turns.ready());
  popup.noted();
  ASSERT_TRUE(SaveDialogTurns::user_started(popup));
  EXPECT_FALSE(turns.ready());
  EXPECT_EQ(turns.waiting(), 2u);

  EXPECT_TRUE(turns.answered());
  EXPECT_TRUE(turns.answered());
  EXPECT_EQ(turns.waiting(), 0u);
  EXPECT_FALSE(turns.answered()) << "the last dialog closed";
  EXPECT_TRUE(turns.ready());
  EXPECT_FALSE(turns.ready());
}

TEST(SaveDialogTurns, UnaskedDownloadSaysWhy) {
  EXPECT_EQ(unasked_download_text(), "Nicht gespeichert: Der Download begann ohne deinen Klick.");
}

TEST(QuietStart, TakesNoClickForItsTimeAfterEachAppearance) {
  ManualClock time;
  for (const auto quiet : std::vector{kBarQuiet, kPageDialogQuiet}) {
    SCOPED_TRACE(quiet.count());
    QuietStart start(quiet, time.clock());
    EXPECT_FALSE(start.is_quiet()) << "never shown";
    start.appeared();
    EXPECT_TRUE(start.is_quiet());
    time.now += quiet - 1ms;
    EXPECT_TRUE(start.is_quiet());
    start.appeared();  // a new question in the same bar
    time.now += quiet - 1ms;
    EXPECT_TRUE(start.is_quiet());
    time.now += 500us;
    EXPECT_EQ(start.remaining(), 1ms) << "rounded up";
    time.now += 500us;
    EXPECT_FALSE(start.is_quiet());
    EXPECT_EQ(start.remaining(), 0ms);
  }
}

}  // namespace
}  // namespace verdanta::window_rules
