/*
 * Turns an address into a verdict on the server behind it. The address is reduced to its origin,
 * the transport fetches /api/instance from there, and the collector takes in the status and body,
 * ending the exchange early when it finds a reason to refuse. Afterwards the ways an exchange can
 * go wrong are ruled out one by one, and what is left of the body is parsed and checked field by
 * field. Each failure becomes one German sentence for the user.
 */
#include "check/http_server_check.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "check/address_rules.hpp"
#include "check/answer.hpp"
#include "check/client_identity.hpp"
#include "text/text_cleaning.hpp"

namespace verdanta::check {

namespace {

constexpr std::size_t kBodyLimit = 16384;
constexpr std::size_t kNameLimit = 60;
constexpr std::size_t kVersionLimit = 32;

constexpr const char* kNotVerdanta = "Unter dieser Adresse antwortet kein Verdanta-Server.";
constexpr const char* kNoConnection =
    "Keine sichere Verbindung möglich. Prüfe Adresse, Netzwerk (ggf. VPN) und das Zertifikat des "
    "Servers.";

// Judges the status before any body byte is read and keeps at most the limit plus one chunk.
class BodyCollector final : public ResponseReceiver {
 public:
  // `tls` may be null, which tells the transport that nobody asks why TLS failed. Otherwise it
  // points at the caller's record, which must outlive the exchange.
  explicit BodyCollector(std::optional<TlsFailure>* tls) : tls_(tls) {}

  bool status(int code) override {
    // Set for a refused status too, so that run_collecting() can tell a server that answered badly
    // from one that never answered.
    status_seen_ = true;
    if (code >= 300 && code <= 399) {
      refusal_ =
          "Der Server leitet auf eine andere Adresse weiter. Bitte gib die endgültige Adresse ein.";
    } else if (code == 404) {
      refusal_ =
          "Keine Server-Auskunft gefunden. Entweder läuft hier kein Verdanta, oder der Server muss "
          "zuerst aktualisiert werden.";
    } else if (code < 200 || code > 299) {
      // Reached by codes such as 500, since redirects and 404 were taken above and have advice of
      // their own.
      refusal_ = "Der Server meldet einen Fehler (" + std::to_string(code) + ").";
    }
    return !refusal_;
  }

  bool chunk(std::string_view bytes) override {
    body_.append(bytes);
    // Tested after appending: a body of exactly 16384 bytes passes, one of 16385 is refused and
    // the transport stops reading.
    if (body_.size() > kBodyLimit) {
      refusal_ = kNotVerdanta;
      return false;
    }
    return true;
  }

  std::optional<TlsFailure>* tls_failure_record() override { return tls_; }

  bool status_seen() const { return status_seen_; }
  const std::optional<std::string>& refusal() const { return refusal_; }
  const std::string& body() const { return body_; }

 private:
  bool status_seen_ = false;
  std::optional<std::string> refusal_;
  std::string body_;
  std::optional<TlsFailure>* tls_;
};

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The order of the tests decides which message the user sees. The product comes first, so that a
// foreign server is not called too old or too new; the protocol comes before the identifier, so
// that a version mismatch is not reported as a bad identifier.
Result<CheckResult> judge(std::string origin, const std::string& body) {
  const auto answer = read_answer(body);
  if (!answer || answer->product != "verdanta") {
    return fail(kNotVerdanta);
  }
  if (answer->protocol > 1) {
    return fail(server_too_new_message());
  }
  if (answer->protocol == 0) {
    return fail("Der Server ist für dieses Programm zu alt und muss aktualisiert werden.");
  }
  const std::string& id = answer->instance_id;
  // The length test also rejects an empty identifier, for which all_of() alone would be true.
  if (id.size() != 32 || !std::all_of(id.begin(), id.end(), is_hex_digit)) {
    return fail("Der Server meldet eine ungültige Kennung.");
  }
  CheckResult result;
  result.origin = std::move(origin);
  result.name = text::clean_text(answer->name, kNameLimit);
  // A name of which cleaning leaves nothing gets a default, so a successful result always has a
  // name to show.
  if (result.name.empty()) {
    result.name = "Verdanta";
  }
  result.version = text::clean_text(answer->version, kVersionLimit);
  result.instance_id = id;
  // Overwrites the copy made above in place, which works because both have the same length.
  // Identifiers that differ only in case, such as "AB12..." and "ab12...", thus end up equal.
  std::transform(id.begin(), id.end(), result.instance_id.begin(), [](char c) {
    return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return result;
}

}  // namespace

HttpServerCheck::HttpServerCheck(std::shared_ptr<const HttpTransport> transport)
    : transport_(std::move(transport)) {}

// Holds no lock: waits for the network for up to the transport's total time-out.
Result<CheckResult> HttpServerCheck::run(std::string_view address) const {
  return run_collecting(address, nullptr);
}

Result<CheckResult> HttpServerCheck::run(std::string_view address,
                                         std::optional<TlsFailure>& tls) const {
  // Cleared before anything can fail, so that a reason left from an earlier call is not taken for
  // this one's, even when the address is refused.
  tls.reset();
  return run_collecting(address, &tls);
}

Result<CheckResult> HttpServerCheck::run_collecting(std::string_view address,
                                                    std::optional<TlsFailure>* tls) const {
  auto origin = address_to_origin(address);
  if (!origin) {
    return fail(origin.error());
  }
  BodyCollector collector(tls);
  const ExchangeEnd end = transport_->get(origin.value() + "/api/instance", collector);
  // Ends without a usable response return here. The other two go on, because `complete` also
  // covers an exchange that the collector stopped itself.
  switch (end) {
    case ExchangeEnd::not_prepared:
      return fail("Die Verbindung konnte nicht vorbereitet werden.");
    case ExchangeEnd::timed_out:
      return fail("Der Server antwortet nicht (Zeitüberschreitung).");
    case ExchangeEnd::failed:
      return fail(kNoConnection);
    case ExchangeEnd::complete:
    case ExchangeEnd::body_broken:
      break;
  }
  if (!collector.status_seen()) {
    return fail(kNoConnection);
  }
  // The receiver's own stop (a refused status, an overlong body) explains the end better than
  // how the transport saw the connection go down afterwards.
  if (collector.refusal()) {
    return fail(*collector.refusal());
  }
  // Only a complete body may be judged: a truncated one could look like the answer of some other
  // server.
  if (end == ExchangeEnd::body_broken) {
    return fail("Die Antwort des Servers brach ab.");
  }
  return judge(std::move(origin.value()), collector.body());
}

}  // namespace verdanta::check
