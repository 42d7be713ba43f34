#include "shell/gtk/load_outcome.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {
namespace {

TEST(LoadOutcome, FailedLoadsMapOntoTheOfflineDecisionStatus) {
  const struct {
    GQuark domain;
    int code;
    int status;
  } rows[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, 12},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 7},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, 6},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, 6},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, 10},
      {G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, 11},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, 14},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, 0},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, 13},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, 13},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, 5},
      {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, 8},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, 12},
      // A server that asks for a client certificate keeps the engine's own page.
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, 3},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, 8},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, 0},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, 14},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, 0},
      // A navigation that the navigation hook stopped.
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, 14},
      {g_quark_from_static_string("some-other-domain"), 1, 0},
  };
  for (const auto& row : rows) {
    GError* error = g_error_new_literal(row.domain, row.code, "x");
    EXPECT_EQ(web_error_status(*error), row.status)
        << g_quark_to_string(row.domain) << " " << row.code;
    g_error_free(error);
  }
}

TEST(LoadOutcome, CertificateFailuresMapOntoTheirOwnStatus) {
  const struct {
    unsigned flags;
    int status;
  } rows[] = {
      {G_TLS_CERTIFICATE_BAD_IDENTITY, 1},
      {G_TLS_CERTIFICATE_EXPIRED, 2},
      {G_TLS_CERTIFICATE_REVOKED, 4},
      {G_TLS_CERTIFICATE_UNKNOWN_CA, 5},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, 5},
      {G_TLS_CERTIFICATE_INSECURE, 5},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY, 2},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(certificate_error_status(row.flags), row.status) << row.flags;
  }
}

}  // namespace
}  // namespace verdanta::shell::gtk
