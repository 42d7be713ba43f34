#include "platform/proxy_lookup.hpp"

#include <gio/gio.h>

namespace verdanta::platform {

namespace {

struct PendingLookup {
  bool done = false;
  gchar** proxies = nullptr;
  GError* error = nullptr;
};

void on_looked_up(GObject* resolver, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingLookup*>(data);
  pending->proxies =
      g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), result, &pending->error);
  pending->done = true;
}

gboolean on_deadline(gpointer cancellable) {
  g_cancellable_cancel(G_CANCELLABLE(cancellable));
  return G_SOURCE_REMOVE;
}

}  // namespace

ProxyLookup desktop_proxies(const std::string& url,
                            std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  const auto left =
      std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left <= milliseconds(0)) {
    return {ProxyLookup::Outcome::timed_out, {}};
  }
  // Made before the private context below is pushed, so that the resolver's settings watch
  // reports to the program's main loop and not to a context that ends with this call.
  GProxyResolver* resolver = g_proxy_resolver_get_default();

  // A resolver may compute its answer on a thread of its own (a proxy script, say); waiting on
  // a private context lets the deadline cancel it.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GCancellable* cancellable = g_cancellable_new();
  auto* pending = new PendingLookup;
  g_proxy_resolver_lookup_async(resolver, url.c_str(), cancellable, on_looked_up, pending);
  GSource* timer = g_timeout_source_new(static_cast<guint>(left.count()));
  g_source_set_callback(timer, on_deadline, cancellable, nullptr);
  g_source_attach(timer, context);
  while (!pending->done && !g_cancellable_is_cancelled(cancellable)) {
    g_main_context_iteration(context, TRUE);
  }
  // A resolver that honours the cancellation has its answer queued by now.
  while (!pending->done && g_main_context_iteration(context, FALSE)) {
  }
  g_source_destroy(timer);
  g_source_unref(timer);
  g_main_context_pop_thread_default(context);

  ProxyLookup lookup;
  if (!pending->done) {
    // A resolver that ignores the cancellation keeps its callback; nobody iterates the context
    // any more, so it never runs, and its small state is left to it.
    lookup.outcome = ProxyLookup::Outcome::timed_out;
  } else {
    if (pending->proxies != nullptr) {
      lookup.outcome = ProxyLookup::Outcome::answered;
      for (gchar** proxy = pending->proxies; *proxy != nullptr; ++proxy) {
        lookup.proxies.emplace_back(*proxy);
      }
    } else if (g_error_matches(pending->error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      lookup.outcome = ProxyLookup::Outcome::timed_out;
    }
    g_strfreev(pending->proxies);
    g_clear_error(&pending->error);
    delete pending;
  }
  g_object_unref(cancellable);
  g_main_context_unref(context);
  return lookup;
}

}  // namespace verdanta::platform
