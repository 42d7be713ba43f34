#pragma once

namespace verdanta::window_rules {

// What a window says when its page's process stops answering, and the one way out it offers:
// the page loaded again in a process of its own.
inline constexpr const char* kHungPageNotice = "Die Seite reagiert nicht.";
inline constexpr const char* kHungPageReload = "Neu laden";

}  // namespace verdanta::window_rules
