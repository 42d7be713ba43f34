/*
 * Keeps the client certificate chosen for each host, from a token or a file, and saves the choices
 * as text with one line per host. Loading runs from read_client_certificates through read to set,
 * which holds new choices to the same rules, so whatever text writes can be read back. Changes
 * stay in memory until save_client_certificates is called. The remaining functions derive key URIs
 * and token labels from PKCS#11 URIs, decide whether a page may prompt, and word the German
 * messages.
 */
#include "window_rules/client_certificate_choice.hpp"

#include <system_error>

#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "url/percent_encoding.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {

namespace {

// Far more than the choices of one profile ever take.
constexpr std::size_t kChoicesLimit = 1024 * 1024;

// These words are part of the saved format: read drops the whole file when it meets any other
// source word.
constexpr std::string_view kToken = "token";
constexpr std::string_view kFile = "file";

bool has_white_space(std::string_view text) {
  return text.find_first_of(" \t\r\n\f\v") != std::string_view::npos;
}

std::string_view source_name(ClientCertificateChoice::Source source) {
  return source == ClientCertificateChoice::Source::token ? kToken : kFile;
}

// The attributes of a PKCS#11 URI's path, which ends at its query.
std::string_view uri_path(std::string_view uri) {
  // A URI with another scheme gives an empty path, so callers see no attributes at all. The scheme
  // is matched in lower case only.
  constexpr std::string_view scheme = "pkcs11:";
  if (!uri.starts_with(scheme)) {
    return {};
  }
  uri.remove_prefix(scheme.size());
  return uri.substr(0, uri.find('?'));
}

// Calls `each(name, value)` for every attribute of the path, with the value still encoded.
template <typename Each>
void for_each_attribute(std::string_view path, Each each) {
  while (!path.empty()) {
    const auto end = path.find(';');
    const auto attribute = path.substr(0, end);
    const auto equals = attribute.find('=');
    // An attribute without '=' is passed on with its whole text as the name and an empty value.
    each(attribute.substr(0, equals),
         equals == std::string_view::npos ? std::string_view{} : attribute.substr(equals + 1));
    if (end == std::string_view::npos) {
      break;
    }
    path.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<ClientCertificateChoice> ClientCertificateChoices::find(std::string_view host) const {
  const auto found = choices_.find(host);
  if (found == choices_.end()) {
    return std::nullopt;
  }
  return found->second;
}

// Enforces what the line format needs. The host ends at the first space, so it may hold no white
// space; a location runs to the line's end, so a file path may contain spaces but no line break.
// Token URIs may hold no white space at all. A refused choice leaves the host's earlier one in
// place, an accepted one replaces it.
bool ClientCertificateChoices::set(std::string_view host, ClientCertificateChoice choice) {
  const bool uri = choice.source == ClientCertificateChoice::Source::token;
  if (host.empty() || has_white_space(host) || choice.location.empty() ||
      choice.location.find_first_of("\r\n") != std::string::npos ||
      (uri && has_white_space(choice.location))) {
    return false;
  }
  choices_.insert_or_assign(std::string(host), std::move(choice));
  return true;
}

void ClientCertificateChoices::forget(std::string_view host) {
  if (const auto found = choices_.find(host); found != choices_.end()) {
    choices_.erase(found);
  }
}

std::vector<std::string> ClientCertificateChoices::hosts() const {
  std::vector<std::string> hosts;
  for (const auto& [host, choice] : choices_) {
    hosts.push_back(host);
  }
  return hosts;
}

// All or nothing: one malformed line, unknown source or repeated host discards every choice. Empty
// text is valid and gives no choices.
ClientCertificateChoices ClientCertificateChoices::read(std::string_view text) {
  ClientCertificateChoices choices;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      return {};  // a line cut short: the file was not written by us
    }
    const auto line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const auto first = line.find(' ');
    // With no first space the search starts at npos and finds nothing, so a single check covers
    // both missing separators. "example.org file C:\My Certs\a.p12" splits at the first two spaces
    // only, which keeps the one inside the path.
    const auto second = line.find(' ', first == std::string_view::npos ? first : first + 1);
    if (second == std::string_view::npos) {
      return {};
    }
    const auto host = line.substr(0, first);
    const auto source = line.substr(first + 1, second - first - 1);
    if (source != kToken && source != kFile) {
      return {};
    }
    const ClientCertificateChoice choice{source == kToken ? ClientCertificateChoice::Source::token
                                                          : ClientCertificateChoice::Source::file,
                                         std::string(line.substr(second + 1))};
    // The duplicate check has to come before set, which would silently overwrite the earlier line.
    if (choices.choices_.contains(host) || !choices.set(host, choice)) {
      return {};
    }
  }
  return choices;
}

std::string ClientCertificateChoices::text() const {
  std::string text;
  for (const auto& [host, choice] : choices_) {
    text += host + " " + std::string(source_name(choice.source)) + " " + choice.location + "\n";
  }
  return text;
}

std::filesystem::path client_certificates_file(const std::filesystem::path& data_folder) {
  return data_folder / "client-certificates";
}

ClientCertificateChoices read_client_certificates(const std::filesystem::path& file) {
  const auto text = platform::read_file(file, kChoicesLimit);
  // A failed read and a read that yields no text both end as an empty set of choices, so the
  // caller cannot tell them apart.
  return text && text.value() ? ClientCertificateChoices::read(**text) : ClientCertificateChoices{};
}

Result<void> save_client_certificates(const std::filesystem::path& file,
                                      const ClientCertificateChoices& choices) {
  // No choices means no file. Removing a file that does not exist is not an error here, so saving
  // an empty set twice succeeds.
  if (choices.empty()) {
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error) {
      return fail(error.message());
    }
    return {};
  }
  auto temporary = file;
  // Appends to the file name without a separator, giving "client-certificates.tmp" in the same
  // folder.
  temporary += ".tmp";
  return platform::replace_file(temporary, file, choices.text());
}

