#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The words of the dialogs in which the user signs in, the same in both backends. The login
// dialog's own words are login_dialog_text's (http_login.hpp).
inline constexpr const char* kCancelButton = "Abbrechen";

// The realm of a Basic or Digest challenge (`Basic realm="Team"`); nothing when it names none.
std::optional<std::string> challenge_realm(std::string_view challenge);

// The choice of a client certificate that a server asks for.
inline constexpr const char* kUseCertificateButton = "Verwenden";

// "Zertifikat für <host>".
std::string certificate_heading(std::string_view host);
// What the server at `host` wants, and the question to the user, who chooses from the
// certificates of the system's store.
std::string store_certificate_question(std::string_view host);
// One certificate of the choice: its name and who issued it.
std::string certificate_label(std::string_view name, std::string_view issuer);

}  // namespace verdanta::window_rules
