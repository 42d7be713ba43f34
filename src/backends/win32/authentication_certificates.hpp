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

// A client certificate that the origin of the page's top document asks for (its server, or a
// sign-in site it went to; window_rules::may_ask_for_client_certificate) is chosen by the user
// from those of the user's certificate store that the server's authorities trust (as the runtime
// lists them), in a dialog of `owner` after the runtime's handler has returned. Any other host, a
// page with a frame of another origin, a proxy, or a cancelled choice gets no certificate, and
// the runtime shows no choice of its own.
Result<void> answer_client_certificates(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                        const ViewServices& services,
                                        std::shared_ptr<const FrameNotes> frames,
                                        EventTokens& tokens);

}  // namespace verdanta::shell::win32
