#pragma once

#include <span>
#include <string>

namespace verdanta::shell::gtk {

// Lets the engine's network processes answer a Negotiate (Kerberos) challenge only for
// `origins`, each with its port: the engine would otherwise answer every https site with the
// user's ticket. It reads the list when a network process starts, so this runs before the first
// window loads anything, and a list the user set in the environment stays as it is. With no
// origins, no site gets the ticket.
void limit_negotiate_to(std::span<const std::string> origins);

}  // namespace verdanta::shell::gtk
