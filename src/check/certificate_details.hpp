#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/tls_failure.hpp"

namespace verdanta::check {

// A moment of a certificate's validity as the chain shows it: "YYYY-MM-DD hh:mm:ss UTC"; empty
// when the time cannot be written.
std::string validity_text(const std::tm& utc);

// A digest as upper-case hex pairs joined by ':'.
std::string fingerprint_text(std::span<const std::uint8_t> digest);

// Subject, issuer, validity and SHA-256 fingerprint of one PEM certificate; nothing when the
// text holds none. Where OpenSSL reads the certificates (Linux).
std::optional<ChainCertificate> describe_pem_certificate(std::string_view pem);

}  // namespace verdanta::check
