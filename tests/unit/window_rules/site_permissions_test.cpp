/*
 * Checks the permissions a server page can ask for: the question for each kind, the origin named
 * in it, and the decisions kept. SiteDecisions holds allow or block for a kind; text() and read()
 * turn it into lines and back, and save_site_decisions and read_site_decisions carry them to and
 * from disk. Reading is strict, so a damaged text yields no decisions instead of some of them.
 * labels() and decided() list the same decisions in the same order.
 */
#include "window_rules/site_permissions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.hpp"
#include "window_rules/site_decisions_file.hpp"

namespace verdanta::window_rules {
namespace {

TEST(SitePermissions, OneQuestionPerKind) {
  const std::vector<std::pair<Permission, std::string>> cases = {
      {Permission::notifications, "server.example möchte dir Benachrichtigungen senden."},
      {Permission::geolocation, "server.example möchte deinen Standort verwenden."},
      {Permission::camera, "server.example möchte deine Kamera verwenden."},
      {Permission::microphone, "server.example möchte dein Mikrofon verwenden."},
      {Permission::clipboard, "server.example möchte deine Zwischenablage lesen."},
      {Permission::device_info,
       "server.example möchte wissen, welche Kameras und Mikrofone angeschlossen sind."},
      {Permission::pointer_lock, "server.example möchte den Mauszeiger festhalten und ausblenden."},
      {Permission::storage_access,
       "server.example möchte auf seine gespeicherten Daten zugreifen."},
  };
  // A new permission without a question in the table stops the test here.
  ASSERT_EQ(cases.size(), kPermissionCount);
  for (const auto& [permission, question] : cases) {
    EXPECT_EQ(permission_question("server.example", permission), question);
    // The name is what the decisions file holds, so it has to lead back to its kind.
    EXPECT_EQ(permission_named(permission_name(permission)), permission);
  }
  EXPECT_EQ(camera_and_microphone_question("server.example"),
            "server.example möchte deine Kamera und dein Mikrofon verwenden.");
  EXPECT_EQ(permission_named("midi"), std::nullopt);
  EXPECT_EQ(permission_named(""), std::nullopt);
}

// The bar names the origin that its decision is kept for, so that two servers on one host are
// told apart.
TEST(SitePermissions, TheAskerIsTheOriginWithoutTheDefaults) {
  // The https scheme and its port 443 are left out, and the host is written in lower case. With
  // http the scheme stays, and so does 443, which is not its default. Text that is no origin comes
  // back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://server.example", "server.example"},
      {"https://server.example:443", "server.example"},
      {"https://server.example:8443", "server.example:8443"},
      {"https://Server.Example:8443/", "server.example:8443"},
      {"http://server.example", "http://server.example"},
      {"http://server.example:8080", "http://server.example:8080"},
      {"http://server.example:443", "http://server.example:443"},
      {"https://[::1]:8443", "[::1]:8443"},
      {"https://127.0.0.1", "127.0.0.1"},
      {"kein Ursprung", "kein Ursprung"},
  };
  for (const auto& [origin, asker] : cases) {
    EXPECT_EQ(asking_origin(origin), asker) << origin;
  }
  EXPECT_EQ(
      permission_question(asking_origin("https://server.example:8443"), Permission::notifications),
      "server.example:8443 möchte dir Benachrichtigungen senden.");
}

TEST(SitePermissions, DecisionsFileReadsStrictly) {
  struct Case {
    std::string text;
    std::optional<Decision> notifications;
    std::optional<Decision> camera;
  };
  // One bad line voids the whole text: "camera allow" counts for nothing when a line of 600 signs
  // follows it. The case with the zero byte states its length, 19 for the words and the space, one
  // for the zero and one for the line feed, 21 in all, because without it the string would end at
  // the zero.
  const std::vector<Case> cases = {
      {"", std::nullopt, std::nullopt},
      {"notifications allow\n", Decision::allow, std::nullopt},
      {"notifications block\ncamera allow\n", Decision::block, Decision::allow},
      // Any order reads; the writer keeps its own.
      {"camera block\nnotifications allow\n", Decision::allow, Decision::block},
      // Everything else is no decision at all.
      {"notifications allow", std::nullopt, std::nullopt},
      {"notifications allow\nnotifications block\n", std::nullopt, std::nullopt},
      {"notifications allow\nmidi allow\n", std::nullopt, std::nullopt},
      {"notifications  allow\n", std::nullopt, std::nullopt},
      {"notifications allow \n", std::nullopt, std::nullopt},
      {"notifications Allow\n", std::nullopt, std::nullopt},
      {"notifications allow\r\n", std::nullopt, std::nullopt},
      {"notifications allow\n\n", std::nullopt, std::nullopt},
      {"notifications\n", std::nullopt, std::nullopt},
      {std::string("notifications allow\0\n", 21), std::nullopt, std::nullopt},
      {"camera allow\n" + std::string(600, '#') + "\n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Cut to 40 characters so that the long case does not flood the output.
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto decisions = SiteDecisions::read(c.text);
    EXPECT_EQ(decisions.find(Permission::notifications), c.notifications);
    EXPECT_EQ(decisions.find(Permission::camera), c.camera);
    EXPECT_EQ(decisions.empty(), !c.notifications && !c.camera);
  }
}

TEST(SitePermissions, EveryDecisionWrittenReadsBack) {
  SiteDecisions decisions;
  // Alternating the two values makes neighbours differ, so a mix-up of adjacent kinds would show.
  // The cast needs the kinds to be numbered from 0 without gaps.
  for (std::size_t i = 0; i < kPermissionCount; ++i) {
    decisions.set(static_cast<Permission>(i), i % 2 == 0 ? Decision::allow : Decision::block);
  }
  const auto text = decisions.text();
  const auto back = SiteDecisions::read(text);
  for (std::size_t i = 0; i < kPermissionCount; ++i) {
    EXPECT_EQ(back.find(static_cast<Permission>(i)), decisions.find(static_cast<Permission>(i)));
  }
  // Writing again what was read gives the same text, so order and spelling are stable.
  EXPECT_EQ(back.text(), text);
  EXPECT_EQ(SiteDecisions{}.text(), "");
}

// The list shows the decisions in the order of the permissions; each one can be forgotten on
// its own, and the others stay as they were.
TEST(SitePermissions, LabelsListTheDecisionsInTheOrderOfThePermissions) {
  SiteDecisions decisions;
  EXPECT_EQ(decisions.labels(), std::vector<std::string>{});
  EXPECT_EQ(decisions.decided(), std::vector<Permission>{});
  // Set in the reverse of the expected order, so the list cannot simply follow the calls.
  decisions.set(Permission::storage_access, Decision::allow);
  decisions.set(Permission::camera, Decision::block);
  decisions.set(Permission::notifications, Decision::allow);
  EXPECT_EQ(decisions.labels(),
            (std::vector<std::string>{"Benachrichtigungen: erlaubt", "Kamera: blockiert",
                                      "Gespeicherte Daten: erlaubt"}));
  // Position by position these match the labels, so a row of the list leads to its kind.
  EXPECT_EQ(decisions.decided(),
            (std::vector<Permission>{Permission::notifications, Permission::camera,
                                     Permission::storage_access}));

  decisions.forget(Permission::camera);
  decisions.forget(Permission::geolocation);  // undecided: nothing changes
  EXPECT_EQ(decisions.labels(), (std::vector<std::string>{"Benachrichtigungen: erlaubt",
                                                          "Gespeicherte Daten: erlaubt"}));
  EXPECT_EQ(decisions.decided(),
            (std::vector<Permission>{Permission::notifications, Permission::storage_access}));
  // The file uses its own names, not the labels shown to the user.
  EXPECT_EQ(decisions.text(), "notifications allow\nstorage-access allow\n");

  decisions.forget(Permission::notifications);
  decisions.forget(Permission::storage_access);
  EXPECT_TRUE(decisions.empty());
  EXPECT_EQ(decisions.text(), "");
}

// The file is replaced whole, holds nothing when there is nothing to keep, and a save that
// cannot forget says so.
TEST(SiteDecisionsFile, KeepsForgetsAndReportsWhatItCannotWrite) {
  testing::TempFolder folder;
  const auto file = site_decisions_file(folder.path());
  // A file that does not exist yet reads as no decisions, not as an error.
  EXPECT_TRUE(read_site_decisions(file).empty());

  SiteDecisions decisions;
  decisions.set(Permission::geolocation, Decision::allow);
  ASSERT_TRUE(save_site_decisions(file, decisions).ok());
  EXPECT_EQ(read_site_decisions(file).find(Permission::geolocation), Decision::allow);
  EXPECT_EQ(testing::read_bytes(file), "geolocation allow\n");

  // Saving an empty set removes the file rather than leaving an empty one behind.
  ASSERT_TRUE(save_site_decisions(file, SiteDecisions{}).ok());
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(save_site_decisions(file, SiteDecisions{}).ok()) << "nothing to forget";

  // A folder in the file's place can be neither removed nor replaced.
  std::filesystem::create_directories(file / "inside");
  // The inner folder matters: std::filesystem::remove would delete an empty folder, but not one
  // with something in it.
  EXPECT_FALSE(save_site_decisions(file, SiteDecisions{}).ok());
  EXPECT_FALSE(save_site_decisions(file, decisions).ok());
  // The reader treats a folder in the file's place like a missing file.
  EXPECT_TRUE(read_site_decisions(file).empty());
}

}  // namespace
}  // namespace verdanta::window_rules
