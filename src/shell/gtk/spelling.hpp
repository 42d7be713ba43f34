#pragma once

#include <webkit2/webkit2.h>

namespace verdanta::shell::gtk {

// Checks the text fields of every view of `context` in the user's languages and in German and
// English; a language without an installed dictionary is left out by the engine.
void enable_spell_checking(WebKitWebContext* context);

}  // namespace verdanta::shell::gtk
