#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "profiles/profile.hpp"

namespace verdanta::profiles {

// The profiles file's name inside the roaming folder.
inline constexpr std::string_view kProfilesFileName = "profiles.json";

// The profiles file, and whether what lies there now was loaded. Content that load could not
// use (unreadable, not UTF-8, damaged and not moved aside) is never replaced by a save: the next
// save first moves it aside under a backup name, or refuses when it cannot.
struct ProfilesFile {
  // A file that was loaded, or that was not there.
  ProfilesFile(std::filesystem::path file, bool unloaded = false)
      : path(std::move(file)), holds_unloaded_content(unloaded) {}

  std::filesystem::path path;
  bool holds_unloaded_content;
};

struct LoadedStore {
  Store store;
  // A German sentence for the selection page when the file could not be used.
  std::optional<std::string> notice;
  ProfilesFile file;
};

// Reads the profiles file once at start-up. Never fails: a missing file is an empty store, an
// unreadable one an empty store with a notice (the file stays untouched until the first save
// moves it aside), a damaged one is moved to a backup beside it. Profiles and pending deletions
// with invalid ids are dropped, and the browser data still listed in `pending_delete` below
// `data_folder` is deleted; the file is rewritten when an entry could be dropped from that list.
// Runs before the store is shared: takes no lock.
LoadedStore load_store(const std::filesystem::path& profiles_file,
                       const std::filesystem::path& data_folder);

// Writes the whole store through the temporary file beside the profiles file, after moving
// unloaded content aside. Fails with a German sentence: "Die Serverprofile konnten nicht
// gespeichert werden: " and the system's error text, or the refusal to replace unloaded content.
// Callers after start-up hold the store lock.
Result<void> save_store(const Store& store, ProfilesFile& file);

}  // namespace verdanta::profiles
