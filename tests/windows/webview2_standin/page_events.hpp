/*
 * Holds the state of one raised event in COM objects that handlers read and write through the
 * SDK's interfaces. The View methods that raise the events fill the public fields directly, assign
 * deferrals, and then call the handlers. Those answer through the setters, or through the nested
 * response and certificate objects. The callback given to Deferrals reads the same fields back to
 * work out the outcome, so the fields are the only channel between the two sides.
 */
#pragma once

// The arguments of the events a page raises besides navigations and windows: frames, schemes
// the system opens, and the server asking who the user is.
#include "com_object.hpp"
#include "event_args.hpp"

#include <memory>
#include <string>
#include <vector>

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
  // The origin of the document that asked; for a frame's navigation it is the frame's origin, not
  // the page's.
  std::wstring initiating_origin;
  BOOL user_initiated = FALSE;
  BOOL cancel = FALSE;
  // Null until the raising method assigns it, which must happen before a handler can call
  // GetDeferral.
  std::shared_ptr<Deferrals> deferrals;
};

class BasicAuthenticationResponse final
    : public ComObject<BasicAuthenticationResponse, ICoreWebView2BasicAuthenticationResponse,
                       ICoreWebView2BasicAuthenticationResponseVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2BasicAuthenticationResponse};
  static void implement(ICoreWebView2BasicAuthenticationResponseVtbl& table);

  // Both start empty, so a response that no handler touched reads as an empty name and a password
  // of length 0.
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
  // Created with the arguments, so a handler finds a response to fill and the outcome code can
  // dereference it without a null test.
  Ref<BasicAuthenticationResponse> response =
      Ref<BasicAuthenticationResponse>::adopt(new BasicAuthenticationResponse);
  BOOL cancel = FALSE;
  std::shared_ptr<Deferrals> deferrals;
};

// A certificate of the user's store that the server's authorities trust; the test names it.
class ClientCertificate final : public ComObject<ClientCertificate, ICoreWebView2ClientCertificate,
                                                 ICoreWebView2ClientCertificateVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2ClientCertificate};
  static void implement(ICoreWebView2ClientCertificateVtbl& table);

  // The only data of a certificate: its subject is built from this name, and the journal reports
  // it when the certificate is chosen.
  std::wstring display_name;
};

class ClientCertificateCollection final
    : public ComObject<ClientCertificateCollection, ICoreWebView2ClientCertificateCollection,
                       ICoreWebView2ClientCertificateCollectionVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {&IID_ICoreWebView2ClientCertificateCollection};
  static void implement(ICoreWebView2ClientCertificateCollectionVtbl& table);

  // Holds references to the certificates, so they live at least as long as the collection.
  std::vector<Ref<ClientCertificate>> certificates;
};

class ClientCertificateRequestedArgs final
    : public ComObject<ClientCertificateRequestedArgs,
                       ICoreWebView2ClientCertificateRequestedEventArgs,
                       ICoreWebView2ClientCertificateRequestedEventArgsVtbl> {
 public:
  static constexpr const IID* kInterfaces[] = {
      &IID_ICoreWebView2ClientCertificateRequestedEventArgs};
  static void implement(ICoreWebView2ClientCertificateRequestedEventArgsVtbl& table);

  std::wstring host;
  int port = 443;
  // Starts as an empty collection rather than null, so names can be appended to it directly.
  Ref<ClientCertificateCollection> trusted =
      Ref<ClientCertificateCollection>::adopt(new ClientCertificateCollection);
  // Empty until a handler selects. Held as the interface type because that is what the setter
  // receives.
  Ref<ICoreWebView2ClientCertificate> selected;
  BOOL cancel = FALSE;
  // Independent of cancel: both may be set, and then cancel decides.
  BOOL handled = FALSE;
  std::shared_ptr<Deferrals> deferrals;
};

}  // namespace standin
