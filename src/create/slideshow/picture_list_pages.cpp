#include "create/slideshow/picture_list_pages.h"

#include <QWidget>
#include <vector>

#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/glimmerbox_list_box.h"
#include "create/slideshow/kespa_file_list.h"
#include "create/slideshow/picture_lists.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "frames/select_items_request.h"
#include "model/data_manager.h"

namespace create {

namespace {

constexpr QSize kListSize(420, 200);

CDirRefTable ItemsOf(const CGlimmerboxFileTable& files) {
  CDirRefTable items;
  for (int i = 0; i < files.GetCount(); ++i)
    if (const CGlimmerboxFile* file = files.GetAt(i); file && file->item)
      items.push_back(file->item);
  return items;
}

CBrowseAndScanManager* ScanJobs(DataManager* hub) {
  return hub ? hub->GetBrowseAndScanManager() : nullptr;
}

}  // namespace

// ================================================================ files

CPictureFilesPage::CPictureFilesPage(ui::DialogTemplate t, CGlimmerboxFileTable& files,
                                     QWidget* browser, DataManager* hub)
    : CGlimmerboxPropertyPage(std::move(t)), files_(files), browser_(browser), hub_(hub) {
  SetControlClass(kPlaceholder, ListPlaceholder(kListSize));
}

CPictureFilesPage::~CPictureFilesPage() = default;

const ui::MessageMap& CPictureFilesPage::GetMessageMap() const {
  using P = CPictureFilesPage;
  static const auto map = ui::MessageMap::For<P>(PageMap())
                              .Message(WM_FILELIST_SELCHANGED, &P::OnSelChanged)
                              .Command(kAdd, &P::OnAdd)
                              .Command(kRemove, &P::OnRemove)
                              .Command(kMoveUp, &P::OnMoveUp)
                              .Command(kMoveDown, &P::OnMoveDown);
  return map;
}

IBrowser* CPictureFilesPage::Browser() const {
  return dynamic_cast<IBrowser*>(browser_);
}

bool CPictureFilesPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  list_ = MakePictureList(Browser(), this, GetDlgItem(kPlaceholder), true);
  const CDirRefTable items =
      firstTime_ && files_.GetCount() == 0 ? InitialItems() : ItemsOf(files_);
  firstTime_ = false;
  list_->SetItems(items);
  list_->RequestVisibleThumbnails();
  return true;
}

bool CPictureFilesPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  SetWizardButtons();
  UpdateButtons();
  return true;
}

int CPictureFilesPage::OnIdle() {
  if (list_) list_->ProcessPendingInput();
  return 0;
}

bool CPictureFilesPage::HasEnoughPictures() {
  return list_ && list_->GetItemCount(true) > 0;
}

CGlimmerboxFile* CPictureFilesPage::NewRecord(const DirEntryRefCountPtr& item) {
  return new CGlimmerboxFile(item);
}

void CPictureFilesPage::SetWizardButtons() {
  ui::PropertySheet* sheet = GetSheet();
  if (!sheet || !list_) return;
  sheet->SetWizardButtons(ui::PSWIZB_BACK | (HasEnoughPictures() ? ui::PSWIZB_NEXT : 0));
}

void CPictureFilesPage::UpdateButtons() {
  const bool selected = list_ && list_->GetSelectedCount() > 0;
  EnableDlgItem(kRemove, selected);
  EnableDlgItem(kMoveUp, selected && !list_->IsFirstItemSelected());
  EnableDlgItem(kMoveDown, selected && !list_->IsLastItemSelected());
}

LRESULT CPictureFilesPage::OnSelChanged(WPARAM, LPARAM) {
  UpdateButtons();
  return 0;
}

void CPictureFilesPage::OnMoveUp() {
  if (list_) list_->MoveSelection(true);
  UpdateButtons();
}

void CPictureFilesPage::OnMoveDown() {
  if (list_) list_->MoveSelection(false);
  UpdateButtons();
}

void CPictureFilesPage::OnRemove() {
  if (list_) list_->RemoveSelectedItems();
  SetWizardButtons();
  UpdateButtons();
}

void CPictureFilesPage::OnAdd() {
  if (!list_) return;
  SelectItemsRequest request;
  PrepareAddRequest(request);
  CDirRefTable added;
  if (ChooseMorePictures(this, Browser(), hub_, request, list_->GetItems(), std::string(), added) &&
      !added.empty())
    list_->SetItems(added);
  SetWizardButtons();
  UpdateButtons();
}

