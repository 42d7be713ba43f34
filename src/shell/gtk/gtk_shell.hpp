#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta::shell::gtk {

// One file served under the asset origin.
struct AssetFile {
  std::string_view content_type;
  std::string_view bytes;  // must outlive the shell (the embedded pages are static)
};

// What the command bridge hands to the application: the label of the calling window and the
// call's JSON text; answers with the value the page's promise resolves (ok) or rejects with.
struct BridgeAnswer {
  bool ok = false;
  std::string value_json;
};
using BridgeHandler =
    std::function<BridgeAnswer(const std::string& caller_label, const std::string& call_json)>;

struct GtkShellOptions {
  // Names the program to the desktop (Wayland app id, X11 window class), matching its
  // desktop entry.
  std::string application_id;
  // Serves the asset origin: the file at a path, or nothing (the request fails as not found).
  std::function<std::optional<AssetFile>(std::string_view path)> find_asset;
  std::string content_security_policy;
  // Remembers size, position and maximised state per window label; empty path = not remembered.
  std::filesystem::path window_state_file;
  // Lets WebKitWebDriver drive the window that has the command bridge.
  bool automation = false;
};

struct GtkShellParts;

// The Linux shell: GTK 3 windows with one WebKitGTK view each. Every GTK and WebKit call happens
// on the thread that created the shell (the UI thread); the Shell operations called from any
// other thread are carried over to it and wait for it.
class GtkShell final : public Shell {
 public:
  // Fails when there is no display to open windows on.
  static Result<std::unique_ptr<GtkShell>> create(GtkShellOptions options);
  ~GtkShell() override;

  // Runs `set_up` once the loop is ready, then the loop until the last window has closed.
  // A failing set-up ends the loop at once; its error is returned.
  Result<void> run(std::function<Result<void>()> set_up);
  // Answers the command bridge's calls that passed the shell's permission test; runs on the
  // command runtime. Set it before the first window with the bridge opens.
  void set_bridge_handler(BridgeHandler handler);
  // Called on the UI thread when a second start has handed over to this process. Listens on
  // the socket descriptor of the single-instance facility without ever waiting on a peer; the
  // activation token handed over goes to the next window shown or created.
  void watch_hand_over(int listening_socket, std::function<void()> on_hand_over);

  bool has_window(std::string_view label) override;
  Result<void> create_window(const WindowSettings& settings) override;
  void show_window(std::string_view label) override;
  void set_title(std::string_view label, std::string_view title) override;
  void set_title_bar_color(std::string_view label, std::optional<Rgb> color) override;
  void request_close(std::string_view label) override;
  void destroy_window(std::string_view label) override;
  Result<void> evaluate_script(std::string_view label, std::string_view script) override;
  std::optional<std::string> current_address(std::string_view label) override;
  Result<void> install_offline_redirect(
      std::string_view label, std::string offline_address,
      std::function<bool(const LoadOutcome&)> wants_offline_page) override;
  Result<void> open_in_default_application(const std::string& address) override;
  void spawn(std::function<void()> task) override;

 private:
  explicit GtkShell(GtkShellOptions options);
  std::unique_ptr<GtkShellParts> parts_;
};

}  // namespace verdanta::shell::gtk
