/*
 * Creates real top-level windows and checks them through Win32 calls, so titles, menus, sizes and
 * messages are judged as the system sees them. The tests build their windows from one shared
 * settings object and differ in the handlers they pass. Most input is delivered with SendMessageW,
 * which returns only after the window has handled it, so results can be checked on the next line.
 * Closing is the exception: it takes effect once pending messages are run.
 */
#include "backends/win32/top_level_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_pump.hpp"

namespace verdanta::shell::win32 {
namespace {

std::wstring window_text(HWND window) {
  // The count of 256 includes the terminating null, so at most 255 characters arrive. The returned
  // length leaves the null out, and resizing to it drops the unused padding; a result of 0 gives
  // an empty string.
  std::wstring text(256, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), 256)));
  return text;
}

std::wstring menu_text(HMENU menu, UINT position) {
  std::wstring text(256, L'\0');
  text.resize(
      static_cast<std::size_t>(GetMenuStringW(menu, position, text.data(), 256, MF_BYPOSITION)));
  return text;
}

WindowSettings server_window_settings() {
  WindowSettings settings;
  settings.label = "server-0123456789abcdef01234567";
  settings.title = "B\xc3\xbcro \xe2\x80\x93 server.example \xc2\xb7 Verdanta";
  settings.width = 1280;
  settings.height = 860;
  settings.min_width = 420;
  settings.min_height = 600;
  // The item label is split into two literals because a hex escape takes in every hex digit after
  // it: unsplit, the f's of "ffnen" would be read as part of \xb6.
  settings.menu = Menu{"Server",
                       {{"selector",
                         "Serverauswahl \xc3\xb6"
                         "ffnen"},
                        {"reload", "Seite neu laden"}}};
  return settings;
}

TEST(TopLevelWindow, TitleMenuAndSizesInLogicalPixels) {
  auto window = TopLevelWindow::create(server_window_settings(), {});
  ASSERT_TRUE(window) << window.error();
  HWND handle = (*window)->handle();
  EXPECT_EQ(window_text(handle), L"B\u00fcro \u2013 server.example \u00b7 Verdanta");

  HMENU bar = GetMenu(handle);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(menu_text(bar, 0), L"Server");
  HMENU items = GetSubMenu(bar, 0);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(GetMenuItemCount(items), 2);
  EXPECT_EQ(menu_text(items, 0), L"Serverauswahl \u00f6ffnen");
  EXPECT_EQ(menu_text(items, 1), L"Seite neu laden");

  const UINT dpi = GetDpiForWindow(handle);
  RECT client{};
  GetClientRect(handle, &client);
  // The settings are in logical pixels at 96 DPI: at 144 DPI a width of 1280 becomes 1280 * 144 /
  // 96 = 1920 physical pixels.
  EXPECT_EQ(client.right - client.left, MulDiv(1280, static_cast<int>(dpi), 96));
  EXPECT_EQ(client.bottom - client.top, MulDiv(860, static_cast<int>(dpi), 96));

  MINMAXINFO limits{};
  SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT smallest{0, 0, MulDiv(420, static_cast<int>(dpi), 96),
                MulDiv(600, static_cast<int>(dpi), 96)};
  // The minimum is set for the client area, but ptMinTrackSize measures the whole window. This
  // grows the rectangle by frame, caption and menu bar (the TRUE), moving left and top below zero,
  // hence the subtractions that follow.
  AdjustWindowRectExForDpi(&smallest, WS_OVERLAPPEDWINDOW, TRUE, 0, dpi);
  EXPECT_EQ(limits.ptMinTrackSize.x, smallest.right - smallest.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, smallest.bottom - smallest.top);

  (*window)->set_title("Neu");
  EXPECT_EQ(window_text(handle), L"Neu");
}

