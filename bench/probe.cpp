/*
 * Turns lines from standard input into actions in the host program and prints the answers. An
 * input watch passes each line to handle(), which answers at once or leaves a callback with
 * poll_until(), when_loaded() or one of the program's actions, to answer later. Requests are not
 * queued and answers do not name their request, so a driver must wait for one answer before it
 * sends the next line. Only the actions and the view opened last are kept between requests.
 */
#include "probe.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

namespace verdanta::bench {
namespace {

struct Probe {
  ProbeActions actions;
  WebKitWebView* last_opened = nullptr;
};

void answer(const std::string& line) {
  std::printf("%s\n", line.c_str());
  // Standard output is usually fully buffered when it is a pipe; without the flush the driver
  // would wait for an answer still sitting in the buffer.
  std::fflush(stdout);
}

void collect_views(GtkWidget* widget, std::vector<WebKitWebView*>& views) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    views.push_back(WEBKIT_WEB_VIEW(widget));
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      collect_views(GTK_WIDGET(child->data), views);
    }
    // Only the list belongs to the caller; the widgets stay with their container.
    g_list_free(children);
  }
}

// One running measurement, with times in microseconds of the monotonic clock; its timer owns it
// and deletes it after the last run.
struct Lateness {
  gint64 next = 0;
  gint64 end = 0;
  std::vector<double> late_ms;
};

constexpr int kTimerPeriodMs = 10;

// Picks percentiles by nearest rank: of 10 values, 0.5 gives index 4 and 0.99 gives ceil(9.9) - 1
// = 9, the largest. The list must not be empty, which holds because the timer adds a value before
// it can finish.
std::string lateness_summary(std::vector<double> late) {
  std::sort(late.begin(), late.end());
  const auto at = [&](double share) {
    const auto index =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(late.size()))) - 1;
    return late[std::min(index, late.size() - 1)];
  };
  char text[96];
  std::snprintf(text, sizeof text, "ok %.2f %.2f %.2f %zu", at(0.5), at(0.99), late.back(),
                late.size());
  return text;
}

void measure_lateness(int milliseconds) {
  auto* run = new Lateness;
  run->next = g_get_monotonic_time() + kTimerPeriodMs * 1000;
  run->end = g_get_monotonic_time() + gint64(milliseconds) * 1000;
  g_timeout_add(
      kTimerPeriodMs,
      [](gpointer data) -> gboolean {
        auto* running = static_cast<Lateness*>(data);
        const gint64 now = g_get_monotonic_time();
        // A run due at 50000 that starts at 52500 counts as 2.5 ms late; an early one counts as 0.
        running->late_ms.push_back(static_cast<double>(std::max<gint64>(0, now - running->next)) /
                                   1000.0);
        // GLib schedules the next run a period after this one started.
        running->next = now + kTimerPeriodMs * 1000;
        if (now < running->end) {
          return G_SOURCE_CONTINUE;
        }
        answer(lateness_summary(running->late_ms));
        delete running;
        return G_SOURCE_REMOVE;
      },
      run);
}

struct Waiting {
  WebKitWebView* view;
  std::function<void(bool)> loaded;
  gulong finished = 0;
  gulong failed = 0;
};

// Both handlers go before the callback runs, because WebKit reports a failed load as finished too,
// and that second signal would reach a deleted object. The callback is moved out first so that it
// outlives the deletion.
void finish(Waiting* waiting, bool failed) {
  g_signal_handler_disconnect(waiting->view, waiting->finished);
  g_signal_handler_disconnect(waiting->view, waiting->failed);
  auto loaded = std::move(waiting->loaded);
  delete waiting;
  loaded(failed);
}

