/*
 * Builds the JSON texts of the diagnostics. Both public functions fill an ordered_json, so the
 * members appear in the order they are added, and both write it through the same helper.
 */
#include "main/diagnostics.hpp"

#include <nlohmann/json.hpp>

namespace verdanta {
namespace {

using nlohmann::ordered_json;

// An absent text becomes null, so a managed policy has the same four members whether or not a name
// and a color are set.
ordered_json text_or_null(const std::optional<std::string>& text) {
  return text ? ordered_json(*text) : ordered_json(nullptr);
}

std::string dump(const ordered_json& value) {
  // Indent -1 keeps the text on one line. Invalid UTF-8 is replaced, where the default handler
  // would throw.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

std::string policy_json(const profiles::Policy& policy) {
  ordered_json out;
  if (const auto* server = std::get_if<profiles::PrescribedServer>(&policy)) {
    out["policy"] = "managed";
    out["origin"] = server->origin;
    out["name"] = text_or_null(server->name);
    out["color"] = text_or_null(server->color);
  } else if (const auto* faulty = std::get_if<profiles::FaultyPolicy>(&policy)) {
    out["policy"] = "blocked";
    out["message"] = faulty->message;
  } else {
    out["policy"] = "none";
  }
  return dump(out);
}

std::string check_result_json(const check::CheckResult& result) {
  return dump(ordered_json{{"origin", result.origin},
                           {"name", result.name},
                           {"version", result.version},
                           {"instanceId", result.instance_id}});
}

}  // namespace verdanta
