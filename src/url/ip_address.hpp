#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verdanta::url {

// Whether a domain's last label (ignoring one final dot) reads as a number, which makes the whole
// domain an IPv4 address or nothing.
bool ends_in_a_number(std::string_view domain);

// "127.1", "0x7f.1", "017700000001" and the other dotted forms, as dotted decimal.
std::optional<std::string> parse_ipv4(std::string_view input);

// The text between the brackets of an IPv6 host, in compressed form without brackets.
std::optional<std::string> parse_ipv6(std::u32string_view input);

}  // namespace verdanta::url
