#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <WebView2.h>

namespace verdanta::shell::win32 {

// The options every view's environment is made with: the runtime version the SDK was built for,
// and the asset scheme registered with an authority (so "verdanta://app/…" has the host "app")
// and as secure, so that its pages are a secure context. No origin of another scheme may load
// from it; a top-level navigation to it passes the window's hooks like any other. The caller
// owns the one reference it starts with.
ICoreWebView2EnvironmentOptions* make_environment_options();

}  // namespace verdanta::shell::win32
