/*
 * Fills the options of the GTK shell with the embedded pages, their content security policy and
 * the caller's window state file and automation flag, then creates the shell and returns it as a
 * ProgramShell; if creation fails, its error text is passed on.
 */
#include "main/program_shell.hpp"

#include "backends/gtk/gtk_shell.hpp"
#include "base/config.hpp"
#include "main/embedded_assets.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/app_folders.hpp"

namespace verdanta {

Result<std::unique_ptr<shell::ProgramShell>> make_program_shell(
    const std::filesystem::path& window_state_file, bool automation) {
  shell::gtk::GtkShellOptions options;
  options.application_id = std::string(config::kApplicationId);
  options.find_asset = embedded_page;
  options.content_security_policy = std::string(pages::content_security_policy());
  options.window_state_file = window_state_file;
  options.automation = automation;
  options.remove_download_leftovers = true;
  auto shell = shell::gtk::GtkShell::create(std::move(options));
  if (!shell) {
    return fail(shell.error());
  }
  return std::unique_ptr<shell::ProgramShell>(std::move(shell).value());
}

}  // namespace verdanta
