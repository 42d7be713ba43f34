#pragma once

// Finding a dialog that a thread shows and its controls, for a second thread that plays the user.
#include <windows.h>

#include <string>
#include <vector>

namespace verdanta::shell::win32 {

inline std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring class_of(HWND window) {
  std::wstring name(64, L'\0');
  name.resize(static_cast<std::size_t>(GetClassNameW(window, name.data(), 64)));
  return name;
}

inline std::vector<HWND> children_of(HWND window) {
  std::vector<HWND> found;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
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

inline HWND child_with_text(HWND dialog, const std::wstring& text) {
  for (HWND child : children_of(dialog)) {
    if (text_of(child) == text) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace verdanta::shell::win32
