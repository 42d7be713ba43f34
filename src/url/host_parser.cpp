#include "url/host_parser.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "url/ip_address.hpp"
#include "url/percent_encoding.hpp"
#include "url/url.hpp"
#include "url/utf8.hpp"

namespace verdanta::url {

namespace {

bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaHandle = std::unique_ptr<UIDNA, IdnaCloser>;

IdnaHandle open_uts46(bool be_strict) {
  // Browsers check bidi and joiner rules, never hyphens, and map ß and ς to themselves
  // (non-transitional). The strict variant adds the ASCII rules for host names.
  std::uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                          UIDNA_NONTRANSITIONAL_TO_UNICODE;
  if (be_strict) {
    options |= UIDNA_USE_STD3_RULES;
  }
  UErrorCode status = U_ZERO_ERROR;
  IdnaHandle idna(uidna_openUTS46(options, &status));
  if (U_FAILURE(status)) {
    return nullptr;
  }
  return idna;
}

// ICU always reports hyphen placement and (in this API) DNS lengths; which of them count
// depends on the caller.
std::uint32_t ignored_errors(bool be_strict) {
  std::uint32_t ignored =
      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (!be_strict) {
    ignored |=
        UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  }
  return ignored;
}

// ICU's IDNA objects are immutable once opened and safe to share between threads.
const UIDNA* uts46(bool be_strict) {
  static const IdnaHandle lenient = open_uts46(false);
  static const IdnaHandle strict = open_uts46(true);
  return be_strict ? strict.get() : lenient.get();
}

// One of ICU's UTF-8 conversions (whole name to ASCII, or one label to Unicode), growing the
// output once when it does not fit. Nothing when ICU fails or reports an error that counts.
template <class Convert>
std::optional<std::string> run_icu(Convert convert, std::string_view input, std::uint32_t ignored) {
  if (input.size() > std::numeric_limits<std::int32_t>::max() / 4) {
    return std::nullopt;
  }
  std::string out(input.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length =
        convert(input.data(), static_cast<std::int32_t>(input.size()), out.data(),
                static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0) {
      return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

// Newer UTS #46 refuses a Punycode label whose decoded form starts with "xn--" again; ICU 72
// reports that only as a hyphen error, which URL hosts ignore. Such a label always starts with
// "xn--xn--", since Punycode keeps the label's ASCII letters in front.
bool has_nested_ace_label(const UIDNA* idna, std::string_view ascii) {
  std::size_t start = 0;
  while (start <= ascii.size()) {
    const std::size_t dot = std::min(ascii.find('.', start), ascii.size());
    const std::string_view label = ascii.substr(start, dot - start);
    start = dot + 1;
    if (!label.starts_with("xn--xn--")) {
      continue;
    }
    const auto decoded = run_icu(
        [&](const char* in, std::int32_t length, char* out, std::int32_t capacity, UIDNAInfo* info,
            UErrorCode* status) {
          return uidna_labelToUnicodeUTF8(idna, in, length, out, capacity, info, status);
        },
        label, ~std::uint32_t{0});
    if (!decoded || decoded->starts_with("xn--")) {
      return true;
    }
  }
  return false;
}

// For a lenient conversion of plain ASCII without Punycode labels UTS #46 only lowers the
// letters: every ASCII code point is valid there, and the bidi and joiner rules concern none.
// Taking this path keeps the common host names independent of the IDNA library being present.
std::optional<std::string> ascii_lower_case(std::string_view domain, bool be_strict) {
  if (be_strict) {
    return std::nullopt;
  }
  std::string lower;
  lower.reserve(domain.size());
  for (const char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return std::nullopt;
    }
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::size_t start = 0;; ++start) {
    if (lower.compare(start, 4, "xn--") == 0) {
      return std::nullopt;
    }
    start = lower.find('.', start);
    if (start == std::string::npos) {
      return lower;
    }
  }
}

std::optional<std::string> uts46_to_ascii(std::string domain, bool be_strict) {
  if (auto lower = ascii_lower_case(domain, be_strict)) {
    return lower;
  }
  const UIDNA* idna = uts46(be_strict);
  if (idna == nullptr) {
    return std::nullopt;
  }
  // Unicode 15.1 maps the capital sharp s to ß, where ICU 72 still maps it to "ss".
  constexpr std::string_view kCapitalSharpS = "\u1E9E";
  for (std::size_t at = domain.find(kCapitalSharpS); at != std::string::npos;
       at = domain.find(kCapitalSharpS, at)) {
    domain.replace(at, kCapitalSharpS.size(), "\u00DF");
  }
  auto ascii = run_icu(
      [&](const char* in, std::int32_t length, char* out, std::int32_t capacity, UIDNAInfo* info,
          UErrorCode* status) {
        return uidna_nameToASCII_UTF8(idna, in, length, out, capacity, info, status);
      },
      domain, ignored_errors(be_strict));
  if (ascii && has_nested_ace_label(idna, *ascii)) {
    return std::nullopt;
  }
  return ascii;
}

std::optional<std::string> parse_opaque_host(std::u32string_view input) {
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
    return std::nullopt;
  }
  std::string out;
  for (const char32_t c : input) {
    append_percent_encoded(out, c, EncodeSet::c0_control);
  }
  return out;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  auto ascii = uts46_to_ascii(std::string(domain), be_strict);
  if (!ascii || ascii->empty() || std::any_of(ascii->begin(), ascii->end(), [](char c) {
        return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
      })) {
    return std::nullopt;
  }
  return ascii;
}

std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') {
      return std::nullopt;
    }
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) {
      return std::nullopt;
    }
    return "[" + *address + "]";
  }
  if (is_opaque) {
    return parse_opaque_host(input);
  }
  // Percent-escapes in a special host name are decoded first, so "%41" and "A" name one host.
  const std::string domain = encode_utf8(decode_utf8(percent_decode(encode_utf8(input))));
  auto ascii = domain_to_ascii(domain, false);
  if (ascii && ends_in_a_number(*ascii)) {
    return parse_ipv4(*ascii);
  }
  return ascii;
}

}  // namespace verdanta::url
