/*
 * Checks how program arguments become a mode, an address and an automation flag, and how policies,
 * check results and TLS failures are turned into text. The parser's second argument tells whether
 * this is the test build; it is true except where automation must be refused. Parsing gives either
 * a filled command line or a German sentence as the error, so each test confirms success before
 * reading fields. The diagnostics tests compare whole strings, which pins field order, line breaks
 * and the form of absent values.
 */
#include "main/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "main/diagnostics.hpp"

namespace verdanta {
namespace {

// An unknown flag is ignored and leaves the client mode. The argument after --check-server is
// consumed as its address, so "--print-policy" in that place does not change the mode.
TEST(CommandLine, FlagsChooseTheMode) {
  using Mode = CommandLine::Mode;
  const struct {
    std::vector<std::string> arguments;
    Mode mode;
    std::string address;
    bool automation;
  } rows[] = {
      {{}, Mode::client, "", false},
      {{"--automation"}, Mode::client, "", true},
      {{"--unknown"}, Mode::client, "", false},
      {{"--print-policy"}, Mode::print_policy, "", false},
      {{"--check-server", "server.example:8443"}, Mode::check_server, "server.example:8443", false},
      // The address is taken as it is, even when it looks like a flag.
      {{"--check-server", "--print-policy"}, Mode::check_server, "--print-policy", false},
  };
  for (const auto& row : rows) {
    auto line = parse_command_line(row.arguments, true);
    // Stops the test here on a refusal, since the fields below exist only in a successful result.
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line->mode, row.mode);
    EXPECT_EQ(line->address, row.address);
    EXPECT_EQ(line->automation, row.automation);
  }
  // With nothing after --check-server there is no address to take, so parsing fails instead of
  // giving an empty one.
  EXPECT_FALSE(parse_command_line(std::vector<std::string>{"--check-server"}, true).ok());
}

TEST(CommandLine, TheOneArgumentThatIsNoFlagIsTheAddressToOpen) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> open_address;
  } rows[] = {
      {{"--unknown", "-h"}, std::nullopt},
      {{"https://server.example/mail/1"}, "https://server.example/mail/1"},
      {{"verdanta:https://server.example:8443/a"}, "https://server.example:8443/a"},
      {{"--automation", "server.example"}, "https://server.example/"},
  };
  for (const auto& row : rows) {
    auto line = parse_command_line(row.arguments, true);
    ASSERT_TRUE(line.ok()) << line.error();
    EXPECT_EQ(line->open_address, row.open_address);
    // An address to open does not change the mode; it travels along with the client mode.
    EXPECT_EQ(line->mode, CommandLine::Mode::client);
  }
  const struct {
    std::vector<std::string> arguments;
    std::string sentence;
  } refused[] = {
      {{"http://server.example/"}, "Nur verschlüsselte Adressen (https://) sind erlaubt."},
      {{"verdanta:https://a.example/", "https://b.example/"},
       "Verdanta öffnet nur eine Adresse auf einmal."},
  };
  // Both refusals fail the whole parse: an http address is not upgraded to https, and with two
  // addresses neither is picked.
  for (const auto& row : refused) {
    auto line = parse_command_line(row.arguments, true);
    ASSERT_FALSE(line.ok());
    EXPECT_EQ(line.error(), row.sentence);
  }
}

// The installed program never lets itself be driven; everything else reads as in the test build.
TEST(CommandLine, OnlyTheTestBuildAcceptsAutomation) {
  const auto refused = parse_command_line(std::vector<std::string>{"--automation"}, false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "Dieses Verdanta lässt sich nicht fernsteuern: --automation gibt es nur im Testbau.");
  // An ignored unknown flag in front must not hide the --automation that follows it.
  EXPECT_FALSE(
      parse_command_line(std::vector<std::string>{"--unknown", "--automation"}, false).ok());
  const auto plain = parse_command_line(std::vector<std::string>{"--print-policy"}, false);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->mode, CommandLine::Mode::print_policy);
  EXPECT_FALSE(plain->automation);
}

TEST(Diagnostics, PolicyAndCheckResultAsJson) {
  EXPECT_EQ(policy_json(profiles::NoPolicy{}), R"({"policy":"none"})");
  EXPECT_EQ(policy_json(profiles::PrescribedServer{"https://server.example", std::nullopt, "red"}),
            R"({"policy":"managed","origin":"https://server.example","name":null,"color":"red"})");
  EXPECT_EQ(policy_json(profiles::PrescribedServer{"https://a.example:8443", "Büro", std::nullopt}),
            R"({"policy":"managed","origin":"https://a.example:8443","name":"Büro","color":null})");
  EXPECT_EQ(policy_json(profiles::FaultyPolicy{"Gesperrt „x“."}),
            R"({"policy":"blocked","message":"Gesperrt „x“."})");
  EXPECT_EQ(
      check_result_json({"https://server.example", "Büro", "1.2", "0123abcd"}),
      R"({"origin":"https://server.example","name":"Büro","version":"1.2","instanceId":"0123abcd"})");
}

// The first certificate's issuer is the second one's subject, so swapped entries would show.
// Numbering starts at 1.
TEST(Diagnostics, TlsFailureListsTheChainInTheOrderItArrived) {
  const check::TlsFailure failure{
      check::TlsProblem::expired,
      "certificate has expired",
      {{"CN=leaf", "CN=Zwischen-CA", "2020-01-01 00:00:00 UTC", "2020-01-31 00:00:00 UTC", "AA:01"},
       {"CN=Zwischen-CA", "CN=Wurzel", "2019-01-01 00:00:00 UTC", "2029-01-01 00:00:00 UTC",
        "BB:02"}}};
  EXPECT_EQ(tls_failure_text(failure),
            "TLS-Fehler: Zertifikat abgelaufen\n"
            "Meldung: certificate has expired\n"
            "Zertifikatskette, wie vom Server gesandt:\n"
            "Zertifikat 1: CN=leaf\n"
            "  Aussteller: CN=Zwischen-CA\n"
            "  Gültig von: 2020-01-01 00:00:00 UTC\n"
            "  Gültig bis: 2020-01-31 00:00:00 UTC\n"
            "  SHA-256: AA:01\n"
            "Zertifikat 2: CN=Zwischen-CA\n"
            "  Aussteller: CN=Wurzel\n"
            "  Gültig von: 2019-01-01 00:00:00 UTC\n"
            "  Gültig bis: 2029-01-01 00:00:00 UTC\n"
            "  SHA-256: BB:02\n");
  // An empty chain gets one closing line saying none was received, in place of the heading and the
  // numbered entries.
  EXPECT_EQ(tls_failure_text({check::TlsProblem::handshake, "alert handshake failure", {}}),
            "TLS-Fehler: TLS-Handshake gescheitert\n"
            "Meldung: alert handshake failure\n"
            "Zertifikatskette: keine erhalten\n");
}

}  // namespace
}  // namespace verdanta