int CPictureFilesPage::FindFile(const DirEntryRefCountPtr& item) const {
  if (!item) return -1;
  for (int i = 0; i < files_.GetCount(); ++i)
    if (const CGlimmerboxFile* file = files_.GetAt(i);
        file && file->item && file->item->IsSameEntry(item))
      return i;
  return -1;
}

void CPictureFilesPage::CommitFiles() {
  if (!list_) return;
  std::vector<CGlimmerboxFile*> ordered;
  for (const DirEntryRefCountPtr& item : list_->GetItems()) {
    if (!item) continue;
    const int found = FindFile(item);
    if (found >= 0) {
      // Kept with what was set for it: out of the old table, not deleted.
      ordered.push_back(files_.GetAt(found));
      files_.RemoveAt(found);
      continue;
    }
    ordered.push_back(NewRecord(item));
  }
  // What is left was taken out of the list.
  files_.RemoveAll();
  for (CGlimmerboxFile* file : ordered) files_.Add(file);
}

LRESULT CPictureFilesPage::OnWizardNext() {
  CommitFiles();
  return 0;
}

LRESULT CPictureFilesPage::OnWizardBack() {
  CommitFiles();
  return 0;
}

// ================================================================ settings

CPictureSettingsPage::CPictureSettingsPage(ui::DialogTemplate t, CGlimmerboxFileTable& files,
                                           QWidget* browser, DataManager* hub)
    : CGlimmerboxPropertyPage(std::move(t)), files_(files), browser_(browser), hub_(hub) {
  SetControlClass(kPlaceholder, ListPlaceholder(kListSize));
}

CPictureSettingsPage::~CPictureSettingsPage() {
  if (CBrowseAndScanManager* jobs = ScanJobs(hub_); jobs && listBox_)
    if (jobs->HasActiveJobs()) jobs->CancelAllJobsAndWait();
}

const ui::MessageMap& CPictureSettingsPage::GetMessageMap() const {
  using P = CPictureSettingsPage;
  static const auto map =
      ui::MessageMap::For<P>(PageMap()).Message(WM_GLIMMERBOX_LINK, &P::OnLinkClicked);
  return map;
}

IBrowser* CPictureSettingsPage::Browser() const {
  return dynamic_cast<IBrowser*>(browser_);
}

CGlimmerboxListBox* CPictureSettingsPage::MakeListBox(QWidget* parent, const QRect& rect) {
  return new CGlimmerboxListBox(Browser(), &files_, parent, this, rect);
}

bool CPictureSettingsPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  QWidget* placeholder = GetDlgItem(kPlaceholder);
  listBox_ = MakeListBox(placeholder ? placeholder->parentWidget() : this,
                         placeholder ? placeholder->geometry() : QRect());
  listBox_->setMinimumSize(placeholder ? placeholder->minimumSize() : kListSize);
  ReplacePlaceholder(placeholder, listBox_);
  return true;
}

bool CPictureSettingsPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  if (!listBox_) return true;
  listBox_->Fill();
  EnableLinks();
  // The thumbnails the list shows are made (or read) on the scanner's threads.
  const CDirRefTable items = ItemsOf(files_);
  if (CBrowseAndScanManager* jobs = ScanJobs(hub_); jobs && !items.empty()) {
    CScanParam scan;
    PrepareScan(scan);
    scan.readMetadata = true;
    scan.makeThumbnails = true;
    jobs->StartRescan(scan, listBox_->GetSafeHwnd(), items, false);
  }
  listBox_->viewport()->update();
  return true;
}

bool CPictureSettingsPage::OnKillActive() {
  if (CBrowseAndScanManager* jobs = ScanJobs(hub_))
    if (jobs->HasActiveJobs()) jobs->CancelAllJobs();
  return CGlimmerboxPropertyPage::OnKillActive();
}

void CPictureSettingsPage::ApplyTransition(CGlimmerboxFile* record,
                                           const CGlimmerboxTransitionDlg& dialog,
                                           const std::string& name) {
  for (int i = 0; i < files_.GetCount(); ++i) {
    CGlimmerboxFile* file = files_.GetAt(i);
    if (!file || (!dialog.applyToAll && file != record)) continue;
    file->transition = dialog.transition;
    file->transitionName = name;
  }
  if (listBox_) listBox_->viewport()->update();
}

}  // namespace create
