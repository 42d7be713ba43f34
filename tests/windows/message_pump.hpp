#pragma once

#include <windows.h>

namespace verdanta::shell::win32 {

// Handles every message waiting for this thread's windows, then returns.
inline void run_pending_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace verdanta::shell::win32
