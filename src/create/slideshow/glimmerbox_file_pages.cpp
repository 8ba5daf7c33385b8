// The wizard's first three pages: what to make, the pictures in their order, and each
// picture's transition, caption and sound.
#include <QFont>
#include <QLayout>
#include <algorithm>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/glimmerbox_list_box.h"
#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/kespa_file_list.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "frames/browser_dialogs.h"
#include "frames/select_items_request.h"
#include "model/data_manager.h"
#include "model/item_sort.h"
#include "plugins/image/file_operations.h"
#include "resources/strings.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringFilesTitle = 1470, kStringFilesSubTitle = 1473;
constexpr UINT kStringFileSettingsTitle = 819, kStringFileSettingsSubTitle = 820;
constexpr UINT kStringUnsupported = 1468;
constexpr const char* kPlaceholderClass = "GlimmerboxPlaceholder";

std::string Text(UINT id) {
  return resources::LoadString(id);
}

QWidget* MakePlaceholder(QWidget* parent, const ui::ControlTemplate&) {
  auto* placeholder = new QWidget(parent);
  placeholder->setMinimumSize(420, 200);
  placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return placeholder;
}

ui::DialogTemplate IntroTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxIntroPage;
  return Template(P::kTemplateId)
      .Row(Label("歡迎來到投影片建立精靈", P::kTitle))
      .Row(Label("這個精靈將引導您把選取的圖像製作成投影片或螢幕保護程式。").Lines(2))
      .Row(Label("選取您想要的投影片或螢幕保護程式的類型進行:"))
      .Row(Radio(P::kExecutable, "獨立執行的投影片 (.exe 檔案格式)").Group())
      .Row(Radio(P::kScreenSaver, "Windows 螢幕保護程式 (.scr 檔案格式)"))
      .Row(Radio(P::kFlash, "Macromedia Flash 投影片 (.swf 檔案格式)"))
      .Row(Radio(P::kDiscVideo, "VCD / DVD").Hidden())
      .Row(Stretch());
}

ui::DialogTemplate FilesTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxFilesPage;
  return Template(P::kTemplateId)
      .Row(Label("點選「新增」瀏覽更多圖像，或選取圖像後按「移除」將圖像從投影片排除。"))
      .Row(Group("已選取圖像")
               .Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch())
               .Row(Push(P::kAdd, "新增(&A)..."), Push(P::kRemove, "移除(&R)"),
                    Push(P::kMoveUp, "<<"), Push(P::kMoveDown, ">>"), Stretch())
               .Stretch());
}

ui::DialogTemplate FileSettingsTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxFileSettingsPage;
  return Template(P::kTemplateId)
      .Row(Group("檔案").Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch()).Stretch());
}

}  // namespace

bool IsStillImageItem(const DirEntryRefCountPtr& item) {
  std::string local;
  return item && item->GetLocalPath(local, true, nullptr, 0) && plugins::IsStillImageFile(local);
}

IBrowser* BrowserOf(const CGlimmerboxWizard& wizard) {
  return dynamic_cast<IBrowser*>(wizard.GetBrowserWidget());
}

void ReplacePlaceholder(QWidget* placeholder, QWidget* control) {
  if (!placeholder || !control) return;
  QWidget* parent = placeholder->parentWidget();
  if (QLayout* layout = parent ? parent->layout() : nullptr)
    delete layout->replaceWidget(placeholder, control, Qt::FindChildrenRecursively);
  placeholder->hide();
  control->show();
}

// ================================================================ intro

CGlimmerboxIntroPage::CGlimmerboxIntroPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(IntroTemplate()), wizard_(wizard) {
  SetHideHeader(true);
  SetHelpTopics({kExecutable, 6501, kScreenSaver, 6502, kFlash, 6503, 0, 0});
  outputKind_ = wizard.outputKind;
}

const ui::MessageMap& CGlimmerboxIntroPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CGlimmerboxIntroPage>(PageMap());
  return map;
}

void CGlimmerboxIntroPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kExecutable, outputKind_);
}

bool CGlimmerboxIntroPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  // The title in 12-point bold Verdana (the desktop's font when it has no Verdana).
  titleFont_ = std::make_unique<QFont>(font());
  titleFont_->setFamilies({"Verdana", font().family()});
  titleFont_->setPointSize(12);
  titleFont_->setWeight(QFont::Bold);
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(*titleFont_);
  // The disc-video maker is a plug-in this program does not have: its choice stays hidden.
  ShowDlgItem(kDiscVideo, false);
  outputKind_ = std::clamp(outputKind_, 0, 2);
  UpdateData(false);
  return true;
}

