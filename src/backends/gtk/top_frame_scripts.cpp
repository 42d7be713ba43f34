/*
 * Builds two document-start scripts, one for a named script world and one for the page's own, and
 * hands both to a content manager.
 */
#include "backends/gtk/top_frame_scripts.hpp"

namespace verdanta::shell::gtk {

void add_top_frame_scripts(WebKitUserContentManager* content, const char* world, const char* relay,
                           const char* page) {
  // Null allow and block lists: no address is filtered out, whatever site the top frame shows.
  WebKitUserScript* relay_script = webkit_user_script_new_for_world(
      relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      world, nullptr, nullptr);
  WebKitUserScript* page_script =
      webkit_user_script_new(page, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay_script);
  webkit_user_content_manager_add_script(content, page_script);
  // The manager keeps its own references; these drop the creating ones.
  webkit_user_script_unref(relay_script);
  webkit_user_script_unref(page_script);
}

}  // namespace verdanta::shell::gtk
