#include "check/secure_failure.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

namespace verdanta::check {

namespace {

TlsProblem date_problem(bool leaf_not_yet_valid) {
  return leaf_not_yet_valid ? TlsProblem::not_yet_valid : TlsProblem::expired;
}

// The flags of one notification may name several faults; the one an administrator must fix
// first comes first, as a chain check reports it: a revoked or unknown chain before its dates,
// the dates before the names.
TlsProblem flags_problem(std::uint32_t flags, bool leaf_not_yet_valid) {
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) {
    return TlsProblem::revoked;
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) {
    return TlsProblem::unknown_issuer;
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) {
    return date_problem(leaf_not_yet_valid);
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) {
    return TlsProblem::wrong_host;
  }
  if (flags &
      (WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED | WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT |
       WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE)) {
    return TlsProblem::refused;
  }
  return TlsProblem::handshake;
}

}  // namespace

std::optional<TlsProblem> secure_failure_problem(std::uint32_t error, std::uint32_t flags,
                                                 bool leaf_not_yet_valid) {
  switch (error) {
    case ERROR_WINHTTP_SECURE_FAILURE:
      return flags_problem(flags, leaf_not_yet_valid);
    // Without a status callback WinHTTP names the fault in the error itself.
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return TlsProblem::revoked;
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return TlsProblem::unknown_issuer;
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return date_problem(leaf_not_yet_valid);
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return TlsProblem::wrong_host;
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return TlsProblem::refused;
    // The server wants a client certificate, which the check never sends.
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return TlsProblem::handshake;
    default:
      return std::nullopt;
  }
}

}  // namespace verdanta::check
