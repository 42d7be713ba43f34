#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "backends/win32/task_runtime.hpp"
#include "backends/win32/taskbar_overlay.hpp"
#include "backends/win32/top_level_window.hpp"
#include "backends/win32/view_menu.hpp"
#include "backends/win32/web_view.hpp"
#include "backends/win32/webview2_loader.hpp"
#include "backends/win32/window_placement.hpp"
#include "platform/windows/single_instance.hpp"
#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

// What the shell serves and answers besides windows: the asset origin and the command bridge.
struct Win32ShellOptions {
  FindAsset find_asset;
  std::string content_security_policy;
  // Answers the bridge's calls that passed the shell's test; runs on the command runtime.
  BridgeHandler bridge_handler;
  // Remembers size, position and maximised state per window label; empty path = not remembered.
  std::filesystem::path window_state_file;
  // How an address reaches the user's default application: ShellExecuteExW when empty.
  std::function<Result<void>(const std::string& address)> open_address;
  // What later starts hand over to, for receive_hand_overs; null: none. It outlives the shell.
  platform::SingleInstance* single_instance = nullptr;
};

// The Windows shell: Win32 windows, each with one WebView2 view, found by label; every window
// operation runs on the UI thread, the thread that made the shell and runs its message loop.
class Win32Shell final : public ProgramShell {
 public:
  // On the thread that will run the message loop. `tell_missing_runtime` is called, once, when a
  // window cannot be made for want of the WebView2 runtime (the program shows its dialog).
  static Result<std::unique_ptr<Win32Shell>> create(WebView2Loader loader,
                                                    std::function<void()> tell_missing_runtime,
                                                    Win32ShellOptions options = {});
  ~Win32Shell() override;

  // Runs `set_up` on the UI thread, then the message loop until the last window has closed.
  // Fails with the set-up's failure.
  Result<void> run(std::function<Result<void>()> set_up) override;
  void set_bridge_handler(BridgeHandler handler) override;
  void receive_hand_overs(
      std::function<void(std::optional<std::string> open_address)> on_hand_over) override;
  // The runtime answers Negotiate on its own only for hosts of the local intranet zone, which
  // the machine's administrator sets; the shell leaves that as it is.
  void limit_negotiate_to(std::vector<std::string>) override {}

  // Hands the address over after the current message, never inside the runtime's event
  // handler that asked for it: the system may show its own dialogs or take its time there.
  Result<void> open_in_default_application(const std::string& address) override;
  // Whether the page of the window `label` holds a frame of another origin than its server.
  bool shows_foreign_frame(std::string_view label);
  void spawn(std::function<void()> task) override;

 protected:
  bool on_ui_thread_impl() const override;
  // Once the message loop has ended nothing runs any more: the task is dropped.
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
  struct Popup {
    std::unique_ptr<TopLevelWindow> frame;
    std::unique_ptr<WebView> view;
    // While it shows a sign-in site: where the user types, in place of the window's title.
    std::string sign_in_title;
  };
  struct Window {
    std::unique_ptr<TopLevelWindow> frame;
    std::unique_ptr<WebView> view;
    // As made, with the title set since; popups take them over.
    WindowSettings settings;
    std::optional<Rgb> color;
    ViewRules rules;
    // From the settings or installed since; it holds for the popups made after.
    std::optional<OfflineRedirect> offline;
    // Go with the window.
    std::vector<std::unique_ptr<Popup>> popups;
    // What the window's own page tells; shown before the title and on the taskbar.
    std::int64_t unread = 0;
    // The page zoom, shown after the title when it is not 100 %.
    int zoom = 100;
    // While its page is on a sign-in site: where the user types, in place of the whole title.
    std::string sign_in_title;
    // Server windows only; after the frame, which it changes, and before it goes.
    std::unique_ptr<ViewMenu> view_menu;
  };
  // The window's title with its count before it and its zoom after it.
  static std::string shown_title(const Window& window);

  Win32Shell(WebView2Loader loader, std::function<void()> tell_missing_runtime,
             Win32ShellOptions options, HWND dispatcher);
  // Runs `task` on the UI thread once the current message is done; from any thread. Unlike a
  // task someone waits for, it is dropped when the loop ends: no dialog outlives the windows.
  void post_to_ui(std::function<void()> task);
  void open_popup(const std::string& label, ICoreWebView2Environment* environment,
                  PendingPopup popup);
  void show_unread(const std::string& label, std::int64_t count);
  // The window or popup `shown_in` shows a page; `sign_in_title` is empty off sign-in sites.
  void show_sign_in_title(HWND shown_in, const std::string& sign_in_title);
  // A view made anew in place of one whose processes failed, at the address it showed.
  void renew_view(const std::string& label);
  static LRESULT CALLBACK dispatcher_procedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam);
  // Runs the thread's messages, but not the shell's own tasks, until `done` or until the loop
  // has been told to end.
  void pump_until(const std::function<bool()>& done);
  Window* find(std::string_view label);
  void tell_missing_runtime_once();
  void forget(const std::string& label);

  WebView2Loader loader_;
  std::function<void()> tell_missing_runtime_;
  DWORD ui_thread_;
  HWND dispatcher_;
  // Keeps the end of the message loop and the posting of a task apart, so that no task is
  // posted after the last pending ones have run.
  std::mutex loop_end_;
  bool loop_ended_ = false;
  // UI thread only.
  std::map<std::string, Window, std::less<>> windows_;
  bool told_missing_runtime_ = false;
  ViewServices services_;
  std::function<Result<void>(const std::string&)> open_address_;
  platform::SingleInstance* single_instance_;
  // UI thread only.
  WindowStateFile window_state_;
  // Null without a taskbar to show the counts on.
  std::unique_ptr<TaskbarOverlay> taskbar_;
  // Last, so that it goes first: its workers finish the commands they run while the services
  // those use are still there; what they hand to the UI thread then is dropped.
  TaskRuntime runtime_{4};
};

}  // namespace verdanta::shell::win32
