#pragma once

#include "com_object.hpp"
#include "event_args.hpp"
#include "runtime_state.hpp"

#include <string>
#include <vector>

// Sets add_`Event` and remove_`Event` of a view's table (V) to the view's EventSource `source`.
#define STANDIN_EVENT(Event, Handler, source)                                          \
  table.add_##Event = [](V* object, Handler* handler, EventRegistrationToken* token) { \
    return self(object)->source.add(handler, token);                                   \
  };                                                                                   \
  table.remove_##Event = [](V* object, EventRegistrationToken token) {                 \
    return self(object)->source.remove(token);                                         \
  }

namespace standin {

class Environment;

class Settings final
    : public ComObject<Settings, ICoreWebView2Settings, ICoreWebView2SettingsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Settings};
  explicit Settings(int view_id) : view_id_(view_id) {}
  static void implement(ICoreWebView2SettingsVtbl& table);

  BOOL web_messages = TRUE;
  BOOL host_objects = TRUE;
  BOOL status_bar = TRUE;

 private:
  int view_id_;
};

// The newest version of the view's interface that the stand-in answers for; it answers for every
// one before it too, and methods it never needs fail as not implemented.
using ViewInterface = ICoreWebView2_24;
using ViewTable = ICoreWebView2_24Vtbl;

// One view, the ICoreWebView2 of a controller; everything it raises runs later, from the message
// loop, in the order a runtime raises it.
class View final : public ComObject<View, ViewInterface, ViewTable> {
 public:
  // Answered as far as the runtime's version goes (standin_set_interface_version).
  static constexpr const IID* kInterfaces[] = {
      &IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,
      &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,
      &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
      &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
      &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
      &IID_ICoreWebView2_21, &IID_ICoreWebView2_22, &IID_ICoreWebView2_23, &IID_ICoreWebView2_24};
  View(Environment* environment, HWND parent);
  ~View();
  static void implement(ViewTable& table);
  // The events of page_events.cpp.
  static void implement_page_events(ViewTable& table);

