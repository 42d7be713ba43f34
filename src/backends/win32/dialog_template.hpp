#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace verdanta::shell::win32 {

// The system's control classes, as a dialog template names them.
inline constexpr WORD kButtonClass = 0x0080;
inline constexpr WORD kEditClass = 0x0081;
inline constexpr WORD kStaticClass = 0x0082;
inline constexpr WORD kListBoxClass = 0x0083;

// A dialog template in memory, in the layout DialogBoxIndirectParamW reads.
class DialogTemplate {
 public:
  DialogTemplate(const std::wstring& title, short width, short height) {
    const DWORD style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    add_dword(style);
    add_dword(0);
    count_at_ = words_.size();
    words_.push_back(0);
    for (const short value : {short{0}, short{0}, width, height}) {
      words_.push_back(static_cast<WORD>(value));
    }
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard class
    add_text(title);
    words_.push_back(9);
    add_text(L"Segoe UI");
  }

  // Adds a visible control of class `type` at a place in dialog units.
  void add(WORD type, DWORD style, int id, short x, short y, short width, short height,
           const std::wstring& text) {
    while (words_.size() % 2 != 0) {
      words_.push_back(0);
    }
    add_dword(style | WS_CHILD | WS_VISIBLE);
    add_dword(0);
    for (const short value : {x, y, width, height}) {
      words_.push_back(static_cast<WORD>(value));
    }
    words_.push_back(static_cast<WORD>(id));
    words_.push_back(0xFFFF);
    words_.push_back(type);
    add_text(text);
    words_.push_back(0);  // no creation data
    ++words_[count_at_];
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void add_dword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void add_text(const std::wstring& text) {
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }

  // DWORD-aligned by the allocator; every item starts on a DWORD.
  std::vector<WORD> words_;
  std::size_t count_at_ = 0;
};

// Ends the dialog when its WM_COMMAND `wparam` is Cancel (the button, Escape or the close box);
// whether it was.
inline bool ended_by_cancel(HWND dialog, WPARAM wparam) {
  if (LOWORD(wparam) != IDCANCEL) {
    return false;
  }
  EndDialog(dialog, IDCANCEL);
  return true;
}

}  // namespace verdanta::shell::win32
