/*
 * Decides whether profiles may be edited by hand, first by who is calling, then by the policy's
 * form; a refused caller never learns the policy's sentence.
 */
#include "commands/manual_editing.hpp"

#include <type_traits>
#include <variant>

#include "commands/caller_check.hpp"

namespace verdanta::commands {

Result<void> manual_editing_allowed(const profiles::Policy& policy) {
  return std::visit(
      [](const auto& form) -> Result<void> {
        using Form = std::decay_t<decltype(form)>;
        if constexpr (std::is_same_v<Form, profiles::PrescribedServer>) {
          return fail(std::string(profiles::kAddressPrescribedMessage));
        } else if constexpr (std::is_same_v<Form, profiles::FaultyPolicy>) {
          return fail(form.message);
        } else {
          // Every form not named above lands here, so an alternative added to the policy would
          // permit editing.
          return {};
        }
      },
      policy);
}

Result<void> check_manual_edit(Context& context) {
  if (auto allowed = check_caller(context); !allowed) {
    return allowed;
  }
  return manual_editing_allowed(context.state.policy());
}

}  // namespace verdanta::commands
