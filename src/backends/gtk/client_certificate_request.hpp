#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Forgets the choices of `context`, on file and in use, so that the hosts ask again; the one
// at `index` of the labels only, or all.
void forget_client_certificates(WebKitWebContext* context);
void forget_client_certificate(WebKitWebContext* context, std::size_t index);

// The lines of the kept choices of `context` for the list of the site's decisions
// (window_rules::certificate_choice_label), in the order that `index` counts.
std::vector<std::string> client_certificate_labels(WebKitWebContext* context);

// `changed` runs whenever a choice of `context` is kept or forgotten.
void watch_client_certificates(WebKitWebContext* context, std::function<void()> changed);

}  // namespace verdanta::shell::gtk
