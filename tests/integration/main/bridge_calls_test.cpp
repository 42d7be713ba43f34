/*
 * Runs raw call texts through answer_bridge_call and compares both the success flag and the exact
 * JSON text that comes back. All rows share one state with a single profile and one fake shell
 * with two windows; the label in the context says which window is calling. The refusals run first
 * and the successful state call last, so its answer also shows that the refused remove_profile
 * calls left the profile in place.
 */
#include "main/bridge_calls.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/browser_data_cleanup.hpp"
#include "fake_shell/fake_shell.hpp"

namespace verdanta {
namespace {

// The context needs a server check; this one fails at once without contacting a server, and no row
// expects its text.
class NoServerCheck final : public check::ServerCheck {
 public:
  Result<check::CheckResult> run(std::string_view) const override { return fail("unused"); }
};

// The glue between the page's call text and the command table, with the real commands.
TEST(BridgeCalls, EachCallTextGetsItsCommandsAnswerOrTheBridgesRefusal) {
  profiles::Store store;
  // The id returns in the second window's label, "server-" plus the id, and the state row expects
  // "open":true for this profile.
  store.profiles.push_back({"0123456789abcdef01234567", "Büro", "green", "https://server.example",
                            "0123456789abcdef0123456789abcdef"});
  AppState state(std::filesystem::path("/nonexistent/profiles.json"), "/nonexistent",
                 profiles::NoPolicy{}, store, {});
  shell::FakeShell shell;
  shell.add_window("selector", "verdanta://app/index.html");
  shell.add_window("server-0123456789abcdef01234567", "https://server.example/");
  NoServerCheck check;
  commands::BrowserDataCleanup cleanup(state);

  const struct {
    std::string label;
    std::string call;
    bool ok;
    // JSON text, not plain text: a refusal is a quoted JSON string, so the quotes belong to the
    // expected value.
    std::string value;
  } rows[] = {
      {"selector", R"({"command":"nope","args":{}})", false, R"("Unbekannter Befehl „nope“.")"},
      {"selector", "not json", false, R"("Unbekannter Befehl „“.")"},
      {"selector", R"({"command":5,"args":{}})", false, R"("Unbekannter Befehl „“.")"},
      {"selector", R"({"command":"remove_profile","args":{"id":5}})", false,
       R"("Ungültige Argumente für „remove_profile“.")"},
      {"selector", R"({"command":"remove_profile"})", false,
       R"("Ungültige Argumente für „remove_profile“.")"},
      {"server-0123456789abcdef01234567", R"({"command":"state","args":{}})", false,
       R"("Nicht erlaubt.")"},
      {"selector", R"({"command":"state","args":{}})", true,
       R"({"profiles":[{"id":"0123456789abcdef01234567","name":"Büro","color":"green",)"
       R"("origin":"https://server.example","instanceId":"0123456789abcdef0123456789abcdef",)"
       R"("open":true}],"notice":null,"autoOpen":null,"managed":null,"blocked":null,)"
       R"("autoManaged":false,"pendingAddress":null})"},
  };
  for (const auto& row : rows) {
    commands::Context context{state, shell, check, cleanup, row.label};
    const auto answer = answer_bridge_call(row.call, context);
    EXPECT_EQ(answer.ok, row.ok) << row.call;
    EXPECT_EQ(answer.value_json, row.value) << row.call;
  }
}

}  // namespace
}  // namespace verdanta
