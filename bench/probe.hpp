#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

// A probe inside a benchmarked program, driven line by line on standard input by
// `bench/whole_program.py`. Each request is answered with one line on standard output, "ok …" or
// "error …", once it is done:
//
//   wait-first           the first web view's page has finished loading
//   open ARGUMENT        opens a server window (the program says what the argument is) and
//                        answers once its page has finished loading
//   checks N ADDRESS     starts N server checks of ADDRESS at once and answers once they are
//                        under way
//   load ADDRESS         starts loading ADDRESS in the window opened last and answers at once
//   time-state           the time the selection page waits for one `state` call: "ok MS"
//   lateness MS          for MS milliseconds, a timer on the UI thread that asks to run every
//                        10 ms notes how late each run is: "ok P50 P99 MAX RUNS", in ms
//
// Everything runs on the UI thread, in the program's own main loop.
namespace verdanta::bench {

struct ProbeActions {
  // Opens a server window for the argument; calls `opened` with its view, or with nullptr and
  // an error text.
  std::function<void(const std::string& argument,
                     std::function<void(WebKitWebView*, std::string error)> opened)>
      open;
  // Starts `count` server checks of `address`, then calls `started`; empty when the program has
  // none.
  std::function<void(int count, const std::string& address, std::function<void()> started)> checks;
  // Calls `timed` with the milliseconds one `state` call took; empty when the program has none.
  std::function<void(std::function<void(double milliseconds)> timed)> time_state;
};

// Watches standard input from the default main context; call before the main loop runs.
void start_probe(ProbeActions actions);

// Calls `loaded` once the view's page has finished loading (at once if it already has).
void when_loaded(WebKitWebView* view, std::function<void(bool failed)> loaded);

// Calls `ready` every 20 ms until it returns true.
void poll_until(std::function<bool()> ready);

// The web views of all top-level windows, in no particular order.
std::vector<WebKitWebView*> all_web_views();

// A JavaScript string literal of the text.
std::string script_string(const std::string& text);

}  // namespace verdanta::bench
