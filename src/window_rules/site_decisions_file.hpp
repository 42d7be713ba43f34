#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "window_rules/site_permissions.hpp"

namespace verdanta::window_rules {

// The file in a profile's browser-data folder that keeps the user's decisions for its server,
// so that removing the profile or trusting a new installation forgets them with the rest.
std::filesystem::path site_decisions_file(const std::filesystem::path& data_folder);

// The decisions kept in `file`; none when it is missing, unreadable or not ours.
SiteDecisions read_site_decisions(const std::filesystem::path& file);

// Keeps `decisions` in `file`, replacing it in one step; no decisions, no file (or an empty one
// where it cannot be removed). Fails with the system's error text.
Result<void> save_site_decisions(const std::filesystem::path& file, const SiteDecisions& decisions);

}  // namespace verdanta::window_rules
