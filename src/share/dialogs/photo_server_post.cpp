#include "share/dialogs/photo_server_post.h"

#include <chrono>
#include <cstdlib>

#include "share/dialogs/service_post.h"
#include "share/dialogs/service_requests.h"
#include "share/dialogs/share_links.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr const char* kServerSignature = "Picora Share";
constexpr const char* kNoDomains = "無法還原域名。";
constexpr auto kDomainCacheLife = std::chrono::minutes(3);

ui::DialogTemplate PostDlgTemplate() {
  using namespace ui::tpl;
  return Template(CPhotoServerPostDlg::kTemplateId, "Picora 分享")
      .Row(Label("請稍候...", CPhotoServerPostDlg::kTextId).Chars(30))
      .MinWidth(30);
}

// The authorities to trust: the system's, or the bundle CURL_CA_BUNDLE names, as the curl
// tool reads it (a site behind its own authority).
ServicePostOptions PostOptions(int timeoutSeconds) {
  ServicePostOptions options;
  options.timeoutSeconds = timeoutSeconds;
  if (const char* bundle = std::getenv("CURL_CA_BUNDLE")) options.caBundle = bundle;
  return options;
}

struct DomainCache {
  std::string reply;
  std::chrono::steady_clock::time_point confirmed;
  bool hasConfirmed = false;
};

DomainCache& Cache() {
  static DomainCache cache;
  return cache;
}

}  // namespace

CPhotoServerPostDlg::CPhotoServerPostDlg(QWidget* parent) : ui::Dialog(PostDlgTemplate(), parent) {}

CPhotoServerPostDlg::~CPhotoServerPostDlg() = default;

const ui::MessageMap& CPhotoServerPostDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CPhotoServerPostDlg>(ui::Dialog::BaseMap())
                              .Timer(&CPhotoServerPostDlg::OnTimer);
  return map;
}

bool CPhotoServerPostDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  reply_.clear();
  error_.clear();
  ticksLeft_ = RequestTimeoutSeconds * int(1000 / kTickMs);
  post_ = std::make_unique<ServicePost>(url, form, PostOptions(RequestTimeoutSeconds));
  post_->Start();
  SetTimer(kTimerId, kTickMs);
  return true;
}

void CPhotoServerPostDlg::OnTimer(UINT id) {
  if (id != kTimerId || !post_) return;
  if (!post_->IsDone()) {
    if (--ticksLeft_ > 0) return;
    post_->Abort();
    error_ = "The service did not answer in time.";
    KillTimer(kTimerId);
    EndDialog(ui::IDCANCEL);
    return;
  }
  KillTimer(kTimerId);
  reply_ = post_->Reply();
  error_ = post_->Error();
  if (reply_.empty()) {
    if (error_.empty()) error_ = "The service's reply is empty.";
    EndDialog(ui::IDCANCEL);
  } else {
    OnOK();
  }
}

CPhotoServerTestServer::CPhotoServerTestServer(const PhotoServerSettings& settings, QWidget* parent)
    : CPhotoServerPostDlg(parent), settings_(settings) {}

bool CPhotoServerTestServer::OnInitDialog() {
  const std::string root =
      FormatRootUrl(ChooseShareHost(settings_, GetLocalAddresses()), settings_.server.port);
  form = BuildServiceForm(ServiceRequest::kTestServer, {root, kServerSignature}).value_or("");
  url = ServiceUrl(settings_.dns.server, ServiceRequest::kTestServer);
  return CPhotoServerPostDlg::OnInitDialog();
}

void CPhotoServerTestServer::OnOK() {
  ServiceReply reply;
  EndDialog(ParseServiceReply(GetReply(), reply) && reply.resultCode == 0 ? ui::IDOK
                                                                          : ui::IDCANCEL);
}

bool GetServiceDomainList(std::vector<std::string>& domains, QWidget* parent) {
  PhotoServerSettings settings;
  settings.Load();
  if (settings.dns.server.empty()) {
    ui::MessageBox(parent, kNoDomains, {}, ui::MB_OK);
    return false;
  }
  DomainCache& cache = Cache();
  const auto now = std::chrono::steady_clock::now();
  if (cache.reply.empty() || !cache.hasConfirmed || now - cache.confirmed >= kDomainCacheLife) {
    CPhotoServerPostDlg post(parent);
    post.url = ServiceUrl(settings.dns.server, ServiceRequest::kGetDomainList);
    post.DoModal();
    cache.reply = post.GetReply();
    cache.hasConfirmed = false;
  }
  const std::size_t before = domains.size();
  if (!ParseDomainList(cache.reply, domains)) {
    ui::MessageBox(parent, kNoDomains, {}, ui::MB_OK);
    return false;
  }
  if (domains.size() == before) return false;
  cache.confirmed = now;
  cache.hasConfirmed = true;
  return true;
}

void ClearServiceDomainCache() {
  Cache() = DomainCache();
}

std::optional<std::string> PostAccountRequest(ServiceRequest request,
                                              const std::string& serviceHost,
                                              const std::vector<std::string>& values,
                                              QWidget* parent) {
  CPhotoServerPostDlg post(parent);
  post.url = ServiceUrl(serviceHost, request);
  post.form = BuildServiceForm(request, values).value_or("");
  if (post.DoModal() != ui::IDOK) {
    ui::MessageBox(parent, ServiceUnreachableMessage(), {}, ui::MB_OK);
    return std::nullopt;
  }
  ServiceReply reply;
  const bool parsed = ParseServiceReply(post.GetReply(), reply);
  if (parsed && reply.resultCode == 0) return post.GetReply();
  ui::MessageBox(
      parent,
      ServiceResultMessage(request, parsed ? std::optional<int>(reply.resultCode) : std::nullopt),
      {}, ui::MB_OK);
  return std::nullopt;
}

}  // namespace share
