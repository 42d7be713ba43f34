/*
 * Plain functions with which a test steers and inspects a simulated WebView2 runtime. The setters
 * write into the one shared `state()`, the page actions look up a view by its id and call the
 * matching method on it, and the queries read the state back. Text leaves through `copy_out` into
 * a buffer of the caller's. A test typically starts from `standin_reset`, sets faults, outcomes or
 * holds, plays page actions and then reads the journal.
 */
#include "standin_control.h"

#include <cstring>

#include "web_view.hpp"

namespace standin {
namespace {

// An id is the view's index in `state().views`. An id outside the list gives null and leaves no
// trace in the journal, which suits the queries; page actions go through `page_of` instead.
View* find_view(int id) {
  const auto& views = state().views;
  return id >= 0 && static_cast<std::size_t>(id) < views.size()
             ? views[static_cast<std::size_t>(id)]
             : nullptr;
}

// For a page action on a view that does not exist: the journal says so, the test fails on it.
View* page_of(int id) {
  View* view = find_view(id);
  if (view == nullptr) {
    note("there is no " + view_name(id));
  }
  return view;
}

// Returns the size the whole text needs including its terminator, even if less was copied, so a
// caller can ask with a null buffer first. With "abc" and a size of 3, "ab" and the terminator are
// written and 4 is returned; a result above `size` means the text was cut.
int copy_out(const std::string& text, char* out, int size) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (out != nullptr && size > 0) {
    const std::size_t count =
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
  }
  return needed;
}

// A null pointer from the C side becomes an empty string, because constructing a `std::wstring`
// from null is not allowed.
std::wstring text(const wchar_t* value) {
  return value == nullptr ? std::wstring() : std::wstring(value);
}

}  // namespace
}  // namespace standin

using namespace standin;

// Puts the settings and the journal back to their starting values. Held completions are dropped
// here, not posted, unlike when a hold is lifted. The views and their live handlers are left
// alone, so neither the view count nor the handler queries start again from zero.
void standin_reset(void) {
  RuntimeState& kept = state();
  kept.runtime_version = L"131.0.2903.40";
  kept.environment_fault = S_OK;
  kept.controller_fault = S_OK;
  kept.hold_controllers = false;
  kept.cancelled_navigations_complete = false;
  kept.held.clear();
  kept.hold_scripts = false;
  kept.held_scripts.clear();
  kept.interface_version = 24;
  kept.outcomes.clear();
  kept.redirects.clear();
  kept.journal.clear();
}

// Null is not an empty version but the absence of one, stored as `std::nullopt`.
void standin_set_runtime_version(const wchar_t* version) {
  state().runtime_version =
      version == nullptr ? std::nullopt : std::optional<std::wstring>(version);
}

void standin_fail_environment(HRESULT result) {
  state().environment_fault = result;
}

void standin_fail_controller(HRESULT result) {
  state().controller_fault = result;
}

// Lifting the hold posts what was held, in the order of the list, and then empties it. The clear
// is needed because the entries have been moved from and must not be posted a second time. Setting
// the hold again leaves entries already waiting untouched.
void standin_hold_controllers(BOOL hold) {
  state().hold_controllers = hold != FALSE;
  if (!state().hold_controllers) {
    for (auto& complete : state().held) {
      post(std::move(complete));
    }
    state().held.clear();
  }
}

void standin_set_interface_version(int version) {
  state().interface_version = version;
}

// Works like the hold on controllers, with its own flag and list, so a test can delay either one
// alone.
void standin_hold_scripts(BOOL hold) {
  state().hold_scripts = hold != FALSE;
  if (!state().hold_scripts) {
    for (auto& added : state().held_scripts) {
      post(std::move(added));
    }
    state().held_scripts.clear();
  }
}

void standin_complete_cancelled_navigations(BOOL complete) {
  state().cancelled_navigations_complete = complete != FALSE;
}

// Outcomes are keyed by the address as given, and a second call for the same address replaces the
// first.
void standin_set_load_outcome(const wchar_t* uri, BOOL success, int web_error_status,
                              int http_status) {
  state().outcomes[text(uri)] = {
      success != FALSE, static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(web_error_status), http_status};
}

// Each address has one target: setting it again overwrites the earlier redirect.
void standin_set_redirect(const wchar_t* from, const wchar_t* to) {
  state().redirects[text(from)] = text(to);
}

// As in the other page actions, a view that does not exist turns the call into a journal entry.
// Comparing with FALSE makes any nonzero BOOL count as true.
void standin_page_navigates(int view, const wchar_t* uri, BOOL user_initiated) {
  if (View* page = page_of(view)) {
    page->navigate(text(uri), user_initiated != FALSE);
  }
}

