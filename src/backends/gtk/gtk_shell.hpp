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
  // Removes at start what downloads of earlier runs left behind; only the program's one process
  // of the user may, since no download of its own is under way then.
  bool remove_download_leftovers = false;
  // The single-instance facility's listening socket, for receive_hand_overs; -1: none.
  int hand_over_socket = -1;
};

struct GtkShellParts;

// The Linux shell: GTK 3 windows with one WebKitGTK view each. Every GTK and WebKit call happens
// on the thread that created the shell (the UI thread).
class GtkShell final : public ProgramShell {
 public:
  // Fails when there is no display to open windows on.
  static Result<std::unique_ptr<GtkShell>> create(GtkShellOptions options);
  ~GtkShell() override;

  Result<void> run(std::function<Result<void>()> set_up) override;
  void set_bridge_handler(BridgeHandler handler) override;
  void receive_hand_overs(
      std::function<void(std::optional<std::string> open_address)> on_hand_over) override;
  void limit_negotiate_to(std::vector<std::string> origins) override;
  // Listens on `listening_socket` for later starts (see platform/linux/single_instance.hpp);
  // the activation token handed over goes to the next window shown or created.
  void watch_hand_over(int listening_socket,
                       std::function<void(std::optional<std::string> open_address)> on_hand_over);
  Result<void> open_in_default_application(const std::string& address) override;
  void spawn(std::function<void()> task) override;

 protected:
  bool on_ui_thread_impl() const override;
  void dispatch_impl(std::function<void()> task) override;
  WindowLabels open_windows_impl() override;
  Result<void> create_window_impl(const WindowSettings& settings) override;
  void show_window_impl(std::string_view label) override;
  void set_title_impl(std::string_view label, std::string_view title) override;
  void set_title_bar_color_impl(std::string_view label, std::optional<Rgb> color) override;
  void request_close_impl(std::string_view label) override;
  void destroy_window_impl(std::string_view label) override;
  Result<void> evaluate_script_impl(std::string_view label, std::string_view script) override;
  std::optional<std::string> current_address_impl(std::string_view label) override;
  Result<void> load_address_impl(std::string_view label, std::string_view address) override;
  Result<void> install_offline_redirect_impl(
      std::string_view label, std::string offline_address,
      std::function<bool(const LoadOutcome&)> wants_offline_page) override;

 private:
  explicit GtkShell(GtkShellOptions options);
  std::unique_ptr<GtkShellParts> parts_;
};

}  // namespace verdanta::shell::gtk
