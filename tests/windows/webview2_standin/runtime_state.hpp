#pragma once

#include "com_object.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace standin {

class View;

// How a top-level load ends, as the test chose it.
struct LoadOutcome {
  bool success = true;
  COREWEBVIEW2_WEB_ERROR_STATUS web_error_status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  int http_status = 200;
};

// What the stand-in knows across all its objects; the UI thread only.
struct RuntimeState {
  std::optional<std::wstring> runtime_version = L"131.0.2903.40";
  HRESULT environment_fault = S_OK;
  HRESULT controller_fault = S_OK;
  // While set, made controllers wait in `held` for the test to let them go.
  bool hold_controllers = false;
  // Whether a navigation cancelled in NavigationStarting still raises NavigationCompleted (as
  // cancelled); the documentation leaves it open.
  bool cancelled_navigations_complete = false;
  std::vector<std::function<void()>> held;
  // While set, scripts added for new documents wait in `held_scripts` for the test.
  bool hold_scripts = false;
  std::vector<std::function<void()>> held_scripts;
  // The newest ICoreWebView2_N the views answer: an older runtime lacks the later ones.
  int interface_version = 24;
  // How deep the stand-in is in raising events: the shell's handlers run while it is above 0.
  int raising = 0;
  std::map<std::wstring, LoadOutcome> outcomes;
  std::map<std::wstring, std::wstring> redirects;
  // By id, in the order made; null once a view has gone.
  std::vector<View*> views;
  // The handlers added and not yet removed, by view id, named after their event.
  std::map<int, std::multiset<std::string>> live_handlers;
  std::vector<std::string> journal;
};

RuntimeState& state();

// Adds a line to what the test reads: "view 3: Navigate https://…".
void note(const std::string& line);
std::string view_name(int id);

// Runs `task` later, from this thread's message loop, never inside the caller.
void post(std::function<void()> task);

std::string utf8(const std::wstring& text);
std::string utf8(LPCWSTR text);
// A copy the caller frees with CoTaskMemFree, as the SDK's getters hand out.
HRESULT give_string(const std::wstring& text, LPWSTR* out);

// An event's handlers, counted by name against the view `view_id` from add_* to remove_*.
template <class Handler>
class EventSource {
 public:
  EventSource(std::string name, int view_id) : name_(std::move(name)), view_id_(view_id) {}
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  // A handler that was never removed stays counted: the test sees it.
  ~EventSource() {
    for (auto& [token, handler] : handlers_) {
      handler->lpVtbl->Release(handler);
    }
  }

  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) {
      return E_POINTER;
    }
    handler->lpVtbl->AddRef(handler);
    token->value = next_token();
    handlers_.emplace(token->value, handler);
    state().live_handlers[view_id_].insert(name_);
    return S_OK;
  }
  HRESULT remove(EventRegistrationToken token) {
    const auto found = handlers_.find(token.value);
    if (found == handlers_.end()) {
      note(view_name(view_id_) + ": remove_" + name_ + " with an unknown token");
      return S_OK;
    }
    found->second->lpVtbl->Release(found->second);
    handlers_.erase(found);
    auto& live = state().live_handlers[view_id_];
    live.erase(live.find(name_));
    return S_OK;
  }
  // Calls every handler added before the event, in the order added; one added or removed by a
  // handler counts from the next event on.
  template <class Sender, class Args>
  void raise(Sender* sender, Args* args) {
    std::vector<Ref<Handler>> called;
    for (const auto& [token, handler] : handlers_) {
      called.emplace_back(handler);
    }
    ++state().raising;
    for (const auto& handler : called) {
      handler->lpVtbl->Invoke(handler.get(), sender, args);
    }
    --state().raising;
  }
  bool empty() const { return handlers_.empty(); }

 private:
  static INT64 next_token() {
    static INT64 last = 0;
    return ++last;
  }

  std::string name_;
  int view_id_;
  std::map<INT64, Handler*> handlers_;
};

}  // namespace standin
