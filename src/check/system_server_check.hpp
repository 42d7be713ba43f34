#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "check/server_check.hpp"
#include "check/tls_failure.hpp"

namespace verdanta::check {

// The server check the program uses, over this system's HTTP client.
std::unique_ptr<ServerCheck> make_server_check();

// That check run once for an administrator: its result, and in `tls` why TLS failed and the
// chain the server sent, where this system's HTTP client can tell.
Result<CheckResult> diagnose_server(std::string_view address, std::optional<TlsFailure>& tls);

}  // namespace verdanta::check
