/*
 * Runs the commands that check, add, update and remove profiles by name through call(), and
 * compares the reply with the store in memory, the store on disk and the windows of the fake
 * shell. start() writes no file, so an empty on_disk() means that nothing has been saved. The
 * cases cover validation, policy, failed saves and the clean-up that deletes browser data after a
 * removal. Adding asks the scripted server check again, so a test must script an answer under the
 * origin as well as under any text it types.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "profiles/profile_id.hpp"
#include "window_rules/server_window_title.hpp"
#include "window_rules/title_bar_color.hpp"

namespace verdanta::commands {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr char kOrigin[] = "https://server.example";
const std::string kInstance(32, 'a');
const profiles::Profile kOffice{"0123456789abcdef01234567", "Büro", "green",
                                "https://office.example", std::string(32, 'b')};
const profiles::Profile kClub{"89abcdef0123456789abcdef", "Verein", "red",
                              "https://club.example:8443", std::string(32, 'c')};
const std::string kPrescribed = "Die Serveradresse wird von deinem Administrator vorgegeben.";

// The defaults agree with add_args(), so an add succeeds unless a test changes one side.
check::CheckResult server(std::string origin = kOrigin, std::string instance = kInstance) {
  return {std::move(origin), "Verdanta Büro", "2.4.1", std::move(instance)};
}

json add_args(std::string name, std::string color = "blue") {
  return {{"origin", kOrigin}, {"instanceId", kInstance}, {"name", name}, {"color", color}};
}

class ProfileEditing : public CommandTest {};

TEST_F(ProfileEditing, CheckServerAnswersWhoTheServerIsAndStoresNothing) {
  start();
  // Answers are scripted under the exact text that will be asked. The typed text has no scheme,
  // while the result names the full origin that the page passes on to add_profile.
  check_.answer("server.example", server());
  const auto reply = call("check_server", {{"address", "server.example"}});
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  // The keys come in the order origin, name, version, instanceId, and the text comparison fixes
  // that order.
  EXPECT_EQ(reply.value.dump(),
            R"({"origin":"https://server.example","name":"Verdanta Büro","version":"2.4.1",)"
            R"("instanceId":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})");
  EXPECT_EQ(check_.asked(), std::vector<std::string>{"server.example"});
  EXPECT_FALSE(on_disk());
}

TEST_F(ProfileEditing, CheckServerPassesTheChecksSentenceOn) {
  start();
  EXPECT_EQ(refusal(call("check_server", {{"address", "server.example"}})),
            "Der Server ist nicht erreichbar.");
}

TEST_F(ProfileEditing, AKnownServerIsRefusedByOriginOrByInstanceNamingTheFirstMatch) {
  struct Row {
    check::CheckResult answer;
    std::string refusal;
  };
  // The first row matches Büro by origin only, the second Verein by instance only. The third has
  // Verein's origin and Büro's instance; Büro wins because it comes first in the store, not
  // because of the kind of match.
  const Row rows[] = {
      {server(kOffice.origin), "Diesen Server gibt es schon als Profil „Büro“."},
      {server(kOrigin, kClub.instance_id), "Diesen Server gibt es schon als Profil „Verein“."},
      {server(kClub.origin, kOffice.instance_id), "Diesen Server gibt es schon als Profil „Büro“."},
  };
  start(profiles::NoPolicy{}, {{kOffice, kClub}, {}});
  for (const auto& row : rows) {
    // check_server asks with the typed text and add_profile with the origin, so the same answer is
    // scripted under both.
    check_.answer("typed", row.answer);
    check_.answer(row.answer.origin, row.answer);
    EXPECT_EQ(refusal(call("check_server", {{"address", "typed"}})), row.refusal);
    EXPECT_EQ(refusal(call("add_profile", {{"origin", row.answer.origin},
                                           {"instanceId", row.answer.instance_id},
                                           {"name", "Neu"},
                                           {"color", "blue"}})),
              row.refusal);
  }
  EXPECT_EQ(in_memory(), (profiles::Store{{kOffice, kClub}, {}}));
  EXPECT_FALSE(on_disk());
}

TEST_F(ProfileEditing, AddedProfileIsAppendedSavedAndAnsweredWithItsNewId) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  check_.answer(kOrigin, server());
  const auto reply = call("add_profile", add_args("  Zuhause  ", "violet"));
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  const auto id = reply.value.get<std::string>();
  EXPECT_TRUE(profiles::is_valid_id(id));
  // The new profile stands behind the existing one, and the spaces around "Zuhause" are gone.
  const profiles::Store expected{{kOffice, {id, "Zuhause", "violet", kOrigin, kInstance}}, {}};
  EXPECT_EQ(in_memory(), expected);
  EXPECT_EQ(on_disk(), expected);
}

TEST_F(ProfileEditing, NamesAreCleanedAndColoursMustBeKnown) {
  struct Row {
    std::string name;
    std::string color;
    std::string stored_or_refusal;
  };
  const std::string fifty(50, 'x');
  // Names are cut to 40 characters before they are trimmed: three spaces and 40 letters are cut to
  // three spaces and 37 letters, which leaves 37. Invisible and control characters are dropped, so
  // a name made only of them counts as empty. Colours must match exactly, including case and
  // spaces. The last row breaks both rules and gets the name's message, so the name is judged
  // first.
  const Row rows[] = {
      {fifty, "blue", fifty.substr(0, 40)},
      {"   " + std::string(40, 'y'), "slate", std::string(37, 'y')},
      {"  Büro  ", "green", "Büro"},
      {"Bü\u200Bro", "red", "Büro"},
      {"\u202Eabc", "orange", "abc"},
      {"   ", "blue", "Bitte gib dem Profil einen Namen."},
      {"\x01\x02\t", "blue", "Bitte gib dem Profil einen Namen."},
      {"Büro", "Blue", "Unbekannte Farbe."},
      {"Büro", "pink", "Unbekannte Farbe."},
      {"Büro", " blue", "Unbekannte Farbe."},
      {"", "pink", "Bitte gib dem Profil einen Namen."},
  };
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  check_.answer(kOrigin, server());
  for (const auto& row : rows) {
    const auto added = call("add_profile", add_args(row.name, row.color));
    // The same input goes to both commands, because they must clean and refuse alike.
    const auto updated =
        call("update_profile", {{"id", kOffice.id}, {"name", row.name}, {"color", row.color}});
    if (!added.ok) {
      EXPECT_EQ(refusal(added), row.stored_or_refusal) << row.name;
      EXPECT_EQ(refusal(updated), row.stored_or_refusal) << row.name;
      continue;
    }
    const auto store = in_memory();
    ASSERT_EQ(store.profiles.size(), 2u);
    // The updated profile comes first and the added one second. Both now bear the same name, which
    // is allowed; only the server must be unique.
    EXPECT_EQ(store.profiles[0].name, row.stored_or_refusal);
    EXPECT_EQ(store.profiles[1].name, row.stored_or_refusal);
    EXPECT_EQ(store.profiles[1].color, row.color);
    // Without this the next add would be refused, as its server would already have a profile. An
    // empty refusal means that the removal succeeded.
    EXPECT_EQ(refusal(call("remove_profile", {{"id", store.profiles[1].id}})), "");
  }
  // Invalid names and colours are refused before the server is asked.
  EXPECT_EQ(checks(), 5u);
}

TEST_F(ProfileEditing, AddRefusesAServerThatChangedSinceTheCheck) {
  start();
  // The page passes the instance id from its earlier check, but another one answers now. The add
  // must trust neither and stop.
  check_.answer(kOrigin, server(kOrigin, std::string(32, 'f')));
  EXPECT_EQ(refusal(call("add_profile", add_args("Büro"))),
            "Der Server hat sich seit der Prüfung geändert. Bitte prüfe die Adresse erneut.");
  EXPECT_TRUE(in_memory().profiles.empty());
  EXPECT_FALSE(on_disk());
}

TEST_F(ProfileEditing, FailedSaveIsUndoneOnlyByAdd) {
  start(profiles::NoPolicy{}, {{kOffice, kClub}, {}});
  check_.answer(kOrigin, server());
  block_saving();

  // Finding the prefix at position 0 means that the message starts with it; what follows is the
  // detail of the failure and is left open.
  EXPECT_EQ(refusal(call("add_profile", add_args("Neu"))).rfind(kSaveFailure, 0), 0u);
  EXPECT_EQ(in_memory(), (profiles::Store{{kOffice, kClub}, {}}));

  EXPECT_EQ(
      refusal(call("update_profile", {{"id", kOffice.id}, {"name", "Arbeit"}, {"color", "slate"}}))
          .rfind(kSaveFailure, 0),
      0u);
  // Unlike the add above, the update and this removal stay in force in memory although the command
  // reports the failed save.
  EXPECT_EQ(refusal(call("remove_profile", {{"id", kClub.id}})).rfind(kSaveFailure, 0), 0u);
  auto renamed = kOffice;
  renamed.name = "Arbeit";
  renamed.color = "slate";
  // Verein is gone from the list and its id waits for deletion, while Büro keeps its new name and
  // colour.
  EXPECT_EQ(in_memory(), (profiles::Store{{renamed}, {kClub.id}}));
  EXPECT_FALSE(on_disk());
}

// The removed profile is gone from `state`, so no window of it may stay open; its browser data
// stays, since no saved file lists its id for deletion yet.
TEST_F(ProfileEditing, FailedRemoveLeavesNoWindowOfTheRemovedProfile) {
  start(profiles::NoPolicy{}, {{kOffice, kClub}, {}});
  const std::string label = "server-" + kClub.id;
  shell_.add_window(label, kClub.origin + "/");
  const auto cookies = data_folder_ / "profiles" / kClub.id / "cookies.sqlite";
  testing::write_bytes(cookies, "keep");
  block_saving();

  EXPECT_EQ(refusal(call("remove_profile", {{"id", kClub.id}})).rfind(kSaveFailure, 0), 0u);

  EXPECT_FALSE(shell_.has_window(label));
  EXPECT_EQ(shell_.destroyed(), std::vector<std::string>{label});
  // Gives a clean-up that should not have been started the time to finish, so that it would show
  // up as a missing file below.
  cleanup_->wait_until_idle();
  EXPECT_EQ(testing::read_bytes(cookies), "keep");
}

TEST_F(ProfileEditing, PolicyRefusesManualEditingBeforeValidation) {
  const std::string blocked =
      "Die Servervorgabe deines Administrators ist fehlerhaft. Bitte wende dich an ihn. (x)";
  const std::pair<profiles::Policy, std::string> policies[] = {
      {profiles::PrescribedServer{kOrigin, std::nullopt, std::nullopt}, kPrescribed},
      {profiles::FaultyPolicy{blocked}, blocked},
  };
  for (const auto& [policy, message] : policies) {
    start(policy, {{kOffice}, {}});
    check_.answer(kOrigin, server());
    EXPECT_EQ(refusal(call("check_server", {{"address", kOrigin}})), message);
    // The arguments are invalid on purpose here and in the update below. If validation came first,
    // its message would appear instead of the policy's.
    EXPECT_EQ(refusal(call("add_profile", add_args("", "Blue"))), message);
    EXPECT_EQ(refusal(call("update_profile", {{"id", "gone"}, {"name", ""}, {"color", "x"}})),
              message);
    EXPECT_EQ(refusal(call("remove_profile", {{"id", kOffice.id}})), message);
    EXPECT_EQ(checks(), 0u);
    EXPECT_EQ(in_memory(), (profiles::Store{{kOffice}, {}}));
    // Called by hand so that the clean-up of this round is idle before start() replaces it and its
    // state.
    TearDown();
  }
}

TEST_F(ProfileEditing, UpdateRestylesAnOpenWindowAtOnce) {
  start(profiles::NoPolicy{}, {{kOffice, kClub}, {}});
  const std::string label = "server-" + kOffice.id;
  shell_.add_window(label, "https://office.example/");
  ASSERT_TRUE(
      call("update_profile", {{"id", kOffice.id}, {"name", "Arbeit"}, {"color", "red"}}).ok);
  const auto window = shell_.window(label);
  // Büro was given a new name and colour, and its open window must show both without being opened
  // again.
  EXPECT_EQ(window->title, window_rules::server_window_title("Arbeit", kOffice.origin));
  EXPECT_EQ(window->title_bar_color, window_rules::title_bar_color("red"));
  auto changed = kOffice;
  changed.name = "Arbeit";
  changed.color = "red";
  EXPECT_EQ(on_disk(), (profiles::Store{{changed, kClub}, {}}));

  // A closed window is not brought back by a change.
  ASSERT_TRUE(call("update_profile", {{"id", kClub.id}, {"name", "Club"}, {"color", "blue"}}).ok);
  EXPECT_FALSE(shell_.has_window("server-" + kClub.id));
}

TEST_F(ProfileEditing, UnknownIdIsGone) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  // The id is well formed but belongs to no stored profile, so it is refused as gone.
  EXPECT_EQ(refusal(call("update_profile", {{"id", kClub.id}, {"name", "a"}, {"color", "red"}})),
            "Dieses Profil gibt es nicht mehr.");
  EXPECT_EQ(refusal(call("remove_profile", {{"id", kClub.id}})),
            "Dieses Profil gibt es nicht mehr.");
  // A refused command does not save, not even the unchanged store.
  EXPECT_FALSE(on_disk());
}

class Removal : public CommandTest {};

TEST_F(Removal, AnswersBeforeTheFolderIsGoneAndForgetsTheIdAfterwards) {
  // The clean-up pauses 300 ms before its first attempt, which leaves time to look at the folder
  // and the saved file before the deletion.
  start(profiles::NoPolicy{}, {{kOffice, kClub}, {}}, {}, 300ms);
  const auto folder = data_folder_ / "profiles" / kOffice.id;
  testing::write_bytes(folder / "cookies.sqlite", "x");
  const std::string label = "server-" + kOffice.id;
  shell_.add_window(label, "https://office.example/");

  const auto reply = call("remove_profile", {{"id", kOffice.id}});
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_EQ(reply.value, nullptr);
  EXPECT_EQ(shell_.destroyed(), std::vector<std::string>{label});
  // The window is destroyed outright and not asked to close.
  EXPECT_TRUE(shell_.close_requests().empty());
  EXPECT_TRUE(std::filesystem::exists(folder));
  // The id is already on disk as pending while the folder still exists, so a program that ends now
  // can finish the deletion at its next start.
  EXPECT_EQ(on_disk(), (profiles::Store{{kClub}, {kOffice.id}}));

  cleanup_->wait_until_idle();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(in_memory(), (profiles::Store{{kClub}, {}}));
  EXPECT_EQ(on_disk(), (profiles::Store{{kClub}, {}}));
}

TEST_F(Removal, AFolderThatNeverExistedIsForgottenToo) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  ASSERT_TRUE(call("remove_profile", {{"id", kOffice.id}}).ok);
  cleanup_->wait_until_idle();
  // A missing folder counts as deleted. Otherwise the id would stay listed and be tried again at
  // each start.
  EXPECT_EQ(on_disk(), (profiles::Store{}));
}

}  // namespace
}  // namespace verdanta::commands
