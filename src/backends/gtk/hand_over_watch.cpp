/*
 * Receives the messages of later starts from a listening socket, through main loop callbacks and
 * non-blocking reads. An accepted peer gets two sources, a reader and a time limit; whichever
 * finishes the connection removes the other and calls end(), which closes and erases it. Only a
 * message completed by the peer's close reaches the handler.
 */
#include "backends/gtk/hand_over_watch.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/single_instance.hpp"

namespace verdanta::shell::gtk {

namespace {

// A later start sends a few hundred bytes at once and closes; anything slower is not one.
constexpr guint kHandOverSeconds = 5;

}  // namespace

HandOverWatch::HandOverWatch(int listening_socket, Handler on_hand_over)
    : on_hand_over_(std::move(on_hand_over)),
      listening_(g_unix_fd_add(listening_socket, G_IO_IN, on_incoming, this)) {}

HandOverWatch::~HandOverWatch() {
  g_source_remove(listening_);
  for (auto& [fd, connection] : connections_) {
    g_source_remove(connection.reader);
    g_source_remove(connection.time_limit);
    close(fd);
  }
}

gboolean HandOverWatch::on_incoming(gint socket, GIOCondition, gpointer self) {
  auto* watch = static_cast<HandOverWatch*>(self);
  const int fd = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    return G_SOURCE_CONTINUE;
  }
  if (!platform::peer_is_same_user(fd)) {
    close(fd);
    return G_SOURCE_CONTINUE;
  }
  // The sources below keep the address of this entry. A std::map does not move its entries when
  // others come and go, so it holds until end() erases it.
  Connection& connection = watch->connections_[fd];
  connection.watch = watch;
  connection.fd = fd;
  connection.reader = g_unix_fd_add(fd, G_IO_IN, on_readable, &connection);
  connection.time_limit = g_timeout_add_seconds(kHandOverSeconds, on_time_limit, &connection);
  return G_SOURCE_CONTINUE;
}

gboolean HandOverWatch::on_readable(gint fd, GIOCondition, gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return G_SOURCE_CONTINUE;
    }
    if (got > 0) {
      connection.received.append(buffer, static_cast<std::size_t>(got));
    }
    // Checked after the append, so `received` can pass the limit by one buffer at most, 4096
    // bytes.
    if (got > 0 && connection.received.size() <= platform::kHandOverLimit) {
      continue;
    }
    // The end of the message, a read error, or more than a hand-over ever holds.
    g_source_remove(connection.time_limit);
    // `connection` is gone after this call. The running source is not removed by hand; its return
    // value does that.
    connection.watch->end(connection, got == 0);
    return G_SOURCE_REMOVE;
  }
}

gboolean HandOverWatch::on_time_limit(gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  g_source_remove(connection.reader);
  connection.watch->end(connection, false);
  return G_SOURCE_REMOVE;
}

// The hand-over counts only when the later start said all it had to say and closed.
void HandOverWatch::end(Connection& connection, bool complete) {
  close(connection.fd);
  platform::HandOver hand_over =
      complete ? platform::decode_hand_over(connection.received) : platform::HandOver{};
  // Decoding comes first because this destroys `received`. The closed descriptor's number may be
  // given out again, so the entry must be gone before the handler can run the main loop.
  connections_.erase(connection.fd);
  if (complete) {
    on_hand_over_(std::move(hand_over));
  }
}

}  // namespace verdanta::shell::gtk
