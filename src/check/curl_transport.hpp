#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check/http_transport.hpp"
#include "check/system_server_check.hpp"
#include "check/tls_failure.hpp"

namespace verdanta::check {

// Trust and name resolution that only tests hand in, to reach a local server under a real name.
struct TransportTestSetup {
  std::string extra_ca_file;         // a PEM file of roots trusted besides the system store
  std::vector<std::string> resolve;  // "host:port:address" entries that bypass name resolution
};

// HTTPS over libcurl: a fresh connection per request, HTTP/1.1, 10 seconds in total, no
// redirects, no cookies, no compression, the system trust store, and the proxy that the
// desktop's settings give for the address, as the web views use it.
class CurlTransport final : public HttpTransport {
 public:
  CurlTransport();
  // For tests only: production code always uses the system store and resolver.
  explicit CurlTransport(TransportTestSetup setup);

  // Waits for the proxy look-up and the network for up to 10 seconds together; holds no lock.
  ExchangeEnd get(const std::string& url, ResponseReceiver& receiver) const override;

 private:
  std::vector<ChainCertificate> chain_as_sent(const std::string& url) const;

  TransportTestSetup setup_;
};

}  // namespace verdanta::check
