#pragma once

// The arguments of the events a page raises besides navigations and windows: frames, schemes
// the system opens, and the server asking who the user is.
#include "com_object.hpp"
#include "event_args.hpp"

#include <memory>
#include <string>

namespace standin {

class LaunchingExternalUriSchemeArgs final
    : public ComObject<LaunchingExternalUriSchemeArgs,
                       ICoreWebView2LaunchingExternalUriSchemeEventArgs,
                       ICoreWebView2LaunchingExternalUriSchemeEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {
      &IID_ICoreWebView2LaunchingExternalUriSchemeEventArgs};
  static void implement(ICoreWebView2LaunchingExternalUriSchemeEventArgsVtbl& table);

  std::wstring uri;
  std::wstring initiating_origin;
  BOOL user_initiated = FALSE;
  BOOL cancel = FALSE;
  std::shared_ptr<Deferrals> deferrals;
};

class BasicAuthenticationResponse final
    : public ComObject<BasicAuthenticationResponse, ICoreWebView2BasicAuthenticationResponse,
                       ICoreWebView2BasicAuthenticationResponseVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2BasicAuthenticationResponse};
  static void implement(ICoreWebView2BasicAuthenticationResponseVtbl& table);

  std::wstring user_name;
  std::wstring password;
};

class BasicAuthenticationRequestedArgs final
    : public ComObject<BasicAuthenticationRequestedArgs,
                       ICoreWebView2BasicAuthenticationRequestedEventArgs,
                       ICoreWebView2BasicAuthenticationRequestedEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {
      &IID_ICoreWebView2BasicAuthenticationRequestedEventArgs};
  static void implement(ICoreWebView2BasicAuthenticationRequestedEventArgsVtbl& table);

  std::wstring uri;
  std::wstring challenge;
  Ref<BasicAuthenticationResponse> response =
      Ref<BasicAuthenticationResponse>::adopt(new BasicAuthenticationResponse);
  BOOL cancel = FALSE;
  std::shared_ptr<Deferrals> deferrals;
};

}  // namespace standin
