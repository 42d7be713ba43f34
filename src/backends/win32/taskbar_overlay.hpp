#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backends/win32/com_callback.hpp"

namespace verdanta::shell::win32 {

// What a screen reader says of a window's overlay: "3 ungelesen".
std::string unread_description(std::int64_t count);

// The small icon with `count` drawn in it ("99+" above 99), as large as the system's small
// icons; the caller destroys it. Null for no count.
HICON draw_unread_icon(std::int64_t count);

// Each window's count of unread items as an overlay on its taskbar button, with its
// description; no count, no overlay. On the UI thread.
class TaskbarOverlay {
 public:
  // The system's taskbar; nothing when it offers none (the overlays are then left out).
  static std::unique_ptr<TaskbarOverlay> connect();
  explicit TaskbarOverlay(ITaskbarList3* taskbar);

  void show(HWND window, std::int64_t count);

 private:
  ComReference<ITaskbarList3> taskbar_;
};

}  // namespace verdanta::shell::win32
