#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace verdanta::platform {

// From now on, files and folders this process (and every process it starts) makes are
// readable by the user alone, whatever the umask it was started with.
void keep_new_files_private();

// Makes `folder` (and any missing parents) and leaves it readable by its owner alone: a folder
// that was made more open earlier is tightened to owner-only. Fails with a German sentence when
// the folder cannot be made, is a symbolic link or not a folder, belongs to another user, or
// cannot be tightened.
Result<void> make_private_folder(const std::filesystem::path& folder);

}  // namespace verdanta::platform
