/*
 * Answers a view's requests for a client certificate or its PIN from what the context's Choices
 * hold, or by asking the user. on_authenticate picks the way: a PIN dialog, the certificate
 * already in use, the choice kept on file, or the list of certificates. A choice that cannot be
 * loaded leads back to the list. A Pending carries the request through dialogs and worker threads,
 * and its `ended` flag sees to it that the request is settled once. A refusal leaves the host on
 * the view, where on_load_failed picks it up to explain the failed load.
 */
#include "backends/gtk/client_certificate_request.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backends/gtk/client_certificate_dialog.hpp"
#include "backends/gtk/frame_watch.hpp"
#include "backends/gtk/object_state.hpp"
#include "backends/gtk/token_certificates.hpp"
#include "window_rules/client_certificate_choice.hpp"

namespace verdanta::shell::gtk {

namespace {

using window_rules::ClientCertificateChoice;

// The host whose certificate request a view's waiting load was refused for.
struct RefusedHost {
  std::string host;
};

// The choices of one window's context, and the certificates its hosts were given this session,
// so that a new connection is answered without asking again.
struct Choices {
  std::filesystem::path file;
  // What is written to `file`: where each host's certificate is found, not the certificate itself,
  // which is loaded again in a new session.
  window_rules::ClientCertificateChoices kept;
  std::map<std::string, GTlsCertificate*, std::less<>> in_use;  // owned references
  std::map<std::string, std::string, std::less<>> token_of;     // the host's token, for its PIN
  // May be empty; set by watch_client_certificates.
  std::function<void()> changed;

  ~Choices() {
    for (auto& [host, certificate] : in_use) {
      g_object_unref(certificate);
    }
  }

  // Drops the loaded certificate together with the choice. If it stayed in `in_use`,
  // on_authenticate would go on answering with it without asking. Does not write the file: callers
  // follow up with save, once for several hosts.
  void forget(const std::string& host) {
    kept.forget(host);
    if (const auto found = in_use.find(host); found != in_use.end()) {
      g_object_unref(found->second);
      in_use.erase(found);
    }
    token_of.erase(host);
  }

  // `changed` runs whatever came of writing the file, since the choices in memory are different
  // either way.
  void save() {
    (void)window_rules::save_client_certificates(file, kept);
    if (changed) {
      changed();
    }
  }
};

// nullptr for a context that was not given to keep_client_certificates; callers check for it.
Choices* choices_of(WebKitWebContext* context) {
  return ObjectState<Choices>::of(context);
}

// One request of the engine while the user is asked; ends with the request or the view.
struct Pending {
  WebKitAuthenticationRequest* request;  // owned reference
  WebKitWebView* view;                   // weak: nullptr once the view is gone
  Choices* choices;
  std::string host;
  // The dialog open at the moment, for on_request_cancelled to destroy; nullptr between two
  // dialogs and while a worker runs.
  GtkWidget* dialog = nullptr;
  // Set as soon as the request is answered, refused or cancelled by the engine; from then on it
  // must not be answered again.
  bool ended = false;

  Pending(WebKitAuthenticationRequest* given, WebKitWebView* shown_in, Choices* kept,
          std::string asking)
      : request(WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(given))),
        view(shown_in),
        choices(kept),
        host(std::move(asking)) {
    // GObject keeps the address of `view` and writes nullptr there when the view goes. A Pending
    // must therefore stay where it was made, which is why it cannot be copied.
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    if (view != nullptr) {
      // Without this, a view that outlives the Pending would later write into freed memory.
      g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
    }
    g_object_unref(request);
  }
};

using PendingPtr = std::shared_ptr<Pending>;

GtkWindow* window_of(const Pending& pending) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(pending.view));
  // A view outside any window is its own toplevel, hence the check; the dialog then opens without
  // a parent.
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// A certificate is asked for in a TLS handshake, so the origin is the https one of the host.
std::string origin_of(WebKitAuthenticationRequest* request) {
  const char* given = webkit_authentication_request_get_host(request);
  std::string host = given != nullptr ? given : "";
  if (host.find(':') != std::string::npos) {
    host = "[" + host + "]";
  }
  return "https://" + host + ":" + std::to_string(webkit_authentication_request_get_port(request));
}

// The view's load that waits on this request ends; the page then says why.
void refuse(Pending& pending) {
  if (std::exchange(pending.ended, true)) {
    return;
  }
  if (pending.view != nullptr) {
    // Noted before the cancel, because the cancel is what ends the load and on_load_failed then
    // looks for this host.
    ObjectState<RefusedHost>::attach(pending.view, pending.host);
  }
  webkit_authentication_request_cancel(pending.request);
}

