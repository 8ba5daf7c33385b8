// The PDF wizard's two pages over its picture list: the pictures in their order, and each
// picture's transition in a slide show.
#include <QLayout>
#include <algorithm>

#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "create/pdf/wizard/pdf_wizard_pages.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/kespa_file_list.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "frames/browser_dialogs.h"
#include "frames/select_items_request.h"
#include "model/data_manager.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringFilesTitle = 10341, kStringFilesSubTitle = 10332;
constexpr UINT kStringTransitionsTitle = 10333, kStringTransitionsSubTitle = 10345;
constexpr UINT kStringUnsupported = 1468;
constexpr const char* kPlaceholderClass = "PDFPlaceholder";

std::string Text(UINT id) {
  return resources::LoadString(id);
}

QWidget* MakePlaceholder(QWidget* parent, const ui::ControlTemplate&) {
  auto* placeholder = new QWidget(parent);
  placeholder->setMinimumSize(420, 200);
  placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return placeholder;
}

ui::DialogTemplate FilesTemplate() {
  using namespace ui::tpl;
  using P = PDFFilesPage;
  return Template(P::kTemplateId)
      .Row(Group("已選取圖像")
               .Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch())
               .Row(Push(P::kAdd, "新增(&A)"), Push(P::kRemove, "移除(&R)"), Push(P::kMoveUp, "<<"),
                    Push(P::kMoveDown, ">>"), Stretch())
               .Stretch());
}

ui::DialogTemplate FileSettingsTemplate() {
  using namespace ui::tpl;
  using P = PDFFileSettingsPage;
  return Template(P::kTemplateId)
      .Row(Group("檔案").Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch()).Stretch());
}

}  // namespace

// ================================================================ files

PDFFilesPage::PDFFilesPage(PDFWizard& wizard) : PDFPropertyPage(FilesTemplate()), wizard_(wizard) {
  SetHeaderTitle(Text(kStringFilesTitle));
  SetHeaderSubTitle(Text(kStringFilesSubTitle));
  SetControlClass(kPlaceholder, MakePlaceholder);
}

PDFFilesPage::~PDFFilesPage() = default;

const ui::MessageMap& PDFFilesPage::GetMessageMap() const {
  using P = PDFFilesPage;
  static const auto map = ui::MessageMap::For<P>(PDFPropertyPage::BaseMap())
                              .Message(WM_FILELIST_SELCHANGED, &P::OnSelChanged)
                              .Command(kAdd, &P::OnAdd)
                              .Command(kRemove, &P::OnRemove)
                              .Command(kMoveUp, &P::OnMoveUp)
                              .Command(kMoveDown, &P::OnMoveDown);
  return map;
}

bool PDFFilesPage::OnInitDialog() {
  PDFPropertyPage::OnInitDialog();
  QWidget* placeholder = GetDlgItem(kPlaceholder);
  list_ = std::make_unique<CKespaFileList>(wizard_.GetBrowser(), this,
                                           placeholder ? placeholder->geometry() : QRect(), true);
  if (CFileListCtrl* list = list_->GetList()) {
    list->setMinimumSize(placeholder ? placeholder->minimumSize() : QSize(420, 200));
    ReplacePlaceholder(placeholder, list);
  }
  CDirRefTable items;
  if (firstTime_) {
    // The browser's selection, its still images only.
    if (IBrowser* browser = wizard_.GetBrowser())
      browser->GetSelection(kSelectionFileList, items, true);
    std::erase_if(items, [](const DirEntryRefCountPtr& item) { return !IsStillImageItem(item); });
  } else {
    for (int i = 0; i < wizard_.files.GetCount(); ++i)
      if (const CGlimmerboxFile* file = wizard_.files.GetAt(i); file && file->item)
        items.push_back(file->item);
  }
  firstTime_ = false;
  list_->SetItems(items);
  list_->RequestVisibleThumbnails();
  return true;
}

