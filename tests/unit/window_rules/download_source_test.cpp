#include "window_rules/download_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

constexpr auto kOrigin = "https://server.example";

TEST(DownloadSource, OnlyTheServersOwnPagesStartDownloads) {
  struct Case {
    std::string what;
    DownloadStart start;
    bool by_server;
  };
  const std::vector<Case> cases = {
      {"attachment of the shown page",
       {"https://server.example/export.csv", std::nullopt, true, false},
       true},
      {"attachment of the shown page, foreign frame beside it",
       {"https://server.example/export.csv", std::nullopt, true, true},
       true},
      {"link with download attribute, referrer of the server",
       {"https://server.example/a.txt", "https://server.example/dateien", false, true},
       true},
      {"referrer trimmed to the origin",
       {"https://server.example/a.txt", "https://server.example/", false, false},
       true},
      {"foreign frame downloads its own file",
       {"https://other.example/a.txt", "https://other.example/frame", false, true},
       false},
      {"foreign frame downloads a file of the server",
       {"https://server.example/a.txt", "https://other.example/frame", false, true},
       false},
      {"foreign frame sends the top-level page to an attachment",
       {"https://server.example/a.txt", "https://other.example/frame", true, true},
       false},
      {"same host over http is another origin",
       {"https://server.example/a.txt", "http://server.example/", false, false},
       false},
      {"another port is another origin",
       {"https://server.example/a.txt", "https://server.example:8443/", false, false},
       false},
      {"blob made by the server",
       {"blob:https://server.example/1f0c", std::nullopt, false, true},
       true},
      {"blob made by a foreign frame",
       {"blob:https://other.example/1f0c", std::nullopt, false, false},
       false},
      {"blob of an opaque origin", {"blob:null/1f0c", std::nullopt, false, false}, false},
      {"data address, no foreign frame", {"data:text/plain,x", std::nullopt, false, false}, true},
      {"data address beside a foreign frame",
       {"data:text/plain,x", std::nullopt, false, true},
       false},
      {"link without referrer beside a foreign frame",
       {"https://server.example/a.txt", std::nullopt, false, true},
       false},
      {"link without referrer, no foreign frame",
       {"https://server.example/a.txt", std::nullopt, false, false},
       true},
      {"top-level response of another origin",
       {"https://other.example/a.txt", std::nullopt, true, false},
       false},
      {"referrer that is no address",
       {"https://server.example/a.txt", "irgendwas", false, false},
       false},
      {"no address at all", {"", std::nullopt, true, false}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_started_by_server(c.start, kOrigin), c.by_server) << c.what;
  }
}

TEST(DownloadSource, FramesOfOtherOriginsAreForeign) {
  struct Case {
    std::string address;
    bool foreign;
  };
  const std::vector<Case> cases = {
      {"https://server.example/frame", false},
      {"https://SERVER.example:443/x", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"blob:https://server.example/3a", false},
      {"https://other.example/frame", true},
      {"https://sub.server.example/", true},
      {"http://server.example/", true},
      {"https://server.example:8443/", true},
      {"blob:https://other.example/3a", true},
      {"data:text/html,<p>x", true},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_foreign_frame(c.address, kOrigin), c.foreign) << c.address;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
