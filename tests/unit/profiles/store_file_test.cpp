/*
 * Checks how the profiles file is loaded and saved, above all that content which could not be used
 * is not lost. Loading can change the disk: it moves damaged JSON aside as a backup and carries
 * out pending deletions of browser data, then rewrites the file. Content it could not read stays
 * in place and is remembered in the ProfilesFile inside LoadedStore; the first save through that
 * object moves it aside before writing. Tests of this path must therefore save with loaded.file,
 * while the fixture's save() starts from a new ProfilesFile.
 */
#include "profiles/store_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/os_error_text.hpp"
#include "profiles/store_text.hpp"
#include "temp_folder.hpp"
#ifndef _WIN32
#include "without_permission_override.hpp"
#endif

namespace verdanta::profiles {
namespace {

using testing::read_bytes;
#ifndef _WIN32
using testing::run_without_permission_override;
#endif
using testing::TempFolder;
using testing::write_bytes;

constexpr char kId[] = "0123456789abcdef01234567";

// The id and color go in unchecked, so tests can build invalid profiles. The text starts directly
// with its opening brace, which UnknownMemberIsDroppedOnNextSave relies on when it cuts off one
// character.
std::string profile_json(std::string_view id, std::string_view color = "blue") {
  return R"({"id":")" + std::string(id) + R"(","name":"Büro","color":")" + std::string(color) +
         R"(","origin":"https://server.example","instanceId":"0123456789abcdef0123456789abcdef"})";
}

// What the system says when a folder stands where a file should be: Linux reports the folder,
// Windows denies the access (ERROR_ACCESS_DENIED).
std::string folder_in_the_way() {
#ifdef _WIN32
  return platform::os_error_text(5);
#else
  return std::string(std::strerror(EISDIR)) + " (os error " + std::to_string(EISDIR) + ")";
#endif
}

// What the tests that take a permission away (POSIX only, below) expect.
#ifndef _WIN32
std::string os_text(int code) {
  // Spells the format out by hand, so the expected sentences also pin the wording around the
  // system's text. On Linux, EACCES gives "Permission denied (os error 13)".
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Turns a result into text, so that it can be joined with other findings into the one string that
// a callback returns from run_without_permission_override.
std::string outcome(const Result<void>& result) {
  return result ? "saved" : result.error();
}
#endif

// The profiles file and the browser data live in separate folders, and neither exists until a test
// or the code under test makes it. temp_ must stay declared before the two paths that are built
// from it.
class StoreFile : public ::testing::Test {
 protected:
  LoadedStore load() { return load_store(file_, data_); }
  // A save to a file that was loaded, or was not there.
  Result<void> save(const Store& store) {
    // Without the unloaded mark, the save replaces whatever stands at file_ and makes no backup.
    ProfilesFile file(file_);
    return save_store(store, file);
  }
  // The backups beside the profiles file, by full path.
  std::vector<std::filesystem::path> backups() const {
    std::vector<std::filesystem::path> found;
    for (const auto& name : folder_entries()) {
      if (name.starts_with("profiles.defekt-")) {
        found.push_back(file_.parent_path() / name);
      }
    }
    return found;
  }
  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    // The iterator throws when the folder is missing, so this and backups() need the config folder
    // to exist. The order of the entries is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempFolder temp_;
  std::filesystem::path file_ = temp_ / "config" / "profiles.json";
  std::filesystem::path data_ = temp_ / "data";
};

TEST_F(StoreFile, MissingFileIsEmptyAndStaysMissing) {
  const LoadedStore loaded = load();
  EXPECT_EQ(loaded.store, Store{});
  EXPECT_EQ(loaded.notice, std::nullopt);
  // Loading must not even create the config folder; that is left to the first save.
  EXPECT_FALSE(std::filesystem::exists(file_.parent_path()));
}

TEST_F(StoreFile, EmptyObjectLoadsAndFirstSaveWritesBothMembers) {
  write_bytes(file_, "{}");
  const LoadedStore loaded = load();
  EXPECT_EQ(loaded.store, Store{});
  EXPECT_EQ(loaded.notice, std::nullopt);
  ASSERT_TRUE(save(loaded.store));
  // Pins the exact bytes: two spaces of indentation, profiles before pendingDelete, and no line
  // break at the end.
  EXPECT_EQ(read_bytes(file_), "{\n  \"profiles\": [],\n  \"pendingDelete\": []\n}");
}

TEST_F(StoreFile, SaveCreatesFoldersAndLeavesNoTemporaryFile) {
  const Store store{{{kId, "Büro", "green", "https://server.example", std::string(32, 'a')}}, {}};
  ASSERT_TRUE(save(store));
  EXPECT_EQ(read_bytes(file_), write_store_text(store));
  // The save writes through profiles.tmp, which has to be gone once it succeeds.
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"profiles.json"});
  EXPECT_EQ(load().store, store);
}

