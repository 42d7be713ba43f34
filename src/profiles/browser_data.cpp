#include "profiles/browser_data.hpp"

#include <system_error>

namespace verdanta::profiles {

std::filesystem::path browser_data_folder(const std::filesystem::path& data_folder,
                                          std::string_view id) {
  return data_folder / "profiles" / id;
}

bool remove_browser_data(const std::filesystem::path& data_folder, std::string_view id) {
  const std::filesystem::path folder = browser_data_folder(data_folder, id);
  std::error_code error;
  // symlink_status, not status: a link in the folder's place is looked at itself, never its
  // target; remove_all then deletes the link and never descends through any link.
  const std::filesystem::file_status found = std::filesystem::symlink_status(folder, error);
  if (found.type() == std::filesystem::file_type::not_found) {
    return true;
  }
  // A folder that cannot be looked at (no access, a read error) may still hold the data.
  if (error) {
    return false;
  }
  std::filesystem::remove_all(folder, error);
  return !error;
}

}  // namespace verdanta::profiles
