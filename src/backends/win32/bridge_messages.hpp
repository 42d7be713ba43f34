#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace verdanta::shell::win32 {

// Whether a message from the document at `source` may reach the commands: the window must carry
// the bridge and the document must lie on the asset origin (scheme and host).
bool may_call_commands(bool window_has_bridge, std::string_view source);

// The id of a call, when `message` is one: a JSON object whose `id` is a whole number from 0 to
// 2^53 − 1 (what a page counts exactly). Anything else is no call and gets no answer.
std::optional<std::uint64_t> bridge_call_id(std::string_view message);

// The JSON the page receives for call `id`.
std::string bridge_answer_json(std::uint64_t id, const BridgeAnswer& answer);

// What a call is answered with when the calling document may not run commands.
inline constexpr std::string_view kBridgeRefusal = "Nicht erlaubt.";

}  // namespace verdanta::shell::win32
