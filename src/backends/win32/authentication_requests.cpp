/*
 * Answers HTTP Basic requests of a view from the Credential Manager or from the user. The request
 * handler first decides whether the origin may ask at all and counts the attempt, then tries a
 * kept sign-in, and otherwise takes a deferral and posts the dialog to the UI thread. That task
 * answers or cancels, stores the sign-in if wished, and completes the deferral. A second handler
 * clears the counts when new content loads; both share one map of attempts per origin.
 */
#include "backends/win32/authentication_requests.hpp"

#include <iostream>
#include <map>

#include "backends/win32/authentication_dialog.hpp"
#include "backends/win32/authentication_store.hpp"
#include "backends/win32/com_callback.hpp"
#include "url/url.hpp"
#include "window_rules/http_login.hpp"
#include "window_rules/page_origins.hpp"
#include "window_rules/sign_in_texts.hpp"

namespace verdanta::shell::win32 {
namespace {

using BasicAuthenticationRequested =
    ComCallback<ICoreWebView2BasicAuthenticationRequestedEventHandler,
                IID_ICoreWebView2BasicAuthenticationRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2BasicAuthenticationRequestedEventArgs*>;
using ContentLoading = ComCallback<ICoreWebView2ContentLoadingEventHandler,
                                   IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                   ICoreWebView2ContentLoadingEventArgs*>;

// The answers given to each origin since the view's last document; after kLoginAsks in a row the
// page shows what the server says to the last one.
using Attempts = std::map<std::string, int>;

// Puts the sign-in into the event's response object. If that object can't be had, the request is
// cancelled, so it doesn't go on without an answer. Used both inside the handler and from the
// posted task.
void respond(ICoreWebView2BasicAuthenticationRequestedEventArgs* args,
             const SignInAnswer& sign_in) {
  ComReference<ICoreWebView2BasicAuthenticationResponse> response;
  if (FAILED(args->get_Response(response.put())) || !response) {
    args->put_Cancel(TRUE);
    return;
  }
  response->put_UserName(sign_in.user_name.c_str());
  response->put_Password(sign_in.password.c_str());
}

}  // namespace

Result<void> answer_basic_authentication(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                         const ViewServices& services,
                                         std::shared_ptr<FrameNotes> frames,
                                         std::function<std::vector<std::string>()> sign_in_sites,
                                         EventTokens& tokens) {
  ComReference<ICoreWebView2_10> asking_view;
  if (auto got = checked(
          view->QueryInterface(IID_ICoreWebView2_10, reinterpret_cast<void**>(asking_view.put())));
      !got) {
    return got;
  }
  // Owned jointly by the two handlers below, since both outlive this call.
  auto attempts = std::make_shared<Attempts>();
  ComReference<BasicAuthenticationRequested> requested(BasicAuthenticationRequested::make(
      [owner, server = rules.server_origin, label = rules.label, &services, frames, attempts,
       sign_in_sites = std::move(sign_in_sites)](
          ICoreWebView2* sender, ICoreWebView2BasicAuthenticationRequestedEventArgs* args) {
        wchar_t* text = nullptr;
        const auto uri = take_string(args->get_Uri(&text), text);
        const auto parsed = uri ? url::parse(*uri) : std::nullopt;
        wchar_t* source = nullptr;
        const auto shown = take_string(sender->get_Source(&source), source);
        // The order matters: `server` and the parsed values are tested before they are
        // dereferenced, and the count is raised last, so a request refused by the rule uses up no
        // attempt. If `kLoginAsks` were 3, the fourth permitted request from an origin would be
        // cancelled. `sign_in_sites` is asked anew each time, and an unset function counts as no
        // sites.
        if (!server || !parsed || !shown ||
            !window_rules::may_ask_for_login(
                {.origin = parsed->origin(), .realm = {}, .for_proxy = false},
                {*shown, frames->foreign_frame}, *server,
                sign_in_sites ? sign_in_sites() : std::vector<std::string>()) ||
            ++(*attempts)[parsed->origin()] > window_rules::kLoginAsks) {
          return args->put_Cancel(TRUE);
        }
        const std::wstring target = sign_in_target(label, parsed->origin());
        // Read on repeated requests too, because its user name then fills the dialog. With a kept
        // sign-in, request 1 is answered from the store and request 2 shows the dialog, so the
        // kept answer uses up one of the allowed attempts.
        auto kept = read_sign_in(target);
        // A kept sign-in answers once; asked again, it was not right.
        if (kept && (*attempts)[parsed->origin()] == 1) {
          respond(args, *kept);
          return S_OK;
        }
        wchar_t* challenge_text = nullptr;
        const auto challenge = take_string(args->get_Challenge(&challenge_text), challenge_text);
        // The realm stays empty when the challenge can't be read or names none; the dialog is
        // shown all the same.
        SignInQuestion question{
            parsed->hostname(),
            challenge ? window_rules::challenge_realm(*challenge) : std::nullopt,
            kept ? kept->user_name : std::wstring()};
        ComReference<ICoreWebView2Deferral> deferral;
        // Without a deferral the arguments can't be answered after the handler returns, so the
        // request is cancelled here rather than shown to the user.
        if (FAILED(args->GetDeferral(deferral.put()))) {
          return args->put_Cancel(TRUE);
        }
        // The dialog waits for the user: never inside the runtime's handler.
        services.post_to_ui([owner, target, question = std::move(question), kept_args = keep(args),
                             kept_deferral = keep(deferral.get())] {
          const auto answer = ask_sign_in(owner, question);
          if (!answer) {
            kept_args->put_Cancel(TRUE);
          } else {
            // The request is answered before anything is stored, so a failure of the Credential
            // Manager is only logged and does not stop the sign-in.
            respond(kept_args.get(), *answer);
            if (answer->remember) {
              if (auto kept_now = keep_sign_in(target, *answer); !kept_now) {
                std::cerr << "Die Anmeldung konnte nicht gespeichert werden: " << kept_now.error()
                          << '\n';
              }
            }
          }
          // Reached after an answer and after a cancel; until then the runtime holds the request
          // open. The response or the cancel must already be set.
          kept_deferral->Complete();
        });
        return S_OK;
      }));
  // If this fails, the counting handler is not registered either, as it would have nothing to
  // reset.
  if (auto added =
          tokens.add(asking_view.get(), &ICoreWebView2_10::add_BasicAuthenticationRequested,
                     &ICoreWebView2_10::remove_BasicAuthenticationRequested, requested.get());
      !added) {
    return added;
  }
  // A new document starts the count again.
  ComReference<ContentLoading> loading(
      ContentLoading::make([attempts](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        attempts->clear();
        return S_OK;
      }));
  return tokens.add(view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
                    loading.get());
}

}  // namespace verdanta::shell::win32
