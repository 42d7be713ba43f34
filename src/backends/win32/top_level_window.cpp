/*
 * Makes a Win32 window with an optional menu bar and turns its messages into calls of the caller's
 * handlers. `create` registers the window class, builds the menu, makes the window with the
 * default procedure and only then stores the object in GWLP_USERDATA and installs `procedure`,
 * which passes messages to `handle_message`. Menu commands are positions in `menu_item_ids_`
 * counted from a base, so both must keep the order of the settings. The tie between window and
 * object is cut by whichever goes first, in the destructor or in WM_DESTROY.
 */
#include "backends/win32/top_level_window.hpp"

// After windows.h, which it needs.
#include <dwmapi.h>

#include "platform/os_error_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace verdanta::shell::win32 {

namespace {

constexpr const wchar_t* kWindowClass = L"VerdantaWindow";
constexpr UINT kFirstMenuCommand = 1000;
// Commands of the window menu keep their four low bits clear; the system's own start at 0xF000.
constexpr UINT kSitePermissionsCommand = 0x0100;
// Used both to make the window and to work out its frame in `outer_size`; the two must agree or
// the inner size comes out wrong.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

// Attribute numbers of DwmSetWindowAttribute that older SDK headers lack.
constexpr DWORD kBorderColor = 34;
constexpr DWORD kCaptionColor = 35;
constexpr DWORD kTextColor = 36;
constexpr COLORREF kDefaultColor = 0xFFFFFFFF;

Error last_error() {
  return fail(platform::os_error_text(static_cast<int>(GetLastError())));
}

// The static is set on the first call, so a failed registration is remembered as well and later
// calls do not try again.
bool register_class_once() {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  return registered;
}

// Items get consecutive commands from `first_command`: three items from 1000 get 1000, 1001 and
// 1002. Once appended, the popup belongs to the bar and is destroyed with it; the caller owns the
// bar until a window takes it.
Result<HMENU> make_menu(const Menu& menu, UINT first_command) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  if (bar == nullptr || popup == nullptr) {
    return last_error();
  }
  UINT command = first_command;
  for (const MenuItem& item : menu.items) {
    if (!AppendMenuW(popup, MF_STRING, command++, platform::wide_from_utf8(item.label).c_str())) {
      return last_error();
    }
  }
  if (!AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                   platform::wide_from_utf8(menu.title).c_str())) {
    return last_error();
  }
  return bar;
}

}  // namespace

TopLevelWindow::TopLevelWindow(const WindowSettings& settings, Handlers handlers)
    : min_width_(settings.min_width),
      min_height_(settings.min_height),
      handlers_(std::move(handlers)) {
  if (settings.menu) {
    for (const MenuItem& item : settings.menu->items) {
      menu_item_ids_.push_back(item.id);
    }
  }
}

