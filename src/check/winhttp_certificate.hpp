#pragma once

#include <vector>

#include "check/tls_failure.hpp"

struct _CERT_CONTEXT;

namespace verdanta::check {

// The certificates a server presented, described for an administrator.
struct PresentedChain {
  // The server's own certificate first, then the others it sent.
  std::vector<ChainCertificate> chain;
  // Whether the server's certificate is valid only from a moment still to come.
  bool leaf_not_yet_valid = false;
};

// From the server's certificate as WinHTTP hands it over, with the store of what the server
// sent; takes the context over and frees it.
PresentedChain presented_chain(const _CERT_CONTEXT* server_certificate);

}  // namespace verdanta::check
