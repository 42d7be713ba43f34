#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace verdanta::platform {

// Names this application's folders inside the user's configuration and data folders.
inline constexpr std::string_view kApplicationId = "org.verdanta.Desktop";

// The user's roaming folder for this application: the profiles file lives here.
Result<std::filesystem::path> roaming_folder();

// The user's local data folder for this application: browser data lives below it.
Result<std::filesystem::path> local_data_folder();

}  // namespace verdanta::platform
