#pragma once

#include <windows.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "backends/win32/com_callback.hpp"
#include "base/result.hpp"

namespace verdanta::shell::win32 {

// The event handlers added to one view, each removed with its token when the view goes: the
// runtime would otherwise keep them, and what they hold, for as long as it keeps the view.
// UI thread only.
class EventTokens {
 public:
  EventTokens() = default;
  EventTokens(const EventTokens&) = delete;
  EventTokens& operator=(const EventTokens&) = delete;
  ~EventTokens() { remove_all(); }

  // Adds `handler` with `source`'s `adder` and keeps the token for `remover`; fails with the
  // runtime's text.
  template <class Source, class Handler>
  Result<void> add(Source* source, HRESULT (Source::*adder)(Handler*, EventRegistrationToken*),
                   HRESULT (Source::*remover)(EventRegistrationToken),
                   std::type_identity_t<Handler>* handler) {
    EventRegistrationToken token{};
    if (auto added = checked((source->*adder)(handler, &token)); !added) {
      return added;
    }
    removals_.emplace_back([kept = keep(source), remover, token] { ((*kept).*remover)(token); });
    return {};
  }

  void remove_all() {
    for (const auto& removal : removals_) {
      removal();
    }
    removals_.clear();
  }

 private:
  std::vector<std::function<void()>> removals_;
};

}  // namespace verdanta::shell::win32
