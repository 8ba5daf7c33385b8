/*
 * Lets the user list, add, edit and remove shares, with the catalog as the place where they really
 * live. The shares dialog is a frame around one child page; that page keeps a vector of entries
 * which mirrors the list control row by row. Each add, edit or removal changes the vector and then
 * goes through ApplyChanges, which writes to the catalog at once and reloads the vector from it.
 * The web title and the home page setting travel differently: they change in the page's copy of
 * the settings, which the frame takes over on OK. The properties dialog and the wizard's form only
 * collect values for their callers.
 */
#include "share/dialogs/share_list_dialogs.h"

#include <algorithm>
#include <optional>

#include "frames/browser.h"
#include "frames/help_file.h"
#include "frames/tree_choosers.h"
#include "model/data_manager.h"
#include "model/virtual_folder.h"
#include "share/dialogs/set_password_dialog.h"
#include "share/dialogs/share_links.h"
#include "share/server/photo_server_start.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/page_host.h"
#include "ui/views/image_list.h"
#include "ui/views/list_ctrl.h"

namespace share {
namespace {

constexpr const char* kPasswordsDiffer = "Passwords do not match!";

// The location is read-only because it only shows what is shared; StoreShareProperties does not
// read it back.
ui::DialogTemplate PropertiesTemplate() {
  using namespace ui::tpl;
  using D = CPhotoServerSharesChildPropertiesDlg;
  return Template(D::kTemplateId, "分享內容")
      .Row(Label("已分享:"), Edit(D::kLocationEdit, ui::ES_READONLY).Chars(40).Stretch())
      .Row(Label("分享名稱:"), Edit(D::kNameEdit).Chars(40).Stretch())
      .Row(Label("頁面標題:"), Edit(D::kTitleEdit).Chars(40).Stretch())
      .Row(Group("設定密碼")
               .Row(Label("新增密碼:"), Edit(D::kPasswordEdit, ui::ES_PASSWORD).Chars(16))
               .Row(Label("確認密碼:"), Edit(D::kConfirmEdit, ui::ES_PASSWORD).Chars(16)))
      .Row(Check(D::kRecursiveCheck, "包括子資料夾(&I)"))
      .Row(Check(D::kFullResolutionCheck, "允許完整解析圖像的下載(&E)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// A child form without buttons of its own for OK and Cancel, so whoever embeds it must call
// UpdateData before reading the members.
ui::DialogTemplate PropOnlyTemplate() {
  using namespace ui::tpl;
  using D = CPhotoServerSharesPropOnlyDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Label("分享名稱:"), Edit(D::kNameEdit).Chars(40).Stretch())
      .Row(Label("頁面標題:"), Edit(D::kTitleEdit).Chars(40).Stretch())
      .Row(Check(D::kRecursiveCheck, "包括子資料夾(&I)"))
      .Row(Check(D::kFullResolutionCheck, "允許完整解析圖像的下載(&E)"))
      .Row(Push(D::kSetPasswordButton, "設定密碼(&P)..."), Stretch());
}

ui::DialogTemplate SharesChildTemplate() {
  using namespace ui::tpl;
  using D = CPhotoServerSharesChildDlg;
  // One row at most can be selected, as SelectedRow expects, and the selection stays visible while
  // the focus is on the buttons beside the list.
  constexpr DWORD kList = ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS;
  return Template(D::kTemplateId)
      .Child()
      .Row(Label("網頁標題:"), Edit(D::kTitleEdit).Chars(40).Stretch())
      .Row(ListView(D::kListId, kList).Chars(60).Lines(8).Stretch(),
           Column()
               .Row(Push(D::kAddFolderButton, "新增資料夾(&F)..."))
               .Row(Push(D::kAddCategoryButton, "新增類別(&C)..."))
               .Row(Push(D::kRemoveButton, "移除(&R)").Disabled())
               .Row(Push(D::kPropertiesButton, "內容(&P)...").Disabled())
               .Row(Stretch())
               .Row(Push(D::kGoToSiteButton, "到我的網頁(&G)")));
}

// There is no Cancel button, since the page has already written its share changes to the catalog
// by the time the dialog closes.
ui::DialogTemplate SharesTemplate() {
  using namespace ui::tpl;
  using D = COptionsPhotoServerSharesDlg;
  return Template(D::kTemplateId, "分享設定")
      .Row(Custom(D::kChildHost, ui::kPageHostClass).Stretch())
      .Buttons({ui::IDOK, ui::IDHELP});
}

}  // namespace

// ---------------------------------------------------------------- properties

CPhotoServerSharesChildPropertiesDlg::CPhotoServerSharesChildPropertiesDlg(QWidget* parent)
    : ui::Dialog(PropertiesTemplate(), parent) {}

void CPhotoServerSharesChildPropertiesDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kLocationEdit, location);
  dx.Text(kNameEdit, name);
  dx.Text(kTitleEdit, htmlTitle);
  // Both password fields share one length limit, so the comparison in OnOK is not upset by one
  // being cut shorter than the other.
  dx.Text(kPasswordEdit, newPassword, kPasswordChars);
  dx.Text(kConfirmEdit, confirmPassword, kPasswordChars);
  dx.Check(kRecursiveCheck, recursive);
  dx.Check(kFullResolutionCheck, fullResolutionDownload);
}

void CPhotoServerSharesChildPropertiesDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Two empty fields are equal and pass: that is how the dialog is closed without a new password.
  // On a mismatch it stays open with the input kept.
  if (newPassword != confirmPassword) {
    ui::MessageBox(this, kPasswordsDiffer, {}, ui::MB_OK);
    return;
  }
  EndDialog(ui::IDOK);
}

