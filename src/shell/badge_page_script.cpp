/*
 * Builds the JavaScript that puts setAppBadge and clearAppBadge on Navigator.prototype and hands
 * each accepted count to the transport's tell function. The transport's pieces are spliced into
 * one arrow function that runs at once, so a return in the start piece ends the script before
 * anything is defined.
 */
#include "shell/badge_page_script.hpp"

namespace verdanta::shell {
namespace {

// How a count's text leaves the page, after what runs first (and may leave).
struct BadgeParts {
  const char* start;
  const char* tell;
};

BadgeParts parts_of(BridgeTransport transport) {
  switch (transport) {
    case BridgeTransport::document_events:
      return {"", R"JS((count) =>
    document.dispatchEvent(new CustomEvent('verdanta-badge', { detail: String(count) })))JS"};
    case BridgeTransport::web_messages:
      // The script reaches frames too; only the top document tells its count.
      return {R"JS(if (window !== window.top || !window.chrome || !window.chrome.webview) return;
  const channel = window.chrome.webview;)JS",
              R"JS((count) => channel.postMessage('verdanta-badge ' + String(count)))JS"};
  }
  // For a value outside the enum the script returns at once; the empty function only keeps the
  // spliced text valid JavaScript.
  return {"return;", "() => {}"};
}

}  // namespace

// In the page, setAppBadge(3.7) tells 3 and setAppBadge(null) tells 0, since Number(null) is 0;
// 'abc' or -1 rejects the promise and tells nothing.
std::string badge_page_script(BridgeTransport transport) {
  const BadgeParts parts = parts_of(transport);
  return std::string("// The page's unread count.\n(() => {\n  ") + parts.start +
         "\n  const tell = " + parts.tell + R"JS(;
  const define = (name, call) => Object.defineProperty(Navigator.prototype, name, {
    value: call, configurable: true, writable: true, enumerable: true,
  });
  define('setAppBadge', function setAppBadge(contents) {
    if (contents === undefined) {
      tell(1);  // a badge without a number counts as one
      return Promise.resolve();
    }
    const count = Number(contents);
    if (!Number.isFinite(count) || count < 0) {
      return Promise.reject(new TypeError('The badge needs a count of zero or more.'));
    }
    tell(Math.floor(count));
    return Promise.resolve();
  });
  define('clearAppBadge', function clearAppBadge() {
    tell(0);
    return Promise.resolve();
  });
})();)JS";
}

}  // namespace verdanta::shell