TEST(TopLevelWindow, MenuItemsReachTheHookByIdAndCloseEndsTheWindow) {
  std::vector<std::string> chosen;
  bool destroyed = false;
  TopLevelWindow::Handlers handlers;
  // The handlers capture locals by reference. These are declared before the window and so outlive
  // it, even if a failed assertion leaves the test early.
  handlers.on_menu = [&](const std::string& id) { chosen.push_back(id); };
  handlers.on_destroyed = [&] { destroyed = true; };
  auto window = TopLevelWindow::create(server_window_settings(), handlers);
  ASSERT_TRUE(window) << window.error();
  HWND handle = (*window)->handle();
  HMENU items = GetSubMenu(GetMenu(handle), 0);

  // The second item is sent before the first, so the expected order shows that each command id
  // leads to its own item.
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(GetMenuItemID(items, 1), 0), 0);
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(GetMenuItemID(items, 0), 0), 0);
  // An id one past the second item's must add nothing to the list.
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(GetMenuItemID(items, 1) + 1, 0), 0);
  EXPECT_EQ(chosen, (std::vector<std::string>{"reload", "selector"}));

  (*window)->set_title_bar_color(Rgb{22, 101, 52});
  (*window)->set_title_bar_color(std::nullopt);
  (*window)->show();
  (*window)->request_close();
  EXPECT_FALSE(destroyed);  // a request, carried out by the message loop
  run_pending_messages();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(handle));
}

// The site's permissions sit in the window menu of server windows only, greyed while there is
// nothing to list, and reach their handler from there.
TEST(TopLevelWindow, WindowMenuOffersTheSitesPermissionsWhereThereAreSome) {
  auto last_text = [](HMENU menu) { return menu_text(menu, GetMenuItemCount(menu) - 1); };
  auto plain = TopLevelWindow::create(server_window_settings(), {});
  ASSERT_TRUE(plain) << plain.error();
  // FALSE returns the window's own copy of the system menu; TRUE would reset it to the default and
  // lose added items.
  EXPECT_NE(last_text(GetSystemMenu((*plain)->handle(), FALSE)),
            L"Berechtigungen der Website\u2026");

  bool any = false;
  int reviewed = 0;
  TopLevelWindow::Handlers handlers;
  handlers.has_site_decisions = [&] { return any; };
  handlers.on_site_permissions = [&] { ++reviewed; };
  auto window = TopLevelWindow::create(server_window_settings(), handlers);
  ASSERT_TRUE(window) << window.error();
  HWND handle = (*window)->handle();
  HMENU system = GetSystemMenu(handle, FALSE);
  ASSERT_EQ(last_text(system), L"Berechtigungen der Website\u2026");
  const UINT item = GetMenuItemID(system, GetMenuItemCount(system) - 1);

  for (const bool decided : {false, true}) {
    any = decided;
    // The high word TRUE marks the popup as the window menu. Sending this again after changing the
    // flag shows that the grey state is worked out at each opening, not fixed at creation.
    SendMessageW(handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));
    EXPECT_EQ((GetMenuState(system, item, MF_BYCOMMAND) & MF_GRAYED) != 0, !decided);
  }
  SendMessageW(handle, WM_SYSCOMMAND, item, 0);
  EXPECT_EQ(reviewed, 1);
}

// A move to a monitor of another DPI suggests a frame; while a remembered placement is being
// applied the window keeps the remembered one, otherwise it takes the suggestion.
TEST(TopLevelWindow, DpiChangeKeepsARememberedPlacement) {
  const RECT remembered{50, 40, 850, 800};
  const RECT suggested{100, 80, 1300, 1080};
  for (const bool placing : {true, false}) {
    auto window = TopLevelWindow::create(server_window_settings(), {});
    ASSERT_TRUE(window) << window.error();
    auto move = [&](HWND handle) {
      SetWindowPos(handle, nullptr, remembered.left, remembered.top,
                   remembered.right - remembered.left, remembered.bottom - remembered.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // The message carries a pointer to a mutable rectangle, so each move passes a fresh copy.
      // 192 is twice the base 96 DPI.
      RECT offered = suggested;
      SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&offered));
    };
    if (placing) {
      (*window)->place(move);
    } else {
      move((*window)->handle());
    }
    RECT now{};
    GetWindowRect((*window)->handle(), &now);
    // Remembered is 800 by 760 and suggested 1200 by 1000, with different corners, so all four
    // edges tell the two outcomes apart.
    const RECT& expected = placing ? remembered : suggested;
    EXPECT_EQ(now.left, expected.left) << placing;
    EXPECT_EQ(now.top, expected.top) << placing;
    EXPECT_EQ(now.right, expected.right) << placing;
    EXPECT_EQ(now.bottom, expected.bottom) << placing;
  }
}

}  // namespace
}  // namespace verdanta::shell::win32
