/*
 * Writes a certificate's times and digests as plain text.
 */
#include "check/certificate_details.hpp"

#include <cstdio>

namespace verdanta::check {

std::string validity_text(const std::tm& utc) {
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0) {
    // After a zero return the buffer's contents are unspecified.
    return {};
  }
  return text;
}

std::string fingerprint_text(std::span<const std::uint8_t> digest) {
  std::string text;
  for (const std::uint8_t byte : digest) {
    char pair[4];
    // Only the first byte finds the text empty: 0x0A, 0xFF gives "0A:FF".
    std::snprintf(pair, sizeof pair, text.empty() ? "%02X" : ":%02X", byte);
    text += pair;
  }
  return text;
}

}  // namespace verdanta::check
