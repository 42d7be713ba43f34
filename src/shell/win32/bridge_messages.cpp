/*
 * Carries calls from a page to the program and back. The page script sends each call as a JSON
 * string with an id and keeps its promise in a map; the C++ side vets the calling document, reads
 * the id and builds a reply with the same id, which settles that promise. The C++ functions keep
 * no state of their own.
 */
#include "shell/win32/bridge_messages.hpp"

#include <nlohmann/json.hpp>

#include "url/url.hpp"
#include "windows/asset_address.hpp"

namespace verdanta::shell::win32 {

const char* const kBridgePagePart = R"JS((() => {
  if (window !== window.top || !window.chrome || !window.chrome.webview) return;
  const channel = window.chrome.webview;
  const pending = new Map();
  let nextId = 0;
  channel.addEventListener('message', (event) => {
    const answer = event.data;
    if (answer === null || typeof answer !== 'object') return;
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if ('ok' in answer) call.resolve(answer.ok); else call.reject(answer.error);
  });
  const invoke = (command, args) => new Promise((resolve, reject) => {
    const id = ++nextId;
    pending.set(id, { resolve, reject });
    channel.postMessage(JSON.stringify({ id, command, args }));
  });
  Object.defineProperty(window, 'verdantaBridge', {
    value: Object.freeze({ invoke }), writable: false, configurable: false,
  });
})();)JS";

bool may_call_commands(bool window_has_bridge, std::string_view source) {
  if (!window_has_bridge) {
    return false;
  }
  const auto parsed = url::parse(source);
  return parsed && windows::is_asset_address(*parsed);
}

// Page ids are JavaScript numbers, exact up to 2^53 - 1: 9007199254740991 passes, 9007199254740992
// gives nullopt, as do negative, fractional and text ids.
std::optional<std::uint64_t> bridge_call_id(std::string_view message) {
  constexpr std::uint64_t kLargestExact = (std::uint64_t{1} << 53) - 1;
  // With exceptions off, malformed JSON becomes a discarded value, which fails the object test
  // below.
  const auto call = nlohmann::json::parse(message, nullptr, false);
  if (!call.is_object()) {
    return std::nullopt;
  }
  const auto id = call.find("id");
  if (id == call.end() || !id->is_number_unsigned() || id->get<std::uint64_t>() > kLargestExact) {
    return std::nullopt;
  }
  return id->get<std::uint64_t>();
}

// value_json is inserted verbatim, so it must already be valid JSON: id 7, ok and the value true
// give {"id":7,"ok":true}.
std::string bridge_answer_json(std::uint64_t id, const BridgeAnswer& answer) {
  return R"({"id":)" + std::to_string(id) + (answer.ok ? R"(,"ok":)" : R"(,"error":)") +
         answer.value_json + "}";
}

}  // namespace verdanta::shell::win32
