#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <memory>

#include "backends/win32/event_tokens.hpp"
#include "backends/win32/frame_navigation.hpp"
#include "backends/win32/view_guards.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// A server's request for a user name and password (HTTP Basic) is answered only for the window's
// own server or one of its sign-in sites (`sign_in_sites`, empty: none), from its own document,
// while no foreign frame is in the page (window_rules::may_ask_for_login); every other one is
// cancelled without a dialog. The
// user is asked in a dialog of `owner`, after the runtime's handler has returned; a sign-in kept
// for the profile answers first, and a few wrong answers in a row end with the server's page.
// Cancel sends nothing. The sign-in is kept in the Credential Manager only when the user ticks
// the keep box of the login dialog.
Result<void> answer_basic_authentication(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                         const ViewServices& services,
                                         std::shared_ptr<FrameNotes> frames,
                                         std::function<std::vector<std::string>()> sign_in_sites,
                                         EventTokens& tokens);

}  // namespace verdanta::shell::win32
