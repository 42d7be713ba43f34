/*
 * Puts two modal questions to the user, where to save a download and whether to grant a
 * permission, and returns the answer as an optional. A cancelled dialog and a failed system call
 * both give nullopt, so callers need one path for "no answer". Both calls block until the dialog
 * closes, and the save dialog needs COM initialised on the calling thread.
 */
#include "shell/win32/user_questions.hpp"

// After windows.h, which they need.
#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/windows/wide_text.hpp"
#include "shell/win32/com_callback.hpp"

namespace verdanta::shell::win32 {

std::optional<std::filesystem::path> ask_download_place(HWND owner,
                                                        const std::string& proposed_name) {
  ComReference<IFileSaveDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.put())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The dialog's default options are read first and extended, not replaced. FOS_FORCEFILESYSTEM
  // limits the choice to items that have a file path, which the SIGDN_FILESYSPATH request below
  // depends on.
  dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_NOREADONLYRETURN |
                     FOS_PATHMUSTEXIST);
  ComReference<IShellItem> downloads;
  if (SUCCEEDED(SHGetKnownFolderItem(FOLDERID_Downloads, KF_FLAG_DEFAULT, nullptr, IID_IShellItem,
                                     reinterpret_cast<void**>(downloads.put())))) {
    // Without a Downloads folder the dialog still opens, in a folder of its own choosing.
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
  std::filesystem::path place(path);
  // The shell allocated this string, so it is freed with the COM allocator, after the path has
  // copied it.
  CoTaskMemFree(path);
  return place;
}

std::optional<windows::Decision> ask_permission(HWND owner, const std::string& question) {
  constexpr int kAllow = 100;
  constexpr int kBlock = 101;
  // config stores bare pointers to this text and to the buttons, so both must live until the
  // dialog returns.
  const std::wstring text = platform::wide_from_utf8(question);
  const TASKDIALOG_BUTTON buttons[] = {{kAllow, L"Erlauben"}, {kBlock, L"Blockieren"}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = L"Verdanta";
  config.pszMainIcon = TD_INFORMATION_ICON;
  config.pszContent = text.c_str();
  config.cButtons = 2;
  config.pButtons = buttons;
  // Pressing Enter straight away blocks; allowing takes a deliberate choice.
  config.nDefaultButton = kBlock;
  int chosen = 0;
  if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) {
    return std::nullopt;
  }
  if (chosen == kAllow) {
    return windows::Decision::allow;
  }
  if (chosen == kBlock) {
    return windows::Decision::block;
  }
  // Escape or the close box yields IDCANCEL, which matches neither button: the user decided
  // nothing.
  return std::nullopt;
}

}  // namespace verdanta::shell::win32
