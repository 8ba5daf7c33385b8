#pragma once
// The modal wait of one request to the dynamic-DNS web service: a small "please wait" window
// that posts the form on a worker (service_post.h), polls it and gives up after
// RequestTimeoutSeconds; also the service's test of whether the photo web server can be
// reached from outside, and the service's list of domains.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "share/dialogs/service_requests.h"
#include "share/server/settings/photo_server_settings.h"
#include "ui/dialog.h"

namespace share {

class ServicePost;

class CPhotoServerPostDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 10000;
  static constexpr UINT kTextId = 10091;
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kTickMs = 100;

  explicit CPhotoServerPostDlg(QWidget* parent);
  ~CPhotoServerPostDlg() override;
  const ui::MessageMap& GetMessageMap() const override;

  // Set before DoModal, which answers IDOK when a reply arrived, else IDCANCEL.
  std::string url;
  std::string form;
  int RequestTimeoutSeconds = 10;

  const std::string& GetReply() const { return reply_; }
  // Why no reply came; empty after one.
  const std::string& GetError() const { return error_; }

  bool OnInitDialog() override;

 private:
  void OnTimer(UINT id);

  std::unique_ptr<ServicePost> post_;
  int ticksLeft_ = 0;
  std::string reply_;
  std::string error_;
};

// Asks the service to fetch the server's root page from outside; IDOK when it found the
// server's text there.
class CPhotoServerTestServer : public CPhotoServerPostDlg {
 public:
  CPhotoServerTestServer(const PhotoServerSettings& settings, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  PhotoServerSettings settings_;
};

// Appends the service's domains to `domains` (a reply is reused for three minutes); false,
// after a message when the reply was unusable, when it gave none.
bool GetServiceDomainList(std::vector<std::string>& domains, QWidget* parent);
// Forgets the cached reply.
void ClearServiceDomainCache();

// Posts one of the account requests (register, update, send password, modify) with `values`
// to the service at `serviceHost`, in the wait dialog over `parent`. The reply when its result
// code is 0; any other outcome shows the user its message and answers nullopt.
std::optional<std::string> PostAccountRequest(ServiceRequest request,
                                              const std::string& serviceHost,
                                              const std::vector<std::string>& values,
                                              QWidget* parent);

}  // namespace share