// Fills the dialog's members only; the controls get them when the dialog opens. The counterpart is
// StoreShareProperties.
void LoadShareProperties(const ShareListEntry& entry, CPhotoServerSharesChildPropertiesDlg& dlg) {
  dlg.location = entry.location;
  dlg.name = entry.share.name;
  dlg.htmlTitle = entry.share.htmlTitle;
  // Only a password typed in this session can be shown again; a stored one is a hash.
  dlg.newPassword = dlg.confirmPassword = entry.share.newPassword.value_or(std::string());
  dlg.recursive = entry.share.recursive != 0;
  dlg.fullResolutionDownload = entry.share.fullResolutionDownload != 0;
}

void StoreShareProperties(const CPhotoServerSharesChildPropertiesDlg& dlg,
                          catalog::CDBShareDefinitionRec& share) {
  share.name = dlg.name;
  share.htmlTitle = dlg.htmlTitle;
  // An empty field means "leave the password as it is", which matters because a stored one cannot
  // be shown in the field. The id, the type and other members of the record are not touched.
  if (!dlg.newPassword.empty()) share.newPassword = dlg.newPassword;
  share.recursive = dlg.recursive ? 1 : 0;
  share.fullResolutionDownload = dlg.fullResolutionDownload ? 1 : 0;
}

// ---------------------------------------------------------------- the wizard's form

CPhotoServerSharesPropOnlyDlg::CPhotoServerSharesPropOnlyDlg(DataManager* hub, QWidget* parent,
                                                             const std::string& location)
    : ui::Dialog(PropOnlyTemplate(), parent), name(location), htmlTitle(location), hub_(hub) {}

const ui::MessageMap& CPhotoServerSharesPropOnlyDlg::GetMessageMap() const {
  using D = CPhotoServerSharesPropOnlyDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kSetPasswordButton, ui::BN_CLICKED, &D::OnSetPassword);
  return map;
}

void CPhotoServerSharesPropOnlyDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kNameEdit, name);
  dx.Text(kTitleEdit, htmlTitle);
  dx.Check(kRecursiveCheck, recursive);
  dx.Check(kFullResolutionCheck, fullResolutionDownload);
}

