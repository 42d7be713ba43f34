#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace verdanta::platform {

// Writes `contents` to `temporary` (created or truncated) and moves it over `target` in one
// step, so readers see either the old or the new file. The file is readable by its owner alone.
// Fails with the system's error text; a temporary file that was written stays when the move
// fails.
Result<void> replace_file(const std::filesystem::path& temporary,
                          const std::filesystem::path& target, std::string_view contents);

}  // namespace verdanta::platform
