#include "window_rules/offline_page.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace verdanta::window_rules {
namespace {

TEST(OfflineDecision, ReplacesUnreachableAndUntrustedServersAndGatewayErrors) {
  using enum shell::WebErrorStatus;
  struct Case {
    shell::LoadOutcome outcome;
    bool offline;
  };
  const std::vector<Case> cases = {
      {{true, unknown, 200}, false},
      {{true, unknown, 0}, false},
      {{false, unknown, 0}, false},
      {{false, certificate_common_name_is_incorrect, 0}, true},
      {{false, certificate_expired, 0}, true},
      // A server that asks for a client certificate keeps the engine's own page.
      {{false, client_certificate_contains_errors, 0}, false},
      {{false, certificate_revoked, 0}, true},
      {{false, certificate_is_invalid, 0}, true},
      {{false, server_unreachable, 0}, true},
      {{false, timeout, 0}, true},
      {{false, error_http_invalid_server_response, 0}, true},
      {{false, connection_aborted, 0}, true},
      {{false, connection_reset, 0}, true},
      {{false, disconnected, 0}, true},
      {{false, cannot_connect, 0}, true},
      {{false, host_name_not_resolved, 0}, true},
      {{false, operation_canceled, 0}, false},
      // Values no shell produces.
      {{false, static_cast<shell::WebErrorStatus>(15), 0}, false},
      {{false, static_cast<shell::WebErrorStatus>(-1), 0}, false},
      // A network failure counts only when the load failed.
      {{true, server_unreachable, 0}, false},
      // Gateway errors, whatever the success flag says.
      {{true, unknown, 502}, true},
      {{true, unknown, 503}, true},
      {{false, unknown, 504}, true},
      {{true, unknown, 500}, false},
      {{true, unknown, 501}, false},
      {{true, unknown, 505}, false},
      {{true, unknown, 404}, false},
      {{false, operation_canceled, 503}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wants_offline_page(c.outcome), c.offline)
        << "success " << c.outcome.success << ", status "
        << static_cast<int>(c.outcome.web_error_status) << ", http " << c.outcome.http_status;
  }
}

TEST(OfflineAddress, CarriesTheOriginUnencodedInTheFragment) {
  EXPECT_EQ(offline_address("https://server.example:8443"),
            "verdanta://app/offline.html#https://server.example:8443");
}

}  // namespace
}  // namespace verdanta::window_rules
