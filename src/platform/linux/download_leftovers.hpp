#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace verdanta::platform {

// The name mkstemp is given for the hidden file a download is written into until it is complete,
// beside the place it goes to.
inline constexpr std::string_view kDownloadPartTemplate = ".verdanta-download-XXXXXX";

// How long a download's file must have been left unchanged before it counts as left over: a
// download in progress writes to it all the time, wherever the program runs.
inline constexpr std::chrono::hours kDownloadLeftoverAge{1};

// Removes from `folder` what earlier runs left of their downloads: the entries named after
// kDownloadPartTemplate that are regular files (a link is never followed, only a file counts) of
// this user, unchanged since `now - kDownloadLeftoverAge` at least. Nothing else is touched, and
// a folder that cannot be read is left as it is. Answers how many files went.
std::size_t remove_download_leftovers(const std::filesystem::path& folder,
                                      std::chrono::system_clock::time_point now);

}  // namespace verdanta::platform
