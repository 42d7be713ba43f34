#include "backends/win32/authentication_dialog.hpp"

#include <vector>

#include "platform/windows/wide_text.hpp"
#include "window_rules/sign_in_texts.hpp"

namespace verdanta::shell::win32 {
namespace {

constexpr int kHeading = 100;
constexpr int kUserNameLabel = 102;
constexpr int kPasswordLabel = 104;
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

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

struct Asking {
  const SignInQuestion* question;
  std::optional<SignInAnswer> answer;
};

std::wstring control_text(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const auto* asking = reinterpret_cast<const Asking*>(lparam);
    SetDlgItemTextW(dialog, kSignInUserName, asking->question->user_name.c_str());
    // With a name to start from, the password is what is missing.
    SetFocus(GetDlgItem(dialog,
                        asking->question->user_name.empty() ? kSignInUserName : kSignInPassword));
    return FALSE;
  }
  if (message != WM_COMMAND) {
    return FALSE;
  }
  auto* asking = reinterpret_cast<Asking*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (LOWORD(wparam) == IDOK) {
    SignInAnswer answer;
    answer.user_name = control_text(dialog, kSignInUserName);
    answer.password = control_text(dialog, kSignInPassword);
    answer.remember = IsDlgButtonChecked(dialog, kSignInRemember) == BST_CHECKED;
    asking->answer = std::move(answer);
    // The typed password goes from the control as well.
    SetDlgItemTextW(dialog, kSignInPassword, L"");
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (LOWORD(wparam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

std::optional<SignInAnswer> ask_sign_in(HWND owner, const SignInQuestion& question) {
  using platform::wide_from_utf8;
  const std::wstring heading = wide_from_utf8(window_rules::sign_in_heading(question.host));
  DialogTemplate dialog(heading, 240, 150);
  dialog.add(kStaticClass, SS_LEFT | SS_NOPREFIX, kHeading, 10, 8, 220, 10, heading);
  dialog.add(kStaticClass, SS_LEFT | SS_NOPREFIX, kSignInRealm, 10, 20, 220, 20,
             question.realm ? wide_from_utf8(window_rules::server_words(*question.realm)) : L"");
  dialog.add(kStaticClass, SS_LEFT, kUserNameLabel, 10, 46, 70, 10,
             wide_from_utf8(window_rules::kUserNameLabel));
  dialog.add(kEditClass, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kSignInUserName, 80, 44, 150, 12,
             L"");
  dialog.add(kStaticClass, SS_LEFT, kPasswordLabel, 10, 64, 70, 10,
             wide_from_utf8(window_rules::kPasswordLabel));
  dialog.add(kEditClass, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, kSignInPassword, 80,
             62, 150, 12, L"");
  dialog.add(kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, kSignInRemember, 80, 82, 150, 12,
             wide_from_utf8(window_rules::kRememberSignIn));
  dialog.add(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 100, 126, 62, 14,
             wide_from_utf8(window_rules::kSignInButton));
  dialog.add(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 168, 126, 62, 14,
             wide_from_utf8(window_rules::kCancelButton));
  Asking asking{&question, std::nullopt};
  const INT_PTR chosen = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                                 procedure, reinterpret_cast<LPARAM>(&asking));
  if (chosen != IDOK) {
    return std::nullopt;
  }
  return std::move(asking.answer);
}

}  // namespace verdanta::shell::win32
