#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "check/check_result.hpp"
#include "profiles/profile.hpp"

namespace verdanta::commands {

// The sentence for an id that no saved profile has (any more).
inline constexpr std::string_view kProfileGone = "Dieses Profil gibt es nicht mehr.";

// The first profile with this id; nullptr when there is none. Call with the store lock held.
profiles::Profile* find_profile(profiles::Store& store, std::string_view id);

// Fails, naming the first profile (in list order, passing over `except_id`) that already has the
// checked server's origin or instance id. Call with the store lock held.
Result<void> refuse_known_server(const profiles::Store& store, const check::CheckResult& server,
                                 std::optional<std::string_view> except_id = std::nullopt);

}  // namespace verdanta::commands
