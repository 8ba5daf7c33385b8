#include "share/dialogs/server_config_dialog.h"

#include "share/dialogs/server_option_rules.h"
#include "share/dialogs/share_links.h"
#include "share/server/photo_server_start.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr const char* kPortInUse = "所選端口和 IP 早已在使用。Picora 分享將不能開始。請更改端口。";
constexpr const char* kChooseFolder = "選擇資料夾。";
constexpr const char* kReachableFromNetwork = "網路上的其他電腦將可以連線到 Picora 分享。";

ui::DialogTemplate WebserverTemplate() {
  using namespace ui::tpl;
  using D = COptionsPhotoServerWebserverDlg;
  return Template(D::kTemplateId, "伺服器組態選項")
      .Row(Label("IP 位址 :"), DropList(D::kAddressList).Chars(24).Stretch())
      .Row(Label(kReachableFromNetwork, D::kNetworkNote).Hidden())
      .Row(Label("連接埠 :"), Edit(D::kPortEdit, ui::ES_NUMBER).Chars(6), Stretch())
      .Row(Label("連線逾時 :"), Edit(D::kTimeoutEdit, ui::ES_NUMBER).Chars(6), Stretch())
      .Row(Check(D::kLogCheck, "啟用記錄檔(&L)"))
      .Row(Label("位置 :"), Edit(D::kLogPathEdit).Chars(32).Stretch(),
           Push(D::kBrowseButton, "瀏覽(&B)..."))
      .Row(Check(D::kRunOnExitCheck, "Picora 結束後繼續執行(&C)"))
      .Row(Check(D::kRunMonitorCheck, "在工作列提示區域顯示圖示(&S)"))
      .Row(Check(D::kAutoStartCheck, "系統啟動後執行 Picora (&R)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

COptionsPhotoServerWebserverDlg::COptionsPhotoServerWebserverDlg(QWidget* parent)
    : COptionsPhotoServerWebserverDlg(parent, GetLocalAddresses()) {}

COptionsPhotoServerWebserverDlg::COptionsPhotoServerWebserverDlg(
    QWidget* parent, std::vector<std::string> localAddresses)
    : ui::Dialog(WebserverTemplate(), parent), choices_(ListenAddressChoices(localAddresses)) {}

const ui::MessageMap& COptionsPhotoServerWebserverDlg::GetMessageMap() const {
  using D = COptionsPhotoServerWebserverDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kAddressList, ui::CBN_SELCHANGE, &D::OnAddressChange)
                              .Notify(kLogCheck, ui::BN_CLICKED, &D::OnLogCheck)
                              .Notify(kRunOnExitCheck, ui::BN_CLICKED, &D::OnRunOnExitCheck)
                              .Notify(kBrowseButton, ui::BN_CLICKED, &D::OnBrowse);
  return map;
}

bool COptionsPhotoServerWebserverDlg::OnInitDialog() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kAddressList))
    for (const std::string& choice : choices_) list->AddString(choice);
  choice_ = SelectListenAddress(choices_, address);
  const bool result = ui::Dialog::OnInitDialog();
  UpdateEnables();
  OnAddressChange();
  return result;
}

void COptionsPhotoServerWebserverDlg::OnAddressChange() {
  const auto* list = GetDlgItem<ui::ComboBox>(kAddressList);
  const int index = list ? list->GetCurSel() : 0;
  ShowDlgItem(kNetworkNote, !IsLoopbackOnly(ListenAddressFromChoice(choices_, index)));
}

void COptionsPhotoServerWebserverDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.ComboIndex(kAddressList, choice_);
  dx.Int(kPortEdit, port, kPortRange.low, kPortRange.high);
  dx.Int(kTimeoutEdit, timeoutSec, kConnectionTimeoutRange.low, kConnectionTimeoutRange.high);
  dx.Check(kLogCheck, logEnabled);
  dx.Text(kLogPathEdit, logPath);
  dx.Check(kRunOnExitCheck, runOnExit);
  dx.Check(kRunMonitorCheck, runMonitor);
  dx.Check(kAutoStartCheck, autoStart);
}

void COptionsPhotoServerWebserverDlg::UpdateEnables() {
  const bool log = IsDlgButtonChecked(kLogCheck) != 0;
  EnableDlgItem(kLogPathEdit, log);
  EnableDlgItem(kBrowseButton, log);
  EnableDlgItem(kRunMonitorCheck, IsDlgButtonChecked(kRunOnExitCheck) != 0);
}

void COptionsPhotoServerWebserverDlg::OnLogCheck() {
  UpdateEnables();
}

void COptionsPhotoServerWebserverDlg::OnRunOnExitCheck() {
  UpdateEnables();
}

void COptionsPhotoServerWebserverDlg::OnBrowse() {
  std::string chosen;
  if (ui::BrowseForFolder(this, kChooseFolder, GetDlgItemText(kLogPathEdit), chosen))
    SetDlgItemText(kLogPathEdit, chosen);
}

void COptionsPhotoServerWebserverDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The port is tried on this machine; the server's own reply counts as usable, so the port
  // it already runs on passes.
  if (!IsPhotoServerPortUsable(std::string(), static_cast<unsigned>(port))) {
    ui::MessageBox(this, kPortInUse, {}, ui::MB_OK);
    return;
  }
  address = ListenAddressFromChoice(choices_, choice_);
  EndDialog(ui::IDOK);
}

}  // namespace share
