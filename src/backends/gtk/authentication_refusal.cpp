#include "backends/gtk/authentication_refusal.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/gtk/frame_watch.hpp"
#include "backends/gtk/http_login_dialog.hpp"
#include "backends/gtk/object_state.hpp"
#include "backends/gtk/user_input.hpp"
#include "platform/secret_store.hpp"
#include "url/url.hpp"
#include "window_rules/http_login.hpp"

namespace verdanta::shell::gtk {

namespace {

// What one view remembers of its logins.
struct ViewLogins {
  ViewLogins(WebKitWebView* view, std::string profile_key, SignInSitesQuery sites)
      : tries(user_input_of(view)),
        profile(std::move(profile_key)),
        sign_in_sites(std::move(sites)) {}
  window_rules::LoginTries tries;
  std::string profile;
  SignInSitesQuery sign_in_sites;
};

// A login the engine waits for; owned by its request, so it goes with it.
struct PendingLogin {
  WebKitWebView* view = nullptr;  // weak: cleared when the view goes
  window_rules::LoginRequest asked;
  std::string shown_host;
  platform::LoginPlace place;
  bool answered = false;
  bool keep = false;
  GtkWidget* dialog = nullptr;  // weak: cleared when the dialog goes
  // Requests for the same login that came while the dialog was open; they get its answer.
  std::vector<WebKitAuthenticationRequest*> followers;

  ~PendingLogin() {
    if (view != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&view));
    }
    if (dialog != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
    }
  }
};

// The request whose dialog a window shows, while it shows one.
struct OpenLogin {
  WebKitAuthenticationRequest* request;
};

PendingLogin& pending_of(WebKitAuthenticationRequest* request) {
  return *ObjectState<PendingLogin>::of(request);
}

ViewLogins* logins_of(WebKitWebView* view) {
  return ObjectState<ViewLogins>::of(view);
}

// The engine names the scheme's own port too ("https://host:443"); the rules, and the kept
// logins, take the origin as a URL serialises it.
std::string origin_text(WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  if (origin == nullptr) {
    return "";
  }
  gchar* text = webkit_security_origin_to_string(origin);
  const auto parsed = url::parse(text != nullptr ? text : "");
  g_free(text);
  webkit_security_origin_unref(origin);
  return parsed ? parsed->origin() : "";
}

// The host as the user knows it, with the port where the scheme does not imply it; a proxy
// always by host and port, which is also how its login is kept.
std::string host_of(WebKitAuthenticationRequest* request, bool for_proxy) {
  std::string host = webkit_authentication_request_get_host(request);
  const guint port = webkit_authentication_request_get_port(request);
  const auto origin = url::parse(origin_text(request));
  if (for_proxy || (origin && origin->port)) {
    host += ":" + std::to_string(port);
  }
  return host;
}

// Goes on without a login, so that the page shows the server's own answer to that.
void go_on_without_login(WebKitAuthenticationRequest* request) {
  webkit_authentication_request_authenticate(request, nullptr);
}

void refuse(WebKitAuthenticationRequest* request) {
  auto& pending = pending_of(request);
  if (!std::exchange(pending.answered, true)) {
    go_on_without_login(request);
  }
  g_object_unref(request);
}

// The engine keeps nothing: the password store decides what is kept.
void answer(WebKitAuthenticationRequest* request, const std::string& user,
            const std::string& password) {
  auto& pending = pending_of(request);
  if (!std::exchange(pending.answered, true)) {
    WebKitCredential* credential =
        webkit_credential_new(user.c_str(), password.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
    webkit_authentication_request_authenticate(request, credential);
    webkit_credential_free(credential);
  }
  g_object_unref(request);
}

void ask_user(WebKitAuthenticationRequest* request, bool is_retry) {
  auto& pending = pending_of(request);
  ViewLogins* logins = logins_of(pending.view);
  GtkWidget* toplevel =
      pending.view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(pending.view)) : nullptr;
  if (logins == nullptr || toplevel == nullptr || !GTK_IS_WINDOW(toplevel)) {
    refuse(request);
    return;
  }
  // One dialog at a time per window; the loads that want the same login wait for its answer.
  if (const auto* open = ObjectState<OpenLogin>::of(toplevel)) {
    auto& lead = pending_of(open->request);
    if (lead.asked == pending.asked) {
      lead.followers.push_back(request);
    } else {
      refuse(request);
    }
    return;
  }
  if (!logins->tries.may_ask(pending.asked, is_retry)) {
    refuse(request);
    return;
  }
  GtkWidget* dialog = show_login_dialog(
      GTK_WINDOW(toplevel), window_rules::login_dialog_text(pending.shown_host, pending.asked),
      [request, toplevel](std::optional<LoginAnswer> login) {
        ObjectState<OpenLogin>::drop(toplevel);
        auto& waiting = pending_of(request);
        std::vector<WebKitAuthenticationRequest*> all = std::exchange(waiting.followers, {});
        all.insert(all.begin(), request);
        if (!login) {
          // Only the user's own cancel counts; a load the engine gave up asks again.
          ViewLogins* still = logins_of(waiting.view);
          if (still != nullptr && !waiting.answered) {
            still->tries.cancelled(waiting.asked);
          }
          for (auto* each : all) {
            refuse(each);
          }
          return;
        }
        waiting.keep = login->keep;
        for (auto* each : all) {
          answer(each, login->user, login->password);
        }
      });
  ObjectState<OpenLogin>::attach(toplevel, request);
  pending.dialog = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&pending.dialog));
}