// Turns a certificate's URI into that of its private key by changing only the type:
// "pkcs11:token=A;id=%01;type=cert?x=1" gives "pkcs11:token=A;id=%01;type=private". Other values
// stay percent-encoded as they were, and the query is dropped. Without a type of "cert" there is
// no result.
std::optional<std::string> private_key_uri(std::string_view certificate_uri) {
  const auto path = uri_path(certificate_uri);
  std::string key = "pkcs11:";
  bool certificate = false;
  for_each_attribute(path, [&](std::string_view name, std::string_view value) {
    if (name == "type") {
      // Must test the value before the next line overwrites it.
      certificate = certificate || value == "cert";
      value = "private";
    }
    // 7 is the length of "pkcs11:", so the first attribute gets no ';' in front.
    key += std::string(key.size() > 7 ? ";" : "") + std::string(name) + "=" + std::string(value);
  });
  if (!certificate) {
    return std::nullopt;
  }
  return key;
}

// Empty when the URI names no token; if it names several, the last one wins. The label is
// percent-decoded, ready for certificate_pin_question, which inserts it as it stands.
std::string token_label(std::string_view uri) {
  std::string label;
  for_each_attribute(uri_path(uri), [&](std::string_view name, std::string_view value) {
    if (name == "token") {
      label = url::percent_decode(value);
    }
  });
  return label;
}

bool may_ask_for_client_certificate(std::string_view requesting, const ShownPage& page) {
  const auto shown = url::parse(page.address);
  // A page address that does not parse refuses the prompt before its origin is needed, and so does
  // a loaded foreign frame, whichever server is asking.
  return shown && !page.foreign_frame_loaded && is_of_server(requesting, shown->origin());
}

std::string certificate_question(std::string_view host) {
  return std::string(host) +
         " verlangt zur Anmeldung ein Zertifikat. Wähle eines von einer Chipkarte oder aus einer "
         "Datei.";
}

std::string certificate_pin_question(std::string_view token) {
  return "PIN für „" + std::string(token) + "“:";
}

std::string certificate_password_question(std::string_view file_name) {
  return "Passwort der Zertifikatsdatei „" + std::string(file_name) + "“:";
}

std::string certificate_choice_label(std::string_view host) {
  return "Zertifikat für " + std::string(host) + ": gewählt";
}

std::string wrong_pin_text() {
  return "Die PIN ist falsch.";
}

// Names both possible causes, since this one message covers a wrong password as well as a file
// without a usable certificate and key.
std::string wrong_password_text() {
  return "Das Passwort ist falsch, oder die Datei enthält kein Zertifikat mit Schlüssel.";
}

std::string certificate_refused_text(std::string_view host) {
  return std::string(host) +
         " hat die Anmeldung ohne gültiges Zertifikat abgelehnt. Lade die Seite neu, um es noch "
         "einmal zu versuchen.";
}

}  // namespace verdanta::window_rules
