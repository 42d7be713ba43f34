/*
 * Turns host text into canonical IPv4 or IPv6 form, or into nothing when it is malformed. The IPv4
 * side splits on dots and reads the parts as decimal, octal or hex; ends_in_a_number uses the same
 * two helpers, so its caller can tell when a name has to go through parse_ipv4. The IPv6 side
 * fills eight 16-bit pieces in one pass from left to right, moves the pieces after "::" to the end
 * and then serialises them. Nothing is kept between calls.
 */
#include "url/ip_address.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace verdanta::url {

namespace {

// Any part value beyond this is out of range for every position, so parsing saturates here
// instead of overflowing on long digit runs.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 32;

// Gives -1 both for a non-digit and for a digit too large for the radix, so '8' fails in octal and
// 'a' in decimal.
int digit_value(char32_t c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = static_cast<int>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<int>(c - 'a') + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<int>(c - 'A') + 10;
  }
  return value < radix ? value : -1;
}

std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) {
    return std::nullopt;
  }
  int radix = 10;
  // The prefix goes before the digits are read, so a bare "0x" leaves nothing to read and counts
  // as 0. A single "0" is too short for either prefix and stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : input) {
    const int digit = digit_value(static_cast<unsigned char>(c), radix);
    if (digit < 0) {
      return std::nullopt;
    }
    // The value is at most 2^32 before each step, so multiplying it by 16 or less still fits in 64
    // bits.
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                     kSaturated);
  }
  return value;
}

// There is at least one part even for empty input, so callers can use back() unchecked. A final
// dot gives an empty last part, which they remove themselves.
std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  // The first longest run of two or more zero pieces is written as "::".
  std::size_t compress = pieces.size();
  // Starting at 1 and comparing with > keeps a lone zero from being compressed and lets the first
  // of two equal runs win.
  std::size_t longest = 1;
  for (std::size_t i = 0; i < pieces.size();) {
    std::size_t end = i;
    while (end < pieces.size() && pieces[end] == 0) {
      ++end;
    }
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end == i ? i + 1 : end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i == compress) {
      // The piece before the run has already written one ':', so only a run at the very start
      // needs both.
      out += i == 0 ? "::" : ":";
      i += longest - 1;
      continue;
    }
    std::string piece;
    // The empty() test lets a zero piece through once, so it is written as "0" and not as nothing.
    for (std::uint16_t value = pieces[i]; value != 0 || piece.empty(); value >>= 4) {
      piece.insert(piece.begin(), kHex[value & 0x0F]);
    }
    out += piece;
    if (i + 1 < pieces.size()) {
      out += ':';
    }
  }
  return out;
}

bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) {
      return false;
    }
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Digits alone are enough here, even where parse_ipv4_number refuses them: "a.08" must fail as
  // an address instead of passing as a domain.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) {
    parts.pop_back();
  }
  if (parts.size() > 4) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) {
      return std::nullopt;
    }
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      return std::nullopt;
    }
  }
  // The last number fills all the bytes the earlier parts left over.
  const std::size_t spare_bytes = 5 - numbers.size();
  // In "127.1" two numbers leave three bytes for the last one, which may therefore reach 2^24 - 1.
  // A saturated part fails here even when it stands alone, since the limit is then 2^32.
  if (numbers.back() >= (std::uint64_t{1} << (8 * spare_bytes))) {
    return std::nullopt;
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) {
      out += '.';
    }
  }
  return out;
}

std::optional<std::string> parse_ipv6(std::u32string_view input) {
  std::array<std::uint16_t, 8> pieces{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  // Reading past the end gives 0, which is no digit, ':' or '.', so looking ahead needs no bounds
  // check.
  const auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0; };
  const auto at_end = [&] { return pointer >= input.size(); };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') {
      return std::nullopt;
    }
    pointer += 2;
    // A leading "::" counts the first piece as zero and starts the gap after it.
    ++piece_index;
    compress = piece_index;
  }
  while (!at_end()) {
    if (piece_index == 8) {
      return std::nullopt;
    }
    if (at(pointer) == ':') {
      if (compress) {
        return std::nullopt;
      }
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_end() && digit_value(at(pointer), 16) >= 0) {
      value = value * 0x10 + static_cast<unsigned>(digit_value(at(pointer), 16));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0 || piece_index > 6) {
        return std::nullopt;
      }
      // These digits were read as hex, so go back and read them again as decimal.
      pointer -= length;
      int numbers_seen = 0;
      while (!at_end()) {
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) {
            return std::nullopt;
          }
          ++pointer;
        }
        if (!is_ascii_digit(at(pointer))) {
          return std::nullopt;
        }
        std::optional<unsigned> ipv4_piece;
        while (is_ascii_digit(at(pointer))) {
          const auto number = static_cast<unsigned>(at(pointer) - '0');
          // A further digit after a leading zero is refused, so "0" passes and "01" does not.
          if (ipv4_piece == 0u) {
            return std::nullopt;
          }
          ipv4_piece = ipv4_piece.value_or(0) * 10 + number;
          if (*ipv4_piece > 255) {
            return std::nullopt;
          }
          ++pointer;
        }
        // Two decimal numbers share one piece: 192.168 becomes 0xC0 * 0x100 + 0xA8 = 0xC0A8.
        pieces[piece_index] = static_cast<std::uint16_t>(pieces[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++piece_index;
        }
      }
      if (numbers_seen != 4) {
        return std::nullopt;
      }
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at_end()) {
        return std::nullopt;
      }
    } else if (!at_end()) {
      return std::nullopt;
    }
    pieces[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Pieces read after "::" move to the end, last one first. For "1::2" the 2 sits at index 2
    // with compress at 2, so one swap with index 7 leaves zeros between.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(pieces[piece_index], pieces[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return serialize_ipv6(pieces);
}

}  // namespace verdanta::url