bool PDFFilesPage::OnSetActive() {
  PDFPropertyPage::OnSetActive();
  const bool moves = wizard_.mode != PDFWizard::kDocumentPerPage;
  ShowDlgItem(kMoveUp, moves);
  ShowDlgItem(kMoveDown, moves);
  SetWizardButtons();
  UpdateButtons();
  return true;
}

int PDFFilesPage::OnIdle() {
  if (list_) list_->ProcessPendingInput();
  return 0;
}

void PDFFilesPage::SetWizardButtons() {
  ui::PropertySheet* sheet = GetSheet();
  if (!sheet || !list_) return;
  sheet->SetWizardButtons(ui::PSWIZB_BACK | (list_->GetItemCount(true) > 0 ? ui::PSWIZB_NEXT : 0));
}

void PDFFilesPage::UpdateButtons() {
  const bool selected = list_ && list_->GetSelectedCount() > 0;
  EnableDlgItem(kRemove, selected);
  EnableDlgItem(kMoveUp, selected && !list_->IsFirstItemSelected());
  EnableDlgItem(kMoveDown, selected && !list_->IsLastItemSelected());
}

LRESULT PDFFilesPage::OnSelChanged(WPARAM, LPARAM) {
  UpdateButtons();
  return 0;
}

void PDFFilesPage::OnMoveUp() {
  if (list_) list_->MoveSelection(true);
  UpdateButtons();
}

void PDFFilesPage::OnMoveDown() {
  if (list_) list_->MoveSelection(false);
  UpdateButtons();
}

void PDFFilesPage::OnRemove() {
  if (list_) list_->RemoveSelectedItems();
  SetWizardButtons();
  UpdateButtons();
}

void PDFFilesPage::OnAdd() {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  DataManager* hub = wizard_.GetDataManager();
  if (!dialogs || !hub || !list_) return;
  SelectItemsRequest request;
  std::vector<std::string> paths;
  if (dialogs->RunSelectItemsDialog(this, wizard_.GetBrowser(), request, paths) == 1) {
    const CDirRefTable held = list_->GetItems();
    CDirRefTable added;
    bool refused = false;
    for (const std::string& path : paths) {
      const DirEntryRefCountPtr item = hub->LookupItem(path);
      if (!IsStillImageItem(item)) {
        refused = true;
        continue;
      }
      const auto same = [&item](const DirEntryRefCountPtr& other) {
        return other && other->IsSameEntry(item);
      };
      if (std::none_of(held.begin(), held.end(), same) &&
          std::none_of(added.begin(), added.end(), same))
        added.push_back(item);
    }
    if (!added.empty()) list_->SetItems(added);
    if (refused) ui::MessageBox(this, Text(kStringUnsupported), std::string(), ui::MB_OK);
  }
  SetWizardButtons();
  UpdateButtons();
}

void PDFFilesPage::CommitFiles() {
  if (!list_) return;
  std::vector<CGlimmerboxFile*> ordered;
  for (const DirEntryRefCountPtr& item : list_->GetItems()) {
    if (!item) continue;
    int found = -1;
    for (int i = 0; i < wizard_.files.GetCount() && found < 0; ++i)
      if (const CGlimmerboxFile* file = wizard_.files.GetAt(i);
          file && file->item && file->item->IsSameEntry(item))
        found = i;
    if (found >= 0) {
      // Kept with its transition: out of the old table, not deleted.
      ordered.push_back(wizard_.files.GetAt(found));
      wizard_.files.RemoveAt(found);
      continue;
    }
    ordered.push_back(new CGlimmerboxFile(item));
  }
  // What is left was taken out of the list.
  wizard_.files.RemoveAll();
  for (CGlimmerboxFile* file : ordered) wizard_.files.Add(file);
}

LRESULT PDFFilesPage::OnWizardNext() {
  CommitFiles();
  return 0;
}

LRESULT PDFFilesPage::OnWizardBack() {
  CommitFiles();
  return 0;
}

// ================================================================ transitions

PDFListBox::PDFListBox(IBrowser* browser, const CGlimmerboxFileTable* files, QWidget* parent,
                       QWidget* page, const QRect& rect)
    : CGlimmerboxListBox(browser, files, parent, page, rect) {
  SetLinkEnabled(kSound, false);
  SetLinkEnabled(kCaption, false);
  SetLinkEnabled(kTransition, true);
}

