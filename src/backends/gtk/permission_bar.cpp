#include "backends/gtk/permission_bar.hpp"

#include <deque>
#include <iostream>
#include <memory>
#include <vector>

#include "backends/gtk/client_certificate_request.hpp"
#include "backends/gtk/object_state.hpp"
#include "backends/gtk/permission_requests.hpp"
#include "backends/gtk/question_bar.hpp"
#include "backends/gtk/quiet_start.hpp"
#include "backends/gtk/site_permissions_button.hpp"
#include "window_rules/page_dialogs.hpp"
#include "window_rules/site_decisions_file.hpp"
#include "window_rules/site_permissions.hpp"
#include "window_rules/view_policy.hpp"
#include "window_rules/view_sentences.hpp"

namespace verdanta::shell::gtk {

namespace {

using window_rules::Decision;
using window_rules::Permission;
using window_rules::SiteDecisions;

enum Response { kAllow = 1, kBlock = 2 };

struct Pending {
  WebKitPermissionRequest* request;  // owned reference
  std::vector<Permission> kinds;
};

struct Bar;

// The decisions for the server of one window, which its own view and its popups share.
struct Site {
  WebKitWebContext* context;  // the window's, which its popups share
  GtkWidget* button = nullptr;
  std::string origin;
  std::string asker;  // the origin as the bar names it
  std::filesystem::path file;
  SiteDecisions decisions;
  std::vector<Bar*> bars;  // of the window's view and of each open popup
  SignInHooks sign_in;     // the sign-in sites, listed after the decisions
};

// The question bar of one view; lives as long as the view.
struct Bar {
  std::shared_ptr<Site> site;
  WebKitWebView* view;
  GtkWidget* bar = nullptr;
  GtkWidget* question = nullptr;
  std::deque<Pending> queue;

