#include "share/dialogs/share_wizard.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>

#include "foundation/controls/my_hyperlink.h"
#include "share/dialogs/photo_server_post.h"
#include "share/dialogs/share_links.h"
#include "share/dialogs/share_list_dialogs.h"
#include "share/server/photo_server_start.h"
#include "ui/icons.h"
#include "ui/page_host.h"

namespace share {
namespace {

constexpr UINT kWarningIconId = 32515;  // the system's warning icon

CShareWithPhotoServerWizard*& Running() {
  static CShareWithPhotoServerWizard* running = nullptr;
  return running;
}

ui::DialogTemplate WelcomeTemplate() {
  using namespace ui::tpl;
  using P = CShareWithPhotoServerPage_Welcome;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("歡迎來到 Picora 分享", P::kTitleId))
      .Row(Label("這個精靈會分享您選擇的資料夾或類別，並啟動 Picora 分享，讓您的朋友用網頁瀏覽器"
                 "觀看其中的相片。")
               .Chars(50))
      .Row(Stretch())
      .Row(Check(P::kSkipCheck, "下一次略過此步驟(&S)"));
}

ui::DialogTemplate SharePropTemplate() {
  using namespace ui::tpl;
  using P = CShareWithPhotoServerPage_ShareProp;
  return Template(P::kTemplateId).Child().Row(Custom(P::kFormHost, ui::kPageHostClass).Stretch());
}

ui::DialogTemplate CompleteTemplate() {
  using namespace ui::tpl;
  using P = CShareWithPhotoServerPage_Complete;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("恭喜!"))
      .Row(Label("您的資料夾和/或類別正在以 Picora 分享分享。").Chars(50))
      .Row(Label("若要開啟網站"))
      .Row(Image(P::kWarningIcon).Hidden(),
           Label("不幸地，Picora 分享連線無法檢驗。請確認您已連上網路，或已正確地設定過防火牆或"
                 "路由器。",
                 P::kWarningText)
               .Hidden()
               .Chars(50))
      .Row(Stretch())
      .Row(Check(P::kTellFriendCheck, "告訴朋友(&T)"));
}

ui::DialogTemplate ErrorTemplate() {
  using namespace ui::tpl;
  return Template(CShareWithPhotoServerPage_Error::kTemplateId)
      .Child()
      .Row(Label("Picora 分享未開始。"))
      .Row(Label("Picora 分享未開始。請確定您的伺服器選項可用。").Chars(50))
      .Row(Stretch());
}

}  // namespace

CShareWithPhotoServerWizard* RunningShareWizard() {
  return Running();
}

// ---------------------------------------------------------------- welcome

CShareWithPhotoServerPage_Welcome::CShareWithPhotoServerPage_Welcome(bool showWelcome)
    : batch::CWizardPage(WelcomeTemplate(), std::string(), 0), showWelcome(showWelcome) {
  SetHideHeader(true);
}

const ui::MessageMap& CShareWithPhotoServerPage_Welcome::GetMessageMap() const {
  using P = CShareWithPhotoServerPage_Welcome;
  static const auto map =
      ui::MessageMap::For<P>(PageMap()).Notify(kSkipCheck, ui::BN_CLICKED, &P::OnSkip);
  return map;
}

bool CShareWithPhotoServerPage_Welcome::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  if (QWidget* title = GetDlgItem(kTitleId)) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(20);
    font.setBold(true);
    title->setFont(font);
  }
  return true;
}

bool CShareWithPhotoServerPage_Welcome::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  GetSheet()->SetWizardButtons(ui::PSWIZB_NEXT);
  CheckDlgButton(kSkipCheck, showWelcome ? 0 : 1);
  return true;
}

void CShareWithPhotoServerPage_Welcome::OnSkip() {
  showWelcome = IsDlgButtonChecked(kSkipCheck) == 0;
}

// ---------------------------------------------------------------- the share

CShareWithPhotoServerPage_ShareProp::CShareWithPhotoServerPage_ShareProp(
    CShareWithPhotoServerWizard& wizard, DataManager* hub, const PhotoServerSettings& settings,
    int shareType, const catalog::CDBShareDefinitionRec& share, const std::string& location)
    : batch::CWizardPage(SharePropTemplate(), std::string(), 0),
      wizard_(wizard),
      hub_(hub),
      settings_(settings),
      shareType_(shareType),
      share_(share),
      location_(location),
      helper_(hub),
      form_(new CPhotoServerSharesPropOnlyDlg(hub, this, LastLocationComponent(location))) {
  SetHeaderTitle("設置您的分享");
  SetHeaderSubTitle("以 Picora 分享資料夾和類別。");
}

bool CShareWithPhotoServerPage_ShareProp::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  if (auto* host = GetDlgItem<ui::PageHost>(kFormHost)) {
    host->AddPage(form_);
    host->SetActivePage(0);
  }
  return true;
}