TEST_F(StoreFile, DamagedFileIsMovedToBackup) {
  // In order: an empty file, a byte order mark before valid JSON, text after the object, a
  // repeated member, and a profile that lacks its instanceId. One incomplete profile makes the
  // whole file count as damaged, unlike an invalid id, which costs just its own profile.
  const char* const damaged[] = {"", "\xEF\xBB\xBF{}", "{} trailing",
                                 R"({"profiles":[],"profiles":[]})",
                                 R"({"profiles":[{"id":"0123456789abcdef01234567","name":"A",)"
                                 R"("color":"blue","origin":"https://a.example"}]})"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    // Removes the backup of the previous round; otherwise the count of one entry below would fail.
    std::filesystem::remove_all(file_.parent_path());
    write_bytes(file_, text);

    const LoadedStore loaded = load();

    EXPECT_EQ(loaded.store, Store{});
    const std::vector<std::string> entries = folder_entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string_view name = entries[0];
    ASSERT_TRUE(name.starts_with("profiles.defekt-") && name.ends_with(".json")) << name;
    // The prefix "profiles.defekt-" has 16 characters and ".json" has 5, so with 24 hexadecimal
    // digits between them the name is 45 long. The digits start at index 16.
    EXPECT_EQ(name.size(), std::string_view("profiles.defekt-.json").size() + 24) << name;
    EXPECT_TRUE(testing::is_lowercase_hex(name.substr(16, 24))) << name;
    const std::filesystem::path backup = file_.parent_path() / entries[0];
    // The backup must hold the original bytes, including the byte order mark and the trailing
    // text.
    EXPECT_EQ(read_bytes(backup), text);
    EXPECT_EQ(loaded.notice,
              "Die Datei mit den Serverprofilen war beschädigt und wurde gesichert als " +
                  backup.string() + ".");
  }
}

TEST_F(StoreFile, TextThatIsNotUtf8IsReportedAndLeftAlone) {
  const char* const ill_formed[] = {
      "\xC3\x28",          // a lead byte without its continuation
      "\xC0\x80",          // an overlong form
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xE2\x82",          // cut off at the end of the value
      "\xFF",
  };
  for (const char* bytes : ill_formed) {
    SCOPED_TRACE(bytes);
    // The bad bytes sit in an unknown member after a valid profile, so the encoding is judged for
    // the file as a whole and not just for the values in use. Unlike damaged JSON, such a file
    // stays under its own name at load.
    const std::string text = R"({"profiles":[)" + profile_json(kId) + R"(],"x":")" + bytes + "\"}";
    write_bytes(file_, text);

    const LoadedStore loaded = load();

    EXPECT_EQ(loaded.store, Store{});
    EXPECT_EQ(loaded.notice,
              "Die Serverprofile konnten nicht gelesen werden: stream did not contain valid UTF-8");
    EXPECT_EQ(read_bytes(file_), text);
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"profiles.json"});
  }
}