void handle(Probe& probe, const std::string& line) {
  std::istringstream words(line);
  std::string request;
  words >> request;
  if (request == "wait-first") {
    // The first window may not exist yet, so this polls for a view; returning true ends only the
    // polling, while the answer comes from when_loaded().
    poll_until([] {
      auto views = all_web_views();
      if (views.empty()) {
        return false;
      }
      when_loaded(views.front(), [](bool failed) { answer(failed ? "error load failed" : "ok"); });
      return true;
    });
  } else if (request == "open") {
    std::string argument;
    words >> argument;
    probe.actions.open(argument, [&probe](WebKitWebView* view, std::string error) {
      if (view == nullptr) {
        answer("error " + error);
        return;
      }
      // Remembered before the page has loaded, so "load" can use the window even after its first
      // page failed.
      probe.last_opened = view;
      when_loaded(view, [](bool failed) { answer(failed ? "error load failed" : "ok"); });
    });
  } else if (request == "checks") {
    int count = 0;
    std::string address;
    // A missing or unreadable count becomes 0 and leaves the address empty.
    words >> count >> address;
    if (!probe.actions.checks) {
      answer("error this program has no server check");
      return;
    }
    probe.actions.checks(count, address, [] { answer("ok"); });
  } else if (request == "time-state") {
    if (!probe.actions.time_state) {
      answer("error this program has no commands");
      return;
    }
    probe.actions.time_state([](double milliseconds) {
      char text[48];
      std::snprintf(text, sizeof text, "ok %.3f", milliseconds);
      answer(text);
    });
  } else if (request == "load") {
    std::string address;
    words >> address;
    if (probe.last_opened == nullptr) {
      answer("error no window opened");
      return;
    }
    webkit_web_view_load_uri(probe.last_opened, address.c_str());
    answer("ok");
  } else if (request == "lateness") {
    int milliseconds = 0;
    words >> milliseconds;
    // A missing number reads as 0 and is raised to 100 ms as well, which leaves time for about ten
    // runs.
    measure_lateness(std::max(milliseconds, 100));
  } else {
    answer("error unknown request " + request);
  }
}

// Handles one line per call. Lines that arrive together wait in the channel's buffer, which GLib's
// watch also counts as readable input.
gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  gchar* text = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &text, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    return G_SOURCE_REMOVE;  // input closed: the driver is gone, and it ends the program
  }
  std::string line(text, length);
  g_free(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  handle(*static_cast<Probe*>(data), line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void start_probe(ProbeActions actions) {
  auto* probe = new Probe{std::move(actions)};  // lives as long as the process
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), on_input, probe);
  // The watch holds its own reference, so the channel stays open.
  g_io_channel_unref(input);
}

void when_loaded(WebKitWebView* view, std::function<void(bool failed)> loaded) {
  // A view that was never given an address is not loading either, hence the check for one. In this
  // branch the callback runs before when_loaded() returns.
  if (!webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view) != nullptr &&
      webkit_web_view_get_estimated_load_progress(view) >= 1.0) {
    loaded(false);
    return;
  }
  auto* waiting = new Waiting{view, std::move(loaded)};
  waiting->finished = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_FINISHED) {
          finish(static_cast<Waiting*>(data), false);
        }
      }),
      waiting);
  waiting->failed = g_signal_connect(
      view, "load-failed",
      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
        finish(static_cast<Waiting*>(data), true);
        // FALSE lets WebKit go on to its own handling of the error.
        return FALSE;
      }),
      waiting);
}

// The first check comes 20 ms after the call, never during it. The same function object is called
// each time, so a counter it captures keeps its value; there is no time limit here, so a caller
// that needs one must count for itself.
void poll_until(std::function<bool()> ready) {
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* check = static_cast<std::function<bool()>*>(data);
        if (!(*check)()) {
          return G_SOURCE_CONTINUE;
        }
        delete check;
        return G_SOURCE_REMOVE;
      },
      new std::function<bool()>(std::move(ready)));
}

std::vector<WebKitWebView*> all_web_views() {
  std::vector<WebKitWebView*> views;
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window != nullptr; window = window->next) {
    collect_views(GTK_WIDGET(window->data), views);
  }
  g_list_free(windows);
  return views;
}

std::string script_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Puts a backslash before quotes and backslashes, which would otherwise end or change the
    // literal: a"b becomes "a\"b".
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace verdanta::bench
