/*
 * Turns the user's locale names from GLib into a language list and switches on spell checking for
 * a web context with it.
 */
#include "shell/gtk/spelling.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "windows/spelling_languages.hpp"

namespace verdanta::shell::gtk {

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string_view> locale_names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    locale_names.emplace_back(*name);
  }
  const auto languages = windows::spelling_languages(locale_names);
  // Borrows the text of `languages`, which must stay alive and unchanged until the list has been
  // handed over.
  std::vector<const gchar*> list;
  for (const auto& language : languages) {
    list.push_back(language.c_str());
  }
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace verdanta::shell::gtk