bool CGlimmerboxIntroPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  return true;
}

LRESULT CGlimmerboxIntroPage::OnWizardNext() {
  UpdateData(true);
  wizard_.outputKind = outputKind_;
  if (outputKind_ == CGlimmerboxWizard::kFlashMovie)
    wizard_.UseFlashPages();
  else
    wizard_.UseProgramPages();
  return 0;
}

// ================================================================ files

CGlimmerboxFilesPage::CGlimmerboxFilesPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(FilesTemplate()), wizard_(wizard) {
  SetHeaderTitle(Text(kStringFilesTitle));
  SetHeaderSubTitle(Text(kStringFilesSubTitle));
  SetHelpTopics({CKespaFileList::kListId, 6511, 0, 0});
  SetControlClass(kPlaceholder, MakePlaceholder);
}

CGlimmerboxFilesPage::~CGlimmerboxFilesPage() = default;

const ui::MessageMap& CGlimmerboxFilesPage::GetMessageMap() const {
  using P = CGlimmerboxFilesPage;
  static const auto map = ui::MessageMap::For<P>(PageMap())
                              .Message(WM_FILELIST_SELCHANGED, &P::OnSelChanged)
                              .Command(kAdd, &P::OnAdd)
                              .Command(kRemove, &P::OnRemove)
                              .Command(kMoveUp, &P::OnMoveUp)
                              .Command(kMoveDown, &P::OnMoveDown);
  return map;
}

CDirRefTable CGlimmerboxFilesPage::InitialItems() {
  CDirRefTable selection;
  IBrowser* browser = BrowserOf(wizard_);
  if (!browser) return selection;
  browser->GetSelection(useImageBasket_ ? kSelectionImageBasket : kSelectionFileList, selection,
                        true);
  DataManager* hub = wizard_.GetDataManager();
  CDirRefTable items, files;
  for (const DirEntryRefCountPtr& item : selection) {
    if (!item) continue;
    if (!item->IsFolder(false)) {
      files.push_back(item);
      continue;
    }
    // Each folder's pictures by name, folder by folder, before the files.
    CDirRefTable listed;
    if (hub && hub->EnumerateFolder(item->GetPath(), nullptr, listed, EnumerateFolderArgs{}) == 0) {
      SortItems(listed, hub, 1, 4, false, false, true, false);
      items.insert(items.end(), listed.begin(), listed.end());
    }
  }
  items.insert(items.end(), files.begin(), files.end());
  std::erase_if(items, [](const DirEntryRefCountPtr& item) { return !IsStillImageItem(item); });
  return items;
}

bool CGlimmerboxFilesPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  QWidget* placeholder = GetDlgItem(kPlaceholder);
  list_ = std::make_unique<CKespaFileList>(BrowserOf(wizard_), this,
                                           placeholder ? placeholder->geometry() : QRect(), true);
  if (CFileListCtrl* list = list_->GetList()) {
    list->setMinimumSize(placeholder ? placeholder->minimumSize() : QSize(420, 200));
    ReplacePlaceholder(placeholder, list);
  }
  CDirRefTable items;
  if (firstTime_ && wizard_.files.GetCount() == 0) {
    items = InitialItems();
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

bool CGlimmerboxFilesPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  SetWizardButtons();
  UpdateButtons();
  return true;
}

int CGlimmerboxFilesPage::OnIdle() {
  if (list_) list_->ProcessPendingInput();
  return 0;
}

void CGlimmerboxFilesPage::SetWizardButtons() {
  ui::PropertySheet* sheet = GetSheet();
  if (!sheet || !list_) return;
  const int count = list_->GetItemCount(true);
  bool enough = count >= 2;
  if (count == 1) {
    std::int32_t pages = 0;
    const DirEntryRefCountPtr item = list_->GetItem(0);
    enough = item && item->GetPageCount(pages, 0) && pages > 1;
  }
  sheet->SetWizardButtons(ui::PSWIZB_BACK | (enough ? ui::PSWIZB_NEXT : 0));
}

