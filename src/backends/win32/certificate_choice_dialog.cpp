/*
 * Shows a modal list of certificate labels and returns the index of the chosen one.
 * `ask_certificate` builds the template and lends the procedure a local `Choosing`; the procedure
 * fills the list from it and writes the selection back before ending the dialog.
 */
#include "backends/win32/certificate_choice_dialog.hpp"

#include "backends/win32/dialog_template.hpp"
#include "platform/windows/wide_text.hpp"
#include "window_rules/sign_in_texts.hpp"

namespace verdanta::shell::win32 {
namespace {

constexpr int kQuestion = 200;

// Lives on the stack of `ask_certificate` while the modal dialog runs; `labels` is borrowed from
// its caller.
struct Choosing {
  const std::vector<std::string>* labels;
  std::optional<std::size_t> chosen;
};

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    const auto* choosing = reinterpret_cast<const Choosing*>(lparam);
    for (const std::string& label : *choosing->labels) {
      // The list box has no LBS_SORT, so entries keep the order of `labels` and a list index is
      // also a label index. The box copies the text, so the temporary string may go.
      SendDlgItemMessageW(dialog, kCertificateList, LB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(platform::wide_from_utf8(label).c_str()));
    }
    // Selects the first entry, so that OK without a click chooses index 0.
    SendDlgItemMessageW(dialog, kCertificateList, LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) {
    return FALSE;
  }
  auto* choosing = reinterpret_cast<Choosing*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // A double click on an entry counts as OK; the list box reports it only because it is created
  // with LBS_NOTIFY.
  const bool picked = LOWORD(wparam) == kCertificateList && HIWORD(wparam) == LBN_DBLCLK;
  if (LOWORD(wparam) == IDOK || picked) {
    const LRESULT selected = SendDlgItemMessageW(dialog, kCertificateList, LB_GETCURSEL, 0, 0);
    // With nothing selected, `chosen` stays empty, and the caller gets the same result as after a
    // cancel, though the dialog ends with IDOK.
    if (selected != LB_ERR) {
      choosing->chosen = static_cast<std::size_t>(selected);
    }
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return ended_by_cancel(dialog, wparam) ? TRUE : FALSE;
}

}  // namespace

std::optional<std::size_t> ask_certificate(HWND owner, const std::string& host,
                                           const std::vector<std::string>& labels) {
  using platform::wide_from_utf8;
  DialogTemplate dialog(wide_from_utf8(window_rules::certificate_heading(host)), 260, 150);
  dialog.add(kStaticClass, SS_LEFT | SS_NOPREFIX, kQuestion, 10, 8, 240, 20,
             wide_from_utf8(window_rules::store_certificate_question(host)));
  dialog.add(kListBoxClass, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
             kCertificateList, 10, 32, 240, 84, L"");
  dialog.add(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 120, 126, 62, 14,
             wide_from_utf8(window_rules::kUseCertificateButton));
  dialog.add(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 188, 126, 62, 14,
             wide_from_utf8(window_rules::kCancelButton));
  Choosing choosing{&labels, std::nullopt};
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner, procedure,
                              reinterpret_cast<LPARAM>(&choosing)) != IDOK) {
    return std::nullopt;
  }
  return choosing.chosen;
}

}  // namespace verdanta::shell::win32
