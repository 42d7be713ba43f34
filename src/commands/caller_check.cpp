/*
 * Turns the window rules' verdict on a label and address into a pass or an error, asking the shell
 * afresh on each check.
 */
#include "commands/caller_check.hpp"

#include "window_rules/view_policy.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::commands {

bool is_allowed_caller(std::string_view label, const std::optional<std::string>& address) {
  // A missing address refuses the call, and is tested first because `*address` needs a value.
  return address && window_rules::shows_selection_page(label, *address);
}

Result<void> check_caller(Context& context) {
  if (!is_allowed_caller(context.caller_label,
                         context.shell.current_address(context.caller_label))) {
    return fail(std::string(window_rules::kBridgeRefusal));
  }
  return {};
}

}  // namespace verdanta::commands
