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

}  // namespace
}  // namespace verdanta::check
