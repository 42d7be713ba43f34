#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdanta::window_rules {

// The words of the dialog in which the user signs in to a server that asks for a user name and
// a password (HTTP authentication), the same in both backends.
inline constexpr const char* kUserNameLabel = "Benutzername:";
inline constexpr const char* kPasswordLabel = "Passwort:";
inline constexpr const char* kRememberSignIn = "Anmeldung speichern";
inline constexpr const char* kSignInButton = "Anmelden";
inline constexpr const char* kCancelButton = "Abbrechen";

// "Anmeldung bei <host>": where the user signs in.
std::string sign_in_heading(std::string_view host);

// The realm as the server's own words, marked as such so that they cannot pass for the
// program's: quoted after "Der Server nennt als Bereich:", without control characters, and cut
// after 200 bytes.
std::string server_words(std::string_view realm);

// The realm of a Basic or Digest challenge (`Basic realm="Team"`); nothing when it names none.
std::optional<std::string> challenge_realm(std::string_view challenge);

// The choice of a client certificate that a server asks for.
inline constexpr const char* kUseCertificateButton = "Verwenden";

// "Zertifikat für <host>".
std::string certificate_heading(std::string_view host);
// What the server at `host` wants, and the question to the user.
std::string certificate_question(std::string_view host);
// One certificate of the choice: its name and who issued it.
std::string certificate_label(std::string_view name, std::string_view issuer);

}  // namespace verdanta::window_rules
