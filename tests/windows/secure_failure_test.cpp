/*
 * Checks how a failed WinHTTP request is turned into a TlsProblem, with a table of error codes,
 * notification flags and expected answers. The general secure-failure error is explained by its
 * flags, the more specific errors speak for themselves, and errors outside TLS give no problem at
 * all. Nothing touches the network: each row is one call of secure_failure_problem, independent of
 * the others.
 */
#include "check/secure_failure.hpp"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <winhttp.h>

#include <cstdint>
#include <optional>

namespace verdanta::check {
namespace {

TEST(SecureFailure, ErrorsAndNotificationFlagsNameTheProblem) {
  struct Case {
    DWORD error;
    // A set of bits, since one failed connection can report several faults together.
    DWORD flags;
    // WinHTTP reports a certificate outside its dates without saying on which side. This tells the
    // two apart: the same date fault is expired when false and not_yet_valid when true.
    bool leaf_not_yet_valid;
    // Holds nullopt where the error is not about TLS, even if the flags name a certificate fault.
    std::optional<TlsProblem> problem;
  };
  constexpr DWORD kFailure = ERROR_WINHTTP_SECURE_FAILURE;
  // The rows with two flags fix which fault wins: revoked before unknown issuer, that before the
  // dates, the dates before the host name, and the host name before a general channel error. So
  // INVALID_CA with CERT_REVOKED gives revoked, and CERT_CN_INVALID with CERT_DATE_INVALID gives
  // the date problem. A change to the order of the checks shows up here.
  const Case cases[] = {
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, false, TlsProblem::unknown_issuer},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, false, TlsProblem::expired},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, true, TlsProblem::not_yet_valid},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, false, TlsProblem::wrong_host},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, false, TlsProblem::revoked},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, false, TlsProblem::refused},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, false, TlsProblem::refused},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, false, TlsProblem::refused},
      {kFailure, WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, false, TlsProblem::handshake},
      // No notification came: WinHTTP knew no more than that the connection was not secure.
      {kFailure, 0, false, TlsProblem::handshake},
      // Several faults at once: the chain before its dates, the dates before the names.
      {kFailure,
       WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID |
           WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID,
       true, TlsProblem::not_yet_valid},
      {kFailure,
       WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID | WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA,
       false, TlsProblem::unknown_issuer},
      {kFailure,
       WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA | WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, false,
       TlsProblem::revoked},
      {kFailure,
       WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR |
           WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID,
       false, TlsProblem::wrong_host},
      // The errors that name the fault themselves; the flags do not count there.
      {ERROR_WINHTTP_SECURE_INVALID_CA, 0, false, TlsProblem::unknown_issuer},
      {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, 0, false, TlsProblem::expired},
      {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, 0, true, TlsProblem::not_yet_valid},
      {ERROR_WINHTTP_SECURE_CERT_CN_INVALID, WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, false,
       TlsProblem::wrong_host},
      {ERROR_WINHTTP_SECURE_CERT_REVOKED, 0, false, TlsProblem::revoked},
      {ERROR_WINHTTP_SECURE_CERT_REV_FAILED, 0, false, TlsProblem::refused},
      {ERROR_WINHTTP_SECURE_INVALID_CERT, 0, false, TlsProblem::refused},
      {ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE, 0, false, TlsProblem::refused},
      {ERROR_WINHTTP_SECURE_CHANNEL_ERROR, 0, false, TlsProblem::handshake},
      {ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED, 0, false, TlsProblem::handshake},
      // Failures outside TLS are none of its business.
      {ERROR_WINHTTP_CANNOT_CONNECT, WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, false, std::nullopt},
      {ERROR_WINHTTP_NAME_NOT_RESOLVED, 0, false, std::nullopt},
      {ERROR_WINHTTP_TIMEOUT, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // All rows run even if one fails, so the message repeats the inputs to identify the row. The
    // error is printed in decimal and the flags in hexadecimal, as std::hex applies only from
    // where it stands.
    EXPECT_EQ(secure_failure_problem(c.error, c.flags, c.leaf_not_yet_valid), c.problem)
        << "error " << c.error << ", flags " << std::hex << c.flags << ", not yet valid "
        << c.leaf_not_yet_valid;
  }
}

}  // namespace
}  // namespace verdanta::check
