/*
 * Answers a page's permission requests from the site decisions, and lets the user take those
 * decisions back. decide_permissions registers a handler that either settles a request at once or
 * takes a deferral and posts the question to the UI, where the user's answer is stored, saved and
 * put into the waiting request. Where the rules carry a SiteDecisions object, the handler, the
 * posted questions and review_site_decisions share it, so what is forgotten in one place is gone
 * for the others too.
 */
#include "backends/win32/view_parts.hpp"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "backends/win32/com_callback.hpp"
#include "backends/win32/permission_answer.hpp"
#include "backends/win32/user_questions.hpp"
#include "url/url.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/view_policy.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::win32 {
namespace {

using window_rules::PermissionAnswer;

using PermissionRequested = ComCallback<ICoreWebView2PermissionRequestedEventHandler,
                                        IID_ICoreWebView2PermissionRequestedEventHandler,
                                        ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>;

// Rewrites the decisions file after an answer; what cannot be kept still counts until the
// window closes.
void save(const std::filesystem::path& file, const window_rules::SiteDecisions& decisions) {
  if (auto written = window_rules::save_site_decisions(file, decisions); !written) {
    std::cerr << window_rules::decisions_not_saved_text(written.error()) << '\n';
  }
}

// Anything but allow, ask included, becomes a denial.
void set_state(ICoreWebView2PermissionRequestedEventArgs* args, PermissionAnswer answer) {
  args->put_State(answer == PermissionAnswer::allow ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                    : COREWEBVIEW2_PERMISSION_STATE_DENY);
}

}  // namespace

void review_site_decisions(HWND owner, const ViewRules& rules, const SignInHooks& sign_in) {
  std::vector<std::string> labels =
      rules.decisions ? rules.decisions->labels() : std::vector<std::string>();
  if (sign_in.labels) {
    std::ranges::move(sign_in.labels(), std::back_inserter(labels));
  }
  if (labels.empty() || !ask_to_forget_decisions(owner, labels)) {
    return;
  }
  // Assigning through the pointer empties the object that the permission handler holds too;
  // putting a new object in its place would leave the handler with the old decisions.
  if (rules.decisions) {
    *rules.decisions = {};
    save(rules.permissions_file, *rules.decisions);
  }
  if (sign_in.forget) {
    sign_in.forget(std::nullopt);
  }
}

// The handler holds `services` by reference, so that must outlive it. Without rules.decisions it
// starts a set of its own, which is shared only with the questions it posts.
Result<void> decide_permissions(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                const ViewServices& services, EventTokens& tokens) {
  ComReference<PermissionRequested> requested(PermissionRequested::make(
      [owner, origin = rules.server_origin, file = rules.permissions_file,
       decisions =
           rules.decisions ? rules.decisions : std::make_shared<window_rules::SiteDecisions>(),
       &services](ICoreWebView2* sender,
                  ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
        // Our decisions file is the only record: the runtime keeps none of its own.
        ComReference<ICoreWebView2PermissionRequestedEventArgs3> args3;
        // A runtime without this interface fails the query, and the request goes on without the
        // setting.
        if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2PermissionRequestedEventArgs3,
                                           reinterpret_cast<void**>(args3.put())))) {
          args3->put_SavesInProfile(FALSE);
        }
        wchar_t* uri_text = nullptr;
        const auto uri = take_string(args->get_Uri(&uri_text), uri_text);
        // Starts as unknown, which permission_of maps to nothing, so a failed read that leaves it
        // alone names no permission.
        COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        args->get_PermissionKind(&kind);
        const auto permission = permission_of(kind);
        wchar_t* page_text = nullptr;
        const auto page = take_string(sender->get_Source(&page_text), page_text);
        // The runtime names the asking frame, so a foreign frame elsewhere in the page is no
        // reason to refuse the server's own document.
        const PermissionAnswer answer = window_rules::permission_answer(
            origin, {.page = page.value_or(""), .asking_document = uri.value_or("")}, permission,
            *decisions);
        // Past this point the answer is ask, and the code below dereferences both origin and
        // permission: permission_answer may say ask only when both are set.
        if (answer != PermissionAnswer::ask) {
          set_state(args, answer);
          return S_OK;
        }
        // Holds the request open after the handler returns, until Complete is called.
        ComReference<ICoreWebView2Deferral> deferral;
        if (HRESULT got = args->GetDeferral(deferral.put()); FAILED(got)) {
          set_state(args, PermissionAnswer::deny);
          return got;
        }
        // An origin that does not parse is shown whole.
        const auto host = url::parse(*origin);
        const std::string question =
            window_rules::permission_question(host ? host->hostname() : *origin, *permission);
        services.post_to_ui([owner, question, permission = *permission, file, decisions,
                             kept_args = keep(args), kept_deferral = keep(deferral.get())] {
          // A request answered while the dialog was open (an earlier one of the same kind) is
          // answered the same way without asking again.
          auto decision = decisions->find(permission);
          // Closing the question without an answer leaves this empty: the request is denied, but
          // nothing is stored, so the next one asks again.
          if (!decision) {
            decision = ask_permission(owner, question);
            if (decision) {
              decisions->set(permission, *decision);
              save(file, *decisions);
            }
          }
          set_state(kept_args.get(), decision == window_rules::Decision::allow
                                         ? PermissionAnswer::allow
                                         : PermissionAnswer::deny);
          // Comes after set_state, because the runtime acts on the state once the deferral
          // completes.
          kept_deferral->Complete();
        });
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_PermissionRequested,
                    &ICoreWebView2::remove_PermissionRequested, requested.get());
}

}  // namespace verdanta::shell::win32
