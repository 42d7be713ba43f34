/*
 * Converts between UTF-8 bytes and code points. Decoding walks the bytes once, takes the sequence
 * length and the range of the second byte from the lead byte, and writes U+FFFD for malformed
 * input instead of failing. Encoding appends one code point at a time without checking it, so
 * callers have to pass scalar values, which decoded text always consists of.
 */
#include "url/utf8.hpp"

namespace verdanta::url {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  // Each code point uses up at least one byte, so the byte count is an upper bound for the result.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // The bounds of the second byte exclude overlong forms, surrogates and values above
    // U+10FFFF, so a sequence that passes them is always a scalar value.
    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
      value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      value = lead & 0x0F;
      lower = lead == 0xE0 ? 0xA0 : 0x80;
      upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      value = lead & 0x07;
      lower = lead == 0xF0 ? 0x90 : 0x80;
      upper = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      // A stray continuation byte or a lead byte that no valid sequence starts with uses up just
      // itself; the next byte starts afresh.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    ++i;
    std::size_t seen = 0;
    for (; seen < needed && i < bytes.size(); ++seen, ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte < lower || byte > upper) {
        break;
      }
      // Only the second byte can have a narrowed range; later ones take the full 80 to BF.
      lower = 0x80;
      upper = 0xBF;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x02 over 0x82 to 0x20AC.
      value = (value << 6) | (byte & 0x3F);
    }
    // A truncated sequence counts as one error; the byte that broke it is read again.
    out.push_back(seen == needed ? value : kReplacement);
  }
  return out;
}

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    // U+1F600, for example, becomes F0 9F 98 80.
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (const char32_t c : code_points) {
    append_utf8(out, c);
  }
  return out;
}

}  // namespace verdanta::url
