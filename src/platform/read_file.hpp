#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace verdanta::platform {

// The whole content of a file; no value when the file, or a folder on its way, does not exist.
// Any other failure is the system's error text.
Result<std::optional<std::string>> read_file(const std::filesystem::path& file);

}  // namespace verdanta::platform
