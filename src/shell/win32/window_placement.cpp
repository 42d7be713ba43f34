/*
 * Carries a window's position between Win32 and the saved state. The rectangle is the normal one
 * even while the window is maximized or minimized, and a separate flag holds the maximized state.
 */
#include "shell/win32/window_placement.hpp"

namespace verdanta::shell::win32 {

WindowGeometry placement_of(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) {
    return {};
  }
  const RECT& frame = placement.rcNormalPosition;
  // A minimized window still counts as maximized if restoring it would maximize it.
  const bool maximized =
      placement.showCmd == SW_SHOWMAXIMIZED ||
      (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, maximized};
}

void restore_placement(HWND window, const WindowGeometry& geometry) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  placement.flags = 0;
  // A window that was not maximized is placed but stays hidden until something shows it.
  placement.showCmd = geometry.maximized ? SW_SHOWMAXIMIZED : SW_HIDE;
  placement.rcNormalPosition = {geometry.x, geometry.y, geometry.x + geometry.width,
                                geometry.y + geometry.height};
  SetWindowPlacement(window, &placement);
}

void remember_placement(WindowStateFile& file, const std::string& label, HWND window) {
  const WindowGeometry geometry = placement_of(window);
  // An empty rectangle is not stored, so the label's earlier entry stays.
  if (geometry.width > 0 && geometry.height > 0) {
    file.remember(label, geometry);
  }
}

}  // namespace verdanta::shell::win32
