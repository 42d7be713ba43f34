#include "window_rules/page_origins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verdanta::window_rules {
namespace {

constexpr auto kOrigin = "https://server.example";

TEST(PageOrigins, FramesOfOtherOriginsAreForeign) {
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

// Only a page of the server with no foreign frame in it is the server's own document; an
// about:blank popup is nobody's, whoever wrote into it.
TEST(PageOrigins, OnlyTheServersOwnPageActsInItsName) {
  struct Case {
    ShownPage page;
    bool server_document;
  };
  const std::vector<Case> cases = {
      {{"https://server.example/chat", false}, true},
      {{"https://server.example:443/", false}, true},
      {{"blob:https://server.example/3a", false}, true},
      {{"https://server.example/chat", true}, false},
      {{"about:blank", false}, false},
      {{"about:srcdoc", false}, false},
      {{"", false}, false},
      {{"data:text/html,<p>x", false}, false},
      {{"verdanta://app/offline.html#https://server.example", false}, false},
      {{"https://other.example/", false}, false},
      {{"http://server.example/", false}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_server_document(c.page, kOrigin), c.server_document)
        << c.page.address << (c.page.foreign_frame_loaded ? " with a foreign frame" : "");
  }
}

}  // namespace
}  // namespace verdanta::window_rules
