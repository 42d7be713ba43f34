#pragma once

#include <string>
#include <vector>

namespace verdanta::check {

// Why a TLS connection to a server failed, as far as the system's TLS stack tells it.
enum class TlsProblem {
  unknown_issuer,
  expired,
  not_yet_valid,
  wrong_host,
  revoked,
  handshake,
  // The certificate was refused for a reason none of the above names.
  refused,
};

// One certificate as the server sent it, described for an administrator.
struct ChainCertificate {
  std::string subject;
  std::string issuer;
  std::string not_before;  // "YYYY-MM-DD hh:mm:ss UTC"
  std::string not_after;
  std::string sha256;  // of the DER form, upper-case hex pairs joined by ':'
  bool operator==(const ChainCertificate&) const = default;
};

// What an administrator learns when TLS failed. It never changes the check's own result.
struct TlsFailure {
  TlsProblem problem = TlsProblem::handshake;
  // The TLS stack's own message, untranslated.
  std::string detail;
  // The server's certificates in the order they arrived; empty when none arrived.
  std::vector<ChainCertificate> chain;
};

}  // namespace verdanta::check
