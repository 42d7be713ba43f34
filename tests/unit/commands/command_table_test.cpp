/*
 * Tests the checks a call has to pass before a command runs. is_allowed_caller judges a window's
 * label together with its current address, and validate_call judges the command's name and JSON
 * arguments; both are fed from tables and need no running program. The Refusals tests then send
 * calls through run_command with the shared fixture. They look at the answer and also at what a
 * refused call leaves behind: no server asked, the store unchanged, no file written and no window
 * destroyed.
 */
#include "commands/caller_check.hpp"

#include <gtest/gtest.h>

#include "command_fixture.hpp"

namespace verdanta::commands {
namespace {

using nlohmann::json;

TEST(CallerCheck, OnlyTheSelectionWindowOnTheAssetOriginMayCall) {
  struct Row {
    std::string label;
    std::optional<std::string> address;
    bool allowed;
  };
  // Label and address must both fit, and the label is compared with its case: "Selector" on the
  // right page is refused. In the second row only the fragment names another server, and that must
  // not count against the page. A missing address and an empty one are separate rows, both
  // refused.
  const Row rows[] = {
      {"selector", "verdanta://app/index.html", true},
      {"selector", "verdanta://app/offline.html#https://server.example", true},
      {"selector", "https://app/index.html", false},
      {"selector", "http://app/", false},
      {"selector", "verdanta://other/", false},
      {"selector", "verdanta:app/index.html", false},
      {"selector", "not an address", false},
      {"selector", "", false},
      {"selector", std::nullopt, false},
      {"server-0123456789abcdef01234567", "verdanta://app/index.html", false},
      {"Selector", "verdanta://app/index.html", false},
      {"", "verdanta://app/index.html", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(is_allowed_caller(row.label, row.address), row.allowed)
        << row.label << " " << row.address.value_or("(none)");
  }
}

TEST(CommandTable, BridgeRefusesUnknownCommandsAndBadArguments) {
  struct Row {
    std::string command;
    json args;
    std::string refusal;  // "" = accepted
  };
  // Validation looks at the presence and type of the arguments, not at their meaning: "o" passes
  // as an origin. An extra key such as "unused" is ignored, but "instanceid" does not stand in for
  // "instanceId". Arguments that are no object are refused even for "state", which needs none.
  const Row rows[] = {
      {"state", json::object(), ""},
      {"ensure_managed", json::object(), ""},
      {"check_server", {{"address", "server.example"}}, ""},
      {"add_profile", {{"origin", "o"}, {"instanceId", "i"}, {"name", "n"}, {"color", "blue"}}, ""},
      {"update_profile", {{"id", "x"}, {"name", "n"}, {"color", "blue"}}, ""},
      {"remove_profile", {{"id", "x"}, {"unused", 5}}, ""},
      {"open_profile", {{"id", "x"}}, ""},
      {"trust_server", {{"id", "x"}, {"instanceId", "i"}}, ""},
      {"delete_everything", json::object(), "Unbekannter Befehl „delete_everything“."},
      {"State", json::object(), "Unbekannter Befehl „State“."},
      {"state", json::array(), "Ungültige Argumente für „state“."},
      {"state", nullptr, "Ungültige Argumente für „state“."},
      {"check_server", json::object(), "Ungültige Argumente für „check_server“."},
      {"check_server", {{"address", 443}}, "Ungültige Argumente für „check_server“."},
      {"check_server", {{"address", nullptr}}, "Ungültige Argumente für „check_server“."},
      {"add_profile",
       {{"origin", "o"}, {"instanceId", "i"}, {"name", "n"}},
       "Ungültige Argumente für „add_profile“."},
      {"trust_server",
       {{"id", "x"}, {"instanceid", "i"}},
       "Ungültige Argumente für „trust_server“."},
  };
  for (const auto& row : rows) {
    // error() is read only on failure, so an accepted call compares as "".
    const auto validated = validate_call(row.command, row.args);
    EXPECT_EQ(validated ? "" : validated.error(), row.refusal) << row.command << row.args.dump();
  }
}

class Refusals : public CommandTest {};

TEST_F(Refusals, ABadCallReachesNoCommand) {
  start();
  const auto reply = call("check_server", {{"address", 1}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(refusal(reply), "Ungültige Argumente für „check_server“.");
  EXPECT_EQ(checks(), 0u);
}

TEST_F(Refusals, EveryCommandRefusesCallersOutsideTheSelectionPageBeforeAnythingElse) {
  const profiles::Profile saved{"0123456789abcdef01234567", "Büro", "blue",
                                "https://server.example", std::string(32, 'a')};
  start(profiles::PrescribedServer{"https://server.example", std::nullopt, std::nullopt},
        {{saved}, {}});
  // With an answer ready and the profile present, the calls have real work to do if they get past
  // the caller check, and the expectations after the loop would show it.
  check_.answer("https://server.example",
                check::CheckResult{"https://server.example", "V", "1", std::string(32, 'a')});
  shell_.add_window("server-0123456789abcdef01234567", "https://server.example/");
  const std::pair<std::string, json> calls[] = {
      {"state", json::object()},
      {"check_server", {{"address", "server.example"}}},
      {"add_profile",
       {{"origin", "server.example"},
        {"instanceId", std::string(32, 'a')},
        {"name", "n"},
        {"color", "blue"}}},
      {"update_profile", {{"id", saved.id}, {"name", "n"}, {"color", "red"}}},
      {"remove_profile", {{"id", saved.id}}},
      {"trust_server", {{"id", saved.id}, {"instanceId", std::string(32, 'a')}}},
      {"ensure_managed", json::object()},
  };
  // Runs each command twice: from an existing server window, then from the selection window while
  // it shows a foreign page.
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(refusal(call(command, args, "server-0123456789abcdef01234567")), "Nicht erlaubt.")
        << command;
    shell_.navigate("selector", "https://app/index.html");
    EXPECT_EQ(refusal(call(command, args)), "Nicht erlaubt.") << command;
    shell_.navigate("selector", std::string(kSelectionPage));
  }
  // Checked once after all 14 calls, so a side effect of any of them shows up here.
  EXPECT_EQ(checks(), 0u);
  EXPECT_EQ(in_memory(), (profiles::Store{{saved}, {}}));
  EXPECT_FALSE(on_disk());
  EXPECT_TRUE(shell_.destroyed().empty());
}

TEST_F(Refusals, AWindowThatIsGoneMayNotCall) {
  start();
  EXPECT_EQ(refusal(call("state", json::object(), "server-0123456789abcdef01234567")),
            "Nicht erlaubt.");
}

}  // namespace
}  // namespace verdanta::commands
