#pragma once

#include <string>

#include "check/http_transport.hpp"
#include "check/system_server_check.hpp"

namespace verdanta::check {

// HTTPS over WinHTTP: a fresh session and connection per request, HTTP/1.1, 10 seconds in total,
// no redirects, no cookies, no compression, the system's trusted roots and its proxy settings.
class WinHttpTransport final : public HttpTransport {
 public:
  // Waits for the network for up to 10 seconds; holds no lock of the caller. The exchange runs
  // on a thread of its own, which may outlive the call but never touches `receiver` after it.
  // Where the receiver asks why TLS failed, a second request reads the server's chain, for up
  // to 10 seconds more.
  ExchangeEnd get(const std::string& url, ResponseReceiver& receiver) const override;
};

}  // namespace verdanta::check