TEST_F(StoreFile, FourByteCharactersAreText) {
  // The counterpart to the ill-formed bytes: U+1F33F takes four bytes in UTF-8, and neither it nor
  // the unknown member holding it may stop the load.
  write_bytes(file_, R"({"profiles":[)" + profile_json(kId) + "],\"x\":\"\xF0\x9F\x8C\xBF\"}");
  const LoadedStore loaded = load();
  EXPECT_EQ(loaded.notice, std::nullopt);
  EXPECT_EQ(loaded.store.profiles.size(), 1u);
}

// Permissions do not stop root, so a folder in the file's place stands for an unreadable file.
TEST_F(StoreFile, UnreadableFileIsReportedAndLeftAlone) {
  std::filesystem::create_directories(file_);
  const LoadedStore loaded = load();
  EXPECT_EQ(loaded.store, Store{});
  EXPECT_EQ(loaded.notice,
            "Die Serverprofile konnten nicht gelesen werden: " + folder_in_the_way());
  EXPECT_TRUE(std::filesystem::is_directory(file_));
}

TEST_F(StoreFile, InvalidIdsAreDroppedSilentlyWithoutRewriting) {
  const std::string upper = "0123456789ABCDEF01234567";
  // Four profiles go in and two come out. The first id is one digit short and the third contains a
  // "g". The uppercase id is valid, and its unknown color "pink" is kept as it stands, since
  // colors are not checked here.
  const std::string text = R"({"profiles":[)" + profile_json("0123456789abcdef0123456") + "," +
                           profile_json(upper, "pink") + "," +
                           profile_json("0123456789abcdef0123456g") + "," + profile_json(kId) +
                           R"(],"pendingDelete":["../../victim","0123456789abcdef0123456"]})";
  write_bytes(file_, text);
  // Seen from data_/profiles, "../../victim" means this folder, so the pending id has to be thrown
  // out before it is used as a path.
  write_bytes(temp_ / "victim/keep", "x");

  const LoadedStore loaded = load();

  EXPECT_EQ(loaded.notice, std::nullopt);
  ASSERT_EQ(loaded.store.profiles.size(), 2u);
  EXPECT_EQ(loaded.store.profiles[0].id, upper);
  EXPECT_EQ(loaded.store.profiles[0].color, "pink");
  EXPECT_EQ(loaded.store.profiles[1].id, kId);
  EXPECT_TRUE(loaded.store.pending_delete.empty());
  // Dropping entries is no reason to rewrite the file; they disappear from disk with the next
  // save.
  EXPECT_EQ(read_bytes(file_), text);
  EXPECT_TRUE(std::filesystem::exists(temp_ / "victim/keep"));
}

TEST_F(StoreFile, UnknownMemberIsDroppedOnNextSave) {
  // The new text supplies its own opening brace and an extra member, so substr(1) takes the brace
  // off the generated profile.
  write_bytes(file_, R"({"profiles":[{"note":"weg",)" + profile_json(kId).substr(1) + "]}");
  const LoadedStore loaded = load();
  ASSERT_EQ(loaded.store.profiles.size(), 1u);
  ASSERT_TRUE(save(loaded.store));
  EXPECT_EQ(read_bytes(file_).find("note"), std::string::npos);
  EXPECT_EQ(read_store_text(read_bytes(file_)), loaded.store);
}

TEST_F(StoreFile, SaveFailsWhenTemporaryFileIsBlocked) {
  write_bytes(file_, "{}");
  // A folder under the temporary file's name keeps the save from opening it for writing.
  std::filesystem::create_directories(temp_ / "config/profiles.tmp");
  const Store store{{{kId, "Büro", "blue", "https://server.example", std::string(32, 'a')}}, {}};

  const Result<void> saved = save(store);

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(),
            "Die Serverprofile konnten nicht gespeichert werden: " + folder_in_the_way());
  // The save fails before it reaches the real file, so the old content has to be intact.
  EXPECT_EQ(read_bytes(file_), "{}");
}

