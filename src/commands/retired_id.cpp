#include "commands/retired_id.hpp"

#include <utility>

#include "commands/browser_data_cleanup.hpp"
#include "windows/server_window.hpp"

namespace verdanta::commands {

void close_retired_window(Context& context, std::string_view id) {
  const auto label = windows::server_window_label(id);
  if (context.shell.has_window(label)) {
    context.shell.destroy_window(label);
  }
}

void retire_id(Context& context, std::string id) {
  close_retired_window(context, id);
  context.cleanup.start(std::move(id));
}

}  // namespace verdanta::commands
