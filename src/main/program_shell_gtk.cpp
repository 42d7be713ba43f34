/*
 * Claims the single instance on Linux and, once this process holds it, builds the GTK shell.
 * claim_first_instance prepares a private folder, tries the claim there and wraps a successful one
 * in a GtkFirstInstance; make_shell later gives that claim's listening socket to the shell. The
 * claim therefore comes first, and its object has to be kept while the shell runs.
 */
#include <cstdlib>

#include "backends/gtk/gtk_shell.hpp"
#include "base/config.hpp"
#include "main/embedded_assets.hpp"
#include "main/program_shell.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/app_folders.hpp"
#include "platform/linux/single_instance.hpp"
#include "platform/private_folder.hpp"

namespace verdanta {
namespace {

// The lock and socket of the single-instance facility live in a private folder of ours in the
// session's runtime folder, which ends with the login session; without one, in the roaming
// folder.
Result<std::filesystem::path> instance_folder() {
  // An unset, empty or relative value falls through to the roaming folder; `/run/user/1000` yields
  // that path with the application id appended. Starts that arrive at different folders do not
  // meet at the same lock.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && std::filesystem::path(runtime).is_absolute()) {
    return std::filesystem::path(runtime) / config::kApplicationId;
  }
  return platform::roaming_folder();
}

class GtkFirstInstance final : public FirstInstance {
 public:
  explicit GtkFirstInstance(platform::PrimaryInstance instance) : instance_(std::move(instance)) {}

  Result<std::unique_ptr<shell::ProgramShell>> make_shell(
      const std::filesystem::path& window_state_file, bool automation) override {
    shell::gtk::GtkShellOptions options;
    options.application_id = std::string(config::kApplicationId);
    options.find_asset = embedded_page;
    options.content_security_policy = std::string(pages::content_security_policy());
    options.window_state_file = window_state_file;
    options.automation = automation;
    options.remove_download_leftovers = true;
    options.hand_over_socket = instance_.listening_socket();
    auto shell = shell::gtk::GtkShell::create(std::move(options));
    if (!shell) {
      return fail(shell.error());
    }
    return std::unique_ptr<shell::ProgramShell>(std::move(shell).value());
  }

 private:
  // Held as long as this object lives; run_client declares the object before the shell, so the
  // shell is destroyed first.
  platform::PrimaryInstance instance_;
};

}  // namespace

Result<std::unique_ptr<FirstInstance>> claim_first_instance(
    const std::vector<std::string>& command_line, const std::optional<std::string>& open_address) {
  auto folder = instance_folder();
  if (!folder) {
    return fail(folder.error());
  }
  if (auto made = platform::make_private_folder(*folder); !made) {
    return fail(made.error());
  }
  auto instance = platform::claim_single_instance(
      *folder, std::string(config::kApplicationId),
      {command_line, platform::activation_token_from_environment(), open_address});
  if (!instance) {
    return fail(instance.error());
  }
  std::optional<platform::PrimaryInstance> held = std::move(instance).value();
  if (!held) {
    // A null pointer in a successful Result means that another process holds the instance;
    // run_client tests for it and returns 0.
    return std::unique_ptr<FirstInstance>();
  }
  return std::unique_ptr<FirstInstance>(std::make_unique<GtkFirstInstance>(std::move(*held)));
}

}  // namespace verdanta
