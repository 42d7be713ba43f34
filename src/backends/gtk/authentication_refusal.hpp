#pragma once

#include <functional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// The window's sign-in sites, as origins, when asked; empty: it has none.
using SignInSitesQuery = std::function<std::vector<std::string>()>;

// Answers the HTTP authentication that `view` asks for, one case per scheme. A login (Basic,
// Digest, NTLM) of the own document of the server or of one of its sign-in sites
// (`sign_in_sites`), or of the desktop's proxy, gets our login dialog,
// or the login that the profile `profile` kept in the desktop's password store, without asking;
// the dialog asks a few times at most (window_rules::LoginTries), then the page shows the
// server's answer. Everything else is refused without a dialog: a frame of another origin, a
// page while one is in it and anything in the selection window go on without a login; the
// schemes we do not answer are cancelled. The engine keeps no login itself.
void attach_authentication_refusal(WebKitWebView* view, std::string profile,
                                   SignInSitesQuery sign_in_sites);

}  // namespace verdanta::shell::gtk
