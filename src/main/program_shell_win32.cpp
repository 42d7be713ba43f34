#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include <iostream>

#include "backends/win32/missing_runtime_dialog.hpp"
#include "backends/win32/win32_shell.hpp"
#include "base/config.hpp"
#include "main/embedded_assets.hpp"
#include "main/program_shell.hpp"
#include "pages/embedded_pages.hpp"
#include "platform/hand_over.hpp"
#include "platform/windows/link_scheme.hpp"
#include "platform/windows/single_instance.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/link_address.hpp"

namespace verdanta {
namespace {

std::filesystem::path this_program() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// "verdanta:" links start this program, for this user, wherever it was installed or unpacked;
// a failure costs only the links and is said on the error output.
void register_links() {
  const std::string_view scheme =
      window_rules::kLinkScheme.substr(0, window_rules::kLinkScheme.size() - 1);
  if (auto registered = platform::register_link_scheme(
          platform::wide_from_utf8(scheme), platform::wide_from_utf8(config::kProgramName),
          this_program());
      !registered) {
    std::cerr << registered.error() << '\n';
  }
}

class Win32FirstInstance final : public FirstInstance {
 public:
  explicit Win32FirstInstance(std::unique_ptr<platform::SingleInstance> instance)
      : instance_(std::move(instance)) {}

  Result<std::unique_ptr<shell::ProgramShell>> make_shell(
      const std::filesystem::path& window_state_file, bool) override {
    // The system groups the windows and notifications under the application id, the one the
    // installer's Start-menu shortcut carries, however the program was started. Without it they
    // only fall under an id derived from the program's path.
    (void)SetCurrentProcessExplicitAppUserModelID(
        platform::wide_from_utf8(config::kApplicationId).c_str());
    auto loader = shell::win32::WebView2Loader::load();
    if (!loader) {
      return fail(loader.error());
    }
    shell::win32::Win32ShellOptions options;
    options.find_asset = embedded_page;
    options.content_security_policy = std::string(pages::content_security_policy());
    options.window_state_file = window_state_file;
    options.single_instance = instance_.get();
    auto shell = shell::win32::Win32Shell::create(
        *loader, shell::win32::show_missing_runtime_dialog, std::move(options));
    if (!shell) {
      return fail(shell.error());
    }
    return std::unique_ptr<shell::ProgramShell>(std::move(shell).value());
  }

 private:
  std::unique_ptr<platform::SingleInstance> instance_;
};

}  // namespace

Result<std::unique_ptr<FirstInstance>> claim_first_instance(
    const std::vector<std::string>& command_line, const std::optional<std::string>& open_address) {
  auto instance = platform::SingleInstance::claim(
      platform::wide_from_utf8(config::kApplicationId),
      platform::encode_hand_over({command_line, std::nullopt, open_address}));
  if (!instance) {
    return fail(instance.error());
  }
  if (*instance == nullptr) {
    return std::unique_ptr<FirstInstance>();
  }
  register_links();
  return std::unique_ptr<FirstInstance>(
      std::make_unique<Win32FirstInstance>(std::move(instance).value()));
}

}  // namespace verdanta
