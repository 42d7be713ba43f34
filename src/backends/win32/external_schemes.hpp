#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include "backends/win32/event_tokens.hpp"
#include "backends/win32/view_guards.hpp"
#include "base/result.hpp"
#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

// The runtime never asks the user itself whether an application may open a mailto:, tel: or
// custom address: every such launch is cancelled. One that the user started in a document of
// the window's own server goes to `allow_navigation` as the window's own navigation, which hands
// out what the window's fence lets out; a foreign frame's, or one without a gesture, opens
// nothing. Needs the runtime's ICoreWebView2_18.
Result<void> fence_external_schemes(ICoreWebView2* view, const ViewRules& rules,
                                    std::function<bool(const Navigation&)> allow_navigation,
                                    EventTokens& tokens);

}  // namespace verdanta::shell::win32
