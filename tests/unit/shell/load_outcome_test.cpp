/*
 * Pins how load errors of the GTK backend translate into the WebErrorStatus values that the
 * offline decision works with. One table feeds GError values through web_error_status, the other
 * feeds TLS certificate flags through certificate_error_status. Errors without a status of their
 * own must end as unknown, and certificate flags without one as certificate_is_invalid.
 */
#include "backends/gtk/load_outcome.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {
namespace {

using enum WebErrorStatus;

TEST(LoadOutcome, FailedLoadsMapOntoTheOfflineDecisionStatus) {
  const struct {
    // Codes are numbered separately in each domain, so only the pair identifies an error.
    // Cancellation, for instance, arrives from both GIO and WebKit and must give the same status.
    GQuark domain;
    int code;
    WebErrorStatus status;
  } rows[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, cannot_connect},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, timeout},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, server_unreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, server_unreachable},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, connection_reset},
      {G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, disconnected},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, operation_canceled},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, unknown},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, host_name_not_resolved},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, host_name_not_resolved},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, certificate_is_invalid},
      {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, error_http_invalid_server_response},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, cannot_connect},
      // A server that asks for a client certificate keeps the engine's own page.
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, client_certificate_contains_errors},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, error_http_invalid_server_response},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, unknown},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, operation_canceled},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, unknown},
      // A navigation that the navigation hook stopped.
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
       operation_canceled},
      {g_quark_from_static_string("some-other-domain"), 1, unknown},
  };
  for (const auto& row : rows) {
    GError* error = g_error_new_literal(row.domain, row.code, "x");
    // A non-fatal check lets the loop reach g_error_free after a mismatch and still test the
    // remaining rows.
    EXPECT_EQ(web_error_status(*error), row.status)
        << g_quark_to_string(row.domain) << " " << row.code;
    g_error_free(error);
  }
}

// The flags form a bit set, and one certificate can fail in several ways at once. The last row
// fixes the precedence: expired together with a wrong identity (8 | 2 = 10) reports
// certificate_expired, so the expiry bit must win over the identity bit.
TEST(LoadOutcome, CertificateFailuresMapOntoTheirOwnStatus) {
  const struct {
    unsigned flags;
    WebErrorStatus status;
  } rows[] = {
      {G_TLS_CERTIFICATE_BAD_IDENTITY, certificate_common_name_is_incorrect},
      {G_TLS_CERTIFICATE_EXPIRED, certificate_expired},
      {G_TLS_CERTIFICATE_REVOKED, certificate_revoked},
      {G_TLS_CERTIFICATE_UNKNOWN_CA, certificate_is_invalid},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, certificate_is_invalid},
      {G_TLS_CERTIFICATE_INSECURE, certificate_is_invalid},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY, certificate_expired},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(certificate_error_status(row.flags), row.status) << row.flags;
  }
}

}  // namespace
}  // namespace verdanta::shell::gtk
