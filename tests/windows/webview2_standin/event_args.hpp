#pragma once

#include "com_object.hpp"

#include <functional>
#include <memory>
#include <string>

namespace standin {

// The deferrals handed out for one event: what the runtime does after the event runs once the
// handlers have returned and every deferral is complete. Made with std::make_shared.
class Deferrals : public std::enable_shared_from_this<Deferrals> {
 public:
  explicit Deferrals(std::function<void()> then) : then_(std::move(then)) {}
  HRESULT hand_out(ICoreWebView2Deferral** out);
  // After the handlers have returned. What follows runs once; it is let go then, with what it
  // holds.
  void handlers_returned();

 private:
  friend class Deferral;
  void completed();

  std::function<void()> then_;
  int open_ = 0;
  bool returned_ = false;
};

class Deferral final
    : public ComObject<Deferral, ICoreWebView2Deferral, ICoreWebView2DeferralVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2Deferral};
  explicit Deferral(std::shared_ptr<Deferrals> owner) : owner_(std::move(owner)) {}
  static void implement(ICoreWebView2DeferralVtbl& table);

 private:
  std::shared_ptr<Deferrals> owner_;
  bool completed_ = false;
};

class NavigationStartingArgs final
    : public ComObject<NavigationStartingArgs, ICoreWebView2NavigationStartingEventArgs,
                       ICoreWebView2NavigationStartingEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NavigationStartingEventArgs};
  static void implement(ICoreWebView2NavigationStartingEventArgsVtbl& table);

  std::wstring uri;
  BOOL user_initiated = FALSE;
  BOOL redirected = FALSE;
  UINT64 navigation_id = 0;
  BOOL cancel = FALSE;
};

class ContentLoadingArgs final
    : public ComObject<ContentLoadingArgs, ICoreWebView2ContentLoadingEventArgs,
                       ICoreWebView2ContentLoadingEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2ContentLoadingEventArgs};
  static void implement(ICoreWebView2ContentLoadingEventArgsVtbl& table);

  BOOL error_page = FALSE;
  UINT64 navigation_id = 0;
};

class NavigationCompletedArgs final
    : public ComObject<NavigationCompletedArgs, ICoreWebView2NavigationCompletedEventArgs2,
                       ICoreWebView2NavigationCompletedEventArgs2Vtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NavigationCompletedEventArgs,
                                               &IID_ICoreWebView2NavigationCompletedEventArgs2};
  static void implement(ICoreWebView2NavigationCompletedEventArgs2Vtbl& table);

  BOOL success = TRUE;
  COREWEBVIEW2_WEB_ERROR_STATUS web_error_status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  int http_status = 0;
  UINT64 navigation_id = 0;
};

class NewWindowRequestedArgs final
    : public ComObject<NewWindowRequestedArgs, ICoreWebView2NewWindowRequestedEventArgs,
                       ICoreWebView2NewWindowRequestedEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2NewWindowRequestedEventArgs};
  static void implement(ICoreWebView2NewWindowRequestedEventArgsVtbl& table);

  std::wstring uri;
  BOOL user_initiated = FALSE;
  BOOL handled = FALSE;
  Ref<ICoreWebView2> new_window;
  std::shared_ptr<Deferrals> deferrals;
};

class WebResourceRequest final
    : public ComObject<WebResourceRequest, ICoreWebView2WebResourceRequest,
                       ICoreWebView2WebResourceRequestVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebResourceRequest};
  static void implement(ICoreWebView2WebResourceRequestVtbl& table);

  std::wstring uri;
};

class WebResourceResponse final
    : public ComObject<WebResourceResponse, ICoreWebView2WebResourceResponse,
                       ICoreWebView2WebResourceResponseVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebResourceResponse};
  static void implement(ICoreWebView2WebResourceResponseVtbl& table);
  // The bytes of the content, read from its start.
  std::string body() const;

  Ref<IStream> content;
  int status = 0;
  std::wstring reason;
  std::wstring headers;
};

class WebResourceRequestedArgs final
    : public ComObject<WebResourceRequestedArgs, ICoreWebView2WebResourceRequestedEventArgs,
                       ICoreWebView2WebResourceRequestedEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebResourceRequestedEventArgs};
  static void implement(ICoreWebView2WebResourceRequestedEventArgsVtbl& table);

  Ref<WebResourceRequest> request;
  Ref<ICoreWebView2WebResourceResponse> response;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
  std::shared_ptr<Deferrals> deferrals;
};

class WebMessageReceivedArgs final
    : public ComObject<WebMessageReceivedArgs, ICoreWebView2WebMessageReceivedEventArgs,
                       ICoreWebView2WebMessageReceivedEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2WebMessageReceivedEventArgs};
  static void implement(ICoreWebView2WebMessageReceivedEventArgsVtbl& table);

  std::wstring source;
  // The page posted the string `message`, or (as_string false) the JSON value `message`.
  std::wstring message;
  bool as_string = true;
};

class PermissionRequestedArgs final
    : public ComObject<PermissionRequestedArgs, ICoreWebView2PermissionRequestedEventArgs3,
                       ICoreWebView2PermissionRequestedEventArgs3Vtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2PermissionRequestedEventArgs,
                                               &IID_ICoreWebView2PermissionRequestedEventArgs2,
                                               &IID_ICoreWebView2PermissionRequestedEventArgs3};
  static void implement(ICoreWebView2PermissionRequestedEventArgs3Vtbl& table);

  std::wstring uri;
  COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
  BOOL user_initiated = FALSE;
  COREWEBVIEW2_PERMISSION_STATE permission_state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  BOOL handled = FALSE;
  BOOL saves_in_profile = TRUE;
  std::shared_ptr<Deferrals> deferrals;
};

// The download a DownloadStarting event is about: its address.
class DownloadOperation final : public ComObject<DownloadOperation, ICoreWebView2DownloadOperation,
                                                 ICoreWebView2DownloadOperationVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2DownloadOperation};
  explicit DownloadOperation(std::wstring uri) : uri_(std::move(uri)) {}
  static void implement(ICoreWebView2DownloadOperationVtbl& table);

 private:
  std::wstring uri_;
};

class DownloadStartingArgs final
    : public ComObject<DownloadStartingArgs, ICoreWebView2DownloadStartingEventArgs,
                       ICoreWebView2DownloadStartingEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2DownloadStartingEventArgs};
  static void implement(ICoreWebView2DownloadStartingEventArgsVtbl& table);

  BOOL cancel = FALSE;
  std::wstring result_path;
  BOOL handled = FALSE;
  std::shared_ptr<Deferrals> deferrals;
  Ref<DownloadOperation> operation;
};

}  // namespace standin