  ~Bar() {
    std::erase(site->bars, this);
    for (auto& pending : queue) {
      webkit_permission_request_deny(pending.request);
      g_object_unref(pending.request);
    }
  }
};

void answer(WebKitPermissionRequest* request, window_rules::PermissionAnswer decision) {
  if (decision == window_rules::PermissionAnswer::allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

// The page reads Notification.permission from the context, without asking.
void tell_context(Site& site) {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  if (const auto decision = site.decisions.find(Permission::notifications)) {
    GList*& list = *decision == Decision::allow ? allowed : blocked;
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(site.origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(site.context, allowed, blocked);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

void show_next(Bar& bar);

// The decisions' lines, then the user's sign-in sites, then the certificates chosen for the
// window's hosts.
std::vector<std::string> listed(const Site& site) {
  auto labels = site.decisions.labels();
  if (site.sign_in.labels) {
    for (auto& label : site.sign_in.labels()) {
      labels.push_back(std::move(label));
    }
  }
  for (auto& line : client_certificate_labels(site.context)) {
    labels.push_back(std::move(line));
  }
  return labels;
}

// A decision that cannot be kept still answers this request, and those that wait in the other
// bars of the window.
void save(Site& site) {
  if (auto written = window_rules::save_site_decisions(site.file, site.decisions); !written) {
    std::cerr << window_rules::decisions_not_saved_text(written.error()) << '\n';
  }
  tell_context(site);
  site_permissions_button_update(site.button, listed(site));
  for (Bar* bar : std::vector(site.bars)) {
    show_next(*bar);
  }
}

// A web process keeps what it was told of notifications when it started, and a page keeps what
// it was given (a camera, the location), whatever the context hears later; so a reset starts the
// pages of the window and its popups again in a new process, which reads the decisions as they
// are now.
void restart_pages(const Site& site) {
  for (const Bar* bar : site.bars) {
    webkit_web_view_terminate_web_process(bar->view);
  }
  for (const Bar* bar : site.bars) {
    webkit_web_view_reload(bar->view);
  }
}

std::string question_for(const Site& site, const std::vector<Permission>& kinds) {
  if (kinds.size() == 2) {
    return window_rules::camera_and_microphone_question(site.asker);
  }
  return window_rules::permission_question(site.asker, kinds.front());
}

GtkWidget* buttons_of(const Bar& bar) {
  return gtk_info_bar_get_action_area(GTK_INFO_BAR(bar.bar));
}

// The first open question goes into the bar; requests that earlier answers decided are done.
void show_next(Bar& bar) {
  while (!bar.queue.empty()) {
    auto& first = bar.queue.front();
    const auto decision = window_rules::decided_answer(first.kinds, bar.site->decisions);
    if (decision == window_rules::PermissionAnswer::ask) {
      const auto question = question_for(*bar.site, first.kinds);
      // A click aimed at the page below, where the buttons have just appeared, answers nothing.
      if (!gtk_widget_get_visible(bar.bar) ||
          question != gtk_label_get_text(GTK_LABEL(bar.question))) {
        start_quiet(buttons_of(bar), window_rules::kBarQuiet);
      }
      gtk_label_set_text(GTK_LABEL(bar.question), question.c_str());
      gtk_widget_show(bar.bar);
      return;
    }
    answer(first.request, decision);
    g_object_unref(first.request);
    bar.queue.pop_front();
  }
  gtk_widget_hide(bar.bar);
}

// Connected for the view, which carries the bar's state.
void on_response(GtkInfoBar*, gint response, gpointer view) {
  auto& bar = *ObjectState<Bar>::of(view);
  if (bar.queue.empty() || (response != kAllow && response != kBlock) ||
      is_quiet(buttons_of(bar))) {
    return;
  }
  const Decision decision = response == kAllow ? Decision::allow : Decision::block;
  for (const auto kind : bar.queue.front().kinds) {
    bar.site->decisions.set(kind, decision);
  }
  save(*bar.site);
}

// The policy left the request to the user: it waits for its turn in the bar.
void ask(Bar& bar, WebKitPermissionRequest* request, std::vector<Permission> kinds) {
  bar.queue.push_back({WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), std::move(kinds)});
  if (bar.queue.size() == 1) {
    show_next(bar);
  }
}

// Puts `view` into an overlay in its place in `content`, so that what is shown over the page
// leaves the page where it is, under the user's pointer.
GtkOverlay* overlay_around(GtkBox* content, WebKitWebView* view) {
  int position = 0;
  gtk_container_child_get(GTK_CONTAINER(content), GTK_WIDGET(view), "position", &position, nullptr);
  GtkWidget* overlay = gtk_overlay_new();
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(content), GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view));
  g_object_unref(view);
  gtk_box_pack_start(content, overlay, TRUE, TRUE, 0);
  gtk_box_reorder_child(content, overlay, position);
  gtk_widget_show(overlay);
  return GTK_OVERLAY(overlay);
}

// Lays a bar for `view` over the top of the page, and lets it answer the view's requests.
void add_bar(std::shared_ptr<Site> site, GtkBox* content, WebKitWebView* view) {
  auto* bar = &ObjectState<Bar>::attach(view, std::move(site), view, nullptr, nullptr,
                                        std::deque<Pending>{});
  bar->site->bars.push_back(bar);

  bar->bar = question_bar_new(window_rules::kBlockButton.data(), kBlock,
                              window_rules::kAllowButton.data(), kAllow, &bar->question);
  g_signal_connect_object(bar->bar, "response", G_CALLBACK(on_response), view, GConnectFlags(0));

  gtk_widget_set_valign(bar->bar, GTK_ALIGN_START);
  gtk_overlay_add_overlay(overlay_around(content, view), bar->bar);

  answer_permissions_with(
      view,
      {.decisions = [site = bar->site.get()]() -> const SiteDecisions& { return site->decisions; },
       .ask = [bar](WebKitPermissionRequest* request,
                    std::vector<Permission> kinds) { ask(*bar, request, std::move(kinds)); }});
}

}  // namespace

void attach_permission_bar(GtkHeaderBar* title_bar, GtkBox* content, WebKitWebView* view,
                           const std::string& server_origin,
                           const std::filesystem::path& decisions_file, SignInHooks sign_in) {
  auto site = std::make_shared<Site>(Site{webkit_web_view_get_context(view),
                                          nullptr,
                                          server_origin,
                                          window_rules::asking_origin(server_origin),
                                          decisions_file,
                                          window_rules::read_site_decisions(decisions_file),
                                          {},
                                          std::move(sign_in)});
  site->button = site_permissions_button_new(
      [site] {
        site->decisions = {};
        if (site->sign_in.forget) {
          site->sign_in.forget(std::nullopt);
        }
        forget_client_certificates(site->context);
        save(*site);
        restart_pages(*site);
      },
      [site](std::size_t index) {
        const auto decided = site->decisions.decided();
        if (index >= decided.size()) {
          const std::size_t sign_in_sites =
              site->sign_in.labels ? site->sign_in.labels().size() : 0;
          if (index - decided.size() < sign_in_sites) {
            // A sign-in site: the pages keep what they have, the next sign-in asks again.
            site->sign_in.forget(index - decided.size());
            save(*site);
            return;
          }
          forget_client_certificate(site->context, index - decided.size() - sign_in_sites);
        } else {
          site->decisions.forget(decided[index]);
        }
        save(*site);
        restart_pages(*site);
      });
  gtk_header_bar_pack_end(title_bar, site->button);
  watch_client_certificates(site->context, [kept = std::weak_ptr(site)] {
    if (const auto shown = kept.lock()) {
      site_permissions_button_update(shown->button, listed(*shown));
    }
  });
  site_permissions_button_update(site->button, listed(*site));
  tell_context(*site);
  add_bar(std::move(site), content, view);
}

void attach_popup_permission_bar(WebKitWebView* window_view, GtkBox* content,
                                 WebKitWebView* popup_view) {
  if (auto* window_bar = ObjectState<Bar>::of(window_view)) {
    add_bar(window_bar->site, content, popup_view);
  }
}

void relist_site_decisions(WebKitWebView* view) {
  if (auto* bar = ObjectState<Bar>::of(view)) {
    site_permissions_button_update(bar->site->button, listed(*bar->site));
  }
}

}  // namespace verdanta::shell::gtk
