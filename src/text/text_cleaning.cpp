#include "text/text_cleaning.hpp"

#include <string>

#include "text/white_space.hpp"
#include "url/utf8.hpp"

namespace verdanta::text {

namespace {

// Controls and the invisible characters that can hide or reorder text on screen.
bool is_dropped(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Every white-space character is well-formed UTF-8 of at most three bytes, so the ends are trimmed
// by trying the sequences of one to three bytes there.
bool is_white_space_sequence(std::string_view bytes) {
  const auto decoded = url::decode_utf8(bytes);
  return decoded.size() == 1 && decoded[0] != 0xFFFD && is_white_space(decoded[0]);
}

template <class Take>
std::size_t white_space_at(std::string_view text, Take take) {
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    if (is_white_space_sequence(take(text, length))) {
      return length;
    }
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  const auto head = [](std::string_view t, std::size_t n) { return t.substr(0, n); };
  const auto tail = [](std::string_view t, std::size_t n) { return t.substr(t.size() - n); };
  while (const auto length = white_space_at(text, head)) {
    text.remove_prefix(length);
  }
  while (const auto length = white_space_at(text, tail)) {
    text.remove_suffix(length);
  }
  return text;
}

std::string clean_text(std::string_view text, std::size_t limit) {
  std::string kept;
  std::size_t count = 0;
  for (const char32_t c : url::decode_utf8(text)) {
    if (count == limit) {
      break;
    }
    if (is_dropped(c)) {
      continue;
    }
    url::append_utf8(kept, c);
    ++count;
  }
  return std::string(trim_white_space(kept));
}

}  // namespace verdanta::text
