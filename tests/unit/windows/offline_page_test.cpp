#include "windows/offline_page.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace verdanta::windows {
namespace {

TEST(OfflineDecision, ReplacesUnreachableAndUntrustedServersAndGatewayErrors) {
  struct Case {
    shell::LoadOutcome outcome;
    bool offline;
  };
  const std::vector<Case> cases = {
      {{true, 0, 200}, false},
      {{true, 0, 0}, false},
      {{false, 0, 0}, false},   // unknown
      {{false, 1, 0}, true},    // certificate common name incorrect
      {{false, 2, 0}, true},    // certificate expired
      {{false, 3, 0}, false},   // client certificate: the engine's own page
      {{false, 4, 0}, true},    // certificate revoked
      {{false, 5, 0}, true},    // certificate invalid
      {{false, 6, 0}, true},    // server unreachable
      {{false, 7, 0}, true},    // timeout
      {{false, 8, 0}, true},    // invalid HTTP response
      {{false, 9, 0}, true},    // aborted
      {{false, 10, 0}, true},   // reset
      {{false, 11, 0}, true},   // disconnected
      {{false, 12, 0}, true},   // cannot connect
      {{false, 13, 0}, true},   // host name not resolved
      {{false, 14, 0}, false},  // cancelled
      {{false, 15, 0}, false},
      {{false, -1, 0}, false},
      // A network failure counts only when the load failed.
      {{true, 6, 0}, false},
      // Gateway errors, whatever the success flag says.
      {{true, 0, 502}, true},
      {{true, 0, 503}, true},
      {{false, 0, 504}, true},
      {{true, 0, 500}, false},
      {{true, 0, 501}, false},
      {{true, 0, 505}, false},
      {{true, 0, 404}, false},
      {{false, 14, 503}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wants_offline_page(c.outcome), c.offline)
        << "success " << c.outcome.success << ", status " << c.outcome.web_error_status << ", http "
        << c.outcome.http_status;
  }
}

TEST(OfflineAddress, CarriesTheOriginUnencodedInTheFragment) {
  // The origin follows the # exactly as given, so its colons and slashes are not percent-encoded.
  EXPECT_EQ(offline_address("https://server.example:8443"),
            "verdanta://app/offline.html#https://server.example:8443");
}

}  // namespace
}  // namespace verdanta::windows
