#include "profiles/policy_reading.hpp"

#include <algorithm>

#include "check/address_rules.hpp"
#include "profiles/colors.hpp"
#include "text/text_cleaning.hpp"

namespace verdanta::profiles {

namespace {

constexpr std::size_t kNameLimit = 40;

std::optional<std::string> policy_name(const std::optional<std::string>& raw) {
  if (!raw) {
    return std::nullopt;
  }
  std::string name = text::clean_text(*raw, kNameLimit);
  if (name.empty()) {
    return std::nullopt;
  }
  return name;
}

// Administrators write "Green" or " green "; only the case of ASCII letters and surrounding
// blanks are forgiven, anything else that is not a colour name is dropped without a word.
std::optional<std::string> policy_color(const std::optional<std::string>& raw) {
  if (!raw) {
    return std::nullopt;
  }
  std::string color(text::trim_white_space(*raw));
  std::transform(color.begin(), color.end(), color.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (!is_known_color(color)) {
    return std::nullopt;
  }
  return color;
}

// Each line an address by the address rules, so https only and reduced to its origin. Blank
// lines hold no entry; a repeated origin, or the server's own, adds nothing.
void read_sign_in_sites(const platform::PolicyValues& values, PrescribedServer& server) {
  if (values.sign_in_sites_error) {
    server.refused_sign_in_sites.push_back({std::nullopt, *values.sign_in_sites_error});
  }
  if (!values.sign_in_sites) {
    return;
  }
  std::string_view rest = *values.sign_in_sites;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (text::trim_white_space(entry).empty()) {
      continue;
    }
    Result<std::string> origin = check::address_to_origin(entry);
    if (!origin) {
      server.refused_sign_in_sites.push_back({std::string(entry), origin.error()});
    } else if (*origin != server.origin &&
               std::find(server.sign_in_sites.begin(), server.sign_in_sites.end(), *origin) ==
                   server.sign_in_sites.end()) {
      server.sign_in_sites.push_back(std::move(origin).value());
    }
  }
}

}  // namespace

Policy policy_from_values(const Result<platform::PolicyValues>& values) {
  if (!values) {
    return FaultyPolicy{blocked_message(values.error())};
  }
  if (!values->server_url) {
    return NoPolicy{};
  }
  Result<std::string> origin = check::address_to_origin(*values->server_url);
  if (!origin) {
    return FaultyPolicy{blocked_message(origin.error())};
  }
  PrescribedServer server{std::move(origin).value(), policy_name(values->profile_name),
                          policy_color(values->color)};
  read_sign_in_sites(*values, server);
  return server;
}

Policy read_machine_policy() {
  return policy_from_values(platform::read_machine_policy_values());
}

}  // namespace verdanta::profiles
