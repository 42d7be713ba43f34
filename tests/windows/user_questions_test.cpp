/*
 * Tests three native dialogs by really opening them: the permission question, the download place
 * and the review of site decisions. Each test goes through `answered`, which blocks the test
 * thread in the dialog while a helper thread finds that dialog by the asking thread's id and
 * presses a button, types or closes it. Results come back twice, as the dialog's return value and
 * through locals that the helper writes and the test reads only after the join. The review test
 * also compares the files on disk with the state in memory.
 */
#include "backends/win32/user_questions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/win32/view_guards.hpp"
#include "dialog_player.hpp"
#include "temp_folder.hpp"
#include "window_rules/sign_in_sites.hpp"
#include "window_rules/site_decisions_file.hpp"

// The dialogs run their own message loop on this thread; a second thread plays the user.
namespace verdanta::shell::win32 {
namespace {

// Runs `ask` on this thread while `user` answers the dialog on another.
template <class Answer>
Answer answered(const std::function<Answer()>& ask, const std::function<void(HWND)>& user) {
  // Taken before the helper starts: inside the lambda the same call would give the helper's own
  // id, and the dialog belongs to this thread.
  const DWORD asking = GetCurrentThreadId();
  std::thread playing([&] {
    // When no dialog is found, `user` is not called, so the flags and texts it would have set keep
    // their initial values and the expectations on them fail.
    if (HWND dialog = wait_for_dialog(asking)) {
      user(dialog);
    }
  });
  Answer answer = ask();
  // The join comes before the return because both callbacks work on the caller's locals by
  // reference. After it, whatever `user` wrote can be read without a lock.
  playing.join();
  return answer;
}

TEST(PermissionQuestion, TheUsersButtonDecidesAndClosingDecidesNothing) {
  const std::string question =
      "server.example m\xc3\xb6"
      "chte deinen Standort verwenden.";
  struct Case {
    const wchar_t* button;
    // Empty stands for no decision, which must stay distinct from `block`: closing the dialog may
    // not count as a refusal.
    std::optional<window_rules::Decision> expected;
  };
  for (const Case& choice :
       {Case{L"Erlauben", window_rules::Decision::allow},
        Case{L"Blockieren", window_rules::Decision::block}, Case{nullptr, std::nullopt}}) {
    bool asked_the_question = false;
    const auto decision = answered<std::optional<window_rules::Decision>>(
        [&] { return ask_permission(nullptr, question); },
        [&](HWND dialog) {
          asked_the_question =
              child_with_text(dialog, L"server.example m\u00f6chte deinen Standort verwenden.") !=
              nullptr;
          HWND button = choice.button ? child_with_text(dialog, choice.button) : nullptr;
          if (button != nullptr) {
            // Posted rather than sent, so the helper does not wait for the dialog's thread to
            // finish handling the click.
            PostMessageW(button, BM_CLICK, 0, 0);
          } else {
            PostMessageW(dialog, WM_CLOSE, 0, 0);
          }
        });
    EXPECT_EQ(decision, choice.expected) << (choice.button ? "a button" : "closed");
    EXPECT_TRUE(asked_the_question);
  }
}

TEST(DownloadPlace, TheDialogProposesTheNameAndOnlyTheUsersChoiceCounts) {
  // The dialog is a COM object of the UI thread's apartment, as in the shell.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  testing::TempFolder folder;
  const auto chosen = folder.path() / "Bericht 2026.pdf";
  // Written by the helper and compared after `answered` has joined it.
  std::wstring proposed;
  const auto place = answered<std::optional<std::filesystem::path>>(
      [&] { return ask_download_place(nullptr, "Bericht.pdf"); },
      [&](HWND dialog) {
        // The first visible edit field is taken as the file name. Its text is read before it is
        // overwritten, since it holds the name the dialog proposes.
        for (HWND child : children_of(dialog)) {
          if (class_of(child) == L"Edit" && IsWindowVisible(child)) {
            proposed = text_of(child);
            // Setting the text of a window on another thread returns only once that thread has
            // handled it, so the new path is in place before OK is posted below.
            SetWindowTextW(child, chosen.wstring().c_str());
            break;
          }
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      });
  EXPECT_EQ(proposed, L"Bericht.pdf");
  ASSERT_TRUE(place);
  // The folder is compared as a file system object, so another spelling of the same path still
  // passes. That needs an existing path, hence the name is compared separately as text.
  EXPECT_TRUE(std::filesystem::equivalent(place->parent_path(), folder.path()));
  EXPECT_EQ(place->filename(), chosen.filename());

  const auto cancelled = answered<std::optional<std::filesystem::path>>(
      [&] { return ask_download_place(nullptr, "Bericht.pdf"); },
      [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  EXPECT_EQ(cancelled, std::nullopt);
  CoUninitialize();
}

// The list shows every decision and every sign-in site the user allowed; only "Zurücksetzen"
// forgets them, in memory and in their files.
TEST(SiteDecisionsReview, OnlyResetForgetsAndTheFilesGoWithThem) {
  struct Case {
    bool with_permissions;
    const wchar_t* button;  // null: the dialog is closed
    const wchar_t* listed;
  };
  // Closing must keep everything, resetting must clear permissions and sign-in sites together, and
  // the last case resets when there are only sign-in sites and no permissions file.
  const Case cases[] = {
      {true, nullptr,
       L"Benachrichtigungen: blockiert\nKamera: erlaubt\nAnmeldung bei \u201elogin.example\u201c: "
       L"erlaubt"},
      {true, L"Zur\u00fccksetzen",
       L"Benachrichtigungen: blockiert\nKamera: erlaubt\nAnmeldung bei \u201elogin.example\u201c: "
       L"erlaubt"},
      {false, L"Zur\u00fccksetzen", L"Anmeldung bei \u201elogin.example\u201c: erlaubt"},
  };
  for (const Case& test : cases) {
    testing::TempFolder folder;
    ViewRules rules;
    rules.server_origin = "https://server.example";
    rules.permissions_file = window_rules::site_decisions_file(folder.path());
    rules.decisions = std::make_shared<window_rules::SiteDecisions>();
    if (test.with_permissions) {
      rules.decisions->set(window_rules::Permission::notifications, window_rules::Decision::block);
      rules.decisions->set(window_rules::Permission::camera, window_rules::Decision::allow);
      ASSERT_TRUE(window_rules::save_site_decisions(rules.permissions_file, *rules.decisions).ok());
    }
    const auto sites_file = window_rules::sign_in_sites_file(folder.path());
    auto sites = std::make_shared<window_rules::SignInSites>(
        std::vector<std::string>{"https://prescribed.example"}, sites_file);
    sites->allow("https://login.example/form");
    const SignInHooks sign_in = window_rules::sign_in_hooks(sites, "https://server.example");

    bool listed = false;
    // `answered` has to return a value, so the review is wrapped to give a dummy `true`, which is
    // ignored.
    answered<bool>(
        [&] {
          review_site_decisions(nullptr, rules, sign_in);
          return true;
        },
        [&](HWND dialog) {
          listed = child_with_text(dialog, test.listed) != nullptr;
          if (HWND reset = test.button ? child_with_text(dialog, test.button) : nullptr) {
            PostMessageW(reset, BM_CLICK, 0, 0);
          } else {
            PostMessageW(dialog, WM_CLOSE, 0, 0);
          }
        });
    const bool reset = test.button != nullptr;
    EXPECT_TRUE(listed) << test.with_permissions;
    // Without permissions the decisions are empty from the start, so only the first case, closed
    // with permissions set, expects them to remain.
    EXPECT_EQ(rules.decisions->empty(), reset || !test.with_permissions);
    // The file was saved only when there were permissions: it exists after case one, is gone after
    // case two, and was never written in case three.
    EXPECT_EQ(std::filesystem::exists(rules.permissions_file), test.with_permissions && !reset);
    EXPECT_EQ(sign_in.labels().empty(), reset);
    // What is prescribed stays; what the user allowed goes, also from the file.
    const std::vector<std::string> kept =
        reset ? std::vector<std::string>{"https://prescribed.example"}
              : std::vector<std::string>{"https://prescribed.example", "https://login.example"};
    EXPECT_EQ(sites->all(), kept);
    EXPECT_EQ(window_rules::SignInSites({}, sites_file).all(),
              std::vector<std::string>(kept.begin() + 1, kept.end()));
  }
}

}  // namespace
}  // namespace verdanta::shell::win32