// The password stays in the member `password` until the form's owner reads it. Seeding the dialog
// with it lets a second visit start from the first one's value, and a cancel keeps that value.
void CPhotoServerSharesPropOnlyDlg::OnSetPassword() {
  COptionsPhotoServerWebserverSetpassDlg dlg(this);
  dlg.password = password;
  if (dlg.DoModal() == ui::IDOK) password = dlg.password;
}

// ---------------------------------------------------------------- the share list

CPhotoServerSharesChildDlg::CPhotoServerSharesChildDlg(DataManager* hub,
                                                       const PhotoServerSettings& settings,
                                                       QWidget* parent)
    : ui::Dialog(SharesChildTemplate(), parent), hub_(hub), helper_(hub), settings_(settings) {}

// Defined here, where ui::ImageList is a complete type, so that the pointer in `images_` can
// delete it.
CPhotoServerSharesChildDlg::~CPhotoServerSharesChildDlg() = default;

const ui::MessageMap& CPhotoServerSharesChildDlg::GetMessageMap() const {
  using D = CPhotoServerSharesChildDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kAddFolderButton, ui::BN_CLICKED, &D::OnAddFolder)
                              .Notify(kAddCategoryButton, ui::BN_CLICKED, &D::OnAddCategory)
                              .Notify(kRemoveButton, ui::BN_CLICKED, &D::OnRemove)
                              .Notify(kPropertiesButton, ui::BN_CLICKED, &D::OnProperties)
                              .Notify(kGoToSiteButton, ui::BN_CLICKED, &D::OnGoToSite)
                              .Notify(kListId, ui::LVN_ITEMCHANGED, &D::OnItemChanged)
                              .Notify(kListId, ui::NM_DBLCLK, &D::OnDoubleClick);
  return map;
}

ui::ListCtrl* CPhotoServerSharesChildDlg::List() const {
  return GetDlgItem<ui::ListCtrl>(kListId);
}

// The order counts: image list and columns must exist before LoadShares inserts rows that use the
// lock image and fill columns 1 and 2, and webTitle must be set before UpdateData(false) copies it
// to its control.
bool CPhotoServerSharesChildDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ui::ListCtrl* list = List();
  list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
  // The page owns the image list and the control only gets a pointer, so `images_` has to last as
  // long as the list shows it.
  images_ = std::make_unique<ui::ImageList>(16, 16);
  lockImage_ = images_->Add(ui::LoadIcon(kLockIconId));
  list->SetImageList(images_.get(), ui::LVSIL_SMALL);
  // Shares the width out as 40, 30 and 30 percent. A viewport of 425 leaves 400, giving columns of
  // 160, 120 and 120; a very narrow one is treated as 100.
  const double width = std::max(100, list->viewport()->width() - 25);
  list->InsertColumn(0, "Share Name", ui::LVCFMT_LEFT, int(width * 0.4));
  list->InsertColumn(1, "Page Title", ui::LVCFMT_LEFT, int(width * 0.3));
  list->InsertColumn(2, "Location", ui::LVCFMT_LEFT, int(width * 0.3));
  LoadShares();
  webTitle = settings_.sharedRoots.websiteName;
  UpdateData(false);
  UpdateButtons();
  return true;
}

void CPhotoServerSharesChildDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kTitleEdit, webTitle);
}

