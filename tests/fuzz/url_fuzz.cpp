// The URL parser, the host's ASCII form and the address rules, on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check/address_rules.hpp"
#include "fuzz_check.hpp"
#include "url/url.hpp"

using verdanta::fuzz::require;

// Puts the same text through three independent checks. Refusing it is fine in each of them; the
// properties bind only accepted text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto url = verdanta::url::parse(text)) {
    // A serialised URL parses back to the same URL.
    const auto again = verdanta::url::parse(url->href());
    // Comes before the comparison, which dereferences the second result.
    require(again.has_value(), "the serialisation of a URL parses");
    require(*again == *url, "parsing a serialised URL gives the same URL");
    (void)url->origin();
  }

  // The second conversion runs in the same mode as the first. Comparing with the optional itself
  // also catches a second conversion that fails.
  for (const bool strict : {false, true}) {
    if (const auto ascii = verdanta::url::domain_to_ascii(text, strict)) {
      require(verdanta::url::domain_to_ascii(*ascii, strict) == ascii,
              "the ASCII form of a domain is its own ASCII form");
    }
  }

  // Ties the address rules to the URL parser: both must agree on what the origin of an accepted
  // address is.
  if (const auto origin = verdanta::check::address_to_origin(text)) {
    const auto again = verdanta::check::address_to_origin(*origin);
    require(again && *again == *origin, "an origin is its own origin");
    const auto url = verdanta::url::parse(*origin);
    require(url && url->origin() == *origin, "an origin is the origin of its own URL");
  }
  return 0;
}