bool CShareWithPhotoServerPage_ShareProp::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  GetSheet()->SetWizardButtons(wizard_.UsesServiceName() ? ui::PSWIZB_NEXT
                                                         : ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

LRESULT CShareWithPhotoServerPage_ShareProp::OnWizardBack() {
  return wizard_.UsesServiceName() ? -1 : LRESULT(CPhotoServerDNSPage_1::kTemplateId);
}

bool CShareWithPhotoServerPage_ShareProp::RecordShare() {
  if (shareType_ == kFolderShareType) {
    if (helper_.IsFolderPathShared(location_)) {
      std::int64_t folderId = 0, shareId = 0;
      if (!helper_.GetFolderShareInfo(location_, folderId, shareId)) return false;
      share_.id = shareId;
      return helper_.EditShareDefinition(share_);
    }
    return helper_.ShareFolder(share_, location_);
  }
  // A category's share definition carries the category's id until it is stored.
  const std::int64_t categoryId = share_.id;
  std::int64_t shareId = 0;
  if (helper_.IsCategorySharedById(categoryId) && helper_.GetCategoryShareId(categoryId, shareId)) {
    share_.id = shareId;
    return helper_.EditShareDefinition(share_);
  }
  share_.id = 0;
  return helper_.ShareCategory(share_, categoryId);
}

LRESULT CShareWithPhotoServerPage_ShareProp::OnWizardNext() {
  form_->UpdateData(true);
  share_.name = form_->name;
  share_.htmlTitle = form_->htmlTitle;
  if (!form_->password.empty()) share_.newPassword = form_->password;
  share_.recursive = form_->recursive ? 1 : 0;
  share_.fullResolutionDownload = form_->fullResolutionDownload ? 1 : 0;
  ClearShareNamesFromPath(share_, location_);
  RecordShare();  // a catalog failure ends nothing here: the list shows what the catalog holds
  wizard_.StoreResults();

  CPhotoServerStartDlg start(CPhotoServerStartDlg::kStart, GetSheet());
  if (start.DoModal() != ui::IDOK) return CShareWithPhotoServerPage_Error::kTemplateId;
  if (!settings_.runState) {
    CPhotoServerTestServer test(wizard_.settings, GetSheet());
    if (test.DoModal() != ui::IDOK) wizard_.CompletePage().testFailed = true;
  }
  return CShareWithPhotoServerPage_Complete::kTemplateId;
}

// ---------------------------------------------------------------- complete

CShareWithPhotoServerPage_Complete::CShareWithPhotoServerPage_Complete(DataManager* hub,
                                                                       bool tellFriend)
    : batch::CWizardPage(CompleteTemplate(), std::string(), 0), tellFriend(tellFriend), hub_(hub) {
  SetHideHeader(true);
}

bool CShareWithPhotoServerPage_Complete::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  link_ = new foundation::CMyHyperLink("點這裡。", this);
  AddControl(kLinkId, link_);
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(3, link_);
  if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(kWarningIcon)))
    icon->setPixmap(ui::LoadIconPixmap(kWarningIconId, 32));
  return true;
}

bool CShareWithPhotoServerPage_Complete::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  if (hub_) link_->SetUrl(GetShareWebPageUrl(*hub_, 0));
  ShowDlgItem(kWarningText, testFailed);
  ShowDlgItem(kWarningIcon, testFailed);
  CheckDlgButton(kTellFriendCheck, tellFriend ? 1 : 0);
  GetSheet()->SetWizardButtons(ui::PSWIZB_FINISH);
  return true;
}

bool CShareWithPhotoServerPage_Complete::OnKillActive() {
  tellFriend = IsDlgButtonChecked(kTellFriendCheck) != 0;
  return ui::PropertyPage::OnKillActive();
}

bool CShareWithPhotoServerPage_Complete::OnWizardFinish() {
  tellFriend = IsDlgButtonChecked(kTellFriendCheck) != 0;
  return true;
}

// ---------------------------------------------------------------- error

CShareWithPhotoServerPage_Error::CShareWithPhotoServerPage_Error()
    : batch::CWizardPage(ErrorTemplate(), std::string(), 0) {
  SetHideHeader(true);
}

bool CShareWithPhotoServerPage_Error::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  shown = true;
  GetSheet()->SetWizardButtons(ui::PSWIZB_FINISH);
  return true;
}

// ---------------------------------------------------------------- the wizard

CShareWithPhotoServerWizard::CShareWithPhotoServerWizard(
    DataManager* hub, PhotoServerSettings settingsIn, const std::string& caption, QWidget* parent,
    int shareType, const catalog::CDBShareDefinitionRec& share, const std::string& location)
    : CPhotoServerWizardsBase(caption, parent, settingsIn.dns),
      settings(std::move(settingsIn)),
      welcome_(settings.sharedRoots.welcomePage),
      share_(*this, hub, settings, shareType, share, location),
      complete_(hub, settings.sharedRoots.emailLink) {}

CShareWithPhotoServerWizard::~CShareWithPhotoServerWizard() = default;

bool CShareWithPhotoServerWizard::TellFriend() const {
  return complete_.tellFriend && !error_.shown;
}

void CShareWithPhotoServerWizard::StoreResults() {
  if (error_.shown) complete_.tellFriend = false;
  // Only account pages the user saw change the account: a name kept without them (a name of
  // the service or of the user's own domain) stays as it was.
  if (accountPagesShown_) ApplyAccountPages(settings.dns);
  settings.sharedRoots.welcomePage = welcome_.showWelcome;
  settings.sharedRoots.emailLink = complete_.tellFriend;
  settings.runState = true;
  ApplyRunOptionsAndSave(settings);
}

bool CShareWithPhotoServerWizard::Run() {
  if (settings.sharedRoots.welcomePage) AddPage(&welcome_);
  accountPagesShown_ = settings.dns.name.empty() && settings.dns.userDns.empty();
  if (accountPagesShown_) {
    AddPage(&Page1());
    AddPage(&Page2());
    AddPage(&AccountNewPage());
    AddPage(&AccountOldPage());
    AddPage(&ServerPage());
  }
  AddPage(&share_);
  AddPage(&complete_);
  AddPage(&UseOwnDomainPage());
  AddPage(&AccountErrorPage());
  AddPage(&error_);
  CShareWithPhotoServerWizard* previous = Running();
  Running() = this;
  const int result = DoModal();
  Running() = previous;
  return result == int(ui::ID_WIZFINISH);
}

}  // namespace share