// The password store answers on a thread of its own: it may first ask to be unlocked.
void find_kept_login(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& place = *static_cast<platform::LoginPlace*>(data);
  auto login = platform::find_login(place);
  g_task_return_pointer(task, login ? new platform::KeptLogin(std::move(*login)) : nullptr,
                        [](gpointer kept) { delete static_cast<platform::KeptLogin*>(kept); });
}

void on_kept_login(GObject* source, GAsyncResult* result, gpointer) {
  auto* request = WEBKIT_AUTHENTICATION_REQUEST(source);
  std::unique_ptr<platform::KeptLogin> kept(
      static_cast<platform::KeptLogin*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
  if (kept) {
    answer(request, kept->user, kept->password);
  } else {
    ask_user(request, false);
  }
}

void keep_in_store(const platform::LoginPlace& place, platform::KeptLogin login) {
  struct Keeping {
    platform::LoginPlace place;
    platform::KeptLogin login;
  };
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, new Keeping{place, std::move(login)},
                       [](gpointer data) { delete static_cast<Keeping*>(data); });
  g_task_run_in_thread(task, [](GTask* running, gpointer, gpointer data, GCancellable*) {
    const auto& keeping = *static_cast<Keeping*>(data);
    platform::keep_login(keeping.place, keeping.login);
    g_task_return_boolean(running, TRUE);
  });
  g_object_unref(task);
}

void on_authenticated(WebKitAuthenticationRequest* request, WebKitCredential* credential,
                      gpointer) {
  auto& pending = pending_of(request);
  if (ViewLogins* logins = logins_of(pending.view)) {
    logins->tries.succeeded(pending.asked);
  }
  // Only a login the server took, and only when the user asked for it.
  if (pending.keep && credential != nullptr && webkit_credential_has_password(credential)) {
    keep_in_store(pending.place, {webkit_credential_get_username(credential),
                                  webkit_credential_get_password(credential)});
  }
}

void on_engine_cancelled(WebKitAuthenticationRequest* request, gpointer) {
  auto& pending = pending_of(request);
  pending.answered = true;
  if (pending.dialog != nullptr) {
    close_login_dialog(pending.dialog);
  }
}

gboolean ask_for_login(WebKitWebView* view, WebKitAuthenticationRequest* request) {
  const bool for_proxy = webkit_authentication_request_is_for_proxy(request) != FALSE;
  const char* realm = webkit_authentication_request_get_realm(request);
  window_rules::LoginRequest asked{for_proxy ? host_of(request, true) : origin_text(request),
                                   realm != nullptr ? realm : "", for_proxy};
  const auto server = watched_server(view);
  const auto page = shown_page(view);
  ViewLogins* logins = logins_of(view);
  if (!server || !page || logins == nullptr ||
      !window_rules::may_ask_for_login(
          asked, *page, *server,
          logins->sign_in_sites ? logins->sign_in_sites() : std::vector<std::string>())) {
    go_on_without_login(request);
    return TRUE;
  }
  auto* pending = &ObjectState<PendingLogin>::attach(request);
  pending->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&pending->view));
  pending->shown_host = host_of(request, for_proxy);
  pending->place = {logins->profile, for_proxy, asked.origin, asked.realm};
  pending->asked = std::move(asked);
  g_signal_connect(request, "authenticated", G_CALLBACK(on_authenticated), nullptr);
  g_signal_connect(request, "cancelled", G_CALLBACK(on_engine_cancelled), nullptr);
  g_object_ref(request);  // until it is answered
  if (webkit_authentication_request_is_retry(request)) {
    ask_user(request, true);
    return TRUE;
  }
  GTask* task = g_task_new(request, nullptr, on_kept_login, nullptr);
  g_task_set_task_data(task, new platform::LoginPlace(pending->place),
                       [](gpointer data) { delete static_cast<platform::LoginPlace*>(data); });
  g_task_run_in_thread(task, find_kept_login);
  g_object_unref(task);
  return TRUE;
}

// True ends the request here: the engine shows no dialog of its own.
gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
      return ask_for_login(view, request);
    // The engine answers Negotiate with the user's ticket by itself; it asks here only when
    // that failed, and a password typed in here could not help.
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_UNKNOWN:
      break;
  }
  webkit_authentication_request_cancel(request);
  return TRUE;
}

}  // namespace

void attach_authentication_refusal(WebKitWebView* view, std::string profile,
                                   SignInSitesQuery sign_in_sites) {
  ObjectState<ViewLogins>::attach(view, view, std::move(profile), std::move(sign_in_sites));
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace verdanta::shell::gtk
