/*
 * Checks how an administrator's policy file turns into a Policy and how that Policy judges a
 * server origin. The reading tests write JSON into a temporary folder, send it through read_policy
 * and compare the whole result. Three outcomes are kept apart: no policy, a prescribed server with
 * optional extras, and a faulty policy carrying a message. A fault in the server address blocks,
 * while faults in the extras are dropped or listed beside a working server.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/policy_file.hpp"
#include "profiles/policy.hpp"
#include "profiles/policy_reading.hpp"
#include "temp_folder.hpp"

namespace verdanta::profiles {
namespace {

using testing::TempFolder;
using testing::write_bytes;

Policy read_policy(const std::filesystem::path& file) {
  return policy_from_values(platform::read_policy_values(file));
}

// The sentence around the detail comes from blocked_message itself, so the reading tests do not
// pin its wording; only OriginTest spells out the full text.
Policy blocked(std::string_view detail) {
  return FaultyPolicy{blocked_message(detail)};
}

// The origin is compared as exact text: the same host in capitals, with a trailing slash or with
// another port is refused. Callers must therefore pass an origin already in normal form. A faulty
// policy refuses even the address that the prescribed one allows.
TEST(OriginTest, Table) {
  const Policy prescribed = PrescribedServer{"https://server.example", std::nullopt, std::nullopt};
  const std::string only = "Dein Administrator erlaubt auf diesem PC nur den vorgegebenen Server.";
  const Policy faulty = blocked("ServerUrl ist kein Text.");
  struct Case {
    Policy policy;
    const char* origin;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {NoPolicy{}, "https://any.example", std::nullopt},
      {prescribed, "https://server.example", std::nullopt},
      {prescribed, "https://server.example:8443", only},
      {prescribed, "https://SERVER.example", only},
      {prescribed, "https://server.example/", only},
      {faulty, "https://server.example",
       "Die Servervorgabe deines Administrators ist fehlerhaft. Bitte wende dich an ihn. "
       "(ServerUrl ist kein Text.)"},
  };
  for (const Case& c : cases) {
    const Result<void> result = origin_test(c.policy, c.origin);
    // Success becomes nullopt, so one comparison checks both the verdict and the exact refusal
    // text.
    EXPECT_EQ(result.ok() ? std::nullopt : std::optional(result.error()), c.refusal) << c.origin;
  }
}

TEST(ReadPolicy, FileContents) {
  struct Case {
    const char* file;
    Policy expected;
  };
  const Case cases[] = {
      {"{}", NoPolicy{}},
      {R"({"ProfileName": "Firma", "Color": "green"})", NoPolicy{}},
      {R"({"ServerUrl": "server.example"})",
       PrescribedServer{"https://server.example", std::nullopt, std::nullopt}},
      {R"({"ServerUrl": "https://server.example:443/login"})",
       PrescribedServer{"https://server.example", std::nullopt, std::nullopt}},
      {R"({"ServerUrl": ["server.example"]})",
       PrescribedServer{"https://server.example", std::nullopt, std::nullopt}},
      {R"({"ServerUrl": "http://server.example"})",
       blocked("Nur verschlüsselte Adressen (https://) sind erlaubt.")},
      {R"({"ServerUrl": ""})", blocked("Bitte gib die Adresse deines Servers ein.")},
      {R"({"ServerUrl": 42})", blocked("ServerUrl ist kein Text.")},
      {R"({"ServerUrl": "server.example", "ProfileName": " Firma ", "Color": " Green "})",
       PrescribedServer{"https://server.example", "Firma", "green"}},
      {R"({"ServerUrl": "server.example", "Color": "pink"})",
       PrescribedServer{"https://server.example", std::nullopt, std::nullopt}},
      {"{\"ServerUrl\": \"server.example\", \"Color\": \"\\u00a0SLATE\\u2003\"}",
       PrescribedServer{"https://server.example", std::nullopt, "slate"}},
      {R"({"ServerUrl": "server.example", "ProfileName": "   ", "Color": ""})",
       PrescribedServer{"https://server.example", std::nullopt, std::nullopt}},
      {R"({"ServerUrl": "server.example", "ProfileName": 7, "Color": ["red", 1]})",
       PrescribedServer{"https://server.example", std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    write_bytes(temp / "policy.json", c.file);
    EXPECT_EQ(read_policy(temp / "policy.json"), c.expected) << c.file;
  }
}

TEST(ReadPolicy, LongNameIsCutToFortyCharacters) {
  TempFolder temp;
  write_bytes(temp / "policy.json",
              R"({"ServerUrl": "server.example", "ProfileName": ")" + std::string(50, 'a') + "\"}");
  // The parentheses of Policy(...) also keep the commas inside the braces from splitting the
  // macro's arguments.
  EXPECT_EQ(read_policy(temp / "policy.json"),
            Policy(PrescribedServer{"https://server.example", std::string(40, 'a'), std::nullopt}));
}

TEST(ReadPolicy, MissingFileOrFolderIsNoPolicy) {
  TempFolder temp;
  write_bytes(temp / "file", "");
  EXPECT_EQ(read_policy(temp / "policy.json"), Policy(NoPolicy{}));
  EXPECT_EQ(read_policy(temp / "missing/policy.json"), Policy(NoPolicy{}));
  // Here a regular file stands where a folder is expected, which Linux reports as ENOTDIR instead
  // of ENOENT; both count as absence, not as a fault.
  EXPECT_EQ(read_policy(temp / "file/policy.json"), Policy(NoPolicy{}));
}

TEST(ReadPolicy, FileThatIsNoObjectIsFaulty) {
  TempFolder temp;
  const std::filesystem::path file = temp / "policy.json";
  // An empty file is faulty although a missing one is no policy, and the last text shows that a
  // valid object followed by stray characters is refused as a whole.
  for (const char* text : {"", "ServerUrl=server.example", R"(["server.example"])",
                           R"({"ServerUrl": "server.example"} x)"}) {
    write_bytes(file, text);
    EXPECT_EQ(read_policy(file),
              blocked("Die Datei " + file.string() + " enthält kein JSON-Objekt."))
        << text;
  }
}

// Permissions do not stop root, so a folder in the file's place stands for an unreadable file.
TEST(ReadPolicy, UnreadableFileIsFaultyWithTheSystemText) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "policy.json");
  // The expected text is built from strerror at run time, so it does not depend on the C library's
  // wording; on Linux it ends in (os error 21).
  EXPECT_EQ(
      read_policy(temp / "policy.json"),
      blocked(std::string(std::strerror(EISDIR)) + " (os error " + std::to_string(EISDIR) + ")"));
}

// SignInSites is read only beside a usable ServerUrl, and a bad entry never spoils the rest.
TEST(ReadPolicy, SignInSites) {
  constexpr const char* kHttps = "Nur verschlüsselte Adressen (https://) sind erlaubt.";
  constexpr const char* kNoList = "SignInSites ist keine Liste von Adressen.";
  const auto server = [](std::vector<std::string> sites, std::vector<RefusedSignInSite> refused) {
    return Policy(PrescribedServer{"https://server.example", std::nullopt, std::nullopt,
                                   std::move(sites), std::move(refused)});
  };
  struct Case {
    const char* sites;  // the member's JSON, or nothing for a file without it
    Policy expected;
  };
  // Sites become origins in file order, and port 8443 makes a different origin than 443 on the
  // same host. An unusable address is refused alone, under the text as written. An entry that is
  // no text, such as the 7, makes the whole value no list: login.example is lost too, and one
  // refusal without an address remains.
  const Case cases[] = {
      {nullptr, server({}, {})},
      {"[]", server({}, {})},
      {R"(["login.example", "https://IdP.example:8443/realms/firma?x=1", "https://idp.example:443"])",
       server({"https://login.example", "https://idp.example:8443", "https://idp.example"}, {})},
      {R"("login.example")", server({"https://login.example"}, {})},
      // Blank entries hold nothing; the same origin twice, or the server's own, adds nothing.
      {R"(["  ", "login.example", "LOGIN.example/x", "server.example", "https://server.example:443"])",
       server({"https://login.example"}, {})},
      {R"(["http://login.example", "login.example", "https://user:pw@idp.example", "https://"])",
       server({"https://login.example"},
              {{"http://login.example", kHttps},
               {"https://user:pw@idp.example",
                "Die Adresse darf keinen Benutzernamen und kein Passwort enthalten."},
               {"https://", "Das ist keine gültige Adresse."}})},
      {R"(["login.example", 7])", server({}, {{std::nullopt, kNoList}})},
      {"42", server({}, {{std::nullopt, kNoList}})},
      {"null", server({}, {{std::nullopt, kNoList}})},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    std::string file = R"({"ServerUrl": "server.example")";
    // A null pointer leaves the member out, unlike the text "null" in the last row, which writes a
    // JSON null and is refused as no list.
    if (c.sites != nullptr) {
      file += std::string(R"(, "SignInSites": )") + c.sites;
    }
    write_bytes(temp / "policy.json", file + "}");
    EXPECT_EQ(read_policy(temp / "policy.json"), c.expected) << file;
  }
  // Without a usable ServerUrl the sites mean nothing, and the policy's faults stay as they are.
  write_bytes(temp / "policy.json", R"({"SignInSites": ["login.example"]})");
  EXPECT_EQ(read_policy(temp / "policy.json"), Policy(NoPolicy{}));
  write_bytes(temp / "policy.json",
              R"({"ServerUrl": "http://server.example", "SignInSites": ["login.example"]})");
  EXPECT_EQ(read_policy(temp / "policy.json"), blocked(kHttps));
  write_bytes(temp / "policy.json", R"({"ServerUrl": 1, "SignInSites": ["login.example"]})");
  EXPECT_EQ(read_policy(temp / "policy.json"), blocked("ServerUrl ist kein Text."));
}

}  // namespace
}  // namespace verdanta::profiles
