// Prints the page's side of the command bridge for one transport, for the script's test, which
// runs it under node. Usage: bridge_page_script_printer document_events|web_messages
#include <cstdio>
#include <string_view>

#include "shell/bridge_page_script.hpp"

int main(int argc, char** argv) {
  using verdanta::shell::BridgeTransport;
  const std::string_view name = argc == 2 ? argv[1] : "";
  if (name != "document_events" && name != "web_messages") {
    std::fputs("usage: bridge_page_script_printer document_events|web_messages\n", stderr);
    return 2;
  }
  const auto script = verdanta::shell::bridge_page_script(
      name == "document_events" ? BridgeTransport::document_events : BridgeTransport::web_messages);
  std::fputs(script.c_str(), stdout);
  return 0;
}