void standin_page_opens_window(int view, const wchar_t* uri, BOOL user_initiated) {
  if (View* page = page_of(view)) {
    page->open_window(text(uri), user_initiated != FALSE);
  }
}

void standin_page_posts_message(int view, const wchar_t* source, const wchar_t* message,
                                BOOL as_string) {
  if (View* page = page_of(view)) {
    page->post_message(text(source), text(message), as_string != FALSE);
  }
}

void standin_page_requests_resource(int view, const wchar_t* uri, int resource_context) {
  if (View* page = page_of(view)) {
    page->request_resource(text(uri),
                           static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(resource_context));
  }
}

void standin_page_requests_permission(int view, const wchar_t* uri, int permission_kind,
                                      BOOL user_initiated) {
  if (View* page = page_of(view)) {
    page->request_permission(text(uri), static_cast<COREWEBVIEW2_PERMISSION_KIND>(permission_kind),
                             user_initiated != FALSE);
  }
}

void standin_page_starts_download(int view, const wchar_t* uri, const wchar_t* suggested_path) {
  if (View* page = page_of(view)) {
    page->start_download(text(uri), text(suggested_path));
  }
}

void standin_page_closes_window(int view) {
  if (View* page = page_of(view)) {
    page->close_window();
  }
}

void standin_page_frame_navigates(int view, const wchar_t* frame_origin, const wchar_t* uri,
                                  BOOL user_initiated) {
  if (View* page = page_of(view)) {
    page->navigate_frame(text(frame_origin), text(uri), user_initiated != FALSE);
  }
}

void standin_page_launches_scheme(int view, const wchar_t* uri, const wchar_t* initiating_origin,
                                  BOOL user_initiated) {
  if (View* page = page_of(view)) {
    page->launch_external_scheme(text(uri), text(initiating_origin), user_initiated != FALSE);
  }
}

void standin_page_asks_basic_authentication(int view, const wchar_t* uri,
                                            const wchar_t* challenge) {
  if (View* page = page_of(view)) {
    page->ask_basic_authentication(text(uri), text(challenge));
  }
}

// `trusted` holds one name per line. For "CN=A\nCN=B" the first round takes positions 0 to 4 and
// goes on at 5; the second finds no newline, so `std::min` turns npos into the length 9, and 10
// ends the loop. Null or empty text gives no names, and a trailing newline adds no empty one.
void standin_page_asks_client_certificate(int view, const wchar_t* host, int port,
                                          const wchar_t* trusted) {
  std::vector<std::wstring> names;
  const std::wstring lines = text(trusted);
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = std::min(lines.find(L'\n', at), lines.size());
    names.push_back(lines.substr(at, end - at));
    at = end + 1;
  }
  if (View* page = page_of(view)) {
    page->ask_client_certificate(text(host), port, names);
  }
}

// `raising` is a count rather than a flag, so the answer stays TRUE until it is back at zero.
BOOL standin_raising_event(void) {
  return state().raising > 0 ? TRUE : FALSE;
}

int standin_view_count(void) {
  return static_cast<int>(state().views.size());
}

// Null also answers an unknown id, without a journal entry.
HWND standin_view_parent(int view) {
  const View* found = find_view(view);
  return found == nullptr ? nullptr : found->parent();
}

// A view without an entry has no live handlers, so zero is returned; `find` avoids creating an
// entry just by asking.
int standin_live_handlers(int view) {
  const auto found = state().live_handlers.find(view);
  return found == state().live_handlers.end() ? 0 : static_cast<int>(found->second.size());
}

// An unknown view reads as an empty source: the buffer gets just the terminator and the result is
// 1.
int standin_view_source(int view, char* out, int size) {
  const View* found = find_view(view);
  return copy_out(found == nullptr ? std::string() : utf8(found->source()), out, size);
}

// Every name ends with a newline, the last one included, and a name held twice appears twice if
// the container has it twice.
int standin_live_handler_names(int view, char* out, int size) {
  std::string names;
  if (const auto found = state().live_handlers.find(view); found != state().live_handlers.end()) {
    for (const std::string& name : found->second) {
      names += name + "\n";
    }
  }
  return copy_out(names, out, size);
}

// Lines come in journal order, each ended by a newline. Reading does not clear them;
// `standin_clear_journal` does that and keeps all settings.
int standin_journal(char* out, int size) {
  std::string lines;
  for (const std::string& line : state().journal) {
    lines += line + "\n";
  }
  return copy_out(lines, out, size);
}

void standin_clear_journal(void) {
  state().journal.clear();
}
