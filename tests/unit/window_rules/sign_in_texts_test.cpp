/*
 * Checks the texts around signing in: heading, question and labels for choosing a certificate, and
 * the realm read out of an HTTP authentication challenge.
 */
#include "window_rules/sign_in_texts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verdanta::window_rules {
namespace {

TEST(SignInTexts, CertificateChoiceNamesHostAndIssuer) {
  EXPECT_EQ(certificate_heading("server.example"), "Zertifikat für server.example");
  EXPECT_EQ(store_certificate_question("server.example"),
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
  // The parameter name matches in any case but must be whole, so xrealm does not count. A quoted
  // value loses its quotes and its escaping backslashes, and a bare one ends at the comma. A
  // missing value or closing quote gives no realm, not a partial one.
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
