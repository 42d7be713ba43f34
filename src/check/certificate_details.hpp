#pragma once

#include <optional>
#include <string_view>

#include "check/tls_failure.hpp"

namespace verdanta::check {

// Subject, issuer, validity and SHA-256 fingerprint of one PEM certificate; nothing when the
// text holds none.
std::optional<ChainCertificate> describe_pem_certificate(std::string_view pem);

}  // namespace verdanta::check