  int id() const { return id_; }
  HWND parent() const { return parent_; }
  const std::wstring& source() const { return source_; }
  ICoreWebView2* as_view() { return reinterpret_cast<ICoreWebView2*>(com()); }
  // A top-level navigation of the view's page: NavigationStarting (and again for each redirect
  // the test set), then the document, ContentLoading and NavigationCompleted.
  void navigate(const std::wstring& uri, bool user_initiated);
  void open_window(const std::wstring& uri, bool user_initiated);
  void post_message(const std::wstring& source, const std::wstring& message, bool as_string);
  // A request of the page: served by the shell when a filter takes it, else by the network.
  void request_resource(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  void request_permission(const std::wstring& uri, COREWEBVIEW2_PERMISSION_KIND kind,
                          bool user_initiated);
  void start_download(const std::wstring& uri, const std::wstring& suggested_path);
  void close_window();
  // A frame of the page navigates: FrameNavigationStarting, and for a scheme the system opens,
  // LaunchingExternalUriScheme with the frame's origin as the initiator.
  void navigate_frame(const std::wstring& frame_origin, const std::wstring& uri,
                      bool user_initiated);
  // A document of `initiating_origin` asks the system to open `uri`.
  void launch_external_scheme(const std::wstring& uri, const std::wstring& initiating_origin,
                              bool user_initiated);
  // The server at `host`:`port` asks for a client certificate; `trusted` names those of the
  // user's store that its authorities trust.
  void ask_client_certificate(const std::wstring& host, int port,
                              const std::vector<std::wstring>& trusted);
  // The server of `uri` asks for a user name and password with `challenge`.
  void ask_basic_authentication(const std::wstring& uri, const std::wstring& challenge);
  // The page's title changes (DocumentTitleChanged), a process behind the view fails
  // (ProcessFailed), or the page shows a notification (NotificationReceived).
  void set_title(const std::wstring& title);
  void fail_process(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  void show_notification();
  // For put_NewWindow: false when the view has navigated; filters added until now are dropped.
  bool take_as_new_window();
  // After the controller's Close: the view raises nothing any more.
  void close();
  bool closed() const { return closed_; }

 private:
  void start(const std::wstring& uri, bool user_initiated, bool redirected, UINT64 navigation);
  void load(const std::wstring& uri, UINT64 navigation);
  void complete(const std::wstring& uri, UINT64 navigation, const LoadOutcome& outcome);
  // Whether a filter of the shell takes `uri` in `context`.
  bool filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const;
  // Raises WebResourceRequested and calls `then` with the shell's response (or none).
  void serve(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
             std::function<void(WebResourceResponse*)> then);
  std::string name() const { return view_name(id_); }
  // The methods of daily_events.cpp.
  static void implement_daily(ViewTable& table);

  int id_;
  HWND parent_;
  Ref<Environment> environment_;
  Ref<Settings> settings_;
  std::wstring source_;
  UINT64 navigation_ = 0;
  bool closed_ = false;
  struct Filter {
    std::wstring pattern;
    COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  };
  std::vector<Filter> filters_;
  // Scripts added for documents created from now on; those still being added
  // (standin_hold_scripts) hold for no document yet.
  int scripts_ = 0;
  int scripts_being_added_ = 0;

  EventSource<ICoreWebView2NavigationStartingEventHandler> navigation_starting_;
  EventSource<ICoreWebView2ContentLoadingEventHandler> content_loading_;
  EventSource<ICoreWebView2NavigationCompletedEventHandler> navigation_completed_;
  EventSource<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested_;
  EventSource<ICoreWebView2WindowCloseRequestedEventHandler> window_close_requested_;
  EventSource<ICoreWebView2WebMessageReceivedEventHandler> web_message_received_;
  EventSource<ICoreWebView2WebResourceRequestedEventHandler> web_resource_requested_;
  EventSource<ICoreWebView2PermissionRequestedEventHandler> permission_requested_;
  EventSource<ICoreWebView2DownloadStartingEventHandler> download_starting_;
  EventSource<ICoreWebView2NavigationStartingEventHandler> frame_navigation_starting_;
  EventSource<ICoreWebView2LaunchingExternalUriSchemeEventHandler> launching_external_uri_scheme_;
  EventSource<ICoreWebView2BasicAuthenticationRequestedEventHandler>
      basic_authentication_requested_;
  EventSource<ICoreWebView2ClientCertificateRequestedEventHandler> client_certificate_requested_;
  std::wstring title_;
  EventSource<ICoreWebView2DocumentTitleChangedEventHandler> document_title_changed_;
  EventSource<ICoreWebView2ProcessFailedEventHandler> process_failed_;
  EventSource<ICoreWebView2NotificationReceivedEventHandler> notification_received_;
};

class Controller final
    : public ComObject<Controller, ICoreWebView2Controller, ICoreWebView2ControllerVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Controller};
  explicit Controller(Ref<View> view)
      : view_(std::move(view)), zoom_factor_changed_("ZoomFactorChanged", view_->id()) {}
  static void implement(ICoreWebView2ControllerVtbl& table);

 private:
  // The zoom of daily_events.cpp.
  static void implement_daily(ICoreWebView2ControllerVtbl& table);

  Ref<View> view_;
  RECT bounds_{};
  BOOL visible_ = TRUE;
  double zoom_factor_ = 1.0;
  EventSource<ICoreWebView2ZoomFactorChangedEventHandler> zoom_factor_changed_;
};

class Environment final
    : public ComObject<Environment, ICoreWebView2Environment, ICoreWebView2EnvironmentVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Environment};
  Environment(std::wstring user_data_folder, std::vector<std::wstring> schemes)
      : user_data_folder_(std::move(user_data_folder)), schemes_(std::move(schemes)) {}
  static void implement(ICoreWebView2EnvironmentVtbl& table);

  // Whether the options registered the scheme of `uri` as one of the application's own.
  bool registered_scheme(const std::wstring& uri) const;

 private:
  std::wstring user_data_folder_;
  std::vector<std::wstring> schemes_;
};

}  // namespace standin
