/*
 * Turns the rules for one window into WebView2 settings and event handlers, so that asset
 * requests, page messages, downloads and permission requests are answered by this program.
 * guard_view does the set-up in order; the real work happens later, inside the handlers. They copy
 * the rule values they need but hold ViewServices by reference, so the services must outlive the
 * view and its queued work. Questions to the user take a deferral, go through post_to_ui and
 * complete the deferral once answered. Bridge commands go through run_command and return through
 * with_view.
 */
#include "shell/win32/view_guards.hpp"

// After windows.h, which it needs.
#include <shlwapi.h>

#include <iostream>
#include <memory>

#include "base/asset_origin.hpp"
#include "check/url.hpp"
#include "platform/os_error_text.hpp"
#include "platform/read_file.hpp"
#include "platform/replace_file.hpp"
#include "platform/windows/wide_text.hpp"
#include "shell/win32/com_callback.hpp"
#include "shell/win32/permission_answer.hpp"
#include "shell/win32/user_questions.hpp"
#include "windows/download_name.hpp"

namespace verdanta::shell::win32 {
namespace {

using ResourceRequested = ComCallback<ICoreWebView2WebResourceRequestedEventHandler,
                                      IID_ICoreWebView2WebResourceRequestedEventHandler,
                                      ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using MessageReceived = ComCallback<ICoreWebView2WebMessageReceivedEventHandler,
                                    IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                    ICoreWebView2WebMessageReceivedEventArgs*>;
using DownloadStarting = ComCallback<ICoreWebView2DownloadStartingEventHandler,
                                     IID_ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
                                     ICoreWebView2DownloadStartingEventArgs*>;
using PermissionRequested = ComCallback<ICoreWebView2PermissionRequestedEventHandler,
                                        IID_ICoreWebView2PermissionRequestedEventHandler,
                                        ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs*>;

// Turns a COM status into the Result used here. Success codes other than S_OK, such as S_FALSE,
// count as success too.
Result<void> checked(HRESULT result) {
  if (FAILED(result)) {
    return fail(platform::os_error_text(static_cast<int>(result)));
  }
  return {};
}

// Settings that no page of ours needs: no host objects, no engine dialogs of its own making, and
// the message channel only where the bridge is.
Result<void> restrict_settings(ICoreWebView2* view, bool command_bridge) {
  ComReference<ICoreWebView2Settings> settings;
  if (auto got = checked(view->get_Settings(settings.put())); !got) {
    return got;
  }
  // WebView2 applies changed settings from the next navigation on, so a document that is already
  // loaded keeps the old ones.
  settings->put_AreHostObjectsAllowed(FALSE);
  settings->put_IsWebMessageEnabled(command_bridge ? TRUE : FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  return {};
}

// Answers requests to the asset origin from memory through asset_response. The handler keeps its
// own reference to the environment, because it needs it to build a response on every request.
Result<void> serve_assets(ICoreWebView2Environment* environment, ICoreWebView2* view,
                          const ViewRules& rules, const ViewServices& services) {
  const std::wstring filter = platform::wide_from_utf8(std::string(kAssetOrigin) + "/*");
  // WebView2 raises the event only for addresses that match a registered filter; without this call
  // the handler below would never run. The ALL context covers documents as well as scripts, images
  // and fetches.
  if (auto added = checked(view->AddWebResourceRequestedFilter(
          filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL));
      !added) {
    return added;
  }
  // The local reference may go at the end of the function: the view takes its own when the handler
  // is added. The token is not kept, so the handler stays for the life of the view.
  ComReference<ResourceRequested> requested(ResourceRequested::make(
      [environment = keep(environment), paths = rules.asset_paths, &services](
          ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        ComReference<ICoreWebView2WebResourceRequest> request;
        if (HRESULT got = args->get_Request(request.put()); FAILED(got)) {
          return got;
        }
        wchar_t* uri = nullptr;
        const auto address = take_string(request->get_Uri(&uri), uri);
        const AssetResponse answer = asset_response(address.value_or(""), services.find_asset,
                                                    paths, services.content_security_policy);
        // The stream gets its own copy of the bytes, so it may outlive answer, which ends with
        // this call while the runtime may still be reading.
        ComReference<IStream> body(
            SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()),
                              static_cast<UINT>(answer.body.size())));
        ComReference<ICoreWebView2WebResourceResponse> response;
        if (HRESULT made = environment->CreateWebResourceResponse(
                body.get(), answer.status, platform::wide_from_utf8(answer.reason).c_str(),
                platform::wide_from_utf8(answer.headers).c_str(), response.put());
            FAILED(made)) {
          return made;
        }
        return args->put_Response(response.get());
      }));
  EventRegistrationToken token{};
  return checked(view->add_WebResourceRequested(requested.get(), &token));
}

void answer_call(ICoreWebView2* view, std::uint64_t id, const BridgeAnswer& answer) {
  view->PostWebMessageAsJson(platform::wide_from_utf8(bridge_answer_json(id, answer)).c_str());
}

// Calls are checked on arrival (window and document) and answered only while the view still
// shows a page of the asset origin.
Result<void> connect_bridge(ICoreWebView2* view, const ViewRules& rules,
                            const ViewServices& services) {
  // The script runs in each document created from now on, before the page's own scripts, so a page
  // can use the bridge from its first line.
  if (auto added = checked(view->AddScriptToExecuteOnDocumentCreated(
          platform::wide_from_utf8(kBridgePagePart).c_str(), nullptr));
      !added) {
    return added;
  }
  ComReference<MessageReceived> received(MessageReceived::make(
      [label = rules.label, &services](ICoreWebView2* sender,
                                       ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
        wchar_t* source_text = nullptr;
        const auto source = take_string(args->get_Source(&source_text), source_text);
        wchar_t* message_text = nullptr;
        const auto message =
            take_string(args->TryGetWebMessageAsString(&message_text), message_text);
        // Without an id no reply could be matched to a promise in the page, so such a message is
        // dropped silently. A message that is not a string ends here as well.
        const auto id = message ? bridge_call_id(*message) : std::nullopt;
        if (!id) {
          return S_OK;
        }
        if (!source || !may_call_commands(true, *source)) {
          // The refusal is wrapped in quotes without escaping to make a JSON string, so its text
          // must contain no quote, backslash or control character. The page sees a rejected
          // promise.
          answer_call(sender, *id, {false, "\"" + std::string(kBridgeRefusal) + "\""});
          return S_OK;
        }
        // The worker holds no COM object: the answer finds the window's view again, if it
        // still has one, on the UI thread.
        services.run_command([&services, label, call = *message, id = *id] {
          // The command gets the whole message text, not just the id, and reads the command name
          // and arguments from it itself. label, call and id are copies, since the event's
          // arguments are gone by the time this runs.
          const BridgeAnswer answer = services.bridge_handler(label, call);
          services.with_view(label, [id, answer](ICoreWebView2* shown) {
            wchar_t* now_text = nullptr;
            const auto now = take_string(shown->get_Source(&now_text), now_text);
            // The window may have moved to another address while the command ran. The reply is
            // then dropped, so a result meant for an asset page is not posted to a foreign one.
            if (now && may_call_commands(true, *now)) {
              answer_call(shown, id, answer);
            }
          });
        });
        return S_OK;
      }));
  EventRegistrationToken token{};
  return checked(view->add_WebMessageReceived(received.get(), &token));
}

// Nothing is saved unless the user chose the place; every download of a window without a
// server is cancelled at once.
Result<void> ask_before_downloads(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                  const ViewServices& services) {
  // The download event exists only from ICoreWebView2_4 on. A runtime without that interface makes
  // the set-up fail here, so no view goes on with its downloads unwatched.
  ComReference<ICoreWebView2_4> view4;
  if (auto got =
          checked(view->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(view4.put())));
      !got) {
    return got;
  }
  ComReference<DownloadStarting> starting(DownloadStarting::make(
      [owner, asks = rules.server_origin.has_value(), &services](
          ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
        if (!asks) {
          return args->put_Cancel(TRUE);
        }
        wchar_t* suggested_text = nullptr;
        const auto suggested =
            take_string(args->get_ResultFilePath(&suggested_text), suggested_text);
        // The runtime suggests a whole path; only the server's file name is proposed.
        const std::string proposed = windows::proposed_download_name(
            suggested ? platform::utf8_from_wide(
                            std::filesystem::path(platform::wide_from_utf8(*suggested))
                                .filename()
                                .wstring())
                      : std::string());
        ComReference<ICoreWebView2Deferral> deferral;
        // Without a deferral the download would go ahead as soon as this handler returns, before
        // the user could be asked, so it is cancelled instead.
        if (HRESULT got = args->GetDeferral(deferral.put()); FAILED(got)) {
          args->put_Cancel(TRUE);
          return got;
        }
        // The dialog runs after the event has returned, not inside the runtime's call.
        services.post_to_ui(
            [owner, proposed, kept_args = keep(args), kept_deferral = keep(deferral.get())] {
              // kept_args and kept_deferral hold references of their own, because the runtime may
              // release its own once the event call is over. A closed or failed dialog gives no
              // place and cancels.
              if (const auto place = ask_download_place(owner, proposed)) {
                kept_args->put_ResultFilePath(place->wstring().c_str());
              } else {
                kept_args->put_Cancel(TRUE);
              }
              // Reached on both branches, as it must be: until the deferral completes, the
              // download stays suspended.
              kept_deferral->Complete();
            });
        return S_OK;
      }));
  EventRegistrationToken token{};
  return checked(view4->add_DownloadStarting(starting.get(), &token));
}

