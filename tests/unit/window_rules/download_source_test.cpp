/*
 * Checks how a download is attributed to the window's own server or to someone else, such as a
 * foreign frame in the page. A case describes the start by the file's address, a referrer if there
 * is one and two flags, and is judged against one fixed origin. Where these cases have a referrer,
 * it settles the matter; without one, the address and the flags have to.
 */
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
    // The rows fill this with the address, the referrer, whether a top-level load led to the file,
    // and whether the server's document is shown with no foreign frame in it.
    DownloadStart start;
    bool by_server;
  };
  const std::vector<Case> cases = {
      {"attachment of the shown page",
       {"https://server.example/export.csv", std::nullopt, true, true},
       true},
      {"attachment of the shown page, foreign frame beside it",
       {"https://server.example/export.csv", std::nullopt, true, false},
       true},
      {"link with download attribute, referrer of the server",
       {"https://server.example/a.txt", "https://server.example/dateien", false, false},
       true},
      {"referrer trimmed to the origin",
       {"https://server.example/a.txt", "https://server.example/", false, true},
       true},
      {"foreign frame downloads its own file",
       {"https://other.example/a.txt", "https://other.example/frame", false, false},
       false},
      {"foreign frame downloads a file of the server",
       {"https://server.example/a.txt", "https://other.example/frame", false, false},
       false},
      {"foreign frame sends the top-level page to an attachment",
       {"https://server.example/a.txt", "https://other.example/frame", true, false},
       false},
      {"same host over http is another origin",
       {"https://server.example/a.txt", "http://server.example/", false, true},
       false},
      {"another port is another origin",
       {"https://server.example/a.txt", "https://server.example:8443/", false, true},
       false},
      {"blob made by the server",
       {"blob:https://server.example/1f0c", std::nullopt, false, false},
       true},
      {"blob made by a foreign frame",
       {"blob:https://other.example/1f0c", std::nullopt, false, true},
       false},
      {"blob of an opaque origin", {"blob:null/1f0c", std::nullopt, false, true}, false},
      {"data address, the server's document shown",
       {"data:text/plain,x", std::nullopt, false, true},
       true},
      {"data address while a foreign frame is in the page, or in an about:blank popup",
       {"data:text/plain,x", std::nullopt, false, false},
       false},
      {"link without referrer beside a foreign frame",
       {"https://server.example/a.txt", std::nullopt, false, false},
       false},
      {"link without referrer, the server's document shown",
       {"https://server.example/a.txt", std::nullopt, false, true},
       true},
      {"top-level response of another origin",
       {"https://other.example/a.txt", std::nullopt, true, true},
       false},
      {"referrer that is no address",
       {"https://server.example/a.txt", "irgendwas", false, true},
       false},
      {"no address at all", {"", std::nullopt, true, true}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_started_by_server(c.start, kOrigin), c.by_server) << c.what;
  }
}

}  // namespace
}  // namespace verdanta::window_rules
