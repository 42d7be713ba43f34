#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backends/win32/com_callback.hpp"
#include "backends/win32/event_tokens.hpp"
#include "backends/win32/frame_navigation.hpp"
#include "backends/win32/offline_retry_watch.hpp"
#include "backends/win32/power_signals.hpp"
#include "backends/win32/sign_in_bar.hpp"
#include "backends/win32/view_guards.hpp"
#include "backends/win32/webview2_loader.hpp"
#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

// One WebView2 controller filling a top-level window, with the window's navigation and
// new-window hooks and the guards of view_guards.hpp. It is made in two steps on the UI thread:
// the environment (browser data in its own folder, the asset scheme registered), then the
// controller; until both are there, the view is empty. Everything the view is held to (guards,
// hooks, offline redirect) is set up before its first load.
class WebView {
 public:
  // Starts making the view; fails at once when the runtime refuses to start. `on_ready` runs on
  // the UI thread, from its message loop, once the view has started loading `address`, or with
  // the reason it could not be made.
  static Result<std::unique_ptr<WebView>> attach(const WebView2Loader& loader, HWND window,
                                                 const std::filesystem::path& data_folder,
                                                 std::string address, WindowHooks hooks,
                                                 std::optional<OfflineRedirect> offline,
                                                 ViewRules rules, const ViewServices& services,
                                                 std::function<void(Result<void>)> on_ready);
  // Makes the view of a popup in `window`, in the opener's environment, and hands it to the
  // runtime as the new window; a view that cannot be made refuses the popup.
  static std::unique_ptr<WebView> adopt(ICoreWebView2Environment* environment, HWND window,
                                        WindowHooks hooks, std::optional<OfflineRedirect> offline,
                                        ViewRules rules, const ViewServices& services,
                                        PendingPopup popup,
                                        std::function<void(Result<void>)> on_ready);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  void resize(const RECT& client);
  // Gives the keyboard focus to the page, so that keys and screen readers reach it.
  void focus();
  // Tells the runtime that the window has moved, which its dialogs and accessibility need.
  void window_moved();
  // The window has come to the foreground: a view long on the offline page tries its server.
  void window_activated();
  // The runtime's print dialog for the page; fails where the runtime has none.
  Result<void> print();
  // The page's zoom in percent, and a new one; 100 while the view is not made yet.
  int zoom_percent() const;
  void set_zoom_percent(int percent);
  // Hands a script to the page; fails while the view is not made yet.
  Result<void> evaluate_script(std::string_view script);
  std::optional<std::string> current_address() const;
  // Whether a frame of another origin than the window's server is in the page shown now.
  bool shows_foreign_frame() const { return frames_->foreign_frame; }
  // Whether the view could not be made because the installed runtime is older than the one the
  // program needs; the user is then told as for a missing runtime.
  bool runtime_too_old() const { return runtime_too_old_; }
  // The runtime's view; null until it is made.
  ICoreWebView2* core() const { return view_.get(); }
  // After each finished top-level load, `wants_offline_page` decides whether the view loads
  // `offline_address` instead.
  Result<void> install_offline_redirect(std::string offline_address,
                                        std::function<bool(const LoadOutcome&)> wants_offline_page);

 private:
  WebView(HWND window, std::string address, WindowHooks hooks,
          std::optional<OfflineRedirect> offline, ViewRules rules, const ViewServices& services,
          std::function<void(Result<void>)> on_ready);
  HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
  HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
  Result<void> add_hooks();
  // Navigates to the first address once the page's scripts are in place.
  void navigate_first();
  // Fails the making of the view; `result` tells whether the runtime was too old.
  void fail_with(const std::string& reason, HRESULT result);
  // The window's own view of a server window: its unread count, its notifications' call for
  // attention, its retries from the offline page; every view: recovery from failed processes.
  Result<void> watch_page_and_processes();
  // Follows a sign-in site, refuses a load it asks about in the bar (nothing of it loads), or
  // leaves the load to the fence (nullopt).
  std::optional<bool> sign_in_decision(const Navigation& navigation);
  void ask_for_sign_in_site(const std::string& address);
  // Each new page closes the question of the one before and shows its sign-in title.
  Result<void> follow_sign_in_pages();
  // Ends the making of the view: a popup gets its view or is refused, then `on_ready_` runs.
  void finish(Result<void> made);

  HWND window_;
  std::string address_;
  WindowHooks hooks_;
  std::optional<OfflineRedirect> offline_;
  ViewRules rules_;
  const ViewServices& services_;
  std::function<void(Result<void>)> on_ready_;
  std::optional<PendingPopup> popup_;
  // Owned references; the view is made once the controller and its view are set.
  ComReference<ICoreWebView2Environment> environment_;
  ComReference<ICoreWebView2Controller> controller_;
  ComReference<ICoreWebView2> view_;
  EventTokens tokens_;
  std::shared_ptr<FrameNotes> frames_ = std::make_shared<FrameNotes>();
  bool runtime_too_old_ = false;
  std::shared_ptr<OfflineRetryWatch> retry_;
  std::unique_ptr<PowerSignals> power_;
  // The window's client area; the sign-in bar takes its top while it asks.
  RECT client_{};
  std::unique_ptr<SignInBar> sign_in_bar_;
  // The bar has asked since the page last changed: a page asks at most once.
  bool asked_in_this_load_ = false;
  // The address the user has just allowed, which the view now goes to.
  std::string allowed_address_;
  // Lets handlers that WebView2 calls after the view has gone do nothing.
  std::shared_ptr<WebView*> self_;
};

}  // namespace verdanta::shell::win32