TEST_F(StoreFile, SaveFailsWhenFolderCannotBeMade) {
  write_bytes(temp_ / "config", "a file where the folder belongs");
  const Result<void> saved = save(Store{});
  ASSERT_FALSE(saved);
  // Just the fixed opening and the marker before the error number are compared, so the test does
  // not depend on which error the system reports.
  EXPECT_TRUE(saved.error().starts_with("Die Serverprofile konnten nicht gespeichert werden: "))
      << saved.error();
  EXPECT_NE(saved.error().find(" (os error "), std::string::npos) << saved.error();
}

TEST_F(StoreFile, PendingDeletionsAreDoneAtLoadAndFileRewritten) {
  // This id has no browser-data folder, which counts as already deleted, so it leaves the pending
  // list just like the id whose folder is really removed. The folder of kId is not pending and
  // must stay.
  const std::string missing = "aaaaaaaaaaaaaaaaaaaaaaaa";
  const std::string present = "bbbbbbbbbbbbbbbbbbbbbbbb";
  write_bytes(data_ / "profiles" / present / "Local Storage/leveldb", "x");
  write_bytes(data_ / "profiles" / kId / "cookies.sqlite", "keep");
  write_bytes(file_, R"({"profiles":[)" + profile_json(kId) + R"(],"pendingDelete":[")" + missing +
                         R"(",")" + present + R"("]})");

  const LoadedStore loaded = load();

  EXPECT_TRUE(loaded.store.pending_delete.empty());
  EXPECT_FALSE(std::filesystem::exists(data_ / "profiles" / present));
  EXPECT_TRUE(std::filesystem::exists(data_ / "profiles" / kId / "cookies.sqlite"));
  // The load itself has written the shortened list back, with no save by the test.
  EXPECT_EQ(read_bytes(file_), write_store_text(loaded.store));
}

// What load could not read survives the first save: it goes aside under a backup name first.
TEST_F(StoreFile, TextThatIsNotUtf8IsKeptAsideByTheFirstSave) {
  const std::string text = R"({"profiles":[)" + profile_json(kId) + "],\"x\":\"\xFF\"}";
  write_bytes(file_, text);
  // Not const, because saving through loaded.file changes it: once the unread content is safely
  // aside, the mark for it is cleared.
  LoadedStore loaded = load();
  const Store store{{{kId, "Neu", "red", "https://other.example", std::string(32, 'b')}}, {}};

  ASSERT_TRUE(save_store(store, loaded.file));

  EXPECT_EQ(read_bytes(file_), write_store_text(store));
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(read_bytes(backups()[0]), text);
  // Later saves replace what the program wrote itself and keep nothing more aside.
  ASSERT_TRUE(save_store(Store{}, loaded.file));
  EXPECT_EQ(backups().size(), 1u);
  // The two entries are the profiles file and its one backup, so no temporary file is left either.
  EXPECT_EQ(folder_entries().size(), 2u);
}

// Taking a permission away works only where root's override can be dropped (POSIX).
#ifndef _WIN32
TEST_F(StoreFile, FileWithoutReadPermissionIsKeptAsideByTheFirstSave) {
  const std::string text = R"({"profiles":[)" + profile_json(kId) + "]}";
  write_bytes(file_, text);
  std::filesystem::permissions(file_, std::filesystem::perms::none);

  // Load and save both run without the override, and the notice and the outcome come back as one
  // text separated by "|". Moving the file aside needs rights on its folder, not on the file, so
  // the save can succeed although the file is unreadable.
  const std::string report = run_without_permission_override([&] {
    LoadedStore loaded = load();
    return loaded.notice.value_or("(no notice)") + "|" + outcome(save_store(Store{}, loaded.file));
  });

  EXPECT_EQ(report,
            "Die Serverprofile konnten nicht gelesen werden: " + os_text(EACCES) + "|saved");
  EXPECT_EQ(read_bytes(file_), write_store_text(Store{}));
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(read_bytes(backups()[0]), text);
}

