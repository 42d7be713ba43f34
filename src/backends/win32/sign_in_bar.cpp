/*
 * Shows a question as a child window with a label and two buttons, and runs a stored callback when
 * the user agrees. ask stores the callback, disables the buttons and starts a timer; the timer's
 * message enables them, and a click then reaches answer through the window procedure. The owner
 * lays out its window through place, which takes the bar's strip off the client area, and learns
 * from changed_ when to lay it out again.
 */
#include "backends/win32/sign_in_bar.hpp"

#include <utility>

#include "platform/windows/wide_text.hpp"
#include "window_rules/page_dialogs.hpp"
#include "window_rules/sign_in_sites.hpp"

namespace verdanta::shell::win32 {

namespace {

constexpr wchar_t kBarClass[] = L"VerdantaSignInBar";
constexpr int kAllow = 1;
constexpr int kRefuse = 2;
constexpr UINT_PTR kQuietTimer = 1;

void register_class(WNDPROC procedure) {
  // The static's initialiser runs once, so the class is registered a single time however many bars
  // are made.
  static const bool registered = [procedure] {
    WNDCLASSEXW bar_class{};
    bar_class.cbSize = sizeof bar_class;
    bar_class.lpfnWndProc = procedure;
    bar_class.hInstance = GetModuleHandleW(nullptr);
    bar_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    bar_class.hbrBackground = GetSysColorBrush(COLOR_INFOBK);
    bar_class.lpszClassName = kBarClass;
    return RegisterClassExW(&bar_class) != 0;
  }();
  static_cast<void>(registered);
}

HWND child(HWND parent, const wchar_t* window_class, const wchar_t* text, DWORD style, int id,
           HFONT font) {
  // Made without a size, which place gives it later. For a child window the menu argument carries
  // the control id, which WM_COMMAND reports back in its low word.
  HWND made = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return made;
}

SIZE text_size(HWND control, HFONT font) {
  // One character more for the null that GetWindowTextW writes; the resize then cuts the text to
  // what was copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  SIZE size{};
  HDC context = GetDC(control);
  // Without the control's font selected, the text would be measured in the context's default one.
  HGDIOBJ before = SelectObject(context, font);
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, before);
  ReleaseDC(control, context);
  return size;
}

}  // namespace

SignInBar::SignInBar(HWND window) {
  register_class(procedure);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  font_ = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)
              ? CreateFontIndirectW(&metrics.lfMessageFont)
              : nullptr;
  bar_ = CreateWindowExW(0, kBarClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                         0, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Until this is set, procedure finds null and leaves the messages sent during creation to
  // DefWindowProcW.
  SetWindowLongPtrW(bar_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  question_ = child(bar_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0, font_);
  allow_ = child(bar_, L"BUTTON", L"Hier anmelden", BS_PUSHBUTTON | WS_TABSTOP, kAllow, font_);
  refuse_ = child(bar_, L"BUTTON", L"Ablehnen", BS_PUSHBUTTON | WS_TABSTOP, kRefuse, font_);
}

SignInBar::~SignInBar() {
  // The window may have gone before the view that held the bar.
  if (IsWindow(bar_)) {
    // Cleared first, so that messages sent during destruction no longer reach this object. The
    // label and buttons go with their parent.
    SetWindowLongPtrW(bar_, GWLP_USERDATA, 0);
    DestroyWindow(bar_);
  }
  if (font_ != nullptr) {
    DeleteObject(font_);
  }
}

void SignInBar::ask(const std::string& address, std::function<void()> allowed) {
  allowed_ = std::move(allowed);
  SetWindowTextW(question_,
                 platform::wide_from_utf8(window_rules::sign_in_question(address)).c_str());
  quiet_ = true;
  EnableWindow(allow_, FALSE);
  EnableWindow(refuse_, FALSE);
  // The same window and id replace a timer that still runs, so a second question gets its full
  // quiet time.
  SetTimer(bar_, kQuietTimer, static_cast<UINT>(window_rules::kBarQuiet.count()), nullptr);
  ShowWindow(bar_, SW_SHOWNA);
  if (changed_) {
    changed_();
  }
}

void SignInBar::close() {
  allowed_ = nullptr;
  KillTimer(bar_, kQuietTimer);
  if (IsWindowVisible(bar_)) {
    ShowWindow(bar_, SW_HIDE);
    if (changed_) {
      changed_();
    }
  }
}

int SignInBar::height() const {
  TEXTMETRICW metrics{};
  HDC context = GetDC(bar_);
  HGDIOBJ before =
      SelectObject(context, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetricsW(context, &metrics);
  SelectObject(context, before);
  ReleaseDC(bar_, context);
  // Two and a half lines of text: a text height of 16 gives 40, of which place takes a fifth, 8,
  // as margin.
  return metrics.tmHeight * 5 / 2;
}

RECT SignInBar::place(const RECT& client) {
  if (!IsWindowVisible(bar_)) {
    return client;
  }
  const int tall = height();
  const int margin = tall / 5;
  const int width = client.right - client.left;
  MoveWindow(bar_, client.left, client.top, width, tall, TRUE);
  int right = width - margin;
  // Works inwards from the right edge, with the refusal outermost. For a width of 600, a margin of
  // 8 and a text 60 wide, the button is 60 + 32 = 92 wide and starts at 592 - 92 = 500; the next
  // one ends at 492.
  for (HWND button : {refuse_, allow_}) {
    const int button_width = text_size(button, font_).cx + 4 * margin;
    right -= button_width;
    MoveWindow(button, right, margin, button_width, tall - 2 * margin, TRUE);
    right -= margin;
  }
  // The label gets what the buttons leave, and a width of 0 rather than a negative one in a narrow
  // window.
  MoveWindow(question_, margin, margin, right > 2 * margin ? right - margin : 0, tall - 2 * margin,
             TRUE);
  RECT rest = client;
  // In a window lower than the bar the rest is empty, never upside down.
  rest.top = client.top + tall < client.bottom ? client.top + tall : client.bottom;
  return rest;
}

void SignInBar::answer(int button) {
  if (quiet_ || !allowed_ || (button != kAllow && button != kRefuse)) {
    return;
  }
  // Moved out first because close empties allowed_. Closing before the call also lets `allowed`
  // ask a new question, which a later close would wipe out.
  auto allowed = std::move(allowed_);
  close();
  if (button == kAllow) {
    allowed();
  }
}

LRESULT CALLBACK SignInBar::procedure(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<SignInBar*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) {
          self->answer(LOWORD(wparam));
          return 0;
        }
        break;
      case WM_TIMER:
        if (wparam == kQuietTimer) {
          // A window timer repeats until it is killed; one tick is enough.
          KillTimer(bar, kQuietTimer);
          self->quiet_ = false;
          EnableWindow(self->allow_, TRUE);
          EnableWindow(self->refuse_, TRUE);
          return 0;
        }
        break;
      // The label asks its parent for colours. The returned brush belongs to the system, so nobody
      // deletes it.
      case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_INFOBK));
        SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_INFOTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INFOBK));
      default:
        break;
    }
  }
  return DefWindowProcW(bar, message, wparam, lparam);
}

}  // namespace verdanta::shell::win32
