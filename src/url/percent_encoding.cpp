/*
 * Escapes and unescapes URL text. The set predicates build on one another, in_encode_set picks one
 * by URL component, and append_percent_encoded asks it before writing a code point plainly or as
 * escapes. '%' is in none of the sets, so escapes already in the input pass through unchanged.
 */
#include "url/percent_encoding.hpp"

#include "url/utf8.hpp"

namespace verdanta::url {

namespace {

// The upper bound takes in DEL and everything beyond ASCII.
bool in_c0_control_set(char32_t c) {
  return c < 0x20 || c > 0x7E;
}

bool in_query_set(char32_t c) {
  return in_c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}

bool in_path_set(char32_t c) {
  return in_query_set(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

bool in_encode_set(char32_t c, EncodeSet set) {
  switch (set) {
    case EncodeSet::c0_control:
      return in_c0_control_set(c);
    // Differs from query in both directions: '`' is escaped here, '#' is not.
    case EncodeSet::fragment:
      return in_c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::query:
      return in_query_set(c);
    case EncodeSet::special_query:
      return in_query_set(c) || c == '\'';
    case EncodeSet::path:
      return in_path_set(c);
    case EncodeSet::userinfo:
      return in_path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  return true;
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    append_utf8(out, c);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  append_utf8(bytes, c);
  for (const char byte : bytes) {
    // char may be signed; without the cast, bytes from 0x80 up would give a negative index. U+00E4
    // is C3 A4 in UTF-8 and comes out as "%C3%A4".
    const auto value = static_cast<unsigned char>(byte);
    out.push_back('%');
    out.push_back(kHex[value >> 4]);
    out.push_back(kHex[value & 0x0F]);
  }
}

// Decoded bytes are not scanned again, so "%2541" gives "%41", not "A". The result may be
// ill-formed UTF-8.
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace verdanta::url