PDFFileSettingsPage::PDFFileSettingsPage(PDFWizard& wizard)
    : PDFPropertyPage(FileSettingsTemplate()), wizard_(wizard) {
  SetHeaderTitle(Text(kStringTransitionsTitle));
  SetHeaderSubTitle(Text(kStringTransitionsSubTitle));
  SetControlClass(kPlaceholder, MakePlaceholder);
}

PDFFileSettingsPage::~PDFFileSettingsPage() {
  // No scan keeps posting to the list once it is gone.
  if (DataManager* hub = wizard_.GetDataManager())
    if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager(); jobs && listBox_)
      if (jobs->HasActiveJobs()) jobs->CancelAllJobsAndWait();
}

const ui::MessageMap& PDFFileSettingsPage::GetMessageMap() const {
  using P = PDFFileSettingsPage;
  static const auto map = ui::MessageMap::For<P>(PDFPropertyPage::BaseMap())
                              .Message(WM_GLIMMERBOX_LINK, &P::OnLinkClicked);
  return map;
}

bool PDFFileSettingsPage::OnInitDialog() {
  PDFPropertyPage::OnInitDialog();
  QWidget* placeholder = GetDlgItem(kPlaceholder);
  listBox_ = new PDFListBox(wizard_.GetBrowser(), &wizard_.files,
                            placeholder ? placeholder->parentWidget() : this, this,
                            placeholder ? placeholder->geometry() : QRect());
  listBox_->setMinimumSize(placeholder ? placeholder->minimumSize() : QSize(420, 200));
  ReplacePlaceholder(placeholder, listBox_);
  return true;
}

bool PDFFileSettingsPage::OnSetActive() {
  PDFPropertyPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  if (!listBox_) return true;
  listBox_->Fill();
  // The thumbnails the list shows are made (or read) on the scanner's threads.
  DataManager* hub = wizard_.GetDataManager();
  CBrowseAndScanManager* jobs = hub ? hub->GetBrowseAndScanManager() : nullptr;
  CDirRefTable items;
  for (int i = 0; i < wizard_.files.GetCount(); ++i)
    if (const CGlimmerboxFile* file = wizard_.files.GetAt(i); file && file->item)
      items.push_back(file->item);
  if (jobs && !items.empty()) {
    CScanParam scan;
    scan.readMetadata = true;
    scan.makeThumbnails = true;
    jobs->StartRescan(scan, listBox_->GetSafeHwnd(), items, false);
  }
  listBox_->viewport()->update();
  return true;
}

bool PDFFileSettingsPage::OnKillActive() {
  DataManager* hub = wizard_.GetDataManager();
  if (CBrowseAndScanManager* jobs = hub ? hub->GetBrowseAndScanManager() : nullptr)
    if (jobs->HasActiveJobs()) jobs->CancelAllJobs();
  return PDFPropertyPage::OnKillActive();
}

LRESULT PDFFileSettingsPage::OnLinkClicked(WPARAM index, LPARAM link) {
  if (!listBox_ || int(link) != CGlimmerboxListBox::kTransition) return 0;
  CGlimmerboxFile* record = listBox_->GetRecord(int(index));
  if (!record) return 0;
  CGlimmerboxTransitionDlg dialog(this, CGlimmerboxTransitionDlg::kPdf);
  dialog.transition = record->transition;
  if (dialog.DoModal() != ui::IDOK) return 0;
  // No transition and random have no name of their own: the list shows "<Random>" for one.
  const int chosen = dialog.transition;
  const std::string name = chosen < 0 ? std::string() : dialog.GetTransitionName(chosen);
  for (int i = 0; i < wizard_.files.GetCount(); ++i) {
    CGlimmerboxFile* file = wizard_.files.GetAt(i);
    if (!file || (!dialog.applyToAll && file != record)) continue;
    file->transition = chosen;
    file->transitionName = name;
  }
  listBox_->viewport()->update();
  return 0;
}

}  // namespace create
