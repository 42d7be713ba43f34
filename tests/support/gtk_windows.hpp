#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace verdanta::test {

// How long a test waits for what must come: a ceiling for a loaded machine, where the web and
// network processes of a new view can take many seconds. On an idle one, waits end far sooner.
inline constexpr std::chrono::seconds kPatience{30};

// Turns the default main loop on the calling (UI) thread until `done` holds or `limit` has
// passed; false when it did not come true in time.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

// Turns the default main loop for `span`: gives work that must not happen (a stray call, a
// second window) the time to show itself before a test says it did not.
void pump_for(std::chrono::milliseconds span);

// The last top-level window with this title, or nullptr.
GtkWindow* toplevel_titled(const std::string& title);

// The first visible top-level window that passes `test`, or nullptr.
GtkWindow* visible_window(const std::function<bool(GtkWindow*)>& test);

// The first widget of `type` at or below `widget`, depth first, or nullptr.
GtkWidget* descendant_of_type(GtkWidget* widget, GType type);

// Every visible widget at or below `widget`, depth first, in the order they are packed.
std::vector<GtkWidget*> visible_descendants(GtkWidget* widget);

// The texts of the visible labels and buttons at or below `widget`, in that order.
std::vector<std::string> visible_texts(GtkWidget* widget);

// The background colour of the window's title bar, as its style gives it.
GdkRGBA title_bar_background(GtkWindow* window);

// A key press as GTK delivers it from the keyboard to `window`, with these modifiers held.
void press_key(GtkWidget* window, guint keyval, GdkModifierType modifiers = GdkModifierType(0));

}  // namespace verdanta::test
