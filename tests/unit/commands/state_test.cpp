/*
 * Starts the command layer with a policy, a saved store and one-time start values, then sends
 * "state" calls and compares the JSON that comes back. The fixture's shell stands in for the
 * windows: which server windows exist decides a profile's "open", and the calling window and its
 * page decide whether the call is answered. Each test must run start() before its first call.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"

namespace verdanta::commands {
namespace {

using nlohmann::json;

const profiles::Profile kOffice{"0123456789abcdef01234567", "Büro", "green",
                                "https://server.example", std::string(32, 'a')};
const profiles::Profile kClub{"89abcdef0123456789ABCDEF", "Verein", "pink",
                              "https://club.example:8443", std::string(32, 'b')};

class State : public CommandTest {
 protected:
  // The dumped text, unlike a comparison of JSON values, also pins the order of the members.
  // EXPECT is used because ASSERT cannot return from a function that has a result.
  std::string answer() {
    const auto reply = call("state");
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    return reply.value.dump();
  }
};

TEST_F(State, AnswersEveryMemberInOrderAndHandsTheStartValuesOutOnce) {
  start(profiles::NoPolicy{}, {{kOffice, kClub}, {}},
        {"Die Datei mit den Serverprofilen war beschädigt.", kOffice.id, true});
  // The label is "server-" plus the profile's id; this window is what turns the club's "open" to
  // true while the office stays false.
  shell_.add_window("server-89abcdef0123456789ABCDEF", "https://club.example:8443/");

  const std::string profiles =
      R"("profiles":[{"id":"0123456789abcdef01234567","name":"Büro","color":"green",)"
      R"("origin":"https://server.example","instanceId":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
      R"("open":false},{"id":"89abcdef0123456789ABCDEF","name":"Verein","color":"pink",)"
      R"("origin":"https://club.example:8443","instanceId":"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",)"
      R"("open":true}])";
  EXPECT_EQ(answer(), "{" + profiles +
                          R"(,"notice":"Die Datei mit den Serverprofilen war beschädigt.",)"
                          R"("autoOpen":"0123456789abcdef01234567","managed":null,)"
                          R"("blocked":null,"autoManaged":true,"pendingAddress":null})");

  shell_.destroy_window("server-89abcdef0123456789ABCDEF");
  // The last "true" in the text is the club's "open", so swapping those 4 characters gives the
  // list expected once its window is gone.
  const std::string closed = std::string(profiles).replace(profiles.rfind("true"), 4, "false");
  // The first answer used up notice, autoOpen and autoManaged, so the second has null, null and
  // false.
  EXPECT_EQ(answer(), "{" + closed +
                          R"(,"notice":null,"autoOpen":null,"managed":null,"blocked":null,)"
                          R"("autoManaged":false,"pendingAddress":null})");
}

TEST_F(State, RefusedCallLeavesTheStartValuesForTheSelectionPage) {
  start(profiles::NoPolicy{}, {{kOffice}, {}}, {"Hinweis.", kOffice.id, true});
  shell_.add_window("server-0123456789abcdef01234567", "https://server.example/");
  // A server's own window may not ask, even though its profile is known.
  EXPECT_EQ(refusal(call("state", json::object(), "server-0123456789abcdef01234567")),
            "Nicht erlaubt.");
  // The right window label is not enough: with another page loaded the selector is refused too.
  shell_.navigate("selector", "https://app/index.html");
  EXPECT_EQ(refusal(call("state")), "Nicht erlaubt.");
  shell_.navigate("selector", std::string(kSelectionPage));

  // Had one of the two refusals consumed the start values, this first granted call would find null
  // here.
  const auto first = call("state").value;
  EXPECT_EQ(first["notice"], "Hinweis.");
  EXPECT_EQ(first["autoOpen"], kOffice.id);
  EXPECT_EQ(first["autoManaged"], true);
}

TEST_F(State, PrescribedServerHidesOtherOriginsButKeepsThemSaved) {
  start(profiles::PrescribedServer{"https://club.example:8443", "Verein", "violet"},
        {{kOffice, kClub}, {}});
  const auto reply = call("state").value;
  ASSERT_EQ(reply["profiles"].size(), 1u);
  EXPECT_EQ(reply["profiles"][0]["id"], kClub.id);
  EXPECT_EQ(reply["managed"].dump(),
            R"({"origin":"https://club.example:8443","name":"Verein","color":"violet"})");
  EXPECT_EQ(reply["blocked"], nullptr);

  // The next save (the policy's colour) writes the hidden profile too.
  ASSERT_TRUE(call("ensure_managed").ok);
  // The saved club profile is pink and the policy says violet, so the colour is the one difference
  // expected on disk.
  auto recoloured = kClub;
  recoloured.color = "violet";
  EXPECT_EQ(on_disk(), (profiles::Store{{kOffice, recoloured}, {}}));
}

TEST_F(State, PrescribedServerWithoutNameAndColourReportsThemAsNull) {
  start(profiles::PrescribedServer{"https://club.example:8443", std::nullopt, std::nullopt});
  EXPECT_EQ(call("state").value["managed"].dump(),
            R"({"origin":"https://club.example:8443","name":null,"color":null})");
}

TEST_F(State, FaultyPolicyShowsNoProfilesAndItsMessage) {
  const std::string blocked =
      "Die Servervorgabe deines Administrators ist fehlerhaft. Bitte wende dich an ihn. "
      "(Nur verschlüsselte Adressen (https://) sind erlaubt.)";
  start(profiles::FaultyPolicy{blocked}, {{kOffice, kClub}, {}});
  const auto reply = call("state").value;
  EXPECT_EQ(reply["profiles"], json::array());
  EXPECT_EQ(reply["managed"], nullptr);
  EXPECT_EQ(reply["blocked"], blocked);
  EXPECT_EQ(reply["autoManaged"], false);
  // The faulty policy empties the answer, not the store: both profiles stay loaded.
  EXPECT_EQ(in_memory().profiles.size(), 2u);
}

}  // namespace
}  // namespace verdanta::commands
