#include "commands/open_link.hpp"

#include <optional>
#include <string>

#include "commands/open_profile.hpp"
#include "profiles/policy.hpp"
#include "url/url.hpp"
#include "window_rules/link_address.hpp"
#include "window_rules/same_server_rule.hpp"
#include "window_rules/selection_window.hpp"

namespace verdanta::commands {
namespace {

// The first saved profile whose server the address belongs to; takes the store lock.
std::optional<std::string> profile_of(AppState& state, const url::Url& address) {
  auto store = state.lock_store();
  for (const auto& profile : store->profiles) {
    if (window_rules::is_same_server(address, profile.origin)) {
      return profile.id;
    }
  }
  return std::nullopt;
}

// The selection window comes forward; an open one loads its page again, which reads the start
// values anew and with them the waiting address.
void show_selection(Context& context, bool read_again) {
  const auto& label = window_rules::kSelectionWindowLabel;
  const auto data_folder = context.state.data_folder();
  if (read_again && context.shell.has_window(label)) {
    (void)context.shell.load_address(label,
                                     window_rules::selection_window_settings(data_folder).address);
  }
  (void)window_rules::show_selection_window(context.shell, data_folder);
}

std::string message_of(const Reply& reply) {
  if (reply.value.is_string()) {
    return reply.value.get<std::string>();
  }
  return reply.value.value("message", std::string());
}

}  // namespace

Result<void> open_link(Context& context, std::string_view text) {
  // Read again here: a later start of the same user may have sent anything.
  auto address = window_rules::link_address(text);
  if (!address) {
    show_selection(context, false);
    return fail(address.error());
  }
  const auto parsed = url::parse(*address);
  if (auto admitted = profiles::origin_test(context.state.policy(), parsed->origin()); !admitted) {
    show_selection(context, false);
    return fail(admitted.error());
  }
  if (const auto id = profile_of(context.state, *parsed)) {
    const Reply opened = open_profile_window(context, *id, *address);
    if (!opened.ok) {
      show_selection(context, false);
      return fail(message_of(opened));
    }
    context.shell.request_close(window_rules::kSelectionWindowLabel);
    return {};
  }
  context.state.set_pending_address(*address);
  show_selection(context, true);
  return {};
}

}  // namespace verdanta::commands
