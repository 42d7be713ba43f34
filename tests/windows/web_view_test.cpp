#include "backends/win32/web_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backends/win32/top_level_window.hpp"
#include "backends/win32/webview2_loader.hpp"
#include "temp_folder.hpp"

namespace verdanta::shell::win32 {
namespace {

// The suite runs under Wine, which has no WebView2 runtime: making a view must fail with a
// readable reason, at once or through its ready handler, and never leave the caller waiting.
TEST(WebView, WithoutRuntimeTheViewFailsWithItsReason) {
  auto loader = WebView2Loader::load();
  ASSERT_TRUE(loader) << loader.error();
  ASSERT_FALSE(loader->runtime_version()) << "a WebView2 runtime is installed here";

  WindowSettings settings;
  settings.title = "Verdanta";
  settings.width = 640;
  settings.height = 480;
  auto window = TopLevelWindow::create(settings, {});
  ASSERT_TRUE(window) << window.error();
  testing::TempFolder data;

  std::optional<Result<void>> ready;
  const ViewServices services;
  auto view = WebView::attach(*loader, (*window)->handle(), data.path() / "selector",
                              "verdanta://app/index.html", {}, std::nullopt, {}, services,
                              [&](Result<void> made) { ready = std::move(made); });
  std::string reason;
  if (!view) {
    reason = view.error();
    EXPECT_FALSE(ready);
  } else {
    for (int round = 0; round < 200 && !ready; ++round) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
      }
      Sleep(25);
    }
    ASSERT_TRUE(ready);
    ASSERT_FALSE(*ready);
    reason = ready->error();
    EXPECT_FALSE((*view)->current_address());
    EXPECT_FALSE((*view)->evaluate_script("1"));
  }
  EXPECT_EQ(reason.rfind("Microsoft Edge WebView2 lie\xc3\x9f sich nicht starten: ", 0), 0u)
      << reason;
  EXPECT_NE(reason.find(" (os error "), std::string::npos) << reason;
}

}  // namespace
}  // namespace verdanta::shell::win32
