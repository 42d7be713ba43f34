#include "commands/retired_id.hpp"

#include <utility>

#include "commands/browser_data_cleanup.hpp"
#include "window_rules/server_window.hpp"

namespace verdanta::commands {

namespace {

// Destroys the window without asking it to close: it has nothing left to save.
void close_retired_window(Context& context, std::string_view id) {
  const auto label = window_rules::server_window_label(id);
  if (context.shell.has_window(label)) {
    context.shell.destroy_window(label);
  }
}

}  // namespace

Reply end_retirement(Context& context, std::string_view id,
                     const std::optional<std::string>& save_error, nlohmann::ordered_json result) {
  close_retired_window(context, id);
  if (save_error) {
    return Reply::failure(*save_error);
  }
  context.cleanup.start(std::string(id));
  return Reply::success(std::move(result));
}

}  // namespace verdanta::commands
