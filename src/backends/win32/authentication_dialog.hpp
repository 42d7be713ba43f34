#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace verdanta::shell::win32 {

// What the sign-in dialog shows: the host, the realm as the server gave it, and a user name to
// start from.
struct SignInQuestion {
  std::string host;
  std::optional<std::string> realm;
  std::wstring user_name;
};

// What the user typed; the password is wiped when the answer goes.
struct SignInAnswer {
  SignInAnswer() = default;
  SignInAnswer(const SignInAnswer&) = delete;
  SignInAnswer& operator=(const SignInAnswer&) = delete;
  SignInAnswer(SignInAnswer&&) = default;
  SignInAnswer& operator=(SignInAnswer&&) = default;
  ~SignInAnswer() { SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t)); }

  std::wstring user_name;
  std::wstring password;
  bool remember = false;
};

// The dialog's controls, for the user and for the tests that play the user.
inline constexpr int kSignInRealm = 101;
inline constexpr int kSignInUserName = 103;
inline constexpr int kSignInPassword = 105;
inline constexpr int kSignInRemember = 106;

// Asks for a user name and password in the login dialog (login_dialog_text), modal to
// `owner`; nothing when the user cancels or the dialog cannot be shown.
std::optional<SignInAnswer> ask_sign_in(HWND owner, const SignInQuestion& question);

}  // namespace verdanta::shell::win32
