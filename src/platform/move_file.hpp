#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace verdanta::platform {

// Moves `from` to `to` in one step within one file system. Without `replace`, an existing `to`
// is never touched: the move fails instead. Fails with the system's error text.
Result<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       bool replace);

}  // namespace verdanta::platform
