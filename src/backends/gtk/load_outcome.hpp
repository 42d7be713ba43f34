#pragma once

#include <cstdint>

#include "shell/shell.hpp"

// GLib's error type, kept out of this header's users' way.
typedef struct _GError GError;

namespace verdanta::shell::gtk {

// The engine-neutral status of a failed load as WebKit reports it.
WebErrorStatus web_error_status(const GError& error);
// The same for a failed certificate check; `flags` are GTlsCertificateFlags.
WebErrorStatus certificate_error_status(std::uint32_t flags);

}  // namespace verdanta::shell::gtk
