#pragma once

#include <string>

namespace verdanta::shell {

// How the page's calls leave it and its answers come back; each engine has its own way.
enum class BridgeTransport {
  // Events on the document, to and from a relay in an isolated world: a call goes out as JSON
  // text in the detail of a `verdanta-bridge-call` event, its answer comes back as JSON text in
  // the detail of a `verdanta-bridge-answer` event.
  document_events,
  // The web message channel `window.chrome.webview` of the top document: a call is posted as
  // JSON text, its answer arrives as an object in a `message` event. Frames get no bridge.
  web_messages,
};

// The page's side of the command bridge: `window.verdantaBridge.invoke(command, args)` sends
// `{id, command, args}` and settles its promise with the answer that carries the same id,
// `{id, ok}` or `{id, error}`. Added to the documents of a window with the bridge.
std::string bridge_page_script(BridgeTransport transport);

}  // namespace verdanta::shell
