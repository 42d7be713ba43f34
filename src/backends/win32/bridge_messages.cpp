/*
 * Reads the id out of a page's message and builds the JSON reply that carries the same id.
 */
#include "backends/win32/bridge_messages.hpp"

#include <nlohmann/json.hpp>

namespace verdanta::shell::win32 {

std::optional<std::uint64_t> bridge_call_id(std::string_view message) {
  constexpr std::uint64_t kLargestExact = (std::uint64_t{1} << 53) - 1;
  // With exceptions off, malformed text gives a discarded value, which is no object.
  const auto call = nlohmann::json::parse(message, nullptr, false);
  if (!call.is_object()) {
    return std::nullopt;
  }
  const auto id = call.find("id");
  // Refuses -1, 1.0 and `"1"`, as none is parsed as an unsigned integer.
  if (id == call.end() || !id->is_number_unsigned() || id->get<std::uint64_t>() > kLargestExact) {
    return std::nullopt;
  }
  return id->get<std::uint64_t>();
}

std::string bridge_answer_json(std::uint64_t id, const BridgeAnswer& answer) {
  // `value_json` goes in unescaped, so it must already be JSON: id 7 with `true` gives
  // `{"id":7,"ok":true}`.
  return R"({"id":)" + std::to_string(id) + (answer.ok ? R"(,"ok":)" : R"(,"error":)") +
         answer.value_json + "}";
}

}  // namespace verdanta::shell::win32