void CGlimmerboxFilesPage::UpdateButtons() {
  const bool selected = list_ && list_->GetSelectedCount() > 0;
  EnableDlgItem(kRemove, selected);
  EnableDlgItem(kMoveUp, selected && !list_->IsFirstItemSelected());
  EnableDlgItem(kMoveDown, selected && !list_->IsLastItemSelected());
}

LRESULT CGlimmerboxFilesPage::OnSelChanged(WPARAM, LPARAM) {
  UpdateButtons();
  return 0;
}

void CGlimmerboxFilesPage::OnMoveUp() {
  if (list_) list_->MoveSelection(true);
  UpdateButtons();
}

void CGlimmerboxFilesPage::OnMoveDown() {
  if (list_) list_->MoveSelection(false);
  UpdateButtons();
}

void CGlimmerboxFilesPage::OnRemove() {
  if (list_) list_->RemoveSelectedItems();
  SetWizardButtons();
  UpdateButtons();
}

void CGlimmerboxFilesPage::OnAdd() {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  DataManager* hub = wizard_.GetDataManager();
  if (!dialogs || !hub || !list_) return;
  SelectItemsRequest request;
  request.hasFilter = true;
  request.filter.flags = kSelectLeaveOutNonImages;
  std::vector<std::string> paths;
  if (dialogs->RunSelectItemsDialog(this, BrowserOf(wizard_), request, paths) == 1) {
    const CDirRefTable held = list_->GetItems();
    CDirRefTable added;
    bool refused = false;
    for (const std::string& path : paths) {
      const DirEntryRefCountPtr item = hub->LookupItem(path);
      if (!IsStillImageItem(item)) {
        refused = true;
        continue;
      }
      const auto same = [&item](const DirEntryRefCountPtr& other) { return other == item; };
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

int CGlimmerboxFilesPage::FindFile(const DirEntryRefCountPtr& item) const {
  if (!item) return -1;
  for (int i = 0; i < wizard_.files.GetCount(); ++i)
    if (const CGlimmerboxFile* file = wizard_.files.GetAt(i);
        file && file->item && file->item->IsSameEntry(item))
      return i;
  return -1;
}

void CGlimmerboxFilesPage::CommitFiles() {
  if (!list_) return;
  std::vector<CGlimmerboxFile*> ordered;
  for (const DirEntryRefCountPtr& item : list_->GetItems()) {
    if (!item) continue;
    const int found = FindFile(item);
    if (found >= 0) {
      // Kept with its caption, sound and transition: out of the old table, not deleted.
      ordered.push_back(wizard_.files.GetAt(found));
      wizard_.files.RemoveAt(found);
      continue;
    }
    auto* file = new CGlimmerboxFile(item);
    if (item->HasEmbeddedAudio()) {
      file->audioSource = CGlimmerboxFile::kImageSound;
    } else {
      file->audioSource = CGlimmerboxFile::kSoundFile;
      if (item->HasAudio(false)) item->GetAudioFile(file->audioFile);
    }
    ordered.push_back(file);
  }
  // What is left was taken out of the list.
  wizard_.files.RemoveAll();
  for (CGlimmerboxFile* file : ordered) wizard_.files.Add(file);
}

LRESULT CGlimmerboxFilesPage::OnWizardNext() {
  CommitFiles();
  return 0;
}

LRESULT CGlimmerboxFilesPage::OnWizardBack() {
  CommitFiles();
  return 0;
}

// ================================================================ file settings

CGlimmerboxFileSettingsPage::CGlimmerboxFileSettingsPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(FileSettingsTemplate()), wizard_(wizard) {
  SetHeaderTitle(Text(kStringFileSettingsTitle));
  SetHeaderSubTitle(Text(kStringFileSettingsSubTitle));
  SetHelpTopics({CGlimmerboxListBox::kControlId, 6521, 0, 0});
  SetControlClass(kPlaceholder, MakePlaceholder);
}

CGlimmerboxFileSettingsPage::~CGlimmerboxFileSettingsPage() {
  // No scan keeps posting to the list once it is gone.
  if (DataManager* hub = wizard_.GetDataManager())
    if (CBrowseAndScanManager* jobs = hub->GetBrowseAndScanManager(); jobs && listBox_)
      if (jobs->HasActiveJobs()) jobs->CancelAllJobsAndWait();
}

const ui::MessageMap& CGlimmerboxFileSettingsPage::GetMessageMap() const {
  using P = CGlimmerboxFileSettingsPage;
  static const auto map =
      ui::MessageMap::For<P>(PageMap()).Message(WM_GLIMMERBOX_LINK, &P::OnLinkClicked);
  return map;
}

bool CGlimmerboxFileSettingsPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  QWidget* placeholder = GetDlgItem(kPlaceholder);
  listBox_ = new CGlimmerboxListBox(BrowserOf(wizard_), &wizard_.files,
                                    placeholder ? placeholder->parentWidget() : this, this,
                                    placeholder ? placeholder->geometry() : QRect());
  listBox_->setMinimumSize(placeholder ? placeholder->minimumSize() : QSize(420, 200));
  ReplacePlaceholder(placeholder, listBox_);
  return true;
}

bool CGlimmerboxFileSettingsPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  if (!listBox_) return true;
  listBox_->Fill();
  const bool flash = wizard_.outputKind == CGlimmerboxWizard::kFlashMovie;
  listBox_->SetLinkEnabled(CGlimmerboxListBox::kTransition, true);
  listBox_->SetLinkEnabled(CGlimmerboxListBox::kCaption, !flash);
  listBox_->SetLinkEnabled(CGlimmerboxListBox::kSound, !flash);
  // The thumbnails the list shows are made (or read) on the scanner's threads.
  DataManager* hub = wizard_.GetDataManager();
  CBrowseAndScanManager* jobs = hub ? hub->GetBrowseAndScanManager() : nullptr;
  IBrowser* browser = BrowserOf(wizard_);
  CDirRefTable items;
  for (int i = 0; i < wizard_.files.GetCount(); ++i)
    if (const CGlimmerboxFile* file = wizard_.files.GetAt(i); file && file->item)
      items.push_back(file->item);
  if (jobs && !items.empty()) {
    CScanParam scan;
    if (app::COptions* options = browser ? browser->GetOptions() : nullptr) {
      auto list = options->GetFileListOptions();
      auto access = list.Access();
      scan.useEmbeddedThumbnails = access->useEmbeddedThumbnails != 0;
      scan.dateMode = access->dateMode;
      if (scan.dateMode == 3) scan.fixedDate = access->specificDate;
    }
    scan.readMetadata = true;
    scan.makeThumbnails = true;
    jobs->StartRescan(scan, listBox_->GetSafeHwnd(), items, false);
  }
  listBox_->viewport()->update();
  return true;
}

bool CGlimmerboxFileSettingsPage::OnKillActive() {
  DataManager* hub = wizard_.GetDataManager();
  if (CBrowseAndScanManager* jobs = hub ? hub->GetBrowseAndScanManager() : nullptr)
    if (jobs->HasActiveJobs()) jobs->CancelAllJobs();
  return CGlimmerboxPropertyPage::OnKillActive();
}

LRESULT CGlimmerboxFileSettingsPage::OnLinkClicked(WPARAM index, LPARAM link) {
  if (!listBox_) return 0;
  const int entry = int(index);
  CGlimmerboxFile* record = listBox_->GetRecord(entry);
  if (!record) return 0;
  DataManager* hub = wizard_.GetDataManager();
  switch (int(link)) {
    case CGlimmerboxListBox::kSound: {
      CGlimmerboxAudioDlg dialog(this, record, hub);
      if (dialog.DoModal() == ui::IDOK) listBox_->viewport()->update();
      break;
    }
    case CGlimmerboxListBox::kCaption: {
      CGlimmerboxCaptionDlg dialog(this, record, hub, &wizard_.files);
      if (dialog.DoModal() == ui::IDOK) listBox_->viewport()->update();
      break;
    }
    case CGlimmerboxListBox::kTransition: {
      if (entry >= wizard_.files.GetCount()) break;
      const bool flash = wizard_.outputKind == CGlimmerboxWizard::kFlashMovie;
      CGlimmerboxTransitionDlg dialog(
          this, flash ? CGlimmerboxTransitionDlg::kFlash : CGlimmerboxTransitionDlg::kSlideShow);
      dialog.transition = record->transition;
      if (dialog.DoModal() != ui::IDOK) break;
      const std::string name = dialog.GetTransitionName(dialog.transition);
      for (int i = 0; i < wizard_.files.GetCount(); ++i) {
        CGlimmerboxFile* file = wizard_.files.GetAt(i);
        if (!file || (!dialog.applyToAll && file != record)) continue;
        file->transition = dialog.transition;
        file->transitionName = name;
      }
      listBox_->viewport()->update();
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace create
