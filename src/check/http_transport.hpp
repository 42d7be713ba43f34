#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/tls_failure.hpp"

namespace verdanta::check {

// Receives one response as it arrives. Either call returning false ends the exchange at once:
// nothing more is read from the server.
class ResponseReceiver {
 public:
  virtual ~ResponseReceiver() = default;
  // The final status code, before any byte of the body.
  virtual bool status(int code) = 0;
  virtual bool chunk(std::string_view bytes) = 0;
  // Where the transport writes why TLS failed, for a receiver that asks for it; nothing for the
  // rest. Finding it out may take a second connection, which never changes how the exchange ends.
  virtual std::optional<TlsFailure>* tls_failure_record() { return nullptr; }
};

// How one exchange ended.
enum class ExchangeEnd {
  // The status arrived and the body was read to its end or until the receiver stopped it.
  complete,
  // The client could not be prepared; nothing was sent.
  not_prepared,
  // No response arrived before a time-out ran out.
  timed_out,
  // No response arrived for any other reason (name, connection, TLS, proxy).
  failed,
  // The status arrived, then the body broke off or stalled past the time-out.
  body_broken,
};

// One HTTPS GET with a total time-out. Every call opens its own connection and keeps nothing.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual ExchangeEnd get(const std::string& url, ResponseReceiver& receiver) const = 0;
};

}  // namespace verdanta::check
