#include "check/address_rules.hpp"

#include <string>

#include "text/text_cleaning.hpp"
#include "url/url.hpp"

namespace verdanta::check {

Result<std::string> address_to_origin(std::string_view text) {
  const std::string_view trimmed = text::trim_white_space(text);
  if (trimmed.empty()) {
    return fail("Bitte gib die Adresse deines Servers ein.");
  }
  // Only a text without "://" anywhere gets the prefix, so "http://…" is refused below instead of
  // being quietly turned into an encrypted address.
  std::string candidate(trimmed);
  if (trimmed.find("://") == std::string_view::npos) {
    candidate.insert(0, "https://");
  }
  const auto parsed = url::parse(candidate);
  if (!parsed) {
    return fail("Das ist keine gültige Adresse.");
  }
  if (!parsed->host || parsed->host->empty()) {
    return fail("In der Adresse fehlt der Servername.");
  }
  if (parsed->scheme != "https") {
    return fail("Nur verschlüsselte Adressen (https://) sind erlaubt.");
  }
  if (!parsed->username.empty() || !parsed->password.empty()) {
    return fail("Die Adresse darf keinen Benutzernamen und kein Passwort enthalten.");
  }
  std::string origin = "https://" + *parsed->host;
  if (parsed->port) {
    origin += ":" + std::to_string(*parsed->port);
  }
  return origin;
}

}  // namespace verdanta::check
