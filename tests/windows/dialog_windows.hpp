#pragma once

#include <windows.h>

#include <string>

namespace verdanta::shell::win32 {

inline std::wstring class_of(HWND window) {
  std::wstring name(64, L'\0');
  name.resize(static_cast<std::size_t>(GetClassNameW(window, name.data(), 64)));
  return name;
}

// The visible dialog that `thread` shows now, or null.
inline HWND dialog_of(DWORD thread) {
  HWND dialog = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM out) {
        if (IsWindowVisible(window) && class_of(window) == L"#32770") {
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialog));
  return dialog;
}

// The visible dialog that `thread` shows, waited for up to half a minute from another thread.
inline HWND wait_for_dialog(DWORD thread) {
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (HWND dialog = dialog_of(thread)) {
      Sleep(300);  // let it finish laying out its controls
      return dialog;
    }
    Sleep(100);
  }
  return nullptr;
}

}  // namespace verdanta::shell::win32
