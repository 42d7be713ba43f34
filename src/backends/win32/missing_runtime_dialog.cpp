/*
 * Shows a modal task dialog whose text contains a link, and opens that link through the shell when
 * it is clicked.
 */
#include "backends/win32/missing_runtime_dialog.hpp"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace verdanta::shell::win32 {

namespace {

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM link, LONG_PTR) {
  // For this notification, lParam points to the text of the link's href attribute.
  if (notification == TDN_HYPERLINK_CLICKED) {
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(link), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog() {
  // Has to outlive the TaskDialogIndirect call, because config keeps only a pointer to its
  // characters.
  const std::wstring content =
      std::wstring(
          L"Verdanta zeigt seine Fenster mit Microsoft Edge WebView2. Diese "
          L"Laufzeitumgebung ist auf diesem PC nicht installiert.\n\n<a href=\"") +
      kRuntimeDownloadAddress + L"\">Microsoft Edge WebView2 herunterladen</a>";
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  // The first flag turns the <a> markup into a link and makes clicks reach the callback; the
  // second lets Escape close the dialog.
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  config.pszWindowTitle = L"Verdanta";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszMainInstruction = L"Microsoft Edge WebView2 fehlt";
  config.pszContent = content.c_str();
  config.pfCallback = on_dialog_event;
  TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

}  // namespace verdanta::shell::win32
