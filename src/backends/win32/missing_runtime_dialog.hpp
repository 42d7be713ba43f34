#pragma once

namespace verdanta::shell::win32 {

// Where Microsoft offers the WebView2 runtime for download.
inline constexpr const wchar_t* kRuntimeDownloadAddress =
    L"https://developer.microsoft.com/microsoft-edge/webview2/";

// Tells the user that the WebView2 runtime is missing, with a link to its download page that
// opens in the default browser; returns when the user closes the dialog.
void show_missing_runtime_dialog();

}  // namespace verdanta::shell::win32
