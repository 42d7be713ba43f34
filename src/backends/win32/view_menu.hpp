#pragma once

#include <windows.h>

#include <functional>

namespace verdanta::shell::win32 {

class WebView;

// The menu "Ansicht" of a server window, after the window's own menus: print and zoom through
// the window's view, with their keys beside them. The keys themselves are the runtime's, which
// acts on them only when the page has not taken them. Find is not offered: this runtime opens
// its find bar on Ctrl+F only, with no call for it. UI thread; lives as long as the window.
class ViewMenu {
 public:
  // `view` is the window's view of the moment, which may be made anew; null while it has none.
  ViewMenu(HWND window, std::function<WebView*()> view);
  ~ViewMenu();
  ViewMenu(const ViewMenu&) = delete;
  ViewMenu& operator=(const ViewMenu&) = delete;

 private:
  static LRESULT CALLBACK watch(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                UINT_PTR id, DWORD_PTR data);

  HWND window_;
  std::function<WebView*()> view_;
};

}  // namespace verdanta::shell::win32