// The decisions of one server window's user, read once and rewritten after each answer.
struct Decisions {
  std::filesystem::path file;
  windows::SiteDecisions remembered;

  // The temporary name is the full file name plus a suffix, so permissions.txt gives
  // permissions.txt.tmp in the same folder. A failed write is only reported: the answer still
  // counts in memory until the window closes, but is lost afterwards.
  void save() const {
    auto temporary = file;
    temporary += ".tmp";
    if (auto written = platform::replace_file(temporary, file, remembered.text()); !written) {
      std::cerr << "Berechtigungen konnten nicht gespeichert werden: " << written.error() << '\n';
    }
  }
};

// Returns shared ownership because the event handler and each queued question must see the same
// decisions; with separate copies, an answer given in one would be unknown to the others.
std::shared_ptr<Decisions> read_decisions(const std::filesystem::path& file) {
  auto decisions = std::make_shared<Decisions>();
  decisions->file = file;
  if (file.empty()) {
    return decisions;
  }
  // Two separate checks: the read may fail, or succeed without yielding any text. Either way the
  // window starts with nothing remembered, and the next saved answer writes the file anew.
  if (const auto text = platform::read_file(file); text && text.value()) {
    decisions->remembered = windows::SiteDecisions::read(**text);
  }
  return decisions;
}

