/*
 * Checks the platform layer against the real system: environment variables, umask, files and
 * folders are set up for a case, the function runs, and its result or error text is compared.
 * Variables and umask belong to the whole process, so small scope objects change them and put them
 * back before the next case. Cases that need a foreign owner are skipped without root.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_folders.hpp"
#include "platform/linux/policy_file.hpp"
#include "platform/move_file.hpp"
#include "platform/os_error_text.hpp"
#include "platform/private_folder.hpp"
#include "platform/proxy_lookup.hpp"
#include "platform/replace_file.hpp"
#include "root_only.hpp"
#include "temp_folder.hpp"

namespace verdanta::platform {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// Sets or unsets an environment variable for one scope and restores it afterwards.
class ScopedVariable {
 public:
  // A null value unsets the variable, while "" sets it to empty; the tests rely on that
  // difference. The old value is copied before the change, since getenv's pointer may not outlive
  // setenv.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  // Not copied, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // Empty when the variable was not set, in which case the destructor unsets it again instead of
  // leaving an empty one.
  std::optional<std::string> old_;
};

TEST(AppFolders, FollowTheXdgVariablesAndFallBackToHome) {
  struct Case {
    const char* home;
    const char* config;
    const char* data;
    std::optional<std::string> roaming;
    std::optional<std::string> local;
  };
  // A relative or empty XDG value counts as unset, so "relative" and "" lead to the folders below
  // /home/u. HOME must be absolute as well: "home/u" gives no config folder, yet the data folder
  // still comes from "/d". The two lookups fail independently of each other.
  const Case cases[] = {
      {"/home/u", nullptr, nullptr, "/home/u/.config/org.verdanta.Desktop",
       "/home/u/.local/share/org.verdanta.Desktop"},
      {"/home/u", "/c", "/d", "/c/org.verdanta.Desktop", "/d/org.verdanta.Desktop"},
      {"/home/u", "relative", "", "/home/u/.config/org.verdanta.Desktop",
       "/home/u/.local/share/org.verdanta.Desktop"},
      {nullptr, "/c", nullptr, "/c/org.verdanta.Desktop", std::nullopt},
      {"home/u", nullptr, "/d", std::nullopt, "/d/org.verdanta.Desktop"},
      {"", nullptr, nullptr, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedVariable home("HOME", c.home);
    ScopedVariable config("XDG_CONFIG_HOME", c.config);
    ScopedVariable data("XDG_DATA_HOME", c.data);
    const auto roaming = roaming_folder();
    const auto local = local_data_folder();
    // A failure is turned into nullopt so that it can be compared with the table.
    EXPECT_EQ(roaming ? std::optional(roaming->string()) : std::nullopt, c.roaming);
    EXPECT_EQ(local ? std::optional(local->string()) : std::nullopt, c.local);
  }
}

TEST(AppFolders, FailureSaysWhatIsMissing) {
  ScopedVariable home("HOME", nullptr);
  ScopedVariable config("XDG_CONFIG_HOME", nullptr);
  const auto roaming = roaming_folder();
  ASSERT_FALSE(roaming);
  EXPECT_NE(roaming.error().find("XDG_CONFIG_HOME"), std::string::npos) << roaming.error();
}

// Tests run in the C locale unless they set another one.
TEST(OsErrorText, SystemMessageThenCode) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
}

TEST(ReplaceFile, WritesAndReplacesInOneStep) {
  TempFolder temp;
  write_bytes(temp / "target", "old");
  // The new content goes to the first path and is then moved over the second, which is why no
  // temporary file remains.
  ASSERT_TRUE(replace_file(temp / "temp", temp / "target", "new"));
  EXPECT_EQ(read_bytes(temp / "target"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp / "temp"));
}

// Sets the process's umask for one scope.
class ScopedUmask {
 public:
  // umask returns the previous mask while setting the new one, and there is no other plain way to
  // read it.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Looks at a link itself, not its target, and keeps the set-id and sticky bits along with the nine
// permission bits.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ReplaceFile, LeavesTheFileToItsOwnerWhateverTheUmask) {
  TempFolder temp;
  ScopedUmask open_mask(022);
  // A leftover readable by others is the hard case: merely opening and refilling it would keep its
  // 0644, and the move would carry that to the target.
  write_bytes(temp / "temp", "left by an earlier run");
  ::chmod((temp / "temp").c_str(), 0644);
  ASSERT_TRUE(replace_file(temp / "temp", temp / "target", "new"));
  EXPECT_EQ(mode_of(temp / "target"), 0600u);
}

TEST(PrivateFolder, IsMadeOrTightenedToItsOwner) {
  TempFolder temp;
  ScopedUmask open_mask(022);
  // The parent "new" does not exist yet either, so missing levels are created too.
  ASSERT_TRUE(make_private_folder(temp / "new/app"));
  EXPECT_EQ(mode_of(temp / "new/app"), 0700u);

  std::filesystem::create_directories(temp / "open");
  ::chmod((temp / "open").c_str(), 0755);
  ASSERT_TRUE(make_private_folder(temp / "open"));
  EXPECT_EQ(mode_of(temp / "open"), 0700u);
}

TEST(PrivateFolder, RefusesALinkAFileAndAnotherUsersFolder) {
  if (testing::skip_without_root()) {
    GTEST_SKIP() << "needs root to make a folder of another user";
  }
  TempFolder temp;
  std::filesystem::create_directories(temp / "target");
  ::chmod((temp / "target").c_str(), 0755);
  std::filesystem::create_directory_symlink(temp / "target", temp / "link");
  write_bytes(temp / "file", "x");
  std::filesystem::create_directories(temp / "foreign");
  // Only root can give a folder away; that is how another user's folder is made here.
  ASSERT_EQ(::chown((temp / "foreign").c_str(), 65534, 65534), 0)
      << "this test needs root to make a folder of another user";

  const auto link = make_private_folder(temp / "link");
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error(), "Der Ordner „" + (temp / "link").string() +
                              "“ lässt sich nicht öffnen: " + os_error_text(ENOTDIR));
  // The link was refused before anything was changed through it: its target still has 0755, not
  // 0700.
  EXPECT_EQ(mode_of(temp / "target"), 0755u);
  EXPECT_FALSE(make_private_folder(temp / "file"));
  const auto foreign = make_private_folder(temp / "foreign");
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(),
            "Der Ordner „" + (temp / "foreign").string() + "“ gehört einem anderen Benutzer.");
}

TEST(ReplaceFile, FailedMoveKeepsBothFiles) {
  TempFolder temp;
  // This makes "target" a folder with something in it, and a file cannot be renamed over a folder,
  // so the move fails after the content was written.
  write_bytes(temp / "target/inside", "old");
  const Result<void> replaced = replace_file(temp / "temp", temp / "target", "new");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), os_error_text(EISDIR));
  // The new content stays in the temporary file after the failure.
  EXPECT_EQ(read_bytes(temp / "temp"), "new");
  EXPECT_EQ(read_bytes(temp / "target/inside"), "old");
}

TEST(MoveFile, ReplacesOnlyWhenAsked) {
  struct Case {
    bool target_exists;
    bool replace;
    bool moved;
  };
  const Case cases[] = {
      {false, false, true},
      {false, true, true},
      {true, true, true},
      {true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "exists " << c.target_exists << ", replace " << c.replace);
    TempFolder temp;
    write_bytes(temp / "part", "new");
    if (c.target_exists) {
      write_bytes(temp / "target", "old");
    }
    const Result<void> moved = move_file(temp / "part", temp / "target", c.replace);
    EXPECT_EQ(moved.ok(), c.moved);
    // In the refused row the target must still read "old"; in the others it reads "new", whether
    // or not it existed before.
    EXPECT_EQ(read_bytes(temp / "target"), c.moved ? "new" : "old");
    // A successful move takes the source away, a refused one leaves it.
    EXPECT_EQ(std::filesystem::exists(temp / "part"), !c.moved);
    if (!moved) {
      EXPECT_EQ(moved.error(), os_error_text(EEXIST));
    }
  }
}

TEST(PolicySource, RawValues) {
  struct Case {
    const char* file;
    PolicyValues expected;
  };
  // The expected values are address, name, colour, sign-in sites and the error about those sites.
  // A list is joined with line breaks, so ["a", "b"] becomes "a\nb" and [] becomes "", which
  // differs from absent. A name or colour of another type counts as absent, and a leading UTF-8
  // byte order mark is skipped. A bad entry in SignInSites drops the whole list and leaves a
  // message, but the read still succeeds.
  const Case cases[] = {
      {"{}", {}},
      {R"({"ServerUrl": "a", "ProfileName": "b", "Color": "c", "Other": 1})", {"a", "b", "c"}},
      {R"({"ServerUrl": ["a", "b"], "ProfileName": [], "Color": ["c"]})", {"a\nb", "", "c"}},
      {R"({"ServerUrl": "a", "ProfileName": null, "Color": {"x": "c"}})", {"a", {}, {}}},
      {"\xEF\xBB\xBF{\"ServerUrl\": \"a\"}", {"a", {}, {}}},
      {R"({"ServerUrl": "a", "SignInSites": ["x", "y"]})", {"a", {}, {}, "x\ny", {}}},
      {R"({"SignInSites": "x"})", {{}, {}, {}, "x", {}}},
      {R"({"ServerUrl": "a", "SignInSites": ["x", 1]})",
       {"a", {}, {}, {}, "SignInSites ist keine Liste von Adressen."}},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    write_bytes(temp / "policy.json", c.file);
    const Result<PolicyValues> values = read_policy_values(temp / "policy.json");
    ASSERT_TRUE(values) << c.file << ": " << values.error();
    EXPECT_EQ(*values, c.expected) << c.file;
  }
}

// Stricter than for name and colour: a ServerUrl that is present but null, or a list with one
// number in it, fails the whole read, whereas a missing one is accepted.
TEST(PolicySource, ServerUrlOfAnotherTypeIsAnError) {
  TempFolder temp;
  for (const char* text : {R"({"ServerUrl": 1})", R"({"ServerUrl": null})",
                           R"({"ServerUrl": ["a", 1]})", R"({"ServerUrl": {}})"}) {
    write_bytes(temp / "policy.json", text);
    const Result<PolicyValues> values = read_policy_values(temp / "policy.json");
    ASSERT_FALSE(values) << text;
    EXPECT_EQ(values.error(), "ServerUrl ist kein Text.");
  }
}

// Outside a GNOME session the system's resolver reads the proxy variables.
TEST(DesktopProxies, OutsideGnomeTheProxyVariablesAnswer) {
  // Clears the desktop name and the other spellings of the proxy variables, so that the machine
  // running the test cannot influence the answer; the loop sets the remaining two.
  const ScopedVariable desktop("XDG_CURRENT_DESKTOP", nullptr);
  const ScopedVariable upper("HTTPS_PROXY", nullptr);
  const ScopedVariable plain("http_proxy", nullptr);
  const ScopedVariable plain_upper("HTTP_PROXY", nullptr);
  struct Row {
    const char* https_proxy;
    const char* no_proxy;
    std::vector<std::string> proxies;
  };
  const Row rows[] = {
      {nullptr, nullptr, {"direct://"}},
      {"http://127.0.0.1:3128", nullptr, {"http://127.0.0.1:3128"}},
      {"http://127.0.0.1:3128", "server.example", {"direct://"}},
      {"http://127.0.0.1:3128", "other.example", {"http://127.0.0.1:3128"}},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const ScopedVariable proxy("https_proxy", rows[i].https_proxy);
    const ScopedVariable exceptions("no_proxy", rows[i].no_proxy);
    const ProxyLookup lookup =
        desktop_proxies("https://server.example:8443/api/instance",
                        std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_EQ(lookup.outcome, ProxyLookup::Outcome::answered) << "row " << i;
    EXPECT_EQ(lookup.proxies, rows[i].proxies) << "row " << i;
  }
}

TEST(DesktopProxies, NoTimeLeftIsATimeOut) {
  const ProxyLookup lookup =
      desktop_proxies("https://server.example/api/instance", std::chrono::steady_clock::now());
  EXPECT_EQ(lookup.outcome, ProxyLookup::Outcome::timed_out);
  EXPECT_TRUE(lookup.proxies.empty());
}

}  // namespace
}  // namespace verdanta::platform
