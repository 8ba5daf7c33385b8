#include "share/dialogs/photo_server_page.h"

#include "frames/photo_server.h"
#include "share/dialogs/dns_account_dialog.h"
#include "share/dialogs/share_commands.h"
#include "share/dialogs/web_page_dialog.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_control.h"
#include "share/server/photo_server_start.h"
#include "ui/controls/edit.h"

namespace share {
namespace {

constexpr const char* kStopText = "停止(&S)";
constexpr const char* kStartText = "開始(&S)";
constexpr const char* kDefaultWelcome = "歡迎使用 Picora 分享";

ui::DialogTemplate PhotoServerPageTemplate() {
  using namespace ui::tpl;
  using P = COptionsPhotoServerDlg;
  return Template(P::kPageId)
      .Child()
      .Row(Group("伺服器")
               .Row(Label("狀態:"), Edit(P::kStatusEdit, ui::ES_READONLY).Chars(24).Stretch(),
                    Push(P::kStartStopButton, kStartText))
               .Row(Stretch(), Push(P::kConfigButton, "組態(&C)...")))
      .Row(Group("帳戶").Row(Stretch(), Push(P::kAccountButton, "帳戶(&A)...")))
      .Row(Group("分享").Row(Check(P::kWelcomeCheck, "顯示 Picora 分享精靈歡迎步驟"), Stretch(),
                             Push(P::kSharesButton, "分享(&H)...")))
      .Row(Group("網頁").Row(Stretch(), Push(P::kWebPageButton, "網頁(&W)...")))
      .Row(Group("阻擋 IP").Row(Stretch(), Push(P::kBlockButton, "阻擋(&E)...")))
      .Row(Stretch());
}

}  // namespace

COptionsPhotoServerDlg::COptionsPhotoServerDlg(DataManager* dataManager)
    : COptionsPage(PhotoServerPageTemplate(), kTitleId), hub_(dataManager) {}

const ui::MessageMap& COptionsPhotoServerDlg::BaseMap() {
  using P = COptionsPhotoServerDlg;
  static const auto map = ui::MessageMap::For<P>(COptionsPage::BaseMap())
                              .Notify(kStartStopButton, ui::BN_CLICKED, &P::OnStartStop)
                              .Notify(kSharesButton, ui::BN_CLICKED, &P::OnShares)
                              .Notify(kBlockButton, ui::BN_CLICKED, &P::OnBlockList)
                              .Notify(kConfigButton, ui::BN_CLICKED, &P::OnConfiguration)
                              .Notify(kWebPageButton, ui::BN_CLICKED, &P::OnWebPage)
                              .Notify(kAccountButton, ui::BN_CLICKED, &P::OnAccount)
                              .Timer(&P::OnTimer);
  return map;
}

bool COptionsPhotoServerDlg::OnInitDialog() {
  const bool result = COptionsPage::OnInitDialog();
  RefreshState();
  SetTimer(kTimerId, kTickMs);
  return result;
}

void COptionsPhotoServerDlg::Load() {
  COptionsPage::Load();
  LoadPhotoServerSettings(settings_);
  ShowSettings();
}

void COptionsPhotoServerDlg::ShowSettings() {
  if (!IsCreated()) return;
  CheckDlgButton(kWelcomeCheck, settings_.sharedRoots.welcomePage ? 1 : 0);
}

void COptionsPhotoServerDlg::Save() {
  COptionsPage::Save();
  if (IsCreated()) settings_.sharedRoots.welcomePage = IsDlgButtonChecked(kWelcomeCheck) != 0;
  saved_ = ApplyRunOptionsAndSave(settings_);
}

void COptionsPhotoServerDlg::SetDefaults() {
  COptionsPage::SetDefaults();
  settings_.ResetToDefaults();
  settings_.html.homePage.text = kDefaultWelcome;
  if (!settings_.paths.srvPath.empty()) {
    std::string folder = settings_.paths.srvPath;
    if (folder.back() != '/') folder += '/';
    settings_.html.header.useBkgImage = true;
    settings_.html.header.bkgImage = folder + "images/photo-server-header.jpg";
    settings_.html.page.bkgColorType = 1;
    settings_.html.page.bkgImage = folder + "images/photo-server-homepage-bg.gif";
  }
  ShowSettings();
}

void COptionsPhotoServerDlg::RefreshState() {
  const int state = GetPhotoServerState();
  std::string text;
  GetPhotoServerStateText(state, text);
  SetDlgItemText(kStatusEdit, text);
  pending_ = state == kServerRunning ? -1 : state == kServerStopped ? 1 : 0;
  SetDlgItemText(kStartStopButton, pending_ < 0 ? kStopText : kStartText);
  EnableDlgItem(kStartStopButton, pending_ != 0);
}

void COptionsPhotoServerDlg::OnTimer(UINT id) {
  if (id == kTimerId) RefreshState();
}

void COptionsPhotoServerDlg::OnStartStop() {
  // No wait here: the next tick shows the new state.
  if (pending_ < 0) {
    StopPhotoServer();
  } else if (pending_ > 0) {
    ApplyRunOptionsAndSave(settings_);
    StartPhotoServerNow();
  }
}

void COptionsPhotoServerDlg::OnShares() {
  if (hub_) ShowShareSettingsDialog(*hub_, &settings_, this);
}

void COptionsPhotoServerDlg::OnBlockList() {
  ShowIPRestrictionsDialog(&settings_, this);
}

void COptionsPhotoServerDlg::OnConfiguration() {
  ShowWebServerOptionsDialog(&settings_, this);
}

void COptionsPhotoServerDlg::OnWebPage() {
  ShowWebPageSettingsDialog(hub_, &settings_, this);
}

void COptionsPhotoServerDlg::OnAccount() {
  ShowDnsSettings(&settings_, this);
}

void RegisterPhotoServerOptionsPage() {
  AddExtraOptionsPage({COptionsPhotoServerDlg::kPageId, 0,
                       [] {
                         PhotoServer* server = PhotoServerSlot();
                         return server && server->IsPhotoServerInstalled();
                       },
                       [](DataManager* dataManager) -> std::unique_ptr<COptionsPage> {
                         return std::make_unique<COptionsPhotoServerDlg>(dataManager);
                       }});
}

}  // namespace share
