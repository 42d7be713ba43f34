#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.hpp"

namespace verdanta::platform {

// One process per logon session: the first one owns a named mutex derived from the application
// id and listens on a named pipe of its user; a later start hands its records (see
// platform/hand_over.hpp) over that pipe, lets the first process come to the front, and ends.
class SingleInstance {
 public:
  // The first process's claim, or nullptr when the hand-over to a running process was made.
  // Fails with a German sentence when neither can be done.
  static Result<std::unique_ptr<SingleInstance>> claim(std::wstring_view application_id,
                                                       std::string_view hand_over);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Starts a thread of its own that calls `on_hand_over` with what each later start sent, never
  // on the UI thread; a message larger than kHandOverLimit is dropped. stop_listening (or the
  // destructor) stops and joins it.
  void listen(std::function<void(std::string message)> on_hand_over);
  void stop_listening();

 private:
  SingleInstance(void* mutex, void* first_pipe, std::wstring pipe_name);

  void* mutex_;
  void* first_pipe_;
  std::wstring pipe_name_;
  std::atomic<bool> stopping_ = false;
  std::thread listener_;
};

}  // namespace verdanta::platform
