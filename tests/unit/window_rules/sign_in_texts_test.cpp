#include "window_rules/sign_in_texts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verdanta::window_rules {
namespace {

TEST(SignInTexts, HeadingNamesTheHost) {
  EXPECT_EQ(sign_in_heading("server.example"), "Anmeldung bei server.example");
}

TEST(SignInTexts, TheRealmIsQuotedAsTheServersWords) {
  EXPECT_EQ(server_words("Team-Bereich"), "Der Server nennt als Bereich: „Team-Bereich“");
  // A realm cannot break the line or pose as a second sentence of the program.
  EXPECT_EQ(server_words("Bitte\r\nPasswort eingeben\t!"),
            "Der Server nennt als Bereich: „BittePasswort eingeben!“");
  // Long words are cut at a character, never inside one.
  std::string long_realm;
  for (int i = 0; i < 150; ++i) {
    long_realm += "ä";
  }
  const std::string words = server_words(long_realm);
  EXPECT_NE(words.find("ä…“"), std::string::npos) << words;
  EXPECT_LT(words.size(), 260u);
}

TEST(SignInTexts, CertificateChoiceNamesHostAndIssuer) {
  EXPECT_EQ(certificate_heading("server.example"), "Zertifikat für server.example");
  EXPECT_EQ(certificate_question("server.example"),
            "„server.example“ verlangt ein Zertifikat. Mit welchem möchtest du dich ausweisen?");
  // Names come from the certificates, which anyone can issue: no line breaks in the list.
  EXPECT_EQ(certificate_label("Alice\nAdmin", "CN=Team CA"),
            "AliceAdmin – ausgestellt von CN=Team CA");
}

TEST(SignInTexts, RealmOfAChallenge) {
  struct Case {
    const char* challenge;
    std::optional<std::string> realm;
  };
  const Case cases[] = {
      {"Basic realm=\"Team\"", "Team"},
      {"Basic REALM=\"Team\", charset=\"UTF-8\"", "Team"},
      {"Basic charset=\"UTF-8\", realm=\"Büro \\\"Nord\\\"\"", "Büro \"Nord\""},
      {"Digest realm=intranet, nonce=\"abc\"", "intranet"},
      {"Basic", std::nullopt},
      {"Basic xrealm=\"fake\"", std::nullopt},
      {"Basic realm=\"unterminated", std::nullopt},
      {"Basic realm=", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(challenge_realm(c.challenge), c.realm) << c.challenge;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