// Anything but allow becomes a denial, so an ask that slipped through would not grant anything.
void set_state(ICoreWebView2PermissionRequestedEventArgs* args, PermissionAnswer answer) {
  args->put_State(answer == PermissionAnswer::allow ? COREWEBVIEW2_PERMISSION_STATE_ALLOW
                                                    : COREWEBVIEW2_PERMISSION_STATE_DENY);
}

// Settles each permission request either at once, from the rules and the remembered answers, or by
// a question on the UI thread. The decisions file is read here, while the handler is being built,
// not on every request.
Result<void> decide_permissions(HWND owner, ICoreWebView2* view, const ViewRules& rules,
                                const ViewServices& services) {
  ComReference<PermissionRequested> requested(PermissionRequested::make(
      [owner, origin = rules.server_origin, decisions = read_decisions(rules.permissions_file),
       &services](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
        // Our decisions file is the only record: the runtime keeps none of its own.
        ComReference<ICoreWebView2PermissionRequestedEventArgs3> args3;
        // Unlike the download interface, this one is optional: on a runtime that lacks it the
        // request is still decided below, and only the request not to store the answer in the
        // profile is left out.
        if (SUCCEEDED(args->QueryInterface(IID_ICoreWebView2PermissionRequestedEventArgs3,
                                           reinterpret_cast<void**>(args3.put())))) {
          args3->put_SavesInProfile(FALSE);
        }
        wchar_t* uri_text = nullptr;
        const auto uri = take_string(args->get_Uri(&uri_text), uri_text);
        // Starts as unknown, so a failed read of the kind is treated like a kind the runtime
        // cannot name.
        COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
        args->get_PermissionKind(&kind);
        const auto permission = permission_of(kind);
        const PermissionAnswer answer =
            permission_answer(origin, uri.value_or(""), permission, decisions->remembered);
        if (answer != PermissionAnswer::ask) {
          set_state(args, answer);
          return S_OK;
        }
        ComReference<ICoreWebView2Deferral> deferral;
        if (HRESULT got = args->GetDeferral(deferral.put()); FAILED(got)) {
          // The request cannot wait without a deferral, and leaving the state at its default would
          // let the runtime show its own prompt.
          set_state(args, PermissionAnswer::deny);
          return got;
        }
        const auto host = url::parse(*origin);
        const std::string question =
            windows::permission_question(host ? host->hostname() : *origin, *permission);
        services.post_to_ui([owner, question, permission = *permission, decisions,
                             kept_args = keep(args), kept_deferral = keep(deferral.get())] {
          // A request answered while the dialog was open (an earlier one of the same kind) is
          // answered the same way without asking again.
          auto decision = decisions->remembered.find(permission);
          if (!decision) {
            decision = ask_permission(owner, question);
            // Only a real choice is remembered and saved. Closing the dialog leaves decision
            // empty, which denies this one request and lets the next one ask again.
            if (decision) {
              decisions->remembered.set(permission, *decision);
              decisions->save();
            }
          }
          set_state(kept_args.get(), decision == windows::Decision::allow ? PermissionAnswer::allow
                                                                          : PermissionAnswer::deny);
          // The state has to be set before this call, since completing the deferral is what makes
          // the runtime act on it.
          kept_deferral->Complete();
        });
        return S_OK;
      }));
  EventRegistrationToken token{};
  return checked(view->add_PermissionRequested(requested.get(), &token));
}

}  // namespace

// Must run before the view's first navigation: settings, page script and handlers do not reach
// back to a document that is already loading. The first step that fails ends the sequence with its
// error, while earlier steps stay in force, so a caller should go on to load a page only after
// success.
Result<void> guard_view(HWND owner, ICoreWebView2Environment* environment, ICoreWebView2* view,
                        const ViewRules& rules, const ViewServices& services) {
  if (auto done = restrict_settings(view, rules.command_bridge); !done) {
    return done;
  }
  if (auto done = serve_assets(environment, view, rules, services); !done) {
    return done;
  }
  // Matches the message setting in restrict_settings. Without a bridge the page gets no script and
  // no listener is attached.
  if (rules.command_bridge) {
    if (auto done = connect_bridge(view, rules, services); !done) {
      return done;
    }
  }
  if (auto done = ask_before_downloads(owner, view, rules, services); !done) {
    return done;
  }
  return decide_permissions(owner, view, rules, services);
}

}  // namespace verdanta::shell::win32