// A damaged file that cannot be moved is not called saved, and no save replaces it until it
// could be moved aside.
TEST_F(StoreFile, DamagedFileThatCannotBeMovedIsNeitherCalledSavedNorOverwritten) {
  write_bytes(file_, "{damaged");
  const auto folder = file_.parent_path();
  // Without write permission on the folder the file can still be found and read but not renamed.
  // The load therefore recognizes the damage, and the attempt to make the backup fails with
  // EACCES.
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

  const std::string report = run_without_permission_override([&] {
    LoadedStore loaded = load();
    // The move is tried again here, fails again, and the save stops before writing. The content is
    // read right afterwards, while the folder is still locked.
    const Result<void> refused = save_store(Store{}, loaded.file);
    const std::string unchanged = read_bytes(file_);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // The same loaded.file still carries the mark, so this save first moves the damaged file aside
    // and then writes the new one.
    const Result<void> saved = save_store(Store{}, loaded.file);
    return loaded.notice.value_or("(no notice)") + "|" + outcome(refused) + "|" + unchanged + "|" +
           outcome(saved);
  });

  // Four parts separated by "|": the notice from the load, the refusal of the first save, the
  // unchanged content, and the success of the second save.
  EXPECT_EQ(report,
            "Die Datei mit den Serverprofilen ist beschädigt und konnte nicht gesichert werden: " +
                os_text(EACCES) +
                "|Die Serverprofile werden nicht gespeichert, damit die ungelesene Datei nicht "
                "verloren geht: " +
                os_text(EACCES) + "|{damaged|saved");
  EXPECT_EQ(read_bytes(file_), write_store_text(Store{}));
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_EQ(read_bytes(backups()[0]), "{damaged");
}
#endif  // _WIN32

TEST_F(StoreFile, UnloadedFileThatIsGoneByTheSaveNeedsNothingKept) {
  // The mark claims unread content, yet neither the file nor its folder exists. The save must not
  // fail over the missing file; it clears the mark and writes as usual, without a backup.
  ProfilesFile file(file_, /*unloaded=*/true);
  ASSERT_TRUE(save_store(Store{}, file));
  EXPECT_FALSE(file.holds_unloaded_content);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"profiles.json"});
}

#ifndef _WIN32
// A browser-data folder that cannot be reached is not gone: its id stays pending and the file
// is not rewritten for it.
TEST_F(StoreFile, UnreachableBrowserDataStaysPending) {
  write_bytes(data_ / "profiles" / kId / "cookies.sqlite", "keep");
  const std::string text = R"({"pendingDelete":[")" + std::string(kId) + R"("]})";
  write_bytes(file_, text);
  // Without search permission on the parent, the load cannot tell whether the folder of kId still
  // exists, so it must not treat the deletion as done.
  std::filesystem::permissions(data_ / "profiles", std::filesystem::perms::none);

  const std::string pending = run_without_permission_override([&] {
    std::string ids;
    // The range refers to a member of the temporary that load() returns, which keeps the whole
    // LoadedStore alive until the loop ends.
    for (const auto& id : load().store.pending_delete) {
      ids += id + ";";
    }
    return ids;
  });

  // Has to happen before the cookie file is read below and before the temporary folder is removed.
  std::filesystem::permissions(data_ / "profiles", std::filesystem::perms::owner_all);
  EXPECT_EQ(pending, std::string(kId) + ";");
  EXPECT_EQ(read_bytes(file_), text);
  EXPECT_EQ(read_bytes(data_ / "profiles" / kId / "cookies.sqlite"), "keep");
}
#endif  // _WIN32

}  // namespace
}  // namespace verdanta::profiles