// Rebuilds `entries_` from nothing, so every reference or index into it is stale afterwards. When
// the catalog gives no list, the page shows an empty one.
void CPhotoServerSharesChildDlg::LoadShares() {
  entries_.clear();
  ShareDefinitionList shares;
  if (helper_.GetShareDefinitionList(shares)) {
    for (catalog::CDBShareDefinitionRec* s = shares.GetFirst(); s; s = shares.GetNext()) {
      ShareListEntry entry;
      // A copy, so the entry does not depend on `shares`, which is gone when the function ends.
      entry.share = *s;
      if (s->shareType == kFolderShareType) {
        entry.location = helper_.GetShareFolderPath(*s);
        // Any type other than a folder share is handled as a category. `targetId` receives the
        // folder or category id that OnAddFolder and ApplyChanges compare or share by.
        helper_.GetShareFolderId(s->id, entry.targetId);
      } else {
        entry.location = helper_.GetShareCategoryName(*s);
        helper_.GetShareCategoryId(s->id, entry.targetId);
      }
      FillShareNamesFromPath(entry.share, entry.location);
      entries_.push_back(std::move(entry));
    }
  }
  ShowEntries();
}

void CPhotoServerSharesChildDlg::ShowEntries() {
  ui::ListCtrl* list = List();
  if (!list) return;
  list->DeleteAllItems();
  // Rows go in by index, so row i always stands for entries_[i]. SelectedRow relies on this;
  // sorting the control on its own would make Remove and Properties act on the wrong share.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const ShareListEntry& entry = entries_[i];
    // The lock marks a password already stored as well as one typed but not yet stored; -1 means
    // no image.
    const bool locked = entry.share.HasPassword() || !entry.share.newPassword.value_or("").empty();
    const int row = list->InsertItem(int(i), entry.share.name, locked ? lockImage_ : -1);
    list->SetItemText(row, 1, entry.share.htmlTitle);
    list->SetItemText(row, 2, entry.location);
  }
  UpdateButtons();
}

// Returns -1 for no selection and also for a row beyond `entries_`, so callers may index the
// vector with any result that is not negative.
int CPhotoServerSharesChildDlg::SelectedRow() const {
  ui::ListCtrl* list = List();
  if (!list || list->GetSelectedCount() != 1) return -1;
  const int row = list->GetNextItem(-1, ui::LVNI_SELECTED);
  return row >= 0 && row < int(entries_.size()) ? row : -1;
}

void CPhotoServerSharesChildDlg::UpdateButtons() {
  const bool one = SelectedRow() >= 0;
  EnableDlgItem(kRemoveButton, one);
  EnableDlgItem(kPropertiesButton, one);
}

void CPhotoServerSharesChildDlg::OnItemChanged() {
  UpdateButtons();
}

// With no row selected this does nothing, as OnProperties checks the selection itself.
void CPhotoServerSharesChildDlg::OnDoubleClick() {
  OnProperties();
}

// Edits a copy for display and writes to `entry` only after OK, so a cancel changes nothing.
bool CPhotoServerSharesChildDlg::EditShareEntry(ShareListEntry& entry,
                                                const std::string& location) {
  CPhotoServerSharesChildPropertiesDlg dlg(this);
  ShareListEntry shown = entry;
  shown.location = location;
  LoadShareProperties(shown, dlg);
  if (dlg.DoModal() != ui::IDOK) return false;
  StoreShareProperties(dlg, entry.share);
  // Reloads `entries_`. When `entry` and `location` refer into that vector, as they do from
  // OnProperties, both are dangling after this call and must not be used again.
  ApplyChanges();
  return true;
}

void CPhotoServerSharesChildDlg::OnProperties() {
  const int row = SelectedRow();
  if (row < 0) return;
  ShareListEntry& entry = entries_[std::size_t(row)];
  EditShareEntry(entry, entry.location);
}

// Null without a hub, or when the host window is no IBrowser; the choosers are called with that
// null.
IBrowser* CPhotoServerSharesChildDlg::Browser() const {
  return hub_ ? dynamic_cast<IBrowser*>(hub_->GetHostWindow()) : nullptr;
}