void answer(Pending& pending, GTlsCertificate* certificate) {
  if (std::exchange(pending.ended, true)) {
    return;
  }
  auto& in_use = pending.choices->in_use[pending.host];
  // For a host already in use, on_authenticate passes the very pointer stored here. Releasing it
  // first could free the certificate before the new reference is taken, so an equal pointer is
  // left alone. A new host starts as nullptr and just gains a reference.
  if (in_use != certificate) {
    if (in_use != nullptr) {
      g_object_unref(in_use);
    }
    in_use = G_TLS_CERTIFICATE(g_object_ref(certificate));
  }
  // Without persistence the engine does not store the credential; later requests of the host are
  // answered from `in_use`.
  WebKitCredential* credential =
      webkit_credential_new_for_certificate(certificate, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
  webkit_authentication_request_authenticate(pending.request, credential);
  webkit_credential_free(credential);
}

// Called once the certificate has been loaded, so a choice that failed is not kept. A host whose
// kept choice is the same causes no write and no `changed`.
void remember(Pending& pending, const ClientCertificateChoice& choice) {
  auto& choices = *pending.choices;
  if (choices.kept.find(pending.host) != choice && choices.kept.set(pending.host, choice)) {
    choices.save();
  }
}

// Runs `work` on a worker thread, then `done` with what it made on the UI thread: the token
// modules may wait on a card reader.
template <typename Made>
void off_the_ui_thread(std::function<Made()> work, std::function<void(Made)> done) {
  struct Job {
    std::function<Made()> work;
    std::function<void(Made)> done;
    std::optional<Made> made;
  };
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
        // `made` is filled by now: the worker stores it before it returns the task's result, which
        // is what triggers this callback.
        job->done(std::move(*job->made));
      },
      nullptr);
  g_task_set_task_data(task, new Job{std::move(work), std::move(done), std::nullopt},
                       [](gpointer job) { delete static_cast<Job*>(job); });
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    job->made = job->work();
    g_task_return_boolean(running, TRUE);
  });
  // The running task holds its own reference, and the job is deleted along with the task.
  g_object_unref(task);
}

// Declared ahead because the ways form a circle: choose leads through show_list to use and
// use_file, which come back here when a choice fails.
void choose(const PendingPtr& pending);

void use_file(const PendingPtr& pending, const ClientCertificateChoice& choice,
              const std::string& problem) {
  // The question names the file without its folders: "/a/b/card.p12" becomes "card.p12".
  const auto name = std::filesystem::path(choice.location).filename().string();
  pending->dialog =
      ask_for_secret(window_of(*pending), window_rules::certificate_password_question(name),
                     problem, [pending, choice](std::optional<std::string> password) {
                       // The answered dialog destroys itself after this callback. Cleared first,
                       // so that on_request_cancelled does not destroy it again and a follow-up
                       // dialog opened below can take its place.
                       pending->dialog = nullptr;
                       if (!password || pending->ended) {
                         refuse(*pending);
                         return;
                       }
                       GError* error = nullptr;
                       GTlsCertificate* certificate = g_tls_certificate_new_from_file_with_password(
                           choice.location.c_str(), password->c_str(), &error);
                       // Before the branches, so that the password is overwritten whether or not
                       // the file could be opened.
                       std::fill(password->begin(), password->end(), '\0');
                       if (certificate == nullptr) {
                         // A file that is gone or unreadable is chosen anew; else the password was
                         // wrong.
                         const bool unreadable = error->domain == G_FILE_ERROR;
                         g_error_free(error);
                         if (unreadable) {
                           choose(pending);
                         } else {
                           // Opens a new dialog with the problem above the question, and does so
                           // again until the password fits or the user cancels.
                           use_file(pending, choice, window_rules::wrong_password_text());
                         }
                         return;
                       }
                       remember(*pending, choice);
                       answer(*pending, certificate);
                       // answer took its own reference for `in_use`, so the one from loading is
                       // released here.
                       g_object_unref(certificate);
                     });
}

