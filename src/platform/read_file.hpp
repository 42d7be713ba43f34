#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace verdanta::platform {

// The whole content of a regular file of at most `limit` bytes; no value when the file, or a
// folder on its way, does not exist. Anything else at that place (a pipe, a device) and a longer
// file fail without being read further than one byte past the limit, so that neither can hold up
// or swell the program. Any other failure, a folder's too, is the system's error text.
Result<std::optional<std::string>> read_file(const std::filesystem::path& file, std::size_t limit);

// The failure texts of read_file for a file it refuses.
inline constexpr auto kNotARegularFile = "Die Datei ist keine gewöhnliche Datei.";
inline constexpr auto kFileTooLarge = "Die Datei ist zu groß.";

}  // namespace verdanta::platform
