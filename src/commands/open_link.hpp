#pragma once

#include <string_view>

#include "base/result.hpp"
#include "commands/context.hpp"

namespace verdanta::commands {

// Where an address from the command line or a later start leads, on the command runtime: the
// saved server whose origin it has opens it in its window (opened after the same check as from
// the selection page, or brought forward); an address of no saved server waits in the selection
// window's add field, to be checked and added as any address. Fails with the sentence of the
// address rules, of the administrator's policy or of the opening, and then shows the selection
// window. Waits for the UI thread; holds no lock while it waits for the network.
Result<void> open_link(Context& context, std::string_view text);

}  // namespace verdanta::commands
