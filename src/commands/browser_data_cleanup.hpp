#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "state/app_state.hpp"

namespace verdanta::commands {

// Deletes the browser-data folders of removed or re-trusted profiles in the background and takes
// their ids out of `pending_delete` once the folder is gone. What it cannot delete, or has not
// deleted when it stops, stays listed for the next start. Failures are never reported.
class BrowserDataCleanup {
 public:
  static constexpr std::chrono::milliseconds kPause{500};
  static constexpr int kAttempts = 20;

  // `state` must outlive this.
  explicit BrowserDataCleanup(AppState& state, std::chrono::milliseconds pause = kPause);
  // Stops every clean-up at its next pause and joins its thread.
  ~BrowserDataCleanup();
  BrowserDataCleanup(const BrowserDataCleanup&) = delete;
  BrowserDataCleanup& operator=(const BrowserDataCleanup&) = delete;

  // Starts one thread for the id, owned by this: up to kAttempts attempts, each after a pause;
  // once the folder is gone it takes the store lock, drops the id from `pending_delete` and saves.
  void start(std::string id);

  // Blocks until every clean-up started so far has ended; for tests, which must not tear the
  // state down under a running thread.
  void wait_until_idle();

 private:
  void clean_up(const std::stop_token& stop, const std::string& id);

  AppState& state_;
  const std::chrono::milliseconds pause_;
  std::mutex lock_;
  std::condition_variable_any wake_;  // a pause ends early when its thread is asked to stop
  std::condition_variable idle_;
  int running_ = 0;
  std::list<std::jthread> threads_;
};

}  // namespace verdanta::commands
