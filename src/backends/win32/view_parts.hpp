#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <functional>
#include <memory>

#include "backends/win32/event_tokens.hpp"
#include "backends/win32/frame_navigation.hpp"
#include "backends/win32/view_guards.hpp"
#include "base/result.hpp"

// The parts that guard_view sets up on a view, one file each; every one runs on the UI thread,
// before the view's first load, keeps the tokens of its handlers in `tokens`, and fails with the
// runtime's text.
namespace verdanta::shell::win32 {

// Serves the asset origin through WebResourceRequested.
Result<void> serve_assets(ICoreWebView2Environment* environment, ICoreWebView2* view,
                          const ViewRules& rules, const ViewServices& services,
                          EventTokens& tokens);

// The command bridge over postMessage and WebMessageReceived.
Result<void> connect_bridge(ICoreWebView2* view, const ViewRules& rules,
                            const ViewServices& services, EventTokens& tokens);

// Adds the bridge's script for every document the view creates from now on; `added` runs on the
// UI thread once the runtime has it in place, or with the reason it could not.
void add_bridge_script(ICoreWebView2* view, std::function<void(Result<void>)> added);

// Downloads only to a place the user chose, and only those window_rules::admits_download lets
// through, judged with what `frames` has seen of the page's frames.
Result<void> ask_before_downloads(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                  const ViewServices& services,
                                  std::shared_ptr<const FrameNotes> frames, EventTokens& tokens);

// Permission requests answered as window_rules::permission_answer says, asking the user where it
// says so.
Result<void> decide_permissions(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                const ViewServices& services, EventTokens& tokens);

}  // namespace verdanta::shell::win32
