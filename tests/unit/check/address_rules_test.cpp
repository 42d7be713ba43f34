/*
 * Feeds typed server addresses to `address_to_origin` and checks that each one yields either a
 * normalised https origin or one exact German sentence. A single parameterised test runs over one
 * table, and a row's `origin` decides which branch applies. Accepted origins are put through the
 * function a second time and must come back unchanged.
 */
#include "check/address_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace verdanta::check {
namespace {

constexpr const char* kEmpty = "Bitte gib die Adresse deines Servers ein.";
constexpr const char* kInvalid = "Das ist keine gültige Adresse.";
constexpr const char* kNoHost = "In der Adresse fehlt der Servername.";
constexpr const char* kNotHttps = "Nur verschlüsselte Adressen (https://) sind erlaubt.";
constexpr const char* kCredentials =
    "Die Adresse darf keinen Benutzernamen und kein Passwort enthalten.";

struct Row {
  std::string input;
  std::string origin;   // expected origin, or empty when `message` is expected
  std::string message;  // expected failure sentence
};

class AddressRules : public testing::TestWithParam<Row> {};

TEST_P(AddressRules, GiveTheOriginOrTheSentence) {
  const Row& row = GetParam();
  const auto result = address_to_origin(row.input);
  // An empty `origin` selects the failure branch, so a row sets either `origin` or `message`. The
  // streamed value or error is evaluated only when its assertion fails, which is exactly when the
  // result holds it.
  if (row.origin.empty()) {
    ASSERT_FALSE(result.ok()) << "got " << result.value();
    EXPECT_EQ(result.error(), row.message);
  } else {
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), row.origin);
    // An origin is its own normal form.
    const auto again = address_to_origin(result.value());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value(), row.origin);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddressRules,
    testing::Values(
        Row{"", "", kEmpty}, Row{"   ", "", kEmpty}, Row{"\t\t", "", kEmpty},
        Row{"\u3000", "", kEmpty}, Row{" \u00a0\u2028\u205f\n", "", kEmpty},
        Row{"server.example", "https://server.example", ""},
        Row{"  Server.Example.ORG  ", "https://server.example.org", ""},
        Row{"\u3000server.example\u0085", "https://server.example", ""},
        Row{"server.example:8443/app/login?x=1#top", "https://server.example:8443", ""},
        Row{"https://server.example:443/", "https://server.example", ""},
        Row{"HTTPS://server.example", "https://server.example", ""},
        Row{"https://Bücher.example", "https://xn--bcher-kva.example", ""},
        Row{"https://127.1", "https://127.0.0.1", ""},
        Row{"https://[::1]:8443/", "https://[::1]:8443", ""},
        Row{"https://server.example.", "https://server.example.", ""},
        Row{"https://@server.example", "https://server.example", ""},
        Row{"http://server.example", "", kNotHttps}, Row{"http://localhost:8080", "", kNotHttps},
        Row{"ftp://server.example", "", kNotHttps}, Row{"anna@server.example", "", kCredentials},
        Row{":geheim@server.example", "", kCredentials},
        Row{"http://anna@server.example", "", kNotHttps}, Row{"server.example:abc", "", kInvalid},
        Row{"https://", "", kInvalid}, Row{"server.example:65536", "", kInvalid},
        Row{"server.example/login?next=https://other.example", "", kInvalid},
        Row{"file:///srv/daten", "", kNoHost}, Row{"foo://", "", kNoHost},
        Row{"https:/server.example", "https://https", ""},
        Row{"https://server.example:8443", "https://server.example:8443", ""}));

}  // namespace
}  // namespace verdanta::check
