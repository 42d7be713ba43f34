#pragma once

#include <gio/gio.h>

namespace verdanta::shell::gtk {

// A connection to the session or system bus of our own, made at once (the local bus answers
// within moments, and a connection still being made could not be left behind when the windows
// go). Unlike the process's shared connection it never ends the program when the bus closes it.
// Null without such a bus; the caller owns the reference.
GDBusConnection* connect_own_bus(GBusType type);

}  // namespace verdanta::shell::gtk
