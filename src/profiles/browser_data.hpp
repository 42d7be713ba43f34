#pragma once

#include <filesystem>
#include <string_view>

namespace verdanta::profiles {

// The folder in which the web view of profile `id` keeps its browser data.
std::filesystem::path browser_data_folder(const std::filesystem::path& data_folder,
                                          std::string_view id);

// Deletes the browser data of profile `id` (a valid id) with everything in it; true once the
// folder is gone, also when it was never there. A folder that cannot be reached (no access, a
// read error) is not gone: false, like a failed deletion. A symbolic link in its place, or
// inside it, is removed as a link: its target is never touched.
bool remove_browser_data(const std::filesystem::path& data_folder, std::string_view id);

}  // namespace verdanta::profiles
