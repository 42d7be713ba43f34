/*
 * Words the choice of a client certificate in German and extracts the realm from an HTTP
 * authentication challenge. The functions share no state. Names taken from a certificate pass
 * through printable before they enter a label, while the host goes into its sentences as given.
 */
#include "window_rules/sign_in_texts.hpp"

#include <cctype>

namespace verdanta::window_rules {
namespace {

constexpr std::size_t kMostRealmBytes = 200;

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Drops control characters and cuts at a character boundary of UTF-8.
std::string printable(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      kept += c;
    }
  }
  if (kept.size() > kMostRealmBytes) {
    // If kept[200] is a continuation byte, the cut moves back to that character's first byte. A
    // three-byte character at bytes 199 to 201 is dropped whole, leaving 199 bytes before the
    // ellipsis.
    std::size_t cut = kMostRealmBytes;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    kept = kept.substr(0, cut) + "…";
  }
  return kept;
}

}  // namespace

std::string certificate_heading(std::string_view host) {
  return "Zertifikat für " + std::string(host);
}

std::string store_certificate_question(std::string_view host) {
  return "„" + std::string(host) +
         "“ verlangt ein Zertifikat. Mit welchem möchtest du dich ausweisen?";
}

std::string certificate_label(std::string_view name, std::string_view issuer) {
  return printable(name) + " – ausgestellt von " + printable(issuer);
}

std::optional<std::string> challenge_realm(std::string_view challenge) {
  // realm=, as a parameter after the scheme, case-insensitive; its value quoted or a token.
  for (std::size_t at = 0; at + 6 <= challenge.size(); ++at) {
    // The name must begin the text or follow a blank or comma, so "xrealm=" does not count. In
    // `Basic realm="Team"` the match is at 6, after the space at 5.
    const bool starts = at == 0 || is_space(challenge[at - 1]) || challenge[at - 1] == ',';
    std::string name(challenge.substr(at, 6));
    for (char& c : name) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!starts || name != "realm=") {
      continue;
    }
    std::string_view rest = challenge.substr(at + 6);
    std::string value;
    if (!rest.empty() && rest.front() == '"') {
      for (std::size_t in = 1; in < rest.size(); ++in) {
        // Takes the escaped character literally, so \" does not end the value.
        if (rest[in] == '\\' && in + 1 < rest.size()) {
          value += rest[++in];
        } else if (rest[in] == '"') {
          // An empty quoted realm is returned as an empty string, whereas an empty unquoted one
          // gives nothing.
          return value;
        } else {
          value += rest[in];
        }
      }
      return std::nullopt;  // unterminated
    }
    for (const char c : rest) {
      if (c == ',' || is_space(c)) {
        break;
      }
      value += c;
    }
    return value.empty() ? std::nullopt : std::optional(value);
  }
  return std::nullopt;
}

}  // namespace verdanta::window_rules
