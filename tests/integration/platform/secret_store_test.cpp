/*
 * Keeps logins through free functions and looks them up again, by the full place or, for a proxy,
 * by its address alone. A place consists of profile, proxy flag, origin and realm, and a lookup by
 * place succeeds only when all four match.
 */
#include "platform/secret_store.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace verdanta::platform {
namespace {

// The base place: the last three failing cases each change one of its fields.
const LoginPlace kTeam{"server-a1", false, "https://server.example", "Team"};

TEST(SecretStore, KeepsOneLoginPerProfileAskerAndRealm) {
  ASSERT_TRUE(keep_login(kTeam, {"anna", "geheim"}));
  // Same origin and realm as kTeam under another profile, so the two logins must stand side by
  // side without overwriting each other.
  ASSERT_TRUE(keep_login({"server-b2", false, "https://server.example", "Team"}, {"bert", "b"}));

  struct Case {
    LoginPlace place;
    std::optional<KeptLogin> found;
  };
  const std::vector<Case> cases = {
      {kTeam, KeptLogin{"anna", "geheim"}},
      {{"server-b2", false, "https://server.example", "Team"}, KeptLogin{"bert", "b"}},
      // Another profile, realm, origin or kind of asker finds nothing.
      {{"server-c3", false, "https://server.example", "Team"}, std::nullopt},
      {{"server-a1", false, "https://server.example", "Admin"}, std::nullopt},
      {{"server-a1", false, "https://other.example", "Team"}, std::nullopt},
      {{"server-a1", true, "https://server.example", "Team"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_login(c.place), c.found) << c.place.profile << " " << c.place.origin << " "
                                            << c.place.realm << (c.place.proxy ? " proxy" : "");
  }

  // A new login for the place replaces the old one, also under another user name.
  ASSERT_TRUE(keep_login(kTeam, {"anna.b", "neu"}));
  EXPECT_EQ(find_login(kTeam), (KeptLogin{"anna.b", "neu"}));
}

TEST(SecretStore, TheCheckFindsAProxysLoginWhicheverProfileKeptIt) {
  // A proxy's origin is host and port without a scheme. The lookup below names neither profile nor
  // realm, and port 3129 in place of 3128 already finds nothing.
  ASSERT_TRUE(keep_login({"server-a1", true, "127.0.0.1:3128", "Firma"}, {"anna", "tunnel"}));
  EXPECT_EQ(find_proxy_login("127.0.0.1:3128"), (KeptLogin{"anna", "tunnel"}));
  EXPECT_EQ(find_proxy_login("127.0.0.1:3129"), std::nullopt);
  EXPECT_EQ(find_proxy_login("https://server.example"), std::nullopt)
      << "a server's login is no proxy's";
}

}  // namespace
}  // namespace verdanta::platform
