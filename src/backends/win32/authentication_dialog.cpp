/*
 * Builds the sign-in dialog in memory, runs it modally and returns what was typed. `ask_sign_in`
 * lays out the controls and passes a pointer to a local `Asking` through the dialog's creation
 * parameter. The dialog procedure stores that pointer in the window, fills in the known user name,
 * and on OK writes the answer back through it. `ask_sign_in` then moves the answer out.
 */
#include "backends/win32/authentication_dialog.hpp"

#include "backends/win32/dialog_template.hpp"

#include "platform/windows/wide_text.hpp"
#include "window_rules/http_login.hpp"

namespace verdanta::shell::win32 {
namespace {

constexpr int kHeading = 100;
constexpr int kUserNameLabel = 102;
constexpr int kPasswordLabel = 104;

// Shared by `ask_sign_in` and the dialog procedure for one run of the dialog; `answer` stays empty
// unless OK is pressed.
struct Asking {
  const SignInQuestion* question;
  std::optional<SignInAnswer> answer;
};

// A label of the shared texts, whose mnemonic mark `_` is `&` here.
std::wstring label(const std::string& text) {
  std::wstring wide = platform::wide_from_utf8(text);
  for (wchar_t& c : wide) {
    if (c == L'_') {
      c = L'&';
    }
  }
  return wide;
}

std::wstring control_text(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // The length excludes the terminating null, but GetWindowTextW needs room for it. For `abc` the
  // buffer holds 4 characters, the call returns 3, and the text is cut to 3; an empty field gives
  // an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    // Stored before the fields are touched: setting an edit control's text sends WM_COMMAND back
    // here, where the pointer is read again.
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const auto* asking = reinterpret_cast<const Asking*>(lparam);
    SetDlgItemTextW(dialog, kSignInUserName, asking->question->user_name.c_str());
    // With a name to start from, the password is what is missing.
    SetFocus(GetDlgItem(dialog,
                        asking->question->user_name.empty() ? kSignInUserName : kSignInPassword));
    // FALSE tells the dialog manager to leave the focus where it was just set; TRUE would move it
    // to the default control.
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
  return ended_by_cancel(dialog, wparam) ? TRUE : FALSE;
}

}  // namespace

std::optional<SignInAnswer> ask_sign_in(HWND owner, const SignInQuestion& question) {
  using platform::wide_from_utf8;
  const window_rules::LoginDialogText text = window_rules::login_dialog_text(
      question.host, {.origin = {}, .realm = question.realm.value_or(""), .for_proxy = false});
  DialogTemplate dialog(wide_from_utf8(text.title), 240, 150);
  // SS_NOPREFIX shows an `&` in this text and in the server's words below as it is, instead of
  // underlining the next character.
  dialog.add(kStaticClass, SS_LEFT | SS_NOPREFIX, kHeading, 10, 8, 220, 10,
             wide_from_utf8(text.asker));
  dialog.add(kStaticClass, SS_LEFT | SS_NOPREFIX, kSignInRealm, 10, 20, 220, 20,
             wide_from_utf8(text.server_words));
  // Without SS_NOPREFIX, so the `&` from `label` marks a mnemonic. On a static label it moves the
  // focus to the next control, so each label must stay directly before its edit field.
  dialog.add(kStaticClass, SS_LEFT, kUserNameLabel, 10, 46, 70, 10, label(text.user_label));
  dialog.add(kEditClass, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kSignInUserName, 80, 44, 150, 12,
             L"");
  dialog.add(kStaticClass, SS_LEFT, kPasswordLabel, 10, 64, 70, 10, label(text.password_label));
  dialog.add(kEditClass, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, kSignInPassword, 80,
             62, 150, 12, L"");
  dialog.add(kButtonClass, BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, kSignInRemember, 80, 82,
             150, 20, label(text.keep_label));
  dialog.add(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 100, 126, 62, 14,
             label(text.sign_in_button));
  dialog.add(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 168, 126, 62, 14,
             label(text.cancel_button));
  Asking asking{&question, std::nullopt};
  const INT_PTR chosen = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                                 procedure, reinterpret_cast<LPARAM>(&asking));
  // Covers cancelling as well as the 0 or -1 that Windows returns when the dialog can't be
  // created.
  if (chosen != IDOK) {
    return std::nullopt;
  }
  // The move is spelled out because a member is not moved implicitly on return, and SignInAnswer
  // can't be copied.
  return std::move(asking.answer);
}

}  // namespace verdanta::shell::win32
