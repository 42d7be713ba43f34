#include "profiles/store_file.hpp"

#include <algorithm>
#include <system_error>

#include "check/utf8.hpp"
#include "platform/os_error_text.hpp"
#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "profiles/browser_data.hpp"
#include "profiles/profile_id.hpp"
#include "profiles/store_text.hpp"

namespace verdanta::profiles {

namespace {

constexpr std::string_view kUnreadable = "Die Serverprofile konnten nicht gelesen werden: ";
constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";
constexpr std::string_view kUnsaved = "Die Serverprofile konnten nicht gespeichert werden: ";

// Decoding turns every ill-formed sequence into U+FFFD, so only valid text survives the round
// trip unchanged.
bool is_valid_utf8(std::string_view bytes) {
  return url::encode_utf8(url::decode_utf8(bytes)) == bytes;
}

// Moves a damaged file aside under a fresh name, so that the next save cannot overwrite what
// the user may still want to recover. The notice names the backup even if the move fails.
std::string back_up_damaged(const std::filesystem::path& profiles_file) {
  const std::filesystem::path backup =
      std::filesystem::path(profiles_file).replace_extension("defekt-" + new_id() + ".json");
  std::error_code ignored;
  std::filesystem::rename(profiles_file, backup, ignored);
  return "Die Datei mit den Serverprofilen war beschädigt und wurde gesichert als " +
         backup.string() + ".";
}

LoadedStore read_profiles_file(const std::filesystem::path& profiles_file) {
  Result<std::optional<std::string>> contents = platform::read_file(profiles_file);
  if (!contents) {
    return {{}, std::string(kUnreadable) + contents.error()};
  }
  if (!contents.value()) {
    return {};
  }
  const std::string& text = **contents;
  if (!is_valid_utf8(text)) {
    return {{}, std::string(kUnreadable) + std::string(kNotUtf8)};
  }
  std::optional<Store> store = read_store_text(text);
  if (!store) {
    return {{}, back_up_damaged(profiles_file)};
  }
  std::erase_if(store->profiles, [](const Profile& profile) { return !is_valid_id(profile.id); });
  std::erase_if(store->pendingDelete, [](const std::string& id) { return !is_valid_id(id); });
  return {std::move(*store), std::nullopt};
}

}  // namespace

LoadedStore load_store(const std::filesystem::path& profiles_file,
                       const std::filesystem::path& data_folder) {
  LoadedStore loaded = read_profiles_file(profiles_file);
  const std::size_t dropped = std::erase_if(loaded.store.pendingDelete, [&](const std::string& id) {
    return remove_browser_data(data_folder, id);
  });
  if (dropped > 0) {
    // Not saving only means the entries are looked at again at the next start.
    (void)save_store(loaded.store, profiles_file);
  }
  return loaded;
}

Result<void> save_store(const Store& store, const std::filesystem::path& profiles_file) {
  std::error_code error;
  std::filesystem::create_directories(profiles_file.parent_path(), error);
  if (error) {
    return fail(std::string(kUnsaved) + platform::os_error_text(error.value()));
  }
  const std::filesystem::path temporary =
      std::filesystem::path(profiles_file).replace_extension("tmp");
  if (Result<void> replaced =
          platform::replace_file(temporary, profiles_file, write_store_text(store));
      !replaced) {
    return fail(std::string(kUnsaved) + replaced.error());
  }
  return {};
}

}  // namespace verdanta::profiles
