// The GTK shell's window geometry under a Wayland session (run by under_wayland.sh, which starts
// a headless compositor): sizes and the maximised state are remembered, the place is not read
// back, so the one saved before stays.
#include <gdk/gdkwayland.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>

#include "backends/gtk/gtk_shell.hpp"
#include "gtk_windows.hpp"
#include "platform/window_state.hpp"
#include "temp_folder.hpp"

namespace verdanta::shell::gtk {
namespace {

using test::pump_until;
using test::toplevel_titled;

// Serves the one page the test needs; the body is static so that it outlives the call.
std::optional<AssetFile> blank_page(std::string_view path) {
  static const std::string page = "<!doctype html><title>blank</title>";
  if (path == "/blank.html") {
    return AssetFile{"text/html", page};
  }
  return std::nullopt;
}

bool has_size(GtkWindow* window, int width, int height) {
  int current_width = 0;
  int current_height = 0;
  gtk_window_get_size(window, &current_width, &current_height);
  return current_width == width && current_height == height;
}

TEST(WaylandGeometry, SizeAndMaximisedStateAreKeptAndTheSavedPlaceStays) {
  const verdanta::testing::TempFolder folder;
  const std::filesystem::path state_file = folder.path() / ".window-state.json";
  // As an earlier run under X11 left it.
  platform::WindowStateFile(state_file)
      .remember("w", platform::WindowGeometry{123, 87, 640, 480, false});

  GtkShellOptions options;
  options.find_asset = blank_page;
  options.content_security_policy = "default-src 'self'";
  options.window_state_file = state_file;
  auto created = GtkShell::create(std::move(options));
  ASSERT_TRUE(created.ok()) << created.error();
  const std::unique_ptr<GtkShell> shell = std::move(created).value();
  // On an X11 display the place could be read back, and the test would say nothing about Wayland.
  ASSERT_TRUE(GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()));

  WindowSettings settings;
  settings.label = "w";
  settings.title = "Wayland";
  settings.address = "verdanta://app/blank.html";
  settings.width = 500;
  settings.height = 400;
  settings.data_folder = folder.path() / "data";

  ASSERT_TRUE(shell->create_window(settings).ok());
  GtkWindow* window = toplevel_titled("Wayland");
  ASSERT_NE(window, nullptr);
  // The remembered 640 by 480 wins over the 500 by 400 in the settings.
  ASSERT_TRUE(pump_until([&] { return has_size(window, 640, 480); }));
  gtk_window_resize(window, 700, 500);
  // The new size has to arrive before the window is maximised, since it is the one expected in the
  // file afterwards.
  ASSERT_TRUE(pump_until([&] { return has_size(window, 700, 500); }));
  gtk_window_maximize(window);
  ASSERT_TRUE(pump_until([&] { return gtk_window_is_maximized(window); }));
  shell->destroy_window("w");
  // Read from disk by a new object. 123 and 87 are still the place saved at the start, 700 by 500
  // is the size from before maximising and not the maximised one, and the flag is now true.
  EXPECT_EQ(platform::WindowStateFile(state_file).find("w"),
            (platform::WindowGeometry{123, 87, 700, 500, true}));

  // The same shell and label again: the maximised state must come from what was remembered, as the
  // settings are unchanged.
  ASSERT_TRUE(shell->create_window(settings).ok());
  GtkWindow* again = toplevel_titled("Wayland");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(pump_until([&] { return gtk_window_is_maximized(again); }));
  shell->destroy_window("w");
}

}  // namespace
}  // namespace verdanta::shell::gtk
