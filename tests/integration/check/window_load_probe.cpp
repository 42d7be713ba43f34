// Opens one shell window at an address, as the program opens a server window, and prints how its
// first top-level load ended: "loaded", or "failed" and the load's error status. The proxy test
// runs it beside the server check to see that both take the same way to a server.
// Usage: window_load_probe ADDRESS DATA_FOLDER (needs a display)
#include <glib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "backends/gtk/gtk_shell.hpp"

namespace {

using verdanta::shell::LoadOutcome;
using verdanta::shell::WindowSettings;
using verdanta::shell::gtk::GtkShell;

constexpr const char* kLabel = "server-probe";

// The window goes once the hook has returned, and the loop ends with it.
gboolean close_window(gpointer shell) {
  static_cast<GtkShell*>(shell)->destroy_window(kLabel);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ADDRESS DATA_FOLDER\n", argv[0]);
    return 2;
  }
  auto created = GtkShell::create({});
  if (!created) {
    std::fprintf(stderr, "%s\n", created.error().c_str());
    return 1;
  }
  GtkShell& shell = **created;
  WindowSettings settings;
  settings.label = kLabel;
  settings.title = "probe";
  settings.address = argv[1];
  settings.width = 400;
  settings.height = 300;
  settings.data_folder = argv[2];
  // Only the first outcome counts: after a failure, the engine's own error page loads.
  bool reported = false;
  auto ran = shell.run([&]() -> verdanta::Result<void> {
    if (auto opened = shell.create_window(settings); !opened) {
      return opened;
    }
    return shell.install_offline_redirect(kLabel, "about:blank", [&](const LoadOutcome& outcome) {
      if (reported) {
        return false;
      }
      reported = true;
      if (outcome.success) {
        std::printf("loaded\n");
      } else {
        std::printf("failed %d\n", static_cast<int>(outcome.web_error_status));
      }
      std::fflush(stdout);
      g_idle_add(close_window, &shell);
      return false;
    });
  });
  if (!ran) {
    std::fprintf(stderr, "%s\n", ran.error().c_str());
    return 1;
  }
  return 0;
}
