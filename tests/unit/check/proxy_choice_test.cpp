#include "check/proxy_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace verdanta::check {
namespace {

struct ProxyCase {
  std::vector<std::string> desktop;
  std::optional<std::string> curl;
};

class CurlProxy : public testing::TestWithParam<ProxyCase> {};

TEST_P(CurlProxy, FollowsTheFirstAnswerLibcurlCanTake) {
  EXPECT_EQ(curl_proxy(GetParam().desktop), GetParam().curl);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CurlProxy,
    testing::Values(
        // A direct connection is an empty proxy, which also overrides the environment.
        ProxyCase{{"direct://"}, ""},
        ProxyCase{{"http://proxy.example:3128"}, "http://proxy.example:3128"},
        ProxyCase{{"https://proxy.example:443"}, "https://proxy.example:443"},
        ProxyCase{{"http://user:secret@[::1]:8080"}, "http://user:secret@[::1]:8080"},
        // SOCKS 5 hands the server's name to the proxy, as the web views do.
        ProxyCase{{"socks5://127.0.0.1:1080", "socks4a://127.0.0.1:1080"},
                  "socks5h://127.0.0.1:1080"},
        ProxyCase{{"socks://127.0.0.1:1080"}, "socks5h://127.0.0.1:1080"},
        ProxyCase{{"socks4a://127.0.0.1:1080"}, "socks4a://127.0.0.1:1080"},
        ProxyCase{{"socks4://127.0.0.1:1080"}, "socks4://127.0.0.1:1080"},
        ProxyCase{{"HTTP://proxy.example:3128"}, "http://proxy.example:3128"},
        // The order of the answer counts, and what libcurl cannot take is passed over.
        ProxyCase{{"http://first.example:1", "direct://"}, "http://first.example:1"},
        ProxyCase{{"direct://", "http://second.example:1"}, ""},
        ProxyCase{{"ftp://proxy.example:21", "http://proxy.example:3128"},
                  "http://proxy.example:3128"},
        // Nothing to follow: the check fails like a window would.
        ProxyCase{{}, std::nullopt}, ProxyCase{{"ftp://proxy.example:21"}, std::nullopt},
        ProxyCase{{"http://"}, std::nullopt}, ProxyCase{{"not a proxy"}, std::nullopt}));

TEST(ProxyLoginPlace, NamesTheProxyByHostAndPortUnlessItCarriesItsLogin) {
  struct Case {
    std::string proxy;
    std::optional<std::string> place;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:3128", "127.0.0.1:3128"},
      {"http://Proxy.Example:3128", "proxy.example:3128"},
      {"http://proxy.example", "proxy.example:80"},
      {"https://proxy.example", "proxy.example:443"},
      {"socks5h://proxy.example:1080", "proxy.example:1080"},
      {"http://user:secret@proxy.example:3128", std::nullopt},
      {"http://user@proxy.example:3128", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxy_login_place(c.proxy), c.place) << c.proxy;
  }
}

}  // namespace
}  // namespace verdanta::check
