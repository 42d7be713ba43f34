#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

// The id of a call, when `message` is one: a JSON object whose `id` is a whole number from 0 to
// 2^53 − 1 (what a page counts exactly). Anything else is no call and gets no answer.
std::optional<std::uint64_t> bridge_call_id(std::string_view message);

// The JSON the page receives for call `id`.
std::string bridge_answer_json(std::uint64_t id, const BridgeAnswer& answer);

}  // namespace verdanta::shell::win32
