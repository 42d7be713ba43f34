#include <gtest/gtest.h>

#include "command_fixture.hpp"

namespace verdanta::commands {
namespace {

// Built only where lock checks are on: a wait for the UI thread under a state lock aborts.
class LockDiscipline : public CommandTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start();
  }
};

TEST_F(LockDiscipline, WaitingForTheUiThreadUnderTheStoreLockAborts) {
  EXPECT_DEATH(
      {
        shell_.start_ui_thread();
        auto store = state_->lock_store();
        shell_.has_window("selector");
      },
      "waiting for the UI thread while holding 1 state lock");
}

TEST_F(LockDiscipline, TheWindowLockAndNoLockAtAllMayWait) {
  shell_.start_ui_thread();
  EXPECT_TRUE(shell_.has_window("selector"));
  auto windows = state_->lock_windows();
  EXPECT_TRUE(shell_.has_window("selector"));
}

// On the UI thread itself nothing waits, so the store lock may be held there.
TEST_F(LockDiscipline, TheUiThreadItselfRunsAtOnceUnderTheStoreLock) {
  auto store = state_->lock_store();
  EXPECT_TRUE(shell_.has_window("selector"));
}

}  // namespace
}  // namespace verdanta::commands
