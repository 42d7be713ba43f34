#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "state/app_state.hpp"

namespace verdanta::commands {

// Deletes the browser-data folders of removed or re-trusted profiles in the background and takes
// their ids out of `pending_delete` once the folder is gone. What it cannot delete stays listed for
// the next start. Failures are never reported.
class BrowserDataCleanup {
 public:
  static constexpr std::chrono::milliseconds kPause{500};
  static constexpr int kAttempts = 20;

  // `state` must outlive every clean-up this starts: the threads are detached, and the process
  // does not wait for them at exit.
  explicit BrowserDataCleanup(AppState& state, std::chrono::milliseconds pause = kPause);

  // Starts one detached thread for the id: up to kAttempts attempts, each after a pause; once the
  // folder is gone it takes the store lock, drops the id from `pending_delete` and saves.
  void start(std::string id);

  // Blocks until every clean-up started so far has ended; for tests, which must not tear the
  // state down under a running thread.
  void wait_until_idle();

 private:
  struct Running;

  AppState& state_;
  std::chrono::milliseconds pause_;
  std::shared_ptr<Running> running_;
};

}  // namespace verdanta::commands
