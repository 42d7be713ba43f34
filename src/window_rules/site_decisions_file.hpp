#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// The file beside it that keeps the origins the user allowed as sign-in sites, so that the
// permissions file stays as every earlier version reads it.
std::filesystem::path sign_in_sites_file(const std::filesystem::path& data_folder);

// The origins kept in `file`: one `https` origin in normal form a line. Anything else (another
// scheme, a path, an origin twice, a long file) counts as none, so that the user is asked again.
std::vector<std::string> read_sign_in_sites(const std::filesystem::path& file);

// Keeps `origins` in `file` as save_site_decisions keeps decisions: in one step, no file for none.
Result<void> save_sign_in_sites(const std::filesystem::path& file,
                                const std::vector<std::string>& origins);

}  // namespace verdanta::window_rules
