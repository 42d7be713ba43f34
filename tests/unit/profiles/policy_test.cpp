/*
 * Checks how an administrator's policy file turns into one of three results, NoPolicy,
 * PrescribedServer or FaultyPolicy, and which server origins such a policy then permits. Most
 * tests write a JSON file into a temporary folder and send it through read_policy, while
 * OriginTest builds its policies directly. A problem with the server address or with the file
 * itself makes the policy faulty; a bad name or color is merely dropped.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/linux/policy_file.hpp"
#include "profiles/policy.hpp"
#include "profiles/policy_reading.hpp"
#include "temp_folder.hpp"

namespace verdanta::profiles {
namespace {

using testing::TempFolder;
using testing::write_bytes;

// Joins the two production steps, reading raw values from the file and interpreting them, so that
// the tables below cover both at once.
Policy read_policy(const std::filesystem::path& file) {
  return policy_from_values(platform::read_policy_values(file));
}

Policy blocked(std::string_view detail) {
  return FaultyPolicy{blocked_message(detail)};
}

TEST(OriginTest, Table) {
  const Policy prescribed = PrescribedServer{"https://server.example", std::nullopt, std::nullopt};
  const std::string only = "Dein Administrator erlaubt auf diesem PC nur den vorgegebenen Server.";
  const Policy faulty = blocked("ServerUrl ist kein Text.");
  struct Case {
    Policy policy;
    const char* origin;
    // Holds nullopt when the origin is permitted, otherwise the exact sentence shown to the user.
    std::optional<std::string> refusal;
  };
  // Origins are compared as plain text: a port, capital letters in the host or a trailing slash
  // are enough for a refusal. Callers therefore have to pass an origin that is already normalized.
  // A faulty policy refuses even the address that would otherwise match.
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
    EXPECT_EQ(result.ok() ? std::nullopt : std::optional(result.error()), c.refusal) << c.origin;
  }
}

TEST(ReadPolicy, FileContents) {
  struct Case {
    const char* file;
    Policy expected;
  };
  // ServerUrl decides whether there is a policy, so a name and color without it give NoPolicy. The
  // address is normalized: a missing scheme becomes https, and the default port 443 and the path
  // are dropped. A list holding one text counts as that text. Name and color are trimmed and the
  // color is lowercased, with U+00A0 and U+2003 counted as blanks; values that are empty after
  // that, unknown or of the wrong type become nullopt.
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
  // A name that is too long is shortened, not rejected, so the server stays prescribed.
  EXPECT_EQ(read_policy(temp / "policy.json"),
            Policy(PrescribedServer{"https://server.example", std::string(40, 'a'), std::nullopt}));
}

TEST(ReadPolicy, MissingFileOrFolderIsNoPolicy) {
  TempFolder temp;
  write_bytes(temp / "file", "");
  EXPECT_EQ(read_policy(temp / "policy.json"), Policy(NoPolicy{}));
  EXPECT_EQ(read_policy(temp / "missing/policy.json"), Policy(NoPolicy{}));
  // Here a plain file stands where a folder is expected. POSIX systems report that as ENOTDIR, not
  // ENOENT, and it must count as missing as well.
  EXPECT_EQ(read_policy(temp / "file/policy.json"), Policy(NoPolicy{}));
}

TEST(ReadPolicy, FileThatIsNoObjectIsFaulty) {
  TempFolder temp;
  const std::filesystem::path file = temp / "policy.json";
  // An empty file is faulty, unlike a missing one. In the last text the object itself is valid,
  // but the characters after it spoil the file.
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
  EXPECT_EQ(
      read_policy(temp / "policy.json"),
      blocked(std::string(std::strerror(EISDIR)) + " (os error " + std::to_string(EISDIR) + ")"));
}

}  // namespace
}  // namespace verdanta::profiles
