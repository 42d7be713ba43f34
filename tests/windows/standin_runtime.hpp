#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "standin_control.h"

namespace verdanta::shell::win32 {

// What the stand-in runtime has seen so far, one event a line.
inline std::string standin_journal_text() {
  std::string text(static_cast<std::size_t>(standin_journal(nullptr, 0)), '\0');
  standin_journal(text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

inline bool journal_has(const std::string& line) {
  return ("\n" + standin_journal_text()).find("\n" + line + "\n") != std::string::npos;
}

// Whether some line of the journal starts with `start`.
inline bool journal_has_start(const std::string& start) {
  return ("\n" + standin_journal_text()).find("\n" + start) != std::string::npos;
}

inline std::string standin_source(int view) {
  std::string text(static_cast<std::size_t>(standin_view_source(view, nullptr, 0)), '\0');
  standin_view_source(view, text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

inline std::string standin_handler_names(int view) {
  std::string text(static_cast<std::size_t>(standin_live_handler_names(view, nullptr, 0)), '\0');
  standin_live_handler_names(view, text.data(), static_cast<int>(text.size()));
  text.pop_back();
  return text;
}

// Runs this (UI) thread's messages until `done` says so or `patience` has passed; says whether
// `done` came true.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds patience = std::chrono::seconds(10)) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

}  // namespace verdanta::shell::win32
