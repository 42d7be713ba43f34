#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "profiles/profile.hpp"

namespace verdanta::profiles {

// The profiles file's name inside the roaming folder.
inline constexpr std::string_view kProfilesFileName = "profiles.json";

struct LoadedStore {
  Store store;
  // A German sentence for the selection page when the file could not be used.
  std::optional<std::string> notice;
};

// Reads the profiles file once at start-up. Never fails: a missing file is an empty store, an
// unreadable one an empty store with a notice (the file stays untouched), a damaged one is moved
// to a backup beside it. Profiles and pending deletions with invalid ids are dropped, and the
// browser data still listed in `pendingDelete` below `data_folder` is deleted; the file is
// rewritten when an entry could be dropped from that list.
// Runs before the store is shared: takes no lock.
LoadedStore load_store(const std::filesystem::path& profiles_file,
                       const std::filesystem::path& data_folder);

// Writes the whole store through the temporary file beside `profiles_file`. Fails with
// "Die Serverprofile konnten nicht gespeichert werden: " and the system's error text.
// Callers after start-up hold the store lock.
Result<void> save_store(const Store& store, const std::filesystem::path& profiles_file);

}  // namespace verdanta::profiles
