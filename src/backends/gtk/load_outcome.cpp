#include "backends/gtk/load_outcome.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

using enum WebErrorStatus;

namespace {

WebErrorStatus io_error_status(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED:
      return cannot_connect;
    case G_IO_ERROR_TIMED_OUT:
      return timeout;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return server_unreachable;
    case G_IO_ERROR_HOST_NOT_FOUND:
      return host_name_not_resolved;
    case G_IO_ERROR_CONNECTION_CLOSED:  // also G_IO_ERROR_BROKEN_PIPE; GIO's ECONNRESET
      return connection_reset;
    case G_IO_ERROR_NOT_CONNECTED:
      return disconnected;
    case G_IO_ERROR_PARTIAL_INPUT:
    case G_IO_ERROR_INVALID_DATA:
    case G_IO_ERROR_MESSAGE_TOO_LARGE:
      return error_http_invalid_server_response;
    case G_IO_ERROR_CANCELLED:
      return operation_canceled;
    default:
      return unknown;
  }
}

WebErrorStatus tls_error_status(int code) {
  switch (code) {
    case G_TLS_ERROR_BAD_CERTIFICATE:
      return certificate_is_invalid;
    case G_TLS_ERROR_CERTIFICATE_REQUIRED:
      return client_certificate_contains_errors;
    case G_TLS_ERROR_NOT_TLS:
      return error_http_invalid_server_response;
    case G_TLS_ERROR_EOF:
      return connection_aborted;
    case G_TLS_ERROR_HANDSHAKE:
      return cannot_connect;
    default:
      return unknown;
  }
}

WebErrorStatus network_error_status(int code) {
  switch (code) {
    case WEBKIT_NETWORK_ERROR_CANCELLED:
      return operation_canceled;
    case WEBKIT_NETWORK_ERROR_TRANSPORT:
      return cannot_connect;
    default:
      return unknown;
  }
}

}  // namespace

WebErrorStatus web_error_status(const GError& error) {
  if (error.domain == G_IO_ERROR) {
    return io_error_status(error.code);
  }
  if (error.domain == G_RESOLVER_ERROR) {
    return host_name_not_resolved;
  }
  if (error.domain == G_TLS_ERROR) {
    return tls_error_status(error.code);
  }
  if (error.domain == SOUP_SESSION_ERROR) {
    return error.code == SOUP_SESSION_ERROR_PARSING || error.code == SOUP_SESSION_ERROR_ENCODING
               ? error_http_invalid_server_response
               : unknown;
  }
  if (error.domain == WEBKIT_NETWORK_ERROR) {
    return network_error_status(error.code);
  }
  // A navigation that a policy decision stopped, like one the navigation hook refused.
  if (error.domain == WEBKIT_POLICY_ERROR) {
    return operation_canceled;
  }
  return unknown;
}

WebErrorStatus certificate_error_status(std::uint32_t flags) {
  if (flags & G_TLS_CERTIFICATE_REVOKED) {
    return certificate_revoked;
  }
  if (flags & G_TLS_CERTIFICATE_EXPIRED) {
    return certificate_expired;
  }
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) {
    return certificate_common_name_is_incorrect;
  }
  return certificate_is_invalid;
}

}  // namespace verdanta::shell::gtk
