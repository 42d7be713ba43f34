#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace verdanta::shell::win32 {

// A strip along the top of a window, above its view, that asks whether the window may go to a
// sign-in site: "Dieser Server möchte dich bei „<host>“ anmelden." with "Hier anmelden" and
// "Ablehnen". It holds nothing up while it asks. Its buttons take no click for a moment after
// they appear, so that a click aimed at the page below does not answer. UI thread only.
class SignInBar {
 public:
  explicit SignInBar(HWND window);
  ~SignInBar();
  SignInBar(const SignInBar&) = delete;
  SignInBar& operator=(const SignInBar&) = delete;

  // Shows the question for `address`, in place of one asked before; `allowed` runs on "Hier
  // anmelden", nothing on "Ablehnen". `changed` runs whenever the bar shows or hides.
  void ask(const std::string& address, std::function<void()> allowed);
  void close();
  void on_change(std::function<void()> changed) { changed_ = std::move(changed); }
  // Lays the bar along the top of `client` while it shows, and returns the rest for the view.
  RECT place(const RECT& client);

 private:
  static LRESULT CALLBACK procedure(HWND bar, UINT message, WPARAM wparam, LPARAM lparam);
  void answer(int button);
  int height() const;

  HWND bar_ = nullptr;
  HWND question_ = nullptr;
  HWND allow_ = nullptr;
  HWND refuse_ = nullptr;
  HFONT font_ = nullptr;
  bool quiet_ = false;
  std::function<void()> allowed_;  // empty while nothing is asked
  std::function<void()> changed_;
};

}  // namespace verdanta::shell::win32
