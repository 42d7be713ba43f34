#pragma once

#include <cstdint>
#include <optional>

#include "check/tls_failure.hpp"

namespace verdanta::check {

// Why WinHTTP refused a secure connection, from the error of the call that failed and the flags
// of its secure-failure notification (none where the notification did not come); nothing when
// the error is not one of TLS. `leaf_not_yet_valid` tells a date failure's two sides apart.
std::optional<TlsProblem> secure_failure_problem(std::uint32_t error, std::uint32_t flags,
                                                 bool leaf_not_yet_valid);

}  // namespace verdanta::check
