/*
 * Makes profile ids from random bytes and checks the form of given ones; both take the length from
 * the same byte count.
 */
#include "profiles/profile_id.hpp"

#include <algorithm>
#include <array>

#include "platform/random_bytes.hpp"

namespace verdanta::profiles {

namespace {

constexpr std::size_t kIdBytes = 12;

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string new_id() {
  std::array<unsigned char, kIdBytes> bytes;
  platform::fill_random(bytes);
  constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  // The high half comes first and zeros are kept: 0x0A gives "0a", so the length never varies.
  for (const unsigned char byte : bytes) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0x0F];
  }
  return id;
}

bool is_valid_id(std::string_view text) {
  return text.size() == 2 * kIdBytes && std::all_of(text.begin(), text.end(), is_hex_digit);
}

}  // namespace verdanta::profiles
