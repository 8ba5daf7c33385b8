/*
 * Answers the news and update calls locally with fixed results, opening no connection.
 * StandardConnection and CheckForUpdates load their text from the string resources and also show
 * it through the progress reporter when one is given. Only the reachability check asks the system,
 * and nothing else here depends on its result.
 */
#include "app/newsgate.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#include "foundation/controls/progress_dialog.h"
#include "foundation/util/message_box.h"
#include "resources/strings.h"

namespace app {
namespace {

constexpr UINT IDS_NO_NEWS_SERVICE = 61310;
constexpr UINT IDS_UPDATES_FROM_PACKAGES = 61311;

}  // namespace

bool IsConnectedToInternet() {
  if (!QCoreApplication::instance()) return false;
  // A failed load leaves no instance, so the next call tries again; once loaded, the backend is
  // reused.
  if (!QNetworkInformation::instance() &&
      !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
    return false;
  const QNetworkInformation* info = QNetworkInformation::instance();
  // Unknown, local and site reachability all count as not connected.
  return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

CNewsgateBase::CNewsgateBase(IAppInfo* info, const char*, const char*, std::string dataFolder)
    : info_(info), dataFolder_(std::move(dataFolder)) {}

CNewsgateBase::~CNewsgateBase() = default;

int CNewsgateBase::StandardConnection(foundation::ProgressReporter* progress, int, int,
                                      std::string& text, int* result, DWORD* flags, int* success,
                                      int, int) {
  // Counts attempts, not successes; the last status stays untouched, -1 until SetLastStatus is
  // called.
  ++connections_;
  // Overwrites the text the caller wanted to send, so a caller that needs it again must keep a
  // copy.
  text = resources::LoadString(IDS_NO_NEWS_SERVICE);
  if (progress) progress->SetText(text);
  if (result) *result = 0;
  if (flags) *flags = 0;
  if (success) *success = 0;
  return 0;
}

bool CNewsgateBase::SendFocusMsgToBrowser2() {
  return false;
}
bool CNewsgateBase::BrowseToURL(const std::string&) {
  return false;
}
bool CNewsgateBase::ShowPopupBrowser2(QWidget*, const std::string&) {
  return false;
}

int CNewsgateBase::OnConnecting(int) {
  return 0;
}
int CNewsgateBase::OnConnected(int) {
  return 0;
}
int CNewsgateBase::OnDisconnected() {
  return 0;
}
int CNewsgateBase::OnStatusText(const std::string&) {
  return 0;
}
int CNewsgateBase::OnProgress(int, int) {
  return 0;
}
int CNewsgateBase::QueryConnectionText(QWidget*, std::string& text) {
  text.clear();
  return 0;
}

bool CNewsgate::UpdateNewsgate(QWidget*) {
  foundation::ResMessageBoxText(nullptr, IDS_UPDATES_FROM_PACKAGES,
                                info_ ? info_->GetProductName() : "",
                                foundation::MB_OK | foundation::MB_ICONINFORMATION);
  return false;
}

int CCheckForUpdates::CheckForUpdates(foundation::ProgressReporter* progress, CNewsgate*,
                                      std::string& text, int) {
  // Neither the client nor the mode is used, so a check does not raise the client's connection
  // count.
  text = resources::LoadString(IDS_UPDATES_FROM_PACKAGES);
  if (progress) progress->SetText(text);
  return 0;
}

}  // namespace app
