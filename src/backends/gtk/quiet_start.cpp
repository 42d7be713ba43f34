/*
 * Makes a widget insensitive for a set time and hands it back from a main-loop timer. The state
 * sits on the widget: start_quiet() stamps the start and arms the timer, whose handler either
 * waits out the remainder or restores the widget and runs the callback. is_quiet() asks the
 * state's clock, not the widget's sensitivity.
 */
#include "backends/gtk/quiet_start.hpp"

#include <utility>

#include "backends/gtk/object_state.hpp"
#include "window_rules/page_dialogs.hpp"

namespace verdanta::shell::gtk {

namespace {

struct Quiet {
  window_rules::QuietStart start;
  GtkWidget* widget;
  std::function<void()> over;
  guint timeout = 0;

  // The timer holds a bare pointer to this state, so it must not outlive it.
  ~Quiet() {
    if (timeout != 0) {
      g_source_remove(timeout);
    }
  }
};

void wait_for_end(Quiet& quiet);

gboolean on_quiet_over(gpointer data) {
  auto* quiet = static_cast<Quiet*>(data);
  // Cleared first, as wait_for_end() would otherwise remove the source that is just running.
  quiet->timeout = 0;
  // The main loop's timers may fire a little early by the clock of the rule.
  if (quiet->start.is_quiet()) {
    wait_for_end(*quiet);
  } else {
    gtk_widget_set_sensitive(quiet->widget, TRUE);
    if (quiet->over) {
      quiet->over();
    }
  }
  return G_SOURCE_REMOVE;
}

void wait_for_end(Quiet& quiet) {
  if (quiet.timeout != 0) {
    g_source_remove(quiet.timeout);
  }
  quiet.timeout =
      g_timeout_add(static_cast<guint>(quiet.start.remaining().count()), on_quiet_over, &quiet);
}

}  // namespace

void start_quiet(GtkWidget* widget, std::chrono::milliseconds quiet, std::function<void()> over) {
  auto* state = ObjectState<Quiet>::of(widget);
  if (state == nullptr) {
    state = &ObjectState<Quiet>::attach(widget, window_rules::QuietStart(quiet), widget,
                                        std::function<void()>{});
  }
  state->start.appeared();
  state->over = std::move(over);
  gtk_widget_set_sensitive(widget, FALSE);
  wait_for_end(*state);
}

bool is_quiet(GtkWidget* widget) {
  const auto* state = ObjectState<Quiet>::of(widget);
  return state != nullptr && state->start.is_quiet();
}

}  // namespace verdanta::shell::gtk
