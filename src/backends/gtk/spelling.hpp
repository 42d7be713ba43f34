#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Checks the text fields of every view of `context` in the user's languages and in German and
// English; a language without an installed dictionary is left out by the engine.
void enable_spell_checking(WebKitWebContext* context);

// The same for the view's context once its first page has loaded, so that a window whose page
// needs no spelling at first is shown and loaded without waiting for the dictionaries.
void enable_spell_checking_once_loaded(WebKitWebView* view);

}  // namespace verdanta::shell::gtk
