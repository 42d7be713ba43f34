#pragma once

#include <windows.h>

#include <functional>
#include <memory>

namespace verdanta::shell::win32 {

// Tells a window's view that its server may answer again: the machine woke from sleep (the
// WM_POWERBROADCAST that every top-level window gets) or the network list manager says the
// network came back. UI thread; `on_news` runs there, until this goes.
class PowerSignals {
 public:
  PowerSignals(HWND window, std::function<void()> on_news);
  ~PowerSignals();
  PowerSignals(const PowerSignals&) = delete;
  PowerSignals& operator=(const PowerSignals&) = delete;

 private:
  static LRESULT CALLBACK watch(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                UINT_PTR id, DWORD_PTR data);
  class NetworkEvents;

  HWND window_;
  std::function<void()> on_news_;
  // Null where the system has no network list manager to listen to.
  std::unique_ptr<NetworkEvents> network_;
};

}  // namespace verdanta::shell::win32
