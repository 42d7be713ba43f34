/*
 * Decides which origins may sign the user in and how often a view asks, and supplies the dialog's
 * texts. The origin checks all rest on login_origin_of, which matches an origin against the server
 * first and then the sign-in sites. LoginTries keeps one count per login between calls: may_ask
 * raises it, cancelled fills it up and succeeded removes it.
 */
#include "window_rules/http_login.hpp"

#include <algorithm>

#include "text/text_cleaning.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {

namespace {

// A realm is the server's text: shown whole up to a sane length, never its control characters.
constexpr std::size_t kRealmShown = 120;

// The prefix keeps a proxy and a server with the same origin and realm apart, so that they do not
// share a count.
std::string login_key(const LoginRequest& request) {
  return (request.for_proxy ? "proxy " : "server ") + request.origin + '\n' + request.realm;
}

// Which of the window's login origins `origin` is, as the window names it.
const std::string* login_origin_of(std::string_view origin, const std::string& server_origin,
                                   std::span<const std::string> sign_in_sites) {
  if (is_of_server(origin, server_origin)) {
    return &server_origin;
  }
  const auto site = std::ranges::find_if(
      sign_in_sites, [origin](const std::string& each) { return is_of_server(origin, each); });
  return site != sign_in_sites.end() ? &*site : nullptr;
}

}  // namespace

bool is_login_origin(std::string_view origin, std::string_view server_origin,
                     std::span<const std::string> sign_in_sites) {
  // The returned pointer may lead to this temporary string, so it is only compared with null here
  // and not kept.
  return login_origin_of(origin, std::string(server_origin), sign_in_sites) != nullptr;
}

bool may_ask_for_login(const LoginRequest& request, const ShownPage& page,
                       std::string_view server_origin, std::span<const std::string> sign_in_sites) {
  if (request.for_proxy) {
    return true;
  }
  // The asking origin's own document: a sign-in site asks on its own pages only.
  const std::string server(server_origin);
  // `asking` may point to `server` or into `sign_in_sites`, so both must outlive its use below.
  const std::string* asking = login_origin_of(request.origin, server, sign_in_sites);
  return asking != nullptr && is_server_document(page, *asking);
}

bool may_negotiate(std::string_view origin, std::string_view server_origin,
                   std::span<const std::string> sign_in_sites) {
  const auto parsed = url::parse(origin);
  // Being a login origin is not enough here: over plain http the answer is no, even for the server
  // itself.
  return parsed && parsed->scheme == "https" &&
         is_login_origin(origin, server_origin, sign_in_sites);
}

bool LoginTries::may_ask(const LoginRequest& request, bool is_retry) {
  // A login not seen before starts at 0, so its first three asks need no input from the user.
  int& asked = asked_[login_key(request)];
  if (asked >= kLoginAsks) {
    // Once the asks are spent, a retry is refused before take() is called. Any other request needs
    // take() to succeed, and then counts as the first ask of a new round.
    if (is_retry || !input_.take()) {
      return false;
    }
    asked = 0;
  }
  ++asked;
  return true;
}

void LoginTries::cancelled(const LoginRequest& request) {
  // The count jumps to the limit instead of rising by one, so a single cancel ends the round.
  asked_[login_key(request)] = kLoginAsks;
}

void LoginTries::succeeded(const LoginRequest& request) {
  asked_.erase(login_key(request));
}

LoginDialogText login_dialog_text(std::string_view host, const LoginRequest& request) {
  const std::string realm = text::clean_text(request.realm, kRealmShown);
  const std::string speaker = request.for_proxy ? "Der Proxy" : "Der Server";
  LoginDialogText text;
  text.title = request.for_proxy ? "Anmeldung am Proxy" : "Anmeldung";
  text.asker = speaker + " „" + std::string(host) + "“ verlangt eine Anmeldung.";
  // The cleaned realm is tested, so one that cleaning leaves empty adds no line to the dialog.
  if (!realm.empty()) {
    text.server_words = speaker + " schreibt: „" + realm + "“";
  }
  text.user_label = "Benutzername";
  text.password_label = "Passwort";
  text.keep_label = "Im Passwortspeicher des Desktops behalten (nur für dieses Profil)";
  text.cancel_button = "_Abbrechen";
  text.sign_in_button = "_Anmelden";
  return text;
}

}  // namespace verdanta::window_rules
