#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <memory>

#include "backends/win32/event_tokens.hpp"
#include "backends/win32/frame_navigation.hpp"
#include "backends/win32/view_guards.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// A server's request for a user name and password (HTTP Basic) is answered only for the window's
// own server, from its own document, while no foreign frame is in the page
// (window_rules::may_ask_for_credentials); every other one is cancelled without a dialog. The
// user is asked in a dialog of `owner`, after the runtime's handler has returned; a sign-in kept
// for the profile answers first, and a few wrong answers in a row end with the server's page.
// Cancel sends nothing. The sign-in is kept in the Credential Manager only when the user ticks
// "Anmeldung speichern".
Result<void> answer_basic_authentication(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                         const ViewServices& services,
                                         std::shared_ptr<FrameNotes> frames, EventTokens& tokens);

}  // namespace verdanta::shell::win32
