#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdanta::url {

// The serialised form of a URL's host: for special schemes an ASCII domain, a dotted IPv4 address
// or a bracketed IPv6 address; for other schemes (is_opaque) a percent-encoded opaque host.
// Nothing on failure.
std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque);

}  // namespace verdanta::url
