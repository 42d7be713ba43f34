#pragma once

#include <windows.h>

#include <string>

#include "platform/window_state.hpp"

namespace verdanta::shell::win32 {

using platform::WindowGeometry;
using platform::WindowStateFile;

// Where a window is and how large, as the system keeps it: its normal (not maximised, not
// minimised) frame in workspace coordinates, in physical pixels, and whether it is maximised or
// comes back maximised from the taskbar.
WindowGeometry placement_of(HWND window);

// Gives a hidden window the remembered frame, made to fit the work area of the monitor nearest
// to it; a maximised one is shown maximised at once.
void restore_placement(HWND window, const WindowGeometry& remembered);

// Remembers `window`'s placement under `label`; best effort.
void remember_placement(WindowStateFile& file, const std::string& label, HWND window);

}  // namespace verdanta::shell::win32