void CPhotoServerSharesChildDlg::OnAddFolder() {
  TreeChoosers* choosers = TreeChoosersSlot();
  DirEntryRefCountPtr chosen;
  if (!choosers || choosers->ChooseFolder(Browser(), this, chosen) != ui::IDOK || !chosen) return;
  const FolderPtr folder = chosen->GetFolder();
  if (!folder) return;
  const std::string path = folder->GetPath();
  const bool excluded = folder->IsExcluded(hub_);
  const bool onDisk = folder->GetKind() == CVirtualFolder::kFileSystemFolder;
  std::int64_t folderId = 0, shareId = 0;
  // Only an ordinary, not excluded folder is looked up. For the others both ids stay 0 and a
  // refusal follows below; a failed lookup ends the command without a message.
  if (onDisk && !excluded && !helper_.GetFolderRecordIds(path, folderId, shareId)) return;
  const bool listed = std::any_of(entries_.begin(), entries_.end(), [&](const ShareListEntry& e) {
    // The test against 0 keeps an unknown folder id from matching a listed entry whose target is
    // unknown too.
    return e.share.shareType == kFolderShareType && e.targetId == folderId && folderId != 0;
  });
  // 0 means no objection. The first reason that applies wins: an excluded folder that is not on
  // disk either is reported as excluded.
  UINT refusal = 0;
  if (shareId > 0 || listed)
    refusal = kAlreadySharedFolder;
  else if (excluded)
    refusal = kExcludedFolder;
  else if (!onDisk)
    refusal = kNotOnDisk;
  if (refusal) {
    ui::MessageBox(this, refusal, 0, ui::MB_OK);
    return;
  }
  ShareListEntry entry;
  entry.targetId = folderId;
  CShareHelper::InitFolderShare(entry.share, path);
  CPhotoServerSharesChildPropertiesDlg dlg(this);
  // The dialog works from a copy that carries the path, while the new entry joins `entries_` only
  // after OK. A cancel therefore leaves both the list and the catalog as they were.
  ShareListEntry shown = entry;
  shown.location = path;
  LoadShareProperties(shown, dlg);
  if (dlg.DoModal() != ui::IDOK) return;
  StoreShareProperties(dlg, entry.share);
  entry.location = path;
  FillShareNamesFromPath(entry.share, entry.location);
  entries_.push_back(std::move(entry));
  // The new folder has no share in the catalog yet, so ApplyChanges takes the ShareFolder branch,
  // and the reload replaces this entry with the stored one.
  ApplyChanges();
}

void CPhotoServerSharesChildDlg::OnAddCategory() {
  TreeChoosers* choosers = TreeChoosersSlot();
  std::optional<CCategory> chosen;
  if (!choosers || choosers->ChooseCategory(Browser(), this, chosen) != ui::IDOK || !chosen) return;
  // The catalog alone is asked here. That is enough because each accepted change is applied at
  // once, so the list holds no waiting additions.
  if (helper_.IsCategorySharedById(chosen->GetCategoryID())) {
    ui::MessageBox(this, kAlreadySharedCategory, 0, ui::MB_OK);
    return;
  }
  ShareListEntry entry;
  entry.targetId = chosen->GetCategoryID();
  const std::string name = chosen->GetName();
  CShareHelper::InitCategoryShare(entry.share, name);
  CPhotoServerSharesChildPropertiesDlg dlg(this);
  ShareListEntry shown = entry;
  shown.location = name;
  LoadShareProperties(shown, dlg);
  if (dlg.DoModal() != ui::IDOK) return;
  StoreShareProperties(dlg, entry.share);
  entry.location = name;
  FillShareNamesFromPath(entry.share, entry.location);
  entries_.push_back(std::move(entry));
  ApplyChanges();
}

void CPhotoServerSharesChildDlg::OnRemove() {
  const int row = SelectedRow();
  if (row < 0) return;
  // The entry is copied before the erase, as ApplyChanges needs its share id. Being out of
  // `entries_`, it cannot be shared again by the first loop there.
  removed_.push_back(entries_[std::size_t(row)]);
  entries_.erase(entries_.begin() + row);
  ApplyChanges();
}

