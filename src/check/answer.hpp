#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verdanta::check {

// What a server says about itself at /api/instance, read but not yet judged.
struct Answer {
  std::string product;
  std::uint64_t protocol = 0;
  std::string instance_id;
  std::string name;
  std::string version;
  bool operator==(const Answer&) const = default;
};

// Reads a body as one JSON object holding all five members with their exact JSON types; other
// members are ignored. Nothing when the body is anything else.
std::optional<Answer> read_answer(std::string_view body);

}  // namespace verdanta::check
