#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "check/http_transport.hpp"
#include "check/server_check.hpp"

namespace verdanta::check {

// The server check over any HTTPS transport: /api/instance of the address's origin, judged by the
// status, a body of at most 16384 bytes and the answer it holds.
class HttpServerCheck final : public ServerCheck {
 public:
  explicit HttpServerCheck(std::shared_ptr<const HttpTransport> transport);
  Result<CheckResult> run(std::string_view address) const override;
  // The same check, which also tells an administrator why TLS failed, when it did.
  Result<CheckResult> run(std::string_view address, std::optional<TlsFailure>& tls) const;

 private:
  Result<CheckResult> run_collecting(std::string_view address,
                                     std::optional<TlsFailure>* tls) const;
  std::shared_ptr<const HttpTransport> transport_;
};

}  // namespace verdanta::check
