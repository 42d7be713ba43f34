#include "backends/gtk/memory_settings.hpp"

namespace verdanta::shell::gtk {

WebKitWebContext* new_window_context(WebKitWebsiteDataManager* data, bool selection_window) {
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_set_cache_model(context, selection_window ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                                                               : WEBKIT_CACHE_MODEL_WEB_BROWSER);
  return context;
}

}  // namespace verdanta::shell::gtk
