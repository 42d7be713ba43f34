#pragma once

#include "shell/shell.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {

// Whether the address has one of the schemes the desktop is given: http, https, mailto, tel.
bool can_open_externally(const url::Url& address);

// Hands an http, https, mailto or tel address to the user's default application; every other
// scheme is dropped silently. A failure only goes to the standard error stream.
void open_externally(shell::Shell& shell, const url::Url& address);

}  // namespace verdanta::window_rules
