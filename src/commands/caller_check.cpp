#include "commands/caller_check.hpp"

#include "url/url.hpp"
#include "window_rules/asset_address.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta::commands {

bool is_allowed_caller(std::string_view label, const std::optional<std::string>& address) {
  if (label != window_rules::kSelectionWindowLabel || !address) {
    return false;
  }
  const auto url = url::parse(*address);
  return url && window_rules::is_asset_address(*url);
}

Result<void> check_caller(Context& context) {
  if (!is_allowed_caller(context.caller_label,
                         context.shell.current_address(context.caller_label))) {
    return fail("Nicht erlaubt.");
  }
  return {};
}

}  // namespace verdanta::commands
