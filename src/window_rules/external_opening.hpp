#pragma once

#include "shell/shell.hpp"
#include "url/url.hpp"

namespace verdanta::window_rules {

// What the error output says, before the reason, when an address could not be handed over.
inline constexpr const char* kOpeningFailed = "Adresse konnte nicht geöffnet werden: ";

// Whether the address has one of the schemes the desktop is given: http, https, mailto, tel.
bool can_open_externally(const url::Url& address);

// The address as the desktop is given it. A mailto: address keeps only the fields that fill in a
// message (to, cc, bcc, subject, body, in-reply-to, whatever their case or escaping); the others,
// attach= and the like, could make a mail program attach a local file. Other addresses stay.
url::Url address_for_desktop(const url::Url& address);

// Hands an http, https, mailto or tel address, as address_for_desktop has it, to the user's
// default application; every other scheme is dropped silently. A failure only goes to the
// standard error stream.
void open_externally(shell::Shell& shell, const url::Url& address);

}  // namespace verdanta::window_rules
