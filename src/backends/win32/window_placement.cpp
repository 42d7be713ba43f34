#include "backends/win32/window_placement.hpp"

namespace verdanta::shell::win32 {
namespace {

// Placements are in workspace coordinates, whose origin is the top left corner of the primary
// monitor's work area; monitors are found in screen coordinates.
POINT workspace_origin() {
  MONITORINFO primary{};
  primary.cbSize = sizeof primary;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary);
  return {primary.rcWork.left - primary.rcMonitor.left, primary.rcWork.top - primary.rcMonitor.top};
}

// The work area of the monitor nearest to `geometry`, in workspace coordinates.
platform::ScreenArea work_area_near(const WindowGeometry& geometry) {
  const POINT origin = workspace_origin();
  const RECT on_screen{geometry.x + origin.x, geometry.y + origin.y,
                       geometry.x + origin.x + geometry.width,
                       geometry.y + origin.y + geometry.height};
  MONITORINFO nearest{};
  nearest.cbSize = sizeof nearest;
  if (!GetMonitorInfoW(MonitorFromRect(&on_screen, MONITOR_DEFAULTTONEAREST), &nearest)) {
    return {};
  }
  const RECT& work = nearest.rcWork;
  return {work.left - origin.x, work.top - origin.y, work.right - work.left,
          work.bottom - work.top};
}

}  // namespace

WindowGeometry placement_of(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) {
    return {};
  }
  const RECT& frame = placement.rcNormalPosition;
  const bool maximized =
      placement.showCmd == SW_SHOWMAXIMIZED ||
      (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, maximized};
}

void restore_placement(HWND window, const WindowGeometry& remembered) {
  // A monitor may have gone or shrunk since: the window comes back whole on the nearest one.
  const WindowGeometry geometry = platform::fit_into(remembered, work_area_near(remembered));
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  placement.flags = 0;
  placement.showCmd = geometry.maximized ? SW_SHOWMAXIMIZED : SW_HIDE;
  placement.rcNormalPosition = {geometry.x, geometry.y, geometry.x + geometry.width,
                                geometry.y + geometry.height};
  SetWindowPlacement(window, &placement);
}

void remember_placement(WindowStateFile& file, const std::string& label, HWND window) {
  const WindowGeometry geometry = placement_of(window);
  if (geometry.width > 0 && geometry.height > 0) {
    file.remember(label, geometry);
  }
}

}  // namespace verdanta::shell::win32
