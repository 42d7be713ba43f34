/*
 * Sets what host_part returns for the origin in German quotation marks and appends a fixed hint
 * about the Esc key.
 */
#include "windows/fullscreen_notice.hpp"

#include "windows/server_window_title.hpp"

namespace verdanta::windows {

std::string fullscreen_notice(std::string_view origin) {
  std::string text = "\u201e";
  text += host_part(origin);
  text += "\u201c wird im Vollbild angezeigt. Mit Esc verlässt du den Vollbildmodus.";
  return text;
}

}  // namespace verdanta::windows
