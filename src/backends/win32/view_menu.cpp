/*
 * Adds a popup for printing and zooming to a window's existing menu bar and carries out its
 * commands on the view. The constructor appends the items and subclasses the window; `watch` then
 * sees messages before the window's own procedure, takes the commands of this menu and passes the
 * rest on. The view is fetched anew for each command, so it may be replaced or missing in between.
 */
#include "backends/win32/view_menu.hpp"

// After windows.h, which it needs.
#include <commctrl.h>

#include <string>
#include <string_view>

#include "backends/win32/web_view.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/server_menu.hpp"
#include "window_rules/zoom_level.hpp"

namespace verdanta::shell::win32 {
namespace {

// Apart from the commands of the window's own menus, which count from 1000.
constexpr UINT kFirstCommand = 0x2000;

// The key beside an item; nothing for an item this menu leaves out.
const wchar_t* key_of(std::string_view id) {
  if (id == "print") {
    return L"Strg+P";
  }
  if (id == "zoom_in") {
    return L"Strg++";
  }
  if (id == "zoom_out") {
    return L"Strg+-";
  }
  if (id == "zoom_normal") {
    return L"Strg+0";
  }
  return nullptr;
}

void run(WebView& view, std::string_view id) {
  if (id == "print") {
    (void)view.print();
  } else if (id == "zoom_in") {
    view.set_zoom_percent(window_rules::zoom_in(view.zoom_percent()));
  } else if (id == "zoom_out") {
    view.set_zoom_percent(window_rules::zoom_out(view.zoom_percent()));
  } else if (id == "zoom_normal") {
    view.set_zoom_percent(window_rules::kNormalZoom);
  }
}

}  // namespace

ViewMenu::ViewMenu(HWND window, std::function<WebView*()> view)
    : window_(window), view_(std::move(view)) {
  HMENU bar = GetMenu(window_);
  HMENU popup = CreatePopupMenu();
  // Without a menu bar nothing is added and the window is not subclassed.
  if (bar == nullptr || popup == nullptr) {
    if (popup != nullptr) {
      DestroyMenu(popup);
    }
    return;
  }
  const Menu menu = window_rules::view_menu();
  for (std::size_t at = 0; at < menu.items.size(); ++at) {
    if (const wchar_t* key = key_of(menu.items[at].id)) {
      const std::wstring label = platform::wide_from_utf8(menu.items[at].label) + L"\t" + key;
      // The command is the item's place in the full menu, so left-out items leave gaps: with item
      // 1 skipped, items 0 and 2 get 0x2000 and 0x2002.
      AppendMenuW(popup, MF_STRING, kFirstCommand + at, label.c_str());
    }
  }
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
              platform::wide_from_utf8(menu.title).c_str());
  DrawMenuBar(window_);
  // The object's address is both the subclass id and its data, so the object must stay where it is
  // while attached.
  SetWindowSubclass(window_, &ViewMenu::watch, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(this));
}

ViewMenu::~ViewMenu() {
  RemoveWindowSubclass(window_, &ViewMenu::watch, reinterpret_cast<UINT_PTR>(this));
}

LRESULT CALLBACK ViewMenu::watch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                 DWORD_PTR data) {
  const UINT command = LOWORD(wparam);
  if (message == WM_COMMAND && HIWORD(wparam) == 0 && command >= kFirstCommand) {
    const auto* menu = reinterpret_cast<ViewMenu*>(data);
    const Menu items = window_rules::view_menu();
    // The menu is built again here, so `view_menu` must give the same order as in the constructor:
    // 0x2002 runs item 2. The command counts as handled even when there is no view.
    if (command - kFirstCommand < items.items.size()) {
      if (WebView* view = menu->view_()) {
        run(*view, items.items[command - kFirstCommand].id);
      }
      return 0;
    }
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace verdanta::shell::win32
