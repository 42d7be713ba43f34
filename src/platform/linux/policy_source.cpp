/*
 * Reads a JSON policy into optional texts; the machine policy is the same reading at a fixed path.
 * A `ServerUrl` of the wrong type fails the whole reading, wrong `SignInSites` leave an error text
 * beside the other values, and a wrong `ProfileName` or `Color` counts as absent.
 */
#include "platform/linux/policy_file.hpp"

#include <nlohmann/json.hpp>

#include "platform/read_file.hpp"

namespace verdanta::platform {

namespace {

// A policy of a few values; anything near this is not one.
constexpr std::size_t kPolicyFileLimit = 1024 * 1024;

using nlohmann::json;

// A string, or an array of strings standing for several lines.
std::optional<std::string> text_of(const json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  if (!value.is_array()) {
    return std::nullopt;
  }
  std::string lines;
  for (const json& element : value) {
    if (!element.is_string()) {
      return std::nullopt;
    }
    // Compares addresses and not `lines.empty()`, so an empty first line keeps its break: `["",
    // "a"]` becomes a break and then `a`. An empty array gives an empty text, not nullopt.
    if (&element != &value.front()) {
      lines += '\n';
    }
    lines += element.get_ref<const std::string&>();
  }
  return lines;
}

// Gives nullopt for a missing member and for one of the wrong type alike; a caller that must tell
// them apart asks `contains` first.
std::optional<std::string> member_text(const json& object, const char* name) {
  const auto member = object.find(name);
  return member == object.end() ? std::nullopt : text_of(*member);
}

}  // namespace

Result<PolicyValues> read_policy_values(const std::filesystem::path& file) {
  Result<std::optional<std::string>> contents = read_file(file, kPolicyFileLimit);
  if (!contents) {
    return fail(contents.error());
  }
  if (!contents.value()) {
    return PolicyValues{};
  }
  // With exceptions off a syntax error yields a discarded value, which is no object either, so
  // broken JSON ends in the message below.
  const json object = json::parse(**contents, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) {
    return fail("Die Datei " + file.string() + " enthält kein JSON-Objekt.");
  }
  PolicyValues values;
  if (object.contains("ServerUrl")) {
    values.server_url = member_text(object, "ServerUrl");
    if (!values.server_url) {
      return fail("ServerUrl ist kein Text.");
    }
  }
  values.profile_name = member_text(object, "ProfileName");
  values.color = member_text(object, "Color");
  if (object.contains("SignInSites")) {
    values.sign_in_sites = member_text(object, "SignInSites");
    if (!values.sign_in_sites) {
      values.sign_in_sites_error = "SignInSites ist keine Liste von Adressen.";
    }
  }
  return values;
}

Result<PolicyValues> read_machine_policy_values() {
  return read_policy_values(std::filesystem::path(kMachinePolicyFile));
}

}  // namespace verdanta::platform
