#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <glib.h>

#include "platform/linux/single_instance.hpp"

namespace verdanta::shell::gtk {

// Listens on the single-instance socket from the UI thread's main loop without ever waiting on a
// peer: each later start's message is read piece by piece as it arrives, a peer of another user
// is refused at once, and one that sends too much or takes too long is dropped without effect.
class HandOverWatch {
 public:
  // Called on the UI thread for each complete hand-over, with what the later start sent.
  using Handler = std::function<void(platform::HandOver hand_over)>;

  HandOverWatch(int listening_socket, Handler on_hand_over);
  HandOverWatch(const HandOverWatch&) = delete;
  HandOverWatch& operator=(const HandOverWatch&) = delete;
  // Stops listening and drops the connections still being read.
  ~HandOverWatch();

 private:
  struct Connection {
    HandOverWatch* watch = nullptr;
    int fd = -1;
    std::string received;
    guint reader = 0;
    guint time_limit = 0;
  };

  static gboolean on_incoming(gint socket, GIOCondition, gpointer self);
  static gboolean on_readable(gint fd, GIOCondition, gpointer connection);
  static gboolean on_time_limit(gpointer connection);
  void end(Connection& connection, bool complete);

  Handler on_hand_over_;
  guint listening_ = 0;
  std::map<int, Connection> connections_;  // by descriptor
};

}  // namespace verdanta::shell::gtk
