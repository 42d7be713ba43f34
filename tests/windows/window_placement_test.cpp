/*
 * Checks with real windows that a saved geometry survives the way out and back. The tests create a
 * window, call restore_placement before show, let the pending messages run and compare what
 * placement_of reads; one of them also goes through the state file, another through the closing of
 * the window. The messages have to run before each reading, since showing and closing take effect
 * through them.
 */
#include "backends/win32/window_placement.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "backends/win32/top_level_window.hpp"
#include "message_pump.hpp"
#include "temp_folder.hpp"

namespace verdanta::shell::win32 {
namespace {

// The size differs from the frames the tests restore, so a match cannot come from the size a
// window starts with. The minimum is smaller than those frames and does not alter them.
WindowSettings settings() {
  WindowSettings made;
  made.title = "Verdanta";
  made.width = 640;
  made.height = 480;
  made.min_width = 420;
  made.min_height = 300;
  return made;
}

TEST(WindowPlacement, ANormalFrameComesBackAndIsRememberedAcrossRuns) {
  testing::TempFolder folder;
  // The test does not create the `roaming` folder itself; remembering the placement has to cope
  // with that.
  const auto file = folder.path() / "roaming" / ".window-state.json";
  auto window = TopLevelWindow::create(settings(), {});
  ASSERT_TRUE(window) << window.error();
  const WindowGeometry saved{110, 90, 900, 700, false};
  restore_placement((*window)->handle(), saved);
  (*window)->show();
  run_pending_messages();
  EXPECT_EQ(placement_of((*window)->handle()), saved);
  EXPECT_FALSE(IsZoomed((*window)->handle()));

  WindowStateFile state(file);
  remember_placement(state, "selector", (*window)->handle());
  // A new object has to read the file, as the next run of the program would. A label that was not
  // remembered gives no value.
  EXPECT_EQ(WindowStateFile(file).find("selector"), saved);
  EXPECT_EQ(WindowStateFile(file).find("server-0123456789abcdef01234567"), std::nullopt);
}

TEST(WindowPlacement, AMaximisedWindowComesBackMaximisedWithItsNormalFrame) {
  auto window = TopLevelWindow::create(settings(), {});
  ASSERT_TRUE(window) << window.error();
  const WindowGeometry saved{200, 150, 800, 600, true};
  restore_placement((*window)->handle(), saved);
  (*window)->show();
  run_pending_messages();
  EXPECT_TRUE(IsZoomed((*window)->handle()));
  // Even while the window fills the screen, the geometry read is its normal frame, with only the
  // last field telling that it is maximised.
  EXPECT_EQ(placement_of((*window)->handle()), saved);

  // Restored from maximised, it takes the remembered normal frame.
  ShowWindow((*window)->handle(), SW_RESTORE);
  run_pending_messages();
  EXPECT_EQ(placement_of((*window)->handle()), (WindowGeometry{200, 150, 800, 600, false}));
}

// The suite runs on a bare X display without panels, so the work area is the whole screen.
TEST(WindowPlacement, AFrameOffTheScreensOrLargerComesBackWholeOnTheNearestOne) {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    WindowGeometry remembered;
    WindowGeometry expected;
  };
  // On a screen of 1024 by 768 the second frame is remembered at 924, 1268 and expected at 224,
  // 168, just inside the lower right corner. The first moves only sideways, the third shrinks to
  // the screen and the last stays as it is. The expected values need a screen of at least 800 by
  // 640.
  const Case cases[] = {
      {{-5000, 40, 800, 600, false}, {0, 40, 800, 600, false}},
      {{screen_width - 100, screen_height + 500, 800, 600, false},
       {screen_width - 800, screen_height - 600, 800, 600, false}},
      {{100, 100, screen_width + 1000, screen_height + 1000, false},
       {0, 0, screen_width, screen_height, false}},
      {{30, 20, 700, 500, false}, {30, 20, 700, 500, false}},
  };
  for (const Case& placed : cases) {
    auto window = TopLevelWindow::create(settings(), {});
    ASSERT_TRUE(window) << window.error();
    restore_placement((*window)->handle(), placed.remembered);
    (*window)->show();
    run_pending_messages();
    // The remembered x is printed to show which case failed.
    EXPECT_EQ(placement_of((*window)->handle()), placed.expected) << placed.remembered.x;
  }
}

TEST(WindowPlacement, AClosingWindowHandsOverItsPlacementBeforeItGoes) {
  std::optional<WindowGeometry> last;
  bool destroyed = false;
  TopLevelWindow::Handlers handlers;
  // Reads the placement while the handle is still valid; by on_destroyed the window is gone.
  handlers.on_destroying = [&](HWND closing) { last = placement_of(closing); };
  handlers.on_destroyed = [&] { destroyed = true; };
  auto window = TopLevelWindow::create(settings(), std::move(handlers));
  ASSERT_TRUE(window) << window.error();
  restore_placement((*window)->handle(), {60, 70, 700, 500, false});
  (*window)->show();
  run_pending_messages();
  (*window)->request_close();
  run_pending_messages();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(last, (WindowGeometry{60, 70, 700, 500, false}));
}

}  // namespace
}  // namespace verdanta::shell::win32
