#include "commands/check_server.hpp"

#include "commands/manual_editing.hpp"
#include "commands/profile_lookup.hpp"

namespace verdanta::commands {

// The server check runs without a lock; the store lock is taken only for the duplicate scan.
Reply check_server(Context& context, std::string_view address) {
  if (auto allowed = check_manual_edit(context); !allowed) {
    return Reply::failure(allowed.error());
  }
  auto server = context.check.run(address);
  if (!server) {
    return Reply::failure(server.error());
  }
  {
    auto store = context.state.lock_store();
    if (auto unknown = refuse_known_server(*store, *server); !unknown) {
      return Reply::failure(unknown.error());
    }
  }
  return Reply::success({{"origin", server->origin},
                         {"name", server->name},
                         {"version", server->version},
                         {"instanceId", server->instance_id}});
}

}  // namespace verdanta::commands
