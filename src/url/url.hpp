#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verdanta::url {

// An absolute URL as the WHATWG URL Standard parses it, each component already in serialised form.
struct Url {
  std::string scheme;  // lower case, without ':'
  std::string username;
  std::string password;
  // Domain in ASCII form, dotted IPv4, bracketed compressed IPv6, or an opaque host.
  // Nothing when the URL has no host; "" for an empty host (file URLs, "sc://").
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;    // nothing when absent or the scheme's default
  std::string path;                     // "/a/b" for hierarchical URLs, or an opaque path
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'

  bool special() const;
  std::string href() const;
  // The ASCII serialisation of the origin; "null" for an opaque origin.
  std::string origin() const;
  std::string hostname() const { return host.value_or(""); }

  bool operator==(const Url&) const = default;
};

// Parses input as an absolute URL (no base URL); nothing when the input is not a valid URL.
std::optional<Url> parse(std::string_view input);

// A domain in the ASCII form a URL host takes (UTS #46 with the options browsers use);
// be_strict adds the rules for DNS names (letters, digits, hyphens; lengths).
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

}  // namespace verdanta::url
