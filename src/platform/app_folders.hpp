#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace verdanta::platform {

// Both folders are named after the application id (base/config.hpp).

// The user's roaming folder for this application: the profiles file lives here.
Result<std::filesystem::path> roaming_folder();

// The user's local data folder for this application: browser data lives below it.
Result<std::filesystem::path> local_data_folder();

}  // namespace verdanta::platform