// A token's certificate that cannot be had (the card is out) is chosen anew.
void use(const PendingPtr& pending, const ClientCertificateChoice& choice) {
  if (choice.source == ClientCertificateChoice::Source::file) {
    use_file(pending, choice, "");
    return;
  }
  // The choice holds just the certificate's URI; that of its private key is derived from it. Where
  // none can be derived, the user chooses again.
  const auto key = window_rules::private_key_uri(choice.location);
  if (!key) {
    choose(pending);
    return;
  }
  // The worker gets its own copies of both URIs, since `choice` may be gone before it runs. A null
  // certificate stands for failure, whatever the cause.
  off_the_ui_thread<GTlsCertificate*>(
      [certificate = choice.location, key = *key] {
        return g_tls_certificate_new_from_pkcs11_uris(certificate.c_str(), key.c_str(), nullptr);
      },
      [pending, choice](GTlsCertificate* certificate) {
        if (certificate == nullptr) {
          choose(pending);
          return;
        }
        // Stored before the request is answered, because the engine's request for the PIN may
        // follow and ask_pin names the token by this label.
        pending->choices->token_of.insert_or_assign(pending->host,
                                                    window_rules::token_label(choice.location));
        remember(*pending, choice);
        // Does nothing if the request ended while the worker was loading; the choice is kept all
        // the same.
        answer(*pending, certificate);
        g_object_unref(certificate);
      });
}

void show_list(const PendingPtr& pending, const std::vector<TokenCertificate>& certificates) {
  // The list arrives from a worker, so the view may have gone or the load been stopped meanwhile.
  // No dialog may open in either case.
  if (pending->view == nullptr) {
    refuse(*pending);
    return;
  }
  if (pending->ended) {
    return;
  }
  pending->dialog = ask_for_certificate(window_of(*pending), pending->host, certificates,
                                        [pending](std::optional<ClientCertificateChoice> choice) {
                                          pending->dialog = nullptr;
                                          if (!choice || pending->ended) {
                                            refuse(*pending);
                                          } else {
                                            use(pending, *choice);
                                          }
                                        });
}

// Reads the tokens anew each time, so a card put in after a failed try shows up in the next list.
void choose(const PendingPtr& pending) {
  off_the_ui_thread<std::vector<TokenCertificate>>(
      list_token_certificates,
      [pending](std::vector<TokenCertificate> certificates) { show_list(pending, certificates); });
}

void ask_pin(const PendingPtr& pending) {
  const auto token = pending->choices->token_of.find(pending->host);
  // No label is known when the host's certificate did not come through use in this session; the
  // question then names the host.
  const std::string name =
      token != pending->choices->token_of.end() ? token->second : pending->host;
  // A retry means that the PIN given before was not accepted, so the dialog says so.
  const bool again = webkit_authentication_request_is_retry(pending->request);
  pending->dialog = ask_for_secret(
      window_of(*pending), window_rules::certificate_pin_question(name),
      again ? window_rules::wrong_pin_text() : "", [pending](std::optional<std::string> pin) {
        pending->dialog = nullptr;
        if (!pin || pending->ended) {
          refuse(*pending);
          return;
        }
        // Settled here and not through answer, which deals in certificates: a PIN leaves `in_use`
        // as it is.
        pending->ended = true;
        WebKitCredential* credential = webkit_credential_new_for_certificate_pin(
            pin->c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
        // Only after the credential is made, which reads the PIN from this string.
        std::fill(pin->begin(), pin->end(), '\0');
        webkit_authentication_request_authenticate(pending->request, credential);
        webkit_credential_free(credential);
      });
}

// The engine gave up on the request (the load stopped, the view went): its dialog goes too.
void on_request_cancelled(WebKitAuthenticationRequest*, gpointer data) {
  // The lock fails once no dialog or worker holds the Pending any more, and then there is nothing
  // left to close.
  const auto pending = static_cast<std::weak_ptr<Pending>*>(data)->lock();
  if (!pending) {
    return;
  }
  // Set before the dialog is destroyed: its "destroy" reports nothing to the callback, which calls
  // refuse, and refuse must find the request ended so that it neither cancels it nor notes a
  // refused host.
  pending->ended = true;
  if (GtkWidget* dialog = std::exchange(pending->dialog, nullptr)) {
    gtk_widget_destroy(dialog);
  }
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  const auto scheme = webkit_authentication_request_get_scheme(request);
  if (scheme != WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED &&
      scheme != WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED) {
    // FALSE passes the other schemes on to the next handler of "authenticate".
    return FALSE;
  }
  Choices* choices = choices_of(webkit_web_view_get_context(view));
  const auto page = shown_page(view);
  if (choices == nullptr || !page ||
      !window_rules::may_ask_for_client_certificate(origin_of(request), *page)) {
    // Cancelled directly and not through refuse, so no host is noted on the view and this refusal
    // adds no explanation page.
    webkit_authentication_request_cancel(request);
    return TRUE;
  }
  const char* host = webkit_authentication_request_get_host(request);
  // Shared by the callbacks of dialogs and workers; the last one to go releases the request. When
  // the certificate in use answers at once, it ends with this function.
  auto pending = std::make_shared<Pending>(request, view, choices, host ? host : "");
  // Weak: the request must not keep alive what holds a reference to it.
  g_signal_connect_data(
      request, "cancelled", G_CALLBACK(on_request_cancelled), new std::weak_ptr<Pending>(pending),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Pending>*>(data); },
      GConnectFlags(0));
  // The PIN comes first, since its host usually has a certificate in use already, which would be
  // the wrong answer. Next comes `in_use`, before the kept choice: with a kept file, the first
  // connection of a session asks for the password and the second is answered from `in_use` without
  // a dialog.
  if (scheme == WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED) {
    ask_pin(pending);
  } else if (const auto in_use = choices->in_use.find(pending->host);
             in_use != choices->in_use.end()) {
    answer(*pending, in_use->second);
  } else if (const auto kept = choices->kept.find(pending->host)) {
    use(pending, *kept);
  } else {
    choose(pending);
  }
  return TRUE;
}

