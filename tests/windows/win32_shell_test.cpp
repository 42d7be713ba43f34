/*
 * Tests how the shell behaves when no window can be made: the errors it returns, how often the
 * user is told, and calls from workers during and after the message loop. SetUp creates the shell
 * on the test's own thread, which so becomes the UI thread, and spawn runs the worker code. A test
 * with a worker either pumps messages until `done` or ends the loop beforehand.
 */
#include "backends/win32/win32_shell.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "temp_folder.hpp"

namespace verdanta::shell::win32 {
namespace {

// The suite runs under Wine, which has no WebView2 runtime: no window can get its view.
class Win32ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loader = WebView2Loader::load();
    ASSERT_TRUE(loader) << loader.error();
    // Only counts, so that a test can tell how often the user would have been told.
    auto made = Win32Shell::create(*loader, [this] { ++told_missing_runtime_; });
    ASSERT_TRUE(made) << made.error();
    shell_ = std::move(made).value();
  }

  WindowSettings settings() const {
    WindowSettings settings;
    settings.label = "server-0123456789abcdef01234567";
    settings.title = "Verdanta";
    settings.address = "https://server.example/";
    settings.width = 640;
    settings.height = 480;
    settings.data_folder = data_.path() / "profiles" / "0123456789abcdef01234567";
    return settings;
  }

  // Runs the UI thread's messages until `done` or a minute has passed.
  static void pump_until(const std::atomic<bool>& done) {
    // 6000 rounds of 10 ms make up the minute; each round empties the whole queue before it
    // sleeps.
    for (int round = 0; round < 6000 && !done; ++round) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
      }
      Sleep(10);
    }
  }

  // Declared before the shell and therefore destroyed after it, so the folder outlasts its user.
  testing::TempFolder data_;
  std::unique_ptr<Win32Shell> shell_;
  int told_missing_runtime_ = 0;
};

constexpr const char* kNoRuntime =
    "Die Laufzeitumgebung Microsoft Edge WebView2 ist nicht installiert.";

TEST_F(Win32ShellTest, WithoutRuntimeNoWindowIsMadeAndTheUserIsToldOnce) {
  const Result<void> ran = shell_->run([&]() -> Result<void> {
    // A first window that succeeds would end in success and fail the test below. The second error
    // is the one returned, so a repeated failure is still reported while the count stays at 1.
    if (shell_->create_window(settings())) {
      return {};
    }
    return shell_->create_window(settings());
  });
  ASSERT_FALSE(ran);
  // A match at position 0 means the error begins with this text; more may follow.
  EXPECT_EQ(ran.error().rfind(kNoRuntime, 0), 0u) << ran.error();
  EXPECT_EQ(told_missing_runtime_, 1);
  EXPECT_FALSE(shell_->has_window(settings().label));
}

TEST_F(Win32ShellTest, CallsFromWorkersRunOnTheUiThreadWhileItPumps) {
  std::atomic<bool> done = false;
  std::optional<std::string> created_error;
  std::optional<std::string> script_error;
  // Starts as true, so that false can only come from the worker.
  bool found = true;
  shell_->spawn([&] {
    found = shell_->has_window("selector");
    const Result<void> created = shell_->create_window(settings());
    created_error = created ? "" : created.error();
    const Result<void> script = shell_->evaluate_script("selector", "1");
    script_error = script ? "" : script.error();
    shell_->request_close("selector");
    shell_->destroy_window("selector");
    // Set last: the test reads the plain variables above only after it has seen this atomic flag.
    done = true;
  });
  pump_until(done);
  ASSERT_TRUE(done);
  EXPECT_FALSE(found);
  EXPECT_EQ(created_error->rfind(kNoRuntime, 0), 0u) << *created_error;
  EXPECT_EQ(script_error,
            "Es gibt kein Fenster mit der Bezeichnung \xe2\x80\x9eselector\xe2\x80\x9c.");
}

TEST_F(Win32ShellTest, AfterTheLoopHasEndedNothingWaitsForIt) {
  ASSERT_TRUE(shell_->run([] { return Result<void>(); }));  // no window: the loop ends at once
  std::atomic<bool> done = false;
  std::optional<std::string> created_error;
  shell_->spawn([&] {
    const Result<void> created = shell_->create_window(settings());
    created_error = created ? "" : created.error();
    done = true;
  });
  // A creation that still waited for the UI thread would never return, and `done` would be false
  // after the minute.
  for (int round = 0; round < 6000 && !done; ++round) {
    Sleep(10);  // the UI thread no longer pumps
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(created_error, "Das Programm wird gerade beendet.");
}

}  // namespace
}  // namespace verdanta::shell::win32
