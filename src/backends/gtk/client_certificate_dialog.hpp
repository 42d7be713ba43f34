#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "backends/gtk/token_certificates.hpp"
#include "window_rules/client_certificate_choice.hpp"

namespace verdanta::shell::gtk {

// Asks, modal to `parent`, which certificate to sign in to `host` with: one of `certificates`,
// or a PKCS#12 file the user picks. A page causes it, so it takes no click or key for its first
// moment. `done` runs once: with the choice, or with nothing when the user cancels or the dialog
// is destroyed unanswered. Returns the dialog, which the caller may destroy.
GtkWidget* ask_for_certificate(
    GtkWindow* parent, const std::string& host, const std::vector<TokenCertificate>& certificates,
    std::function<void(std::optional<window_rules::ClientCertificateChoice>)> done);

// Asks, modal to `parent` alike, for a PIN or a password: `question` over a hidden entry, with
// `problem` (a wrong try) above it when not empty. `done` runs once, with what was typed or with
// nothing. The entry is emptied once `done` has it.
GtkWidget* ask_for_secret(GtkWindow* parent, const std::string& question,
                          const std::string& problem,
                          std::function<void(std::optional<std::string>)> done);

}  // namespace verdanta::shell::gtk
