// Prints a page script for one transport, for the scripts' tests, which run it under node: the
// command bridge's, or with "badge" first the unread count's.
// Usage: bridge_page_script_printer [badge] document_events|web_messages
#include <cstdio>
#include <string_view>

#include "shell/badge_page_script.hpp"
#include "shell/bridge_page_script.hpp"

int main(int argc, char** argv) {
  using verdanta::shell::BridgeTransport;
  const bool badge = argc == 3 && std::string_view(argv[1]) == "badge";
  const std::string_view name = argc == 2 || badge ? argv[argc - 1] : "";
  if (name != "document_events" && name != "web_messages") {
    std::fputs("usage: bridge_page_script_printer [badge] document_events|web_messages\n", stderr);
    return 2;
  }
  const BridgeTransport transport =
      name == "document_events" ? BridgeTransport::document_events : BridgeTransport::web_messages;
  const auto script = badge ? verdanta::shell::badge_page_script(transport)
                            : verdanta::shell::bridge_page_script(transport);
  std::fputs(script.c_str(), stdout);
  return 0;
}
