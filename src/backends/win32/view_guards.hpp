#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/win32/asset_response.hpp"
#include "backends/win32/bridge_messages.hpp"
#include "backends/win32/event_tokens.hpp"
#include "base/result.hpp"
#include "window_rules/site_permissions.hpp"

namespace verdanta::shell::win32 {

struct FrameNotes;  // frame_navigation.hpp

// What one window's views are held to besides its navigation hooks.
struct ViewRules {
  std::string label;
  bool command_bridge = false;
  // The server a server window shows; nothing for the selection window.
  std::optional<std::string> server_origin;
  // Where a server window keeps its user's permission decisions, and those decisions, shared by
  // all of the window's views; none for the selection window.
  std::filesystem::path permissions_file;
  std::shared_ptr<window_rules::SiteDecisions> decisions;
  // The asset paths the view may load; nullopt serves every embedded file.
  std::optional<std::vector<std::string>> asset_paths;
};

// A popup the page asked for, held open until a view is made for it or it is refused.
struct PendingPopup {
  std::shared_ptr<ICoreWebView2NewWindowRequestedEventArgs> request;
  std::shared_ptr<ICoreWebView2Deferral> deferral;
};

// Nothing opens for the popup, and the runtime goes on.
inline void refuse(const PendingPopup& popup) {
  popup.request->put_Handled(TRUE);
  popup.deferral->Complete();
}

// What the shell lends every view; outlives them all.
struct ViewServices {
  FindAsset find_asset;
  std::string content_security_policy;
  BridgeHandler bridge_handler;
  // Runs a task on the command runtime.
  std::function<void(std::function<void()>)> run_command;
  // Runs a task on the UI thread after the current message; callable from any thread.
  std::function<void(std::function<void()>)> post_to_ui;
  // Runs `task` later on the UI thread with the view of the window `label`, if it still has one.
  std::function<void(const std::string& label, std::function<void(ICoreWebView2*)> task)> with_view;
  // Makes a window for a popup of a view of the window `label`, whose hooks have let it through,
  // and adopts a view made like the opener's into it.
  std::function<void(const std::string& label, ICoreWebView2Environment* environment,
                     PendingPopup popup)>
      open_popup;
  // The count of unread items that the window `label`'s own page tells has changed.
  std::function<void(const std::string& label, std::int64_t count)> show_unread;
  // The window `label`'s own page has shown a notification.
  std::function<void(const std::string& label)> ask_attention;
  // The page zoom of the window `label`'s own view has changed, to `percent`.
  std::function<void(const std::string& label, int percent)> show_zoom;
  // The window `label` gets a new view at the address its view shows, on the UI thread.
  std::function<void(const std::string& label)> renew_view;
  // The view in the window (or popup) `window` shows a new page, with the window's title while
  // it is on a sign-in site (empty: none).
  std::function<void(HWND window, const std::string& sign_in_title)> show_sign_in_title;
};

// Lists the user's decisions for the server of `rules` and the sign-in sites they allowed, and
// forgets them all when the user asks to; on the UI thread.
void review_site_decisions(HWND owner, const ViewRules& rules, const SignInHooks& sign_in);

// Sets `view` up before its first load, on the UI thread: its settings, the command bridge
// (windows with it only), downloads that go ahead only to a place the user chose in a save dialog
// (never in a window without a server), and permissions decided as window_rules::permission_answer
// says. `owner` is the window the dialogs belong to; the handlers' tokens go into `tokens`. The
// asset origin is served apart (serve_assets): a popup's view may serve it only once it is the new
// window.
Result<void> guard_view(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                        const ViewServices& services, std::shared_ptr<const FrameNotes> frames,
                        EventTokens& tokens);

}  // namespace verdanta::shell::win32
