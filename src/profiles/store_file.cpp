#include "profiles/store_file.hpp"

#include <algorithm>
#include <system_error>

#include "platform/os_error_text.hpp"
#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "profiles/browser_data.hpp"
#include "profiles/profile_id.hpp"
#include "profiles/store_text.hpp"
#include "url/utf8.hpp"

namespace verdanta::profiles {

namespace {

constexpr std::string_view kUnreadable = "Die Serverprofile konnten nicht gelesen werden: ";
constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";
constexpr std::string_view kUnsaved = "Die Serverprofile konnten nicht gespeichert werden: ";
constexpr std::string_view kKeptAside =
    "Die Datei mit den Serverprofilen war beschädigt und wurde gesichert als ";
constexpr std::string_view kNotKeptAside =
    "Die Datei mit den Serverprofilen ist beschädigt und konnte nicht gesichert werden: ";
constexpr std::string_view kRefused =
    "Die Serverprofile werden nicht gespeichert, damit die ungelesene Datei nicht verloren geht: ";

// Far more than any number of profiles a person keeps.
constexpr std::size_t kProfilesFileLimit = 4 * 1024 * 1024;

// Decoding turns every ill-formed sequence into U+FFFD, so only valid text survives the round
// trip unchanged.
bool is_valid_utf8(std::string_view bytes) {
  return url::encode_utf8(url::decode_utf8(bytes)) == bytes;
}

// A fresh name beside the profiles file under which content that was not loaded is kept, so
// that no save can overwrite what the user may still want to recover.
std::filesystem::path backup_name(const std::filesystem::path& profiles_file) {
  return std::filesystem::path(profiles_file).replace_extension("defekt-" + new_id() + ".json");
}

// A damaged file is moved aside at once; the notice says whether that worked.
LoadedStore damaged(const std::filesystem::path& profiles_file) {
  const std::filesystem::path backup = backup_name(profiles_file);
  std::error_code error;
  std::filesystem::rename(profiles_file, backup, error);
  if (error) {
    return {{},
            std::string(kNotKeptAside) + platform::os_error_text(error.value()),
            ProfilesFile(profiles_file, true)};
  }
  return {{}, std::string(kKeptAside) + backup.string() + ".", ProfilesFile(profiles_file)};
}

LoadedStore read_profiles_file(const std::filesystem::path& profiles_file) {
  Result<std::optional<std::string>> contents =
      platform::read_file(profiles_file, kProfilesFileLimit);
  if (!contents) {
    return {{}, std::string(kUnreadable) + contents.error(), ProfilesFile(profiles_file, true)};
  }
  if (!contents.value()) {
    return {{}, std::nullopt, ProfilesFile(profiles_file)};
  }
  const std::string& text = **contents;
  if (!is_valid_utf8(text)) {
    return {
        {}, std::string(kUnreadable) + std::string(kNotUtf8), ProfilesFile(profiles_file, true)};
  }
  std::optional<Store> store = read_store_text(text);
  if (!store) {
    return damaged(profiles_file);
  }
  std::erase_if(store->profiles, [](const Profile& profile) { return !is_valid_id(profile.id); });
  std::erase_if(store->pending_delete, [](const std::string& id) { return !is_valid_id(id); });
  return {std::move(*store), std::nullopt, ProfilesFile(profiles_file)};
}

// Content that was never loaded goes aside before anything replaces it; a file that is gone
// by now needs nothing.
Result<void> keep_unloaded_content(ProfilesFile& file) {
  if (!file.holds_unloaded_content) {
    return {};
  }
  std::error_code error;
  std::filesystem::rename(file.path, backup_name(file.path), error);
  // Asked of the file itself: not every system's error codes compare equal to errc's.
  std::error_code lookup;
  if (error && std::filesystem::symlink_status(file.path, lookup).type() !=
                   std::filesystem::file_type::not_found) {
    return fail(std::string(kRefused) + platform::os_error_text(error.value()));
  }
  file.holds_unloaded_content = false;
  return {};
}

}  // namespace

LoadedStore load_store(const std::filesystem::path& profiles_file,
                       const std::filesystem::path& data_folder) {
  LoadedStore loaded = read_profiles_file(profiles_file);
  const std::size_t dropped =
      std::erase_if(loaded.store.pending_delete,
                    [&](const std::string& id) { return remove_browser_data(data_folder, id); });
  if (dropped > 0) {
    // Not saving only means the entries are looked at again at the next start.
    (void)save_store(loaded.store, loaded.file);
  }
  return loaded;
}

Result<void> save_store(const Store& store, ProfilesFile& file) {
  std::error_code error;
  std::filesystem::create_directories(file.path.parent_path(), error);
  if (error) {
    return fail(std::string(kUnsaved) + platform::os_error_text(error.value()));
  }
  if (Result<void> kept = keep_unloaded_content(file); !kept) {
    return kept;
  }
  const std::filesystem::path temporary = std::filesystem::path(file.path).replace_extension("tmp");
  if (Result<void> replaced = platform::replace_file(temporary, file.path, write_store_text(store));
      !replaced) {
    return fail(std::string(kUnsaved) + replaced.error());
  }
  return {};
}

}  // namespace verdanta::profiles
