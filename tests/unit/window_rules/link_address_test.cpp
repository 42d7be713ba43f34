#include "window_rules/link_address.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(LinkAddress, LinksAndAddressesLeadToTheWholeAddress) {
  struct Case {
    std::string text;
    std::string address;
  };
  const std::vector<Case> cases = {
      {"https://server.example/mail/4711?x=1#oben", "https://server.example/mail/4711?x=1#oben"},
      {"verdanta:https://server.example/mail/4711", "https://server.example/mail/4711"},
      {"VERDANTA:https://server.example/", "https://server.example/"},
      {"verdanta:server.example:8443/a b", "https://server.example:8443/a%20b"},
      {"server.example", "https://server.example/"},
      {"  https://Server.Example:443/x  ", "https://server.example/x"},
      {"https://server.example:8443", "https://server.example:8443/"},
  };
  for (const auto& c : cases) {
    const auto address = link_address(c.text);
    ASSERT_TRUE(address) << c.text << ": " << address.error();
    EXPECT_EQ(*address, c.address) << c.text;
  }
}

TEST(LinkAddress, RefusesWithTheSentenceOfTheAddressRules) {
  struct Case {
    std::string text;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"http://server.example/", "Nur verschlüsselte Adressen (https://) sind erlaubt."},
      {"verdanta:http://server.example/", "Nur verschlüsselte Adressen (https://) sind erlaubt."},
      {"verdanta:", "Bitte gib die Adresse deines Servers ein."},
      {"https://nutzer:geheim@server.example/",
       "Die Adresse darf keinen Benutzernamen und kein Passwort enthalten."},
      {"verdanta:file:///etc/passwd", "In der Adresse fehlt der Servername."},
      {"https://[::1", "Das ist keine gültige Adresse."},
      {"verdanta://app/index.html",
       "Das ist kein Verdanta-Link: Nach „verdanta:“ folgt die Adresse des Servers, etwa "
       "„verdanta:https://server.example/“."},
  };
  for (const auto& c : cases) {
    const auto address = link_address(c.text);
    ASSERT_FALSE(address) << c.text;
    EXPECT_EQ(address.error(), c.sentence) << c.text;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
