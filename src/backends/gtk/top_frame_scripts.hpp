#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Adds the two halves of a way from a page to the program, both to the top frame only and from
// the document's start: `page` in the page's own world, and `relay`, which alone reaches the
// program's handler, in the isolated script world `world`.
void add_top_frame_scripts(WebKitUserContentManager* content, const char* world, const char* relay,
                           const char* page);

}  // namespace verdanta::shell::gtk
