#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "window_rules/page_dialogs.hpp"
#include "window_rules/page_origins.hpp"

namespace verdanta::window_rules {

// HTTP logins (Basic, Digest, NTLM) that a server window asks its user for, decided the same way
// by every backend. UI thread only.

// Whether the user may be asked in the window of the server at `server_origin` for the login
// that `origin` wants: the one place that says which origins sign the user in, the server and
// the window's sign-in sites.
bool is_login_origin(std::string_view origin, std::string_view server_origin,
                     std::span<const std::string> sign_in_sites = {});

// Who wants the login: a proxy is the desktop's own and asks whatever page loads through it; a
// web server (the server or a sign-in site) only for its own document, never for a frame of
// another origin.
struct LoginRequest {
  std::string origin;  // the origin that answered 401, or the proxy's address
  std::string realm;   // as the server gave it
  bool for_proxy = false;
  bool operator==(const LoginRequest&) const = default;
};

bool may_ask_for_login(const LoginRequest& request, const ShownPage& page,
                       std::string_view server_origin,
                       std::span<const std::string> sign_in_sites = {});

// Whether the engine may answer a Negotiate (Kerberos) challenge of `origin` with the user's
// ticket: only for the origins that sign the user in.
bool may_negotiate(std::string_view origin, std::string_view server_origin,
                   std::span<const std::string> sign_in_sites = {});

// How often one view asks for one login before the page shows the server's answer.
inline constexpr int kLoginAsks = 3;

// The dialogs of one view, per login (origin, realm, proxy or not). A wrong answer or a cancel
// counts; once the asks are spent, or the user cancelled, the page that asks again needs the
// user's own press in the view for a new round, so that it cannot raise the dialog at will.
class LoginTries {
 public:
  explicit LoginTries(UserInput& input) : input_(input) {}

  // The engine wants `request`; `is_retry` says the last answer for it was wrong. True, and the
  // ask counted, when the dialog may open.
  bool may_ask(const LoginRequest& request, bool is_retry);
  // The user cancelled the dialog: the page shows the server's answer.
  void cancelled(const LoginRequest& request);
  // The server took the login: the next time it asks starts afresh.
  void succeeded(const LoginRequest& request);

 private:
  UserInput& input_;
  std::map<std::string, int> asked_;
};

// The German texts of the login dialog; the server's own words are quoted and marked as such.
struct LoginDialogText {
  std::string title;
  std::string asker;         // who asks, by host (and port)
  std::string server_words;  // the realm, quoted; empty when the server gave none
  std::string user_label;
  std::string password_label;
  std::string keep_label;
  std::string cancel_button;
  std::string sign_in_button;
};

// `host` is the server's or the proxy's host, with its port where it is not the default.
LoginDialogText login_dialog_text(std::string_view host, const LoginRequest& request);

}  // namespace verdanta::window_rules
