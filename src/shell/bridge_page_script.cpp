#include "shell/bridge_page_script.hpp"

namespace verdanta::shell {
namespace {

// The transport's three pieces of script: what runs first (and may leave), how answers reach
// `settle`, and the function that sends a call's text.
struct TransportParts {
  const char* start;
  const char* listen;
  const char* send;
};

TransportParts parts_of(BridgeTransport transport) {
  switch (transport) {
    case BridgeTransport::document_events:
      return {"",
              R"JS(document.addEventListener('verdanta-bridge-answer', (event) => {
    if (typeof event.detail === 'string') settle(JSON.parse(event.detail));
  });)JS",
              R"JS((text) => document.dispatchEvent(
    new CustomEvent('verdanta-bridge-call', { detail: text })))JS"};
    case BridgeTransport::web_messages:
      return {R"JS(if (window !== window.top || !window.chrome || !window.chrome.webview) return;
  const channel = window.chrome.webview;)JS",
              R"JS(channel.addEventListener('message', (event) => settle(event.data));)JS",
              R"JS((text) => channel.postMessage(text))JS"};
  }
  // No transport, no bridge.
  return {"return;", "", "() => {}"};
}

// Every transport's calls: one pending promise per id, settled by the answer object with that id.
constexpr char kPendingCalls[] = R"JS(
  const pending = new Map();
  let nextId = 0;
  const settle = (answer) => {
    if (answer === null || typeof answer !== 'object') return;
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if ('ok' in answer) call.resolve(answer.ok); else call.reject(answer.error);
  };
)JS";

// The page's one way in, which it can neither replace nor change.
constexpr char kInvoke[] = R"JS(
  const invoke = (command, args) => new Promise((resolve, reject) => {
    const id = ++nextId;
    pending.set(id, { resolve, reject });
    send(JSON.stringify({ id, command, args }));
  });
  Object.defineProperty(window, 'verdantaBridge', {
    value: Object.freeze({ invoke }), writable: false, configurable: false,
  });
)JS";

}  // namespace

std::string bridge_page_script(BridgeTransport transport) {
  const TransportParts parts = parts_of(transport);
  std::string script = "(() => {\n  ";
  script += parts.start;
  script += kPendingCalls;
  script += "  ";
  script += parts.listen;
  script += "\n  const send = ";
  script += parts.send;
  script += ";";
  script += kInvoke;
  script += "})();\n";
  return script;
}

}  // namespace verdanta::shell
