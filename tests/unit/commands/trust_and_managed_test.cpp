/*
 * Checks `trust_server` and `ensure_managed`, the two commands here that change the stored
 * profiles. Tests script the server's answer for an origin, call the command and compare the
 * reply, the store in memory and the file on disk. Trusting gives a profile a new id and instance
 * and queues the old id for the clean-up. Ensuring finds the profile of the prescribed origin or
 * appends one, and applies the policy's name and colour. Starting writes no file, so an empty
 * on_disk() shows that a call saved nothing.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "profiles/profile_id.hpp"

namespace verdanta::commands {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// kOld is the instance saved in kOffice. kNew is what the page passes back unless a test says
// otherwise.
const std::string kOld(32, 'a');
const std::string kNew(32, 'e');
const profiles::Profile kOffice{"0123456789abcdef01234567", "Büro", "green",
                                "https://office.example", kOld};
const profiles::Profile kClub{"89abcdef0123456789abcdef", "Verein", "red",
                              "https://club.example:8443", std::string(32, 'c')};
const std::string kOnlyPrescribed =
    "Dein Administrator erlaubt auf diesem PC nur den vorgegebenen Server.";

// Takes only the origin from the profile. The instance is given separately because a server that
// answers with another one than the saved one is the case under test.
check::CheckResult answering(const profiles::Profile& at, std::string instance,
                             std::string name = "Verdanta Büro") {
  return {at.origin, std::move(name), "2.4.1", std::move(instance)};
}

class Trust : public CommandTest {
 protected:
  Reply trust(std::string id = kOffice.id, std::string instance = kNew) {
    return call("trust_server", {{"id", id}, {"instanceId", instance}});
  }
};

TEST_F(Trust, GivesTheProfileANewIdAndTheNewInstanceAndQueuesTheOldId) {
  // A long pause keeps the clean-up from finishing before the file is looked at.
  start(profiles::NoPolicy{}, {{kClub, kOffice}, {}}, {}, 300ms);
  check_.answer(kOffice.origin, answering(kOffice, kNew));
  const std::string old_label = "server-" + kOffice.id;
  shell_.add_window(old_label, "https://office.example/");

  const auto reply = trust();
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  const auto id = reply.value.get<std::string>();
  EXPECT_TRUE(profiles::is_valid_id(id));
  EXPECT_NE(id, kOffice.id);
  // The profile keeps its place, name, colour and origin; only the id and the instance are new.
  // The second list holds the ids whose browser data is still to be deleted.
  const profiles::Store expected{{kClub, {id, "Büro", "green", kOffice.origin, kNew}},
                                 {kOffice.id}};
  EXPECT_EQ(in_memory(), expected);
  EXPECT_EQ(on_disk(), expected);
  EXPECT_EQ(shell_.destroyed(), std::vector<std::string>{old_label});

  // The clean-up runs beside the test, so the file may be looked at again only once it is idle. By
  // then the old id must have left the queue on disk too.
  cleanup_->wait_until_idle();
  EXPECT_EQ(on_disk(), (profiles::Store{expected.profiles, {}}));
}

TEST_F(Trust, OldIdIsGoneForOpening) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  check_.answer(kOffice.origin, answering(kOffice, kNew));
  ASSERT_TRUE(trust().ok);
  // A page that still holds the replaced id gets a message and no change.
  const auto reply = call("open_profile", {{"id", kOffice.id}});
  EXPECT_EQ(reply.value.dump(),
            R"({"changed":null,"message":"Dieses Profil gibt es nicht mehr."})");
}

TEST_F(Trust, RefusesAndChangesNothing) {
  struct Row {
    std::string what;
    profiles::Policy policy;
    check::CheckResult answer;
    std::string id;
    std::string passed;  // the instance the page passes back
    std::string refusal;
  };
  // In the first row the page passes back e…e but the server now answers f…f, so what the user
  // agreed to no longer holds. In the second both are c…c, which is the instance saved in kClub.
  // The third id is that of kClub with one more character and so matches no profile. The last two
  // are stopped by the policy, although the server's answer matches what the page passes.
  const Row rows[] = {
      {"yet another installation", profiles::NoPolicy{}, answering(kOffice, std::string(32, 'f')),
       kOffice.id, kNew,
       "Der Server hat sich erneut geändert. Bitte öffne das Profil noch einmal."},
      {"the new installation is saved as another profile", profiles::NoPolicy{},
       answering(kOffice, kClub.instance_id), kOffice.id, kClub.instance_id,
       "Diesen Server gibt es schon als Profil „Verein“."},
      {"unknown id", profiles::NoPolicy{}, answering(kOffice, kNew), kClub.id + "x", kNew,
       "Dieses Profil gibt es nicht mehr."},
      {"another server is prescribed",
       profiles::PrescribedServer{kClub.origin, std::nullopt, std::nullopt},
       answering(kOffice, kNew), kOffice.id, kNew, kOnlyPrescribed},
      {"faulty policy", profiles::FaultyPolicy{"Blockiert."}, answering(kOffice, kNew), kOffice.id,
       kNew, "Blockiert."},
  };
  for (const auto& row : rows) {
    // Starting over for each row gives it the same two profiles, so a change made by one row
    // cannot hide in the next.
    start(row.policy, {{kOffice, kClub}, {}});
    check_.answer(kOffice.origin, row.answer);
    EXPECT_EQ(refusal(trust(row.id, row.passed)), row.refusal) << row.what;
    EXPECT_EQ(in_memory(), (profiles::Store{{kOffice, kClub}, {}})) << row.what;
    EXPECT_FALSE(on_disk()) << row.what;
  }
}

// The search for duplicates must leave out the profile being trusted. Otherwise kOld would match
// the profile's own entry and the call would be refused like the second row above.
TEST_F(Trust, AProfileIsNeverItsOwnDuplicate) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  // The same origin, and even the same instance as before, are the profile itself.
  check_.answer(kOffice.origin, answering(kOffice, kOld));
  EXPECT_TRUE(trust(kOffice.id, kOld).ok);
}

// The policy stops only profiles of other origins. Here the prescribed origin is the profile's
// own, unlike in the table above.
TEST_F(Trust, PrescribedServerMayBeTrusted) {
  start(profiles::PrescribedServer{kOffice.origin, std::nullopt, std::nullopt}, {{kOffice}, {}});
  check_.answer(kOffice.origin, answering(kOffice, kNew));
  EXPECT_TRUE(trust().ok);
}

TEST_F(Trust, FailedSaveKeepsTheChangeInMemory) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  check_.answer(kOffice.origin, answering(kOffice, kNew));
  block_saving();
  // With position 0, rfind looks at the start of the text only, so this checks the beginning of
  // the message and leaves open what follows.
  EXPECT_EQ(refusal(trust()).rfind(kSaveFailure, 0), 0u);
  const auto store = in_memory();
  ASSERT_EQ(store.profiles.size(), 1u);
  // The new id, the new instance and the queued old id belong together. If memory kept only some
  // of them, the old browser data would be forgotten or a profile in use would be queued.
  EXPECT_NE(store.profiles[0].id, kOffice.id);
  EXPECT_EQ(store.profiles[0].instance_id, kNew);
  EXPECT_EQ(store.pending_delete, std::vector<std::string>{kOffice.id});
}

// `state` lists the profile under its new id as closed; the window of the old id must not stay
// open beside the one that opening it would make. The old browser data stays, since no saved
// file lists its id for deletion yet.
TEST_F(Trust, FailedSaveLeavesNoWindowThatStateCallsClosed) {
  start(profiles::NoPolicy{}, {{kOffice}, {}});
  check_.answer(kOffice.origin, answering(kOffice, kNew));
  const std::string old_label = "server-" + kOffice.id;
  shell_.add_window(old_label, "https://office.example/");
  // This file stands for the browser data of the old id, which the clean-up would delete if it
  // were told to.
  const auto cookies = data_folder_ / "profiles" / kOffice.id / "cookies.sqlite";
  testing::write_bytes(cookies, "keep");
  block_saving();

  EXPECT_EQ(refusal(trust()).rfind(kSaveFailure, 0), 0u);

  const auto state = call("state");
  ASSERT_TRUE(state.ok);
  ASSERT_EQ(state.value["profiles"].size(), 1u);
  EXPECT_EQ(state.value["profiles"][0]["open"], false);
  EXPECT_FALSE(shell_.has_window(old_label));
  EXPECT_EQ(shell_.destroyed(), std::vector<std::string>{old_label});
  // Waiting gives a wrongly queued deletion the time to happen; without it the file might be read
  // before it is gone.
  cleanup_->wait_until_idle();
  EXPECT_EQ(testing::read_bytes(cookies), "keep");
}

// Moving a fresh file into place changes the inode even when the bytes are the same. Comparing
// both therefore reveals a needless save that the content alone would not show.
struct FileIdentity {
  ino_t inode;
  std::string content;
  bool operator==(const FileIdentity&) const = default;
};

class EnsureManaged : public CommandTest {
 protected:
  FileIdentity file() {
    // Zeroed first, so that after a failed stat the returned inode is 0 and not a random value.
    struct stat info {};
    EXPECT_EQ(::stat(profiles_file_.c_str(), &info), 0);
    return {info.st_ino, testing::read_bytes(profiles_file_)};
  }
};

TEST_F(EnsureManaged, WithoutAPrescribedServerThereIsNothingToEnsure) {
  const std::pair<std::string, profiles::Policy> rows[] = {
      {"no policy", profiles::NoPolicy{}}, {"faulty policy", profiles::FaultyPolicy{"Blockiert."}}};
  for (const auto& [what, policy] : rows) {
    start(policy);
    EXPECT_EQ(refusal(call("ensure_managed")), "Auf diesem PC ist kein Server vorgegeben.") << what;
    // The refusal has to come before the server is asked.
    EXPECT_EQ(checks(), 0u);
  }
}

TEST_F(EnsureManaged, CreatesTheProfileOnceAndThenAnswersWithoutAskingTheServer) {
  start(profiles::PrescribedServer{kOffice.origin, std::nullopt, std::nullopt}, {{kClub}, {}});
  // The administrator's profile is found by origin alone, whatever instance another profile has.
  check_.answer(kOffice.origin, answering(kOffice, kClub.instance_id, "  " + std::string(50, 'S')));

  const auto first = call("ensure_managed");
  ASSERT_TRUE(first.ok) << first.value.dump();
  const auto id = first.value.get<std::string>();
  EXPECT_TRUE(profiles::is_valid_id(id));
  // The server's name is two spaces and 50 letters, 52 characters in all. Cut to 40 it holds the
  // two spaces and 38 letters, and trimming then leaves 38; trimming first would leave 40. Blue is
  // the colour of a new profile when the policy gives none.
  const profiles::Store expected{
      {kClub, {id, std::string(38, 'S'), "blue", kOffice.origin, kClub.instance_id}}, {}};
  EXPECT_EQ(in_memory(), expected);
  EXPECT_EQ(on_disk(), expected);
  const auto written = file();

  // The second call finds the profile by its origin. The count of checks stays at 1 and the file
  // keeps its inode, so neither the server nor the disk was touched.
  EXPECT_EQ(call("ensure_managed").value, id);
  EXPECT_EQ(checks(), 1u);
  EXPECT_EQ(file(), written);
}

// With no name in the policy the server's own is taken, even an empty one; nothing is put in its
// place.
TEST_F(EnsureManaged, EmptyServerNameIsSavedAsItIs) {
  start(profiles::PrescribedServer{kOffice.origin, std::nullopt, "orange"});
  check_.answer(kOffice.origin, answering(kOffice, kNew, ""));
  ASSERT_TRUE(call("ensure_managed").ok);
  EXPECT_EQ(in_memory().profiles.at(0).name, "");
  EXPECT_EQ(in_memory().profiles.at(0).color, "orange");
}

TEST_F(EnsureManaged, PolicyNameAndColourWinAndTheFileIsWrittenOnlyOnChange) {
  start(profiles::PrescribedServer{kOffice.origin, "Firma", "slate"}, {{kClub, kOffice}, {}});
  // The profile exists already, so no answer is scripted and no check may be counted. Only its
  // name and colour are overwritten; id and position stay.
  const auto reply = call("ensure_managed");
  EXPECT_EQ(reply.value, kOffice.id);
  auto adjusted = kOffice;
  adjusted.name = "Firma";
  adjusted.color = "slate";
  EXPECT_EQ(on_disk(), (profiles::Store{{kClub, adjusted}, {}}));
  EXPECT_EQ(checks(), 0u);

  const auto written = file();
  // Name and colour now agree with the policy, so this call has nothing to save.
  EXPECT_EQ(call("ensure_managed").value, kOffice.id);
  EXPECT_EQ(file(), written);
}

// The prescribed name equals the saved one, and a missing colour means that the profile keeps its
// green. So nothing differs and no file may appear.
TEST_F(EnsureManaged, UnchangedProfileIsNotWritten) {
  start(profiles::PrescribedServer{kOffice.origin, "Büro", std::nullopt}, {{kOffice}, {}});
  EXPECT_EQ(call("ensure_managed").value, kOffice.id);
  EXPECT_FALSE(on_disk());
}

// No answer is scripted for the origin, and the check then fails as if the server could not be
// reached.
TEST_F(EnsureManaged, FailedCheckCreatesNothing) {
  start(profiles::PrescribedServer{kOffice.origin, std::nullopt, std::nullopt});
  EXPECT_EQ(refusal(call("ensure_managed")), "Der Server ist nicht erreichbar.");
  EXPECT_TRUE(in_memory().profiles.empty());
  EXPECT_FALSE(on_disk());
}

// A profile that could not be saved is taken out of memory again, whereas a changed name on an
// existing profile stays. The two halves of the test show one case each.
TEST_F(EnsureManaged, FailedSaveUndoesTheAppendButNotTheAdjustment) {
  start(profiles::PrescribedServer{kOffice.origin, "Firma", std::nullopt}, {{kClub}, {}});
  check_.answer(kOffice.origin, answering(kOffice, kNew));
  block_saving();
  EXPECT_EQ(refusal(call("ensure_managed")).rfind(kSaveFailure, 0), 0u);
  EXPECT_EQ(in_memory(), (profiles::Store{{kClub}, {}}));

  // Called by hand so that the second half starts afresh; the test framework calls it once more at
  // the end, so it must bear running twice. Saving is not blocked again, so the failure expected
  // below relies on the block outlasting this call and the new start.
  TearDown();
  start(profiles::PrescribedServer{kOffice.origin, "Firma", std::nullopt}, {{kOffice}, {}});
  EXPECT_EQ(refusal(call("ensure_managed")).rfind(kSaveFailure, 0), 0u);
  EXPECT_EQ(in_memory().profiles.at(0).name, "Firma");
}

}  // namespace
}  // namespace verdanta::commands
