#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

#include <functional>

#include "backends/win32/event_tokens.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// What a window does when a process behind its view fails, so that it never stays blank.
enum class ProcessRecovery {
  // Nothing: a frame's or a helper's process, which the runtime starts again by itself.
  none,
  // The page's process ended: the view loads its page again (and the offline page, if the
  // server does not answer).
  reload,
  // The browser process ended and took the view with it: the window gets a new view.
  new_view,
  // The page's process stopped answering: the user is asked whether to load the page again in
  // a new view (its process is the only thing the runtime lets us leave).
  ask,
};

ProcessRecovery recovery_for(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

// Reloads the view where recovery_for says so and hands every other recovery but `none` to
// `recover`, later on the UI thread (never inside the runtime's event). The handler's token goes
// into `tokens`.
Result<void> watch_process_failures(ICoreWebView2* view, EventTokens& tokens,
                                    std::function<void(std::function<void()>)> post_to_ui,
                                    std::function<void(ProcessRecovery)> recover);

}  // namespace verdanta::shell::win32
