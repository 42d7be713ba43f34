/*
 * Asks the user modal questions next to an owner window and turns the answers into plain values.
 * The download question uses the system's save dialog through COM; the others fill a
 * TASKDIALOGCONFIG from `question_config`, two of them through `ask_between_two`. Each call blocks
 * until its dialog closes. A dialog that is closed or fails does not count as consent: the result
 * is then nothing or false.
 */
#include "backends/win32/user_questions.hpp"

// After windows.h, which they need.
#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <array>

#include "backends/win32/com_callback.hpp"
#include "base/config.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/hung_page.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::win32 {

namespace {

// The task dialog of every question: the program's name above, next to its window.
TASKDIALOGCONFIG question_config(HWND owner, const std::wstring& program_name) {
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  dialog.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  // Only the pointer is stored, so the caller's string must outlive the dialog.
  dialog.pszWindowTitle = program_name.c_str();
  return dialog;
}

// Asks `question` with two buttons; the id of the one chosen, 0 when the user closed the dialog
// or it could not be shown.
int ask_between_two(HWND owner, PCWSTR icon, const std::string& question,
                    const std::array<TASKDIALOG_BUTTON, 2>& buttons, int default_button) {
  const std::wstring text = platform::wide_from_utf8(question);
  const std::wstring program_name = platform::wide_from_utf8(config::kProgramName);
  TASKDIALOGCONFIG dialog = question_config(owner, program_name);
  dialog.pszMainIcon = icon;
  dialog.pszContent = text.c_str();
  dialog.cButtons = 2;
  dialog.pButtons = buttons.data();
  dialog.nDefaultButton = default_button;
  int chosen = 0;
  // Windows reports a dialog closed with Esc or the close box as IDCANCEL, so callers compare the
  // result with their own ids. Those start at 100, clear of the system's button ids.
  if (FAILED(TaskDialogIndirect(&dialog, &chosen, nullptr, nullptr))) {
    return 0;
  }
  return chosen;
}

}  // namespace

std::optional<std::filesystem::path> ask_download_place(HWND owner,
                                                        const std::string& proposed_name) {
  ComReference<IFileSaveDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.put())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  // Read first so that the dialog's default options stay set beside the added ones.
  // FOS_FORCEFILESYSTEM limits the choice to items of the file system, which the SIGDN_FILESYSPATH
  // request below relies on.
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_NOREADONLYRETURN |
                     FOS_PATHMUSTEXIST);
  ComReference<IShellItem> downloads;
  // Without this folder the question is still asked; the dialog then picks its own starting place.
  if (SUCCEEDED(SHGetKnownFolderItem(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, IID_IShellItem,
                                     reinterpret_cast<void**>(downloads.put())))) {
    dialog->SetFolder(downloads.get());
  }
  dialog->SetFileName(platform::wide_from_utf8(proposed_name).c_str());
  if (dialog->Show(owner) != S_OK) {
    return std::nullopt;
  }
  ComReference<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.put()))) {
    return std::nullopt;
  }
  wchar_t* path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
    return std::nullopt;
  }
  // Copied before the buffer goes: the shell allocates it and the caller has to free it.
  std::filesystem::path place(path);
  CoTaskMemFree(path);
  return place;
}

std::optional<window_rules::Decision> ask_permission(HWND owner, const std::string& question) {
  constexpr int kAllow = 100;
  constexpr int kBlock = 101;
  const std::wstring allow = platform::wide_from_utf8(window_rules::kAllowButton);
  const std::wstring block = platform::wide_from_utf8(window_rules::kBlockButton);
  // Blocking is the default, so Enter alone grants nothing. The buttons hold only pointers, so
  // both wide strings must live until the dialog has closed.
  const int chosen = ask_between_two(owner, TD_INFORMATION_ICON, question,
                                     {{{kAllow, allow.c_str()}, {kBlock, block.c_str()}}}, kBlock);
  if (chosen == kAllow) {
    return window_rules::Decision::allow;
  }
  if (chosen == kBlock) {
    return window_rules::Decision::block;
  }
  return std::nullopt;
}

bool ask_to_forget_decisions(HWND owner, const std::vector<std::string>& labels) {
  constexpr int kForget = 100;
  std::string list;
  for (const auto& label : labels) {
    // The line break goes in only once the list has text: "a" and "b" give "a\nb", with none at
    // the end.
    list += (list.empty() ? "" : "\n") + label;
  }
  const std::wstring text = platform::wide_from_utf8(list);
  const std::wstring program_name = platform::wide_from_utf8(config::kProgramName);
  const std::wstring reset = platform::wide_from_utf8(window_rules::kResetButton);
  const std::wstring title = platform::wide_from_utf8(window_rules::kSitePermissionsTitle);
  const TASKDIALOG_BUTTON buttons[] = {{kForget, reset.c_str()}};
  TASKDIALOGCONFIG dialog = question_config(owner, program_name);
  dialog.dwCommonButtons = TDCBF_CLOSE_BUTTON;
  dialog.pszMainInstruction = title.c_str();
  dialog.pszContent = text.c_str();
  dialog.cButtons = 1;
  dialog.pButtons = buttons;
  dialog.nDefaultButton = IDCLOSE;
  int chosen = 0;
  // The close button gives IDCLOSE and Esc gives IDCANCEL; only the id of the reset button means
  // yes.
  return SUCCEEDED(TaskDialogIndirect(&dialog, &chosen, nullptr, nullptr)) && chosen == kForget;
}

bool ask_to_reload_hung_page(HWND owner) {
  constexpr int kReload = 100;
  constexpr int kWait = 101;
  const std::wstring reload = platform::wide_from_utf8(window_rules::kHungPageReload);
  // Closing the dialog, or failing to show it, has the same result as waiting: the page is not
  // reloaded.
  return ask_between_two(owner, TD_WARNING_ICON, window_rules::kHungPageNotice,
                         {{{kReload, reload.c_str()}, {kWait, L"Warten"}}}, kWait) == kReload;
}

}  // namespace verdanta::shell::win32
