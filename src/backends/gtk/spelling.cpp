#include "backends/gtk/spelling.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "window_rules/spelling_languages.hpp"

namespace verdanta::shell::gtk {
namespace {

// Its address marks the one-shot load handler.
char spelling_after_load = 0;

// The languages last handed to the engine's checker, which is one for the whole process; used
// on the UI thread only.
std::vector<std::string>& languages_set() {
  static std::vector<std::string> languages;
  return languages;
}

}  // namespace

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string_view> locale_names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    locale_names.emplace_back(*name);
  }
  const auto languages = window_rules::spelling_languages(locale_names);
  std::vector<const gchar*> list;
  for (const auto& language : languages) {
    list.push_back(language.c_str());
  }
  list.push_back(nullptr);
  // The engine keeps one checker for the whole process, and setting its languages loads their
  // dictionaries again, which takes a good part of a second: only the first window pays that.
  if (languages != languages_set()) {
    webkit_web_context_set_spell_checking_languages(context, list.data());
    languages_set() = languages;
  }
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void enable_spell_checking_once_loaded(WebKitWebView* view) {
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* loaded, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED) {
                       g_signal_handlers_disconnect_by_data(loaded, &spelling_after_load);
                       enable_spell_checking(webkit_web_view_get_context(loaded));
                     }
                   }),
                   &spelling_after_load);
}

}  // namespace verdanta::shell::gtk
