#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace verdanta::profiles {

struct NoPolicy {
  bool operator==(const NoPolicy&) const = default;
};

// An entry of the administrator's sign-in sites that was left out, and why (a German sentence).
// The entry is absent when the whole value could not be read.
struct RefusedSignInSite {
  std::optional<std::string> entry;
  std::string reason;
  bool operator==(const RefusedSignInSite&) const = default;
};

// The administrator's server: the origin in normal form, and name and colour when given.
struct PrescribedServer {
  std::string origin;
  std::optional<std::string> name;
  std::optional<std::string> color;
  // Origins on which the server may sign its users in, as the administrator listed them, each
  // once and never the server's own.
  std::vector<std::string> sign_in_sites = {};
  // What of the administrator's list could not be used; the rest of the policy stands.
  std::vector<RefusedSignInSite> refused_sign_in_sites = {};
  bool operator==(const PrescribedServer&) const = default;
};

// A policy that could not be read or used; `message` is the complete blocked sentence.
struct FaultyPolicy {
  std::string message;
  bool operator==(const FaultyPolicy&) const = default;
};

using Policy = std::variant<NoPolicy, PrescribedServer, FaultyPolicy>;

// Whether the policy admits a server's origin; fails with the sentence for the user.
Result<void> origin_test(const Policy& policy, std::string_view origin);

// The sentence of a faulty policy, with what is wrong in parentheses at its end.
std::string blocked_message(std::string_view detail);

// A server is prescribed and the page asked to check, add, change or remove one.
inline constexpr std::string_view kAddressPrescribedMessage =
    "Die Serveradresse wird von deinem Administrator vorgegeben.";

// The page asked for the administrator's server, but none is prescribed.
inline constexpr std::string_view kNoServerPrescribedMessage =
    "Auf diesem PC ist kein Server vorgegeben.";

}  // namespace verdanta::profiles