// A cancelled load shows nothing of its own; one that lacked a certificate says so.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  // Taken off the view whatever the error, so that a refusal does not explain a later, unrelated
  // failure.
  const auto refused_host = ObjectState<RefusedHost>::take(view);
  const bool refused = refused_host != nullptr && uri != nullptr &&
                       g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  if (refused) {
    // The text contains the host and goes into HTML, so markup characters in it are escaped.
    gchar* text = g_markup_escape_text(
        window_rules::certificate_refused_text(refused_host->host).c_str(), -1);
    const std::string html = std::string("<!doctype html><meta charset=utf-8><title>") +
                             "Anmeldung mit Zertifikat</title><p>" + text + "</p>";
    g_free(text);
    // Loaded in place of `uri`, so the view keeps the address of the page that failed and a reload
    // tries it again.
    webkit_web_view_load_alternate_html(view, html.c_str(), uri, nullptr);
  }
  // TRUE marks the failure as handled; FALSE leaves other failures to the remaining handlers.
  return refused;
}

}  // namespace

void keep_client_certificates(WebKitWebContext* context, const std::filesystem::path& file) {
  // The values follow the order of the fields in Choices: the file, what was read from it, two
  // empty maps and no `changed` yet.
  ObjectState<Choices>::attach(context, file, window_rules::read_client_certificates(file),
                               decltype(Choices::in_use){}, decltype(Choices::token_of){},
                               std::function<void()>{});
}

void attach_client_certificate_request(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  // After the engine's own handler, which passes a cancelled load on.
  g_signal_connect_after(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

void forget_client_certificates(WebKitWebContext* context) {
  if (Choices* choices = choices_of(context)) {
    for (const auto& host : choices->kept.hosts()) {
      choices->forget(host);
    }
    // One write after the loop, so `changed` runs once and not per host.
    choices->save();
  }
}

void forget_client_certificate(WebKitWebContext* context, std::size_t index) {
  Choices* choices = choices_of(context);
  const auto hosts = choices != nullptr ? choices->kept.hosts() : std::vector<std::string>{};
  // An index past the end changes and writes nothing: with two hosts, 0 and 1 are valid and 2 is
  // ignored. A context without choices gives an empty list and ends the same way.
  if (index < hosts.size()) {
    choices->forget(hosts[index]);
    choices->save();
  }
}

std::vector<std::string> client_certificate_labels(WebKitWebContext* context) {
  std::vector<std::string> labels;
  if (const Choices* choices = choices_of(context)) {
    // Same order as in forget_client_certificate, so the position of a label is the index to pass
    // there, as long as no choice was added or removed in between.
    for (const auto& host : choices->kept.hosts()) {
      labels.push_back(window_rules::certificate_choice_label(host));
    }
  }
  return labels;
}

void watch_client_certificates(WebKitWebContext* context, std::function<void()> changed) {
  if (Choices* choices = choices_of(context)) {
    // There is one listener per context; a second call replaces the first.
    choices->changed = std::move(changed);
  }
}

}  // namespace verdanta::shell::gtk