// Writes each listed share, not just the changed one, then carries out the removals. Whether a
// share is edited or created is decided by asking the catalog, so one pass serves additions and
// edits alike.
void CPhotoServerSharesChildDlg::ApplyChanges() {
  for (const ShareListEntry& entry : entries_) {
    // The names are cleared in a copy, so the entry keeps them in the form the list shows.
    catalog::CDBShareDefinitionRec share = entry.share;
    ClearShareNamesFromPath(share, entry.location);
    if (share.shareType == kFolderShareType) {
      if (helper_.IsFolderPathShared(entry.location))
        helper_.EditShareDefinition(share);
      else
        helper_.ShareFolder(share, entry.location);
    } else if (helper_.IsCategorySharedById(entry.targetId)) {
      helper_.EditShareDefinition(share);
    } else {
      // The id is reset so that the record goes in as a new share and does not carry an earlier
      // one's id.
      share.id = 0;
      helper_.ShareCategory(share, entry.targetId);
    }
  }
  for (const ShareListEntry& entry : removed_) {
    // An id of 0 means the share never got into the catalog, so there is nothing to remove.
    if (entry.share.id == 0) continue;
    // Takes the share off the home page before it disappears. This changes only the page's copy of
    // the settings, which is saved by OnGoToSite or handed over when the frame closes with OK.
    if (settings_.html.homePage.shareId == entry.share.id) {
      settings_.html.homePage.type = 0;
      settings_.html.homePage.shareId = 0;
    }
    helper_.Unshare(entry.share.id);
  }
  // Without this the next change would try to remove the same shares once more. The reload then
  // shows what the catalog holds, including the ids of new shares.
  removed_.clear();
  LoadShares();
}

void CPhotoServerSharesChildDlg::OnGoToSite() {
  UpdateData(true);
  settings_.sharedRoots.websiteName = webTitle;
  // The settings must be saved before the page opens, because OpenShareWebPage builds its URL from
  // freshly loaded ones. The share id 0 asks for the site rather than for one share.
  ApplyRunOptionsAndSave(settings_);
  if (hub_ && EnsurePhotoServerRunning(this)) OpenShareWebPage(*hub_, 0, this);
}

// ---------------------------------------------------------------- the shares dialog

COptionsPhotoServerSharesDlg::COptionsPhotoServerSharesDlg(DataManager* hub,
                                                           const PhotoServerSettings& settings,
                                                           QWidget* parent)
    : ui::Dialog(SharesTemplate(), parent),
      settings(settings),
      child_(new CPhotoServerSharesChildDlg(hub, settings, this)) {}

const ui::MessageMap& COptionsPhotoServerSharesDlg::GetMessageMap() const {
  using D = COptionsPhotoServerSharesDlg;
  static const auto map =
      ui::MessageMap::For<D>(ui::Dialog::BaseMap()).Command(UINT(ui::IDHELP), &D::OnHelpButton);
  return map;
}

void COptionsPhotoServerSharesDlg::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpContext);
}

bool COptionsPhotoServerSharesDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(ui::IDOK, "關閉");
  SetDlgItemText(ui::IDHELP, "說明");
  // The page was created in the constructor and is placed in the host here, since the host control
  // exists only once the dialog does.
  if (auto* host = GetDlgItem<ui::PageHost>(kChildHost)) {
    host->AddPage(child_);
    host->SetActivePage(0);
  }
  return true;
}

void COptionsPhotoServerSharesDlg::OnOK() {
  // The title must be read from the control first, and set after the settings were copied: the
  // page keeps it in webTitle, so the copy alone could bring back the old name.
  child_->UpdateData(true);
  settings = child_->Settings();
  settings.sharedRoots.websiteName = child_->webTitle;
  EndDialog(ui::IDOK);
}

}  // namespace share
