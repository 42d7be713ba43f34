#pragma once

#include <filesystem>

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// The certificates the user chose for the hosts of one server window, kept in `file` for the
// views of `context` (the window's and its popups'). A context without them gives no
// certificate to anyone.
void keep_client_certificates(WebKitWebContext* context, const std::filesystem::path& file);

// Answers the engine's requests of `view` for a client certificate and its PIN: the choice kept
// for the host, else a dialog (certificates on the system's tokens, or a PKCS#12 file with its
// password). A frame or a request of another origin than the page's is refused without a dialog
// (window_rules::may_ask_for_client_certificate). A page whose load ends for want of a
// certificate shows why. Attach before any other handler of "authenticate".
void attach_client_certificate_request(WebKitWebView* view);

// Forgets the choices of `context`, on file and in use, so that the hosts ask again.
void forget_client_certificates(WebKitWebContext* context);

}  // namespace verdanta::shell::gtk
