#include "commands/retired_id.hpp"

#include <utility>

#include "commands/browser_data_cleanup.hpp"
#include "windows/server_window.hpp"

namespace verdanta::commands {

void retire_id(Context& context, std::string id) {
  const auto label = windows::server_window_label(id);
  if (context.shell.has_window(label)) {
    context.shell.destroy_window(label);
  }
  context.cleanup.start(std::move(id));
}

}  // namespace verdanta::commands
