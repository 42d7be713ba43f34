#pragma once

#include <deque>
#include <optional>
#include <string>

namespace verdanta::window_rules {

// The most matches the find bar counts; beyond it, it only says that there are more.
inline constexpr unsigned kMaxCountedMatches = 1000;

// Where the find bar stands among the matches of its search text. A new search stands on its
// first match; stepping forward or back goes round the count. The engine answers every search and
// every step, in order, and the count is in the answer to the search; answers to searches that a
// newer one has replaced, and to steps, say nothing about it. Steps taken before the count came
// still count.
class FindPosition {
 public:
  // A new search text; an empty one ends the search and asks the engine nothing.
  void search(bool empty_text);
  // A step, and whether to ask the engine for it: only while there is a search.
  bool next();
  bool previous();
  // The engine's answer to the oldest unanswered search or step, with the matches it found.
  void answered(unsigned matches);

  // "1 von 3", "Keine Treffer", "Mehr als 1000 Treffer"; "" with no search or no count yet.
  std::string status() const;
  // Whether the search text is nowhere on the page.
  bool nothing_found() const { return matches_ == 0U; }

 private:
  bool searching_ = false;
  std::deque<bool> unanswered_;  // true for a search, false for a step
  std::optional<unsigned> matches_;
  long long steps_ = 0;  // forward minus back since the search, counted or not
};

}  // namespace verdanta::window_rules
