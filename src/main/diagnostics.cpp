/*
 * Turns the results of the two diagnostics into text: the policy and a successful check become one
 * line of JSON, a TLS failure becomes several German lines. The functions only build strings; main
 * picks the stream and adds the newline after the JSON, while the TLS text brings its own. Keys
 * appear in the order they are written here, because the JSON is built with ordered_json.
 */
#include "main/diagnostics.hpp"

#include <nlohmann/json.hpp>

namespace verdanta {
namespace {

using nlohmann::ordered_json;

ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? ordered_json(*text) : ordered_json(nullptr);
}

std::string dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

const char* problem_text(check::TlsProblem problem) {
  switch (problem) {
    case check::TlsProblem::unknown_issuer:
      return "unbekannter Aussteller (keine vertraute Zertifizierungsstelle)";
    case check::TlsProblem::expired:
      return "Zertifikat abgelaufen";
    case check::TlsProblem::not_yet_valid:
      return "Zertifikat noch nicht gültig";
    case check::TlsProblem::wrong_host:
      return "Zertifikat gilt nicht für diesen Hostnamen";
    case check::TlsProblem::revoked:
      return "Zertifikat widerrufen";
    case check::TlsProblem::handshake:
      return "TLS-Handshake gescheitert";
    // Leaves the switch for the general sentence below. Without a default label, the compiler can
    // warn when a new enumerator has no case.
    case check::TlsProblem::refused:
      break;
  }
  return "Zertifikat abgelehnt";
}

}  // namespace

std::string tls_failure_text(const check::TlsFailure& failure) {
  std::string text = std::string("TLS-Fehler: ") + problem_text(failure.problem) + '\n';
  if (!failure.detail.empty()) {
    text += "Meldung: " + failure.detail + '\n';
  }
  if (failure.chain.empty()) {
    return text + "Zertifikatskette: keine erhalten\n";
  }
  text += "Zertifikatskette, wie vom Server gesandt:\n";
  std::size_t number = 0;
  for (const check::ChainCertificate& certificate : failure.chain) {
    text += "Zertifikat " + std::to_string(++number) + ": " + certificate.subject + '\n';
    text += "  Aussteller: " + certificate.issuer + '\n';
    text += "  Gültig von: " + certificate.not_before + '\n';
    text += "  Gültig bis: " + certificate.not_after + '\n';
    text += "  SHA-256: " + certificate.sha256 + '\n';
  }
  return text;
}

std::string policy_json(const profiles::Policy& policy) {
  ordered_json out;
  if (const auto* server = std::get_if<profiles::PrescribedServer>(&policy)) {
    out["policy"] = "managed";
    out["origin"] = server->origin;
    out["name"] = text_or_null(server->name);
    out["color"] = text_or_null(server->color);
    // Only a policy that lists sign-in sites shows them, so that other lines stay as they were.
    if (!server->sign_in_sites.empty() || !server->refused_sign_in_sites.empty()) {
      out["signInSites"] = server->sign_in_sites;
      // One filled list is enough to write both keys, so this one can be empty; starting from
      // array() makes it print as [] and not as null.
      ordered_json refused = ordered_json::array();
      for (const profiles::RefusedSignInSite& site : server->refused_sign_in_sites) {
        refused.push_back({{"entry", text_or_null(site.entry)}, {"reason", site.reason}});
      }
      out["refusedSignInSites"] = std::move(refused);
    }
  } else if (const auto* faulty = std::get_if<profiles::FaultyPolicy>(&policy)) {
    out["policy"] = "blocked";
    out["message"] = faulty->message;
  } else {
    out["policy"] = "none";
  }
  return dump(out);
}

std::string check_result_json(const check::CheckResult& result) {
  // Each inner pair begins with a string, so the library reads the braces as an object and not as
  // an array of arrays.
  return dump(ordered_json{{"origin", result.origin},
                           {"name", result.name},
                           {"version", result.version},
                           {"instanceId", result.instance_id}});
}

}  // namespace verdanta
