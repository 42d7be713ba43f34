/*
 * Builds the German sentence that names the page's host in quotation marks and says that Esc
 * leaves fullscreen.
 */
#include "window_rules/fullscreen_notice.hpp"

#include "window_rules/server_window_title.hpp"

namespace verdanta::window_rules {

std::string fullscreen_notice(std::string_view origin) {
  std::string text = "\u201e";
  text += host_part(origin);
  text += "\u201c wird im Vollbild angezeigt. Mit Esc verlässt du den Vollbildmodus.";
  return text;
}

}  // namespace verdanta::window_rules
