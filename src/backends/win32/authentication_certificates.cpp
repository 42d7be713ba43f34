/*
 * Answers a server's request for a client certificate in two stages. The event handler marks the
 * request handled, checks who asks, collects the acceptable certificates and takes a deferral,
 * then returns. A task posted to the UI thread later shows the dialog, sets the selection and
 * completes the deferral. The certificates, the arguments and the deferral are held by counted
 * references from the first stage to the second.
 */
#include "backends/win32/authentication_certificates.hpp"

#include <string>
#include <vector>

#include "backends/win32/certificate_choice_dialog.hpp"
#include "backends/win32/com_callback.hpp"
#include "url/url.hpp"
#include "window_rules/client_certificate_choice.hpp"
#include "window_rules/sign_in_texts.hpp"

namespace verdanta::shell::win32 {
namespace {

using ClientCertificateRequested =
    ComCallback<ICoreWebView2ClientCertificateRequestedEventHandler,
                IID_ICoreWebView2ClientCertificateRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2ClientCertificateRequestedEventArgs*>;

using Certificates = std::vector<std::shared_ptr<ICoreWebView2ClientCertificate>>;

// Whether the host that asks may be answered in the page `view` shows, and is not a proxy on
// the way.
bool asked_by_page(ICoreWebView2* view, ICoreWebView2ClientCertificateRequestedEventArgs* args,
                   const std::optional<std::string>& origin, const FrameNotes& frames,
                   std::string& host) {
  wchar_t* text = nullptr;
  const auto asking = take_string(args->get_Host(&text), text);
  int port = 0;
  // Starts as TRUE and a failed get_IsProxy refuses as well, so a request counts as direct only
  // when the runtime says so.
  BOOL proxy = TRUE;
  if (!origin || !asking || FAILED(args->get_Port(&port)) || FAILED(args->get_IsProxy(&proxy)) ||
      proxy) {
    return false;
  }
  const auto parsed = url::parse("https://" + *asking + ":" + std::to_string(port) + "/");
  host = *asking;
  return parsed &&
         window_rules::may_ask_for_client_certificate(parsed->origin(), shown_page(view, frames));
}

Certificates trusted_certificates(ICoreWebView2ClientCertificateRequestedEventArgs* args) {
  Certificates found;
  ComReference<ICoreWebView2ClientCertificateCollection> list;
  UINT32 count = 0;
  if (FAILED(args->get_MutuallyTrustedCertificates(list.put())) || !list ||
      FAILED(list->get_Count(&count))) {
    return found;
  }
  for (UINT32 at = 0; at < count; ++at) {
    ComReference<ICoreWebView2ClientCertificate> certificate;
    // An entry that can't be fetched is skipped, so a position in `found` may differ from the
    // runtime's index. `keep` adds a reference, because `certificate` releases its own at the end
    // of each round.
    if (SUCCEEDED(list->GetValueAtIndex(at, certificate.put())) && certificate) {
      found.push_back(keep(certificate.get()));
    }
  }
  return found;
}

std::string label_of(ICoreWebView2ClientCertificate* certificate) {
  wchar_t* name = nullptr;
  const auto display = take_string(certificate->get_DisplayName(&name), name);
  wchar_t* issuer_text = nullptr;
  const auto issuer = take_string(certificate->get_Issuer(&issuer_text), issuer_text);
  return window_rules::certificate_label(display.value_or(""), issuer.value_or(""));
}

}  // namespace

Result<void> answer_client_certificates(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                        const ViewServices& services,
                                        std::shared_ptr<const FrameNotes> frames,
                                        EventTokens& tokens) {
  ComReference<ICoreWebView2_5> asking_view;
  // Unlike a missing selection later, a view without this interface is an error for the caller,
  // and no handler is registered.
  if (auto got = checked(
          view->QueryInterface(IID_ICoreWebView2_5, reinterpret_cast<void**>(asking_view.put())));
      !got) {
    return got;
  }
  // `services` is captured by reference and used at each request, so it must outlive the handler;
  // `frames` is shared and kept alive by it.
  ComReference<ClientCertificateRequested> requested(ClientCertificateRequested::make(
      [owner, origin = rules.server_origin, frames, &services](
          ICoreWebView2* sender, ICoreWebView2ClientCertificateRequestedEventArgs* args) {
        // Handled without a selection: the request goes on without a certificate.
        args->put_Handled(TRUE);
        std::string host;
        if (!asked_by_page(sender, args, origin, *frames, host)) {
          return S_OK;
        }
        Certificates certificates = trusted_certificates(args);
        ComReference<ICoreWebView2Deferral> deferral;
        // Without a deferral the event ends when the handler returns, and the request goes on with
        // no certificate. An empty list takes this way too, so no empty dialog appears.
        if (certificates.empty() || FAILED(args->GetDeferral(deferral.put()))) {
          return S_OK;
        }
        // The choice waits for the user: never inside the runtime's handler.
        services.post_to_ui([owner, host, certificates = std::move(certificates),
                             kept_args = keep(args), kept_deferral = keep(deferral.get())] {
          // Labels are built in the order of `certificates`, so the dialog's index fits both:
          // choosing 1 selects `certificates[1]`.
          std::vector<std::string> labels;
          for (const auto& certificate : certificates) {
            labels.push_back(label_of(certificate.get()));
          }
          if (const auto chosen = ask_certificate(owner, host, labels)) {
            kept_args->put_SelectedCertificate(certificates[*chosen].get());
          }
          // Runs after a cancelled choice too, since the request waits until the deferral is
          // completed. The selection has to be set before this.
          kept_deferral->Complete();
        });
        return S_OK;
      }));
  return tokens.add(asking_view.get(), &ICoreWebView2_5::add_ClientCertificateRequested,
                    &ICoreWebView2_5::remove_ClientCertificateRequested, requested.get());
}

}  // namespace verdanta::shell::win32