Result<std::unique_ptr<TopLevelWindow>> TopLevelWindow::create(const WindowSettings& settings,
                                                               Handlers handlers) {
  if (!register_class_once()) {
    return last_error();
  }
  std::unique_ptr<TopLevelWindow> window(new TopLevelWindow(settings, std::move(handlers)));
  HMENU menu = nullptr;
  if (settings.menu) {
    Result<HMENU> made = make_menu(*settings.menu, kFirstMenuCommand);
    if (!made) {
      return fail(made.error());
    }
    menu = *made;
  }
  window->window_ =
      CreateWindowExW(0, kWindowClass, platform::wide_from_utf8(settings.title).c_str(), kStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, menu,
                      GetModuleHandleW(nullptr), nullptr);
  if (window->window_ == nullptr) {
    // Read before DestroyMenu, which may overwrite the thread's last error. No window took the
    // menu, so it has to be destroyed here, its popup with it.
    Error error = last_error();
    if (menu != nullptr) {
      DestroyMenu(menu);
    }
    return error;
  }
  // From here on the window's messages reach this object.
  SetWindowLongPtrW(window->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
  SetWindowLongPtrW(window->window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
  // An extra of the window menu: a window without it still works, so a failure is no reason to
  // refuse the window.
  if (HMENU system = GetSystemMenu(window->window_, FALSE);
      system != nullptr && window->handlers_.on_site_permissions) {
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(system, MF_STRING, kSitePermissionsCommand, L"Berechtigungen der Website\u2026");
  }
  // The size is set only now because the DPI is not known until the window exists. The procedure
  // is already in place, so `on_resize` may run before `create` returns.
  const SIZE outer = window->outer_size(settings.width, settings.height);
  SetWindowPos(window->window_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

// Detaching first leaves the WM_DESTROY of DestroyWindow to the default procedure, so neither
// destroy handler runs when the owner deletes the object.
TopLevelWindow::~TopLevelWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

// At 144 DPI a logical width of 800 becomes 800 * 144 / 96 = 1200 pixels; the frame, the caption
// and a menu bar, if there is one, are then added around it. That moves left and top below zero,
// hence the differences.
SIZE TopLevelWindow::outer_size(int logical_width, int logical_height) const {
  const UINT dpi = GetDpiForWindow(window_);
  RECT rect{0, 0, MulDiv(logical_width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
            MulDiv(logical_height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
  AdjustWindowRectExForDpi(&rect, kStyle, GetMenu(window_) != nullptr, 0, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void TopLevelWindow::set_title(std::string_view title) {
  SetWindowTextW(window_, platform::wide_from_utf8(title).c_str());
}

void TopLevelWindow::set_title_bar_color(std::optional<Rgb> color) {
  // RGB puts red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x00563412.
  const COLORREF caption = color ? RGB(color->red, color->green, color->blue) : kDefaultColor;
  const COLORREF text = color ? RGB(255, 255, 255) : kDefaultColor;
  DwmSetWindowAttribute(window_, kCaptionColor, &caption, sizeof caption);
  DwmSetWindowAttribute(window_, kBorderColor, &caption, sizeof caption);
  DwmSetWindowAttribute(window_, kTextColor, &text, sizeof text);
}

void TopLevelWindow::show() {
  if (IsIconic(window_)) {
    ShowWindow(window_, SW_RESTORE);
  }
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

void TopLevelWindow::place(const std::function<void(HWND)>& placing) {
  placing_ = true;
  placing(window_);
  placing_ = false;
}

void TopLevelWindow::request_close() {
  // Posted, not sent: the call returns at once, and the default procedure destroys the window
  // later, from the message loop.
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK TopLevelWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  auto* self = reinterpret_cast<TopLevelWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->handle_message(window, message, wparam, lparam);
}

LRESULT TopLevelWindow::handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETMINMAXINFO: {
      const SIZE smallest = outer_size(min_width_, min_height_);
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {smallest.cx, smallest.cy};
      return 0;
    }
    case WM_DPICHANGED: {
      if (placing_) {
        return 0;
      }
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MOVE:
      if (handlers_.on_move) {
        handlers_.on_move();
      }
      return 0;
    case WM_SETFOCUS:
      if (handlers_.on_focus) {
        handlers_.on_focus();
        return 0;
      }
      break;
    case WM_SIZE:
      if (handlers_.on_resize) {
        RECT client{};
        GetClientRect(window_, &client);
        handlers_.on_resize(client);
      }
      return 0;
    case WM_COMMAND: {
      const UINT command = LOWORD(wparam);
      // A zero high word marks a menu choice. The lower bound is checked first because the
      // subtraction is unsigned. Command 1002 picks the third id; one past the list goes to the
      // default procedure.
      if (HIWORD(wparam) == 0 && command >= kFirstMenuCommand &&
          command - kFirstMenuCommand < menu_item_ids_.size() && handlers_.on_menu) {
        handlers_.on_menu(menu_item_ids_[command - kFirstMenuCommand]);
        return 0;
      }
      break;
    }
    case WM_INITMENUPOPUP:
      // A nonzero high word means the window menu, not a popup of the bar. The state is asked for
      // at each opening, so it follows decisions made since the last one.
      if (HIWORD(lparam) != 0 && handlers_.has_site_decisions) {
        const bool any = handlers_.has_site_decisions();
        EnableMenuItem(reinterpret_cast<HMENU>(wparam), kSitePermissionsCommand,
                       MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself, so 0x0103 must still match 0x0100.
      if ((wparam & 0xFFF0) == kSitePermissionsCommand && handlers_.on_site_permissions) {
        handlers_.on_site_permissions();
        return 0;
      }
      break;
    case WM_DESTROY: {
      if (handlers_.on_destroying) {
        handlers_.on_destroying(window);
      }
      // The window is gone for this object; the handler may even delete it, so nothing of the
      // object is touched after the call.
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      // Moved to a local so that the function outlives the object if the handler deletes it.
      // `window_` is null by then, so the destructor does not destroy the window a second time.
      const std::function<void()> on_destroyed = std::move(handlers_.on_destroyed);
      if (on_destroyed) {
        on_destroyed();
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace verdanta::shell::win32
