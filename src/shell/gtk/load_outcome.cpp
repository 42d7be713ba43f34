/*
 * Reduces load errors and certificate flags to the Status numbers. An error is sorted first by its
 * domain, because a GLib code has a meaning only within its domain, and then by its code. Errors
 * that no case names become kUnknown, while certificate flags without a case of their own become
 * kCertificateIsInvalid.
 */
#include "shell/gtk/load_outcome.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {
namespace {

// The status codes of the offline decision.
enum Status : int {
  // The enum is unscoped, so its values convert to the int results without a cast.
  kUnknown = 0,
  kCertificateCommonNameIncorrect = 1,
  kCertificateExpired = 2,
  kClientCertificateContainsErrors = 3,
  kCertificateRevoked = 4,
  kCertificateIsInvalid = 5,
  kServerUnreachable = 6,
  kTimeout = 7,
  kErrorHttpInvalidServerResponse = 8,
  kConnectionAborted = 9,
  kConnectionReset = 10,
  kDisconnected = 11,
  kCannotConnect = 12,
  kHostNameNotResolved = 13,
  kOperationCanceled = 14,
};

int io_error_status(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED:
      return kCannotConnect;
    case G_IO_ERROR_TIMED_OUT:
      return kTimeout;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return kServerUnreachable;
    case G_IO_ERROR_HOST_NOT_FOUND:
      return kHostNameNotResolved;
    // Both names have the same value, so a second case label for the broken pipe would not
    // compile.
    case G_IO_ERROR_CONNECTION_CLOSED:  // also G_IO_ERROR_BROKEN_PIPE; GIO's ECONNRESET
      return kConnectionReset;
    case G_IO_ERROR_NOT_CONNECTED:
      return kDisconnected;
    case G_IO_ERROR_PARTIAL_INPUT:
    case G_IO_ERROR_INVALID_DATA:
    case G_IO_ERROR_MESSAGE_TOO_LARGE:
      return kErrorHttpInvalidServerResponse;
    case G_IO_ERROR_CANCELLED:
      return kOperationCanceled;
    default:
      return kUnknown;
  }
}

int tls_error_status(int code) {
  switch (code) {
    case G_TLS_ERROR_BAD_CERTIFICATE:
      return kCertificateIsInvalid;
    case G_TLS_ERROR_CERTIFICATE_REQUIRED:
      return kClientCertificateContainsErrors;
    case G_TLS_ERROR_NOT_TLS:
      return kErrorHttpInvalidServerResponse;
    case G_TLS_ERROR_EOF:
      return kConnectionAborted;
    case G_TLS_ERROR_HANDSHAKE:
      return kCannotConnect;
    default:
      return kUnknown;
  }
}

int network_error_status(int code) {
  switch (code) {
    case WEBKIT_NETWORK_ERROR_CANCELLED:
      return kOperationCanceled;
    case WEBKIT_NETWORK_ERROR_TRANSPORT:
      return kCannotConnect;
    default:
      return kUnknown;
  }
}

}  // namespace

// The domains are quarks fetched by function calls at run time, so they cannot be case labels and
// are compared one after another.
int web_error_status(const GError& error) {
  if (error.domain == G_IO_ERROR) {
    return io_error_status(error.code);
  }
  if (error.domain == G_RESOLVER_ERROR) {
    // The resolver's code is not looked at: a temporary failure counts the same as an unknown
    // name.
    return kHostNameNotResolved;
  }
  if (error.domain == G_TLS_ERROR) {
    return tls_error_status(error.code);
  }
  if (error.domain == SOUP_SESSION_ERROR) {
    return error.code == SOUP_SESSION_ERROR_PARSING || error.code == SOUP_SESSION_ERROR_ENCODING
               ? kErrorHttpInvalidServerResponse
               : kUnknown;
  }
  if (error.domain == WEBKIT_NETWORK_ERROR) {
    return network_error_status(error.code);
  }
  // A navigation that a policy decision stopped, like one the navigation hook refused.
  if (error.domain == WEBKIT_POLICY_ERROR) {
    return kOperationCanceled;
  }
  return kUnknown;
}

// Several flags can be set at once and the first match wins: expired together with a wrong
// identity gives 2, not 1. Flags of 0 also give 5, so the result alone does not show that a check
// failed.
int certificate_error_status(std::uint32_t flags) {
  if (flags & G_TLS_CERTIFICATE_REVOKED) {
    return kCertificateRevoked;
  }
  if (flags & G_TLS_CERTIFICATE_EXPIRED) {
    return kCertificateExpired;
  }
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) {
    return kCertificateCommonNameIncorrect;
  }
  return kCertificateIsInvalid;
}

}  // namespace verdanta::shell::gtk
