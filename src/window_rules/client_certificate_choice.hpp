#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "window_rules/page_origins.hpp"

namespace verdanta::window_rules {

// Where the certificate a user chose for a host comes from: a certificate on a token or smart
// card, named by its PKCS#11 URI, or a PKCS#12 file, named by its path. Never its PIN or password.
struct ClientCertificateChoice {
  enum class Source { token, file };
  Source source = Source::token;
  std::string location;  // the certificate's PKCS#11 URI, or the file's path

  bool operator==(const ClientCertificateChoice&) const = default;
};

// The certificates one profile's user chose, one per host that asked for one.
class ClientCertificateChoices {
 public:
  std::optional<ClientCertificateChoice> find(std::string_view host) const;
  // False, and nothing kept, for what one line of the file cannot hold: a host that is empty or
  // has white space, a location that is empty or has a line break, a URI with white space.
  bool set(std::string_view host, ClientCertificateChoice choice);
  void forget(std::string_view host);
  bool empty() const { return choices_.empty(); }
  // The hosts with a choice, in the order of the file.
  std::vector<std::string> hosts() const;

  // The file that keeps them: one line "<host> token <uri>" or "<host> file <path>" per host, in
  // the order of the hosts; the path is the rest of its line. A file with any other line counts
  // as no choices at all, so the user is asked again.
  static ClientCertificateChoices read(std::string_view text);
  std::string text() const;

 private:
  std::map<std::string, ClientCertificateChoice, std::less<>> choices_;
};

// The file beside the site decisions in a profile's browser-data folder.
std::filesystem::path client_certificates_file(const std::filesystem::path& data_folder);

// The choices kept in `file`; none when it is missing, unreadable or not ours.
ClientCertificateChoices read_client_certificates(const std::filesystem::path& file);

// Keeps `choices` in `file`, replacing it in one step; no choices, no file. Fails with the
// system's error text.
Result<void> save_client_certificates(const std::filesystem::path& file,
                                      const ClientCertificateChoices& choices);

// The URI of the private key that belongs to the certificate at `certificate_uri`: the same
// object attributes with type=private; nothing when the URI names no certificate object.
std::optional<std::string> private_key_uri(std::string_view certificate_uri);

// The label of the token that `uri` names, decoded, e.g. "Testkarte"; "" when it names none.
std::string token_label(std::string_view uri);

// Whether the user may be asked for a certificate that `requesting` (an origin) wants in a view
// showing `page`: only for the origin of the page's top document (the server, or a sign-in site
// the window went to), and only while no frame of another origin has loaded into it. A frame or
// a request of any other origin gets no certificate and no dialog.
bool may_ask_for_client_certificate(std::string_view requesting, const ShownPage& page);

// The texts of the certificate dialogs. `host` is the host that asks.
std::string certificate_question(std::string_view host);
std::string certificate_pin_question(std::string_view token);
std::string certificate_password_question(std::string_view file_name);
// The line of a kept choice in the list of the site's decisions.
std::string certificate_choice_label(std::string_view host);
// After a wrong PIN or password, above the question asked again.
std::string wrong_pin_text();
std::string wrong_password_text();
// The page shown in place of one whose server wanted a certificate that was not given.
std::string certificate_refused_text(std::string_view host);

}  // namespace verdanta::window_rules
