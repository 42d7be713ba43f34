#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "window_rules/site_permissions.hpp"

namespace verdanta::shell::win32 {

// Asks where a download goes, proposing `proposed_name` in the user's download folder; nothing
// when the user cancels or the dialog cannot be shown. An existing file is replaced only after
// the dialog has asked about it.
std::optional<std::filesystem::path> ask_download_place(HWND owner,
                                                        const std::string& proposed_name);

// Asks `question` with the buttons "Erlauben" and "Blockieren"; nothing when the user closes the
// dialog without choosing, or it cannot be shown.
std::optional<window_rules::Decision> ask_permission(HWND owner, const std::string& question);

// Lists the user's decisions for a server, one `labels` line each, with "Zurücksetzen" and a
// close button; true when the user chose to forget them.
bool ask_to_forget_decisions(HWND owner, const std::vector<std::string>& labels);

// Says that the page of `owner` does not answer and offers to load it again ("Neu laden") or to
// wait; true for loading it again.
bool ask_to_reload_hung_page(HWND owner);

}  // namespace verdanta::shell::win32
