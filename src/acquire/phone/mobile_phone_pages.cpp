/*
 * Shows the import wizard and drives the job from its three pages. The welcome page checks the two
 * folders and sets scanMode and copyAll on the job; the copy page reads them when it is shown,
 * scans from a timer and starts the worker; the finish page shows the count and hands over the
 * browse choice. The worker's calls arrive on its own thread and go on as posted messages, so the
 * copy page touches its controls only while handling messages of its own.
 */
#include "acquire/phone/mobile_phone_pages.h"

#include <unistd.h>

#include <QWidget>

#include "acquire/wizard/acquire_pages.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/shell_helpers.h"
#include "frames/browser.h"
#include "frames/help_file.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/dialog_template.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace acquire {
namespace {

constexpr UINT kHeaderBitmap = 502;
constexpr UINT kWatermarkBitmap = 503;
constexpr UINT kStringDownloadTitle = 26, kStringDownloadSubTitle = 27;
constexpr UINT kStringNoNewImages = 37;
constexpr UINT kStringDestinationInsidePhone = 38;
constexpr UINT kStringCopiedCount = 865;
constexpr UINT kStringSameFolders = 866;
constexpr UINT kStringChooseDestination = 867;
constexpr UINT kStringChoosePhoneFolder = 868;
constexpr UINT kStringStop = 871, kStringResume = 872;
constexpr UINT kStringLeaveWhileCopying = 873;
constexpr UINT kStringPhoneFolderMissing = 874;
constexpr DWORD kLvsAlignLeft = 0x0800;

// The sheet now open, handed to ShowWizard by RunWizard. Running casts it down, which holds
// because RunWizard passes a CMobilePhoneWizardSheet with it.
batch::CWizardSheet* g_running = nullptr;

// INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
// missing path would pass for a folder.
bool IsFolder(const std::string& path) {
  const DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY);
}

// Blanks go first, then separators, since a blank behind a '/' would hide it: " /phone/ " gives
// "/phone". A lone "/" is kept.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// False for the folder itself, which OnWizardNext tests apart; the '/' behind the prefix keeps
// "/phone2" out of "/phone".
bool Within(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

ui::DialogTemplate WelcomeTemplate() {
  using namespace ui::tpl;
  using P = CMobilePhoneWelcomePage;
  return Template(kMobilePhoneWelcomePageId)
      .Row(Label("歡迎使用行動電話擷取精靈", P::kTitleId))
      .Row(Label("此精靈會將行動電話放在電腦資料夾中的新相片複製到您選擇的資料夾。"))
      .Row(Label("行動電話資料夾(&P):"))
      .Row(Edit(P::kSourceId).Chars(40).Stretch(), Push(P::kBrowseSourceId, "瀏覽(&B)..."))
      .Row(Label("目的地資料夾(&D):"))
      .Row(Edit(P::kDestinationId).Chars(40).Stretch(),
           Push(P::kBrowseDestinationId, "瀏覽(&R)..."))
      .Row(Check(P::kSubfolderId, "將影像放在以日期和時間命名的新子資料夾中(&N)"))
      .Row(Check(P::kRemoveId, "複製後從裝置移除影像(&M)"))
      .Row(Stretch());
}

ui::DialogTemplate CopyTemplate() {
  using namespace ui::tpl;
  using P = CMobilePhoneCopyPhotosPage;
  return Template(kMobilePhoneCopyPageId)
      .Row(Custom(P::kListPlaceId, "MobilePhoneCopiedList").Lines(14).Stretch())
      .Row(Progress(P::kProgressId).Stretch(), Push(P::kStopId, "停止(&S)"));
}

ui::DialogTemplate FinishTemplate() {
  using namespace ui::tpl;
  using P = CMobilePhoneFinishPage;
  return Template(kMobilePhoneFinishPageId)
      .Row(Label("完成行動電話擷取精靈", P::kTitleId))
      .Row(Label("", P::kCountId))
      .Row(Stretch())
      .Row(Check(P::kBrowseId, "瀏覽新影像(&B)"))
      .Row(Label("按一下 [完成] 關閉此精靈。"));
}

}  // namespace

// ---------------------------------------------------------------- the sheet

CMobilePhoneWizardSheet::CMobilePhoneWizardSheet(MobilePhoneImportJob& job, QWidget* parent)
    : batch::CWizardSheet(resources::LoadString(kTitleId), parent, kHeaderBitmap, kWatermarkBitmap),
      job_(job) {}

CMobilePhoneWizardSheet* CMobilePhoneWizardSheet::Running() {
  return static_cast<CMobilePhoneWizardSheet*>(g_running);
}

// host_ is set before the pages exist, as the copy page takes it for its list. Sheet and pages are
// locals that refer to the job, so the job has to outlive this call.
void MobilePhoneImportJob::RunWizard(IBrowser* browser) {
  host_ = browser;
  QWidget* parent = browser ? static_cast<QWidget*>(browser->GetFrameWnd()) : nullptr;
  CMobilePhoneWizardSheet sheet(*this, parent);
  CMobilePhoneWelcomePage welcome(*this);
  CMobilePhoneCopyPhotosPage copy(*this);
  CMobilePhoneFinishPage finish(*this);
  // The worker tells the copy page of its progress: it must be idle before the pages go.
  batch::ShowWizard(sheet, g_running, {&welcome, &copy, &finish}, [this] { Pause(); });
}

// ---------------------------------------------------------------- page base

CMobilePhonePropertyPage::CMobilePhonePropertyPage(ui::DialogTemplate t, MobilePhoneImportJob& job)
    : CAcquireWizardPage(std::move(t), kMobilePhoneHelpContext), job_(job) {}

// ---------------------------------------------------------------- welcome

CMobilePhoneWelcomePage::CMobilePhoneWelcomePage(MobilePhoneImportJob& job)
    : CMobilePhonePropertyPage(WelcomeTemplate(), job) {
  SetHideHeader(true);
}

const ui::MessageMap& CMobilePhoneWelcomePage::GetMessageMap() const {
  using P = CMobilePhoneWelcomePage;
  static const auto map = ui::MessageMap::For<P>(batch::CWizardPage::PageMap())
                              .Notify(kBrowseSourceId, ui::BN_CLICKED, &P::OnBrowseSource)
                              .Notify(kBrowseDestinationId, ui::BN_CLICKED, &P::OnBrowseDestination)
                              .Notify(kSubfolderId, ui::BN_CLICKED, &P::OnSubfolderClicked)
                              .Notify(kSourceId, ui::EN_CHANGE, &P::OnFolderEdited)
                              .Notify(kDestinationId, ui::EN_CHANGE, &P::OnFolderEdited);
  return map;
}

bool CMobilePhoneWelcomePage::OnInitDialog() {
  CMobilePhonePropertyPage::OnInitDialog();
  MakeTitleFont(kTitleId);
  const MobilePhoneSettings& settings = Job().Settings();
  if (!settings.sourceFolder.empty()) SetDlgItemText(kSourceId, settings.sourceFolder);
  if (!settings.destinationFolder.empty())
    SetDlgItemText(kDestinationId, settings.destinationFolder);
  CheckDlgButton(kRemoveId, settings.removePhotos ? 1 : 0);
  CheckDlgButton(kSubfolderId, settings.createSubfolder ? 1 : 0);
  return true;
}

// Cancel is shown again because the finish page hides it. changed_ goes back to false on each
// visit, so an earlier choice of destination doesn't force another full copy.
bool CMobilePhoneWelcomePage::OnSetActive() {
  if (ui::PropertySheet* sheet = GetSheet()) sheet->ShowButton(ui::IDCANCEL, true);
  UpdateButtons();
  changed_ = false;
  return CMobilePhonePropertyPage::OnSetActive();
}

// Next needs text in both fields; whether the folders exist is left to OnWizardNext.
void CMobilePhoneWelcomePage::UpdateButtons() {
  const bool both = !Trimmed(GetDlgItemText(kSourceId)).empty() &&
                    !Trimmed(GetDlgItemText(kDestinationId)).empty();
  SetButtons(both ? ui::PSWIZB_NEXT : 0);
}

void CMobilePhoneWelcomePage::OnBrowseSource() {
  std::string path = Trimmed(GetDlgItemText(kSourceId));
  if (path.empty()) path = platform::GetUserFolder(platform::UserFolder::kPictures);
  if (foundation::BrowseForFolder(this, path, resources::LoadString(kStringChoosePhoneFolder),
                                  false))
    SetDlgItemText(kSourceId, path);
  UpdateButtons();
}

void CMobilePhoneWelcomePage::OnBrowseDestination() {
  std::string path = Trimmed(GetDlgItemText(kDestinationId));
  if (foundation::BrowseForFolder(this, path, resources::LoadString(kStringChooseDestination),
                                  true)) {
    // Turned into copyAll by OnWizardNext: a newly picked destination also gets the files the
    // record already knows.
    changed_ = Trimmed(path) != Trimmed(Job().GetDestinationFolder());
    SetDlgItemText(kDestinationId, path);
  }
  UpdateButtons();
}

// Returning -1 keeps the page, 0 lets the wizard go on. The tests that only look come before the
// one that creates the destination, so an entry they refuse leaves no new folder behind.
LRESULT CMobilePhoneWelcomePage::OnWizardNext() {
  const std::string source = Trimmed(GetDlgItemText(kSourceId));
  const std::string destination = Trimmed(GetDlgItemText(kDestinationId));
  const auto refuse = [&](UINT id) {
    ui::MessageBox(this, resources::LoadString(id), {}, ui::MB_ICONERROR);
    return LRESULT(-1);
  };
  // Two names of one place are one folder: the comparisons go by the resolved paths.
  const std::string realSource = foundation::CanonicalPath(source);
  const std::string realDestination = foundation::CanonicalPath(destination);
  if (realSource == realDestination) return refuse(kStringSameFolders);
  // The job walks the subfolders of the phone folder too, so copies put in "/phone/new" would be
  // listed as pictures of "/phone" by a later scan. The reverse, a phone folder below the
  // destination, is allowed.
  if (Within(realDestination, realSource)) return refuse(kStringDestinationInsidePhone);
  if (!IsFolder(source)) return refuse(kStringPhoneFolderMissing);
  if (!IsFolder(destination) &&
      !foundation::CreateDirectoryPathOrReportId(destination, GetSafeHwnd()))
    return -1;

  MobilePhoneImportJob& job = Job();
  MobilePhoneSettings& settings = job.Settings();
  const bool subfolder = IsDlgButtonChecked(kSubfolderId) != 0;
  // Compares with the settings of the last visit, so it has to stand before they are overwritten
  // below.
  const bool same = !firstVisit_ && !changed_ && subfolder == (settings.createSubfolder != 0) &&
                    source == Trimmed(settings.sourceFolder) &&
                    destination == Trimmed(settings.destinationFolder);
  job.scanMode = same ? 2 : 3;
  job.copyAll = changed_;
  settings.sourceFolder = source;
  settings.destinationFolder = destination;
  settings.removePhotos = IsDlgButtonChecked(kRemoveId) ? 1 : 0;
  // PrepareTarget reads the destination just stored. In mode 2 it isn't called, so the run stays
  // in the folder it has and gets no second dated one.
  if (job.scanMode == 3) job.PrepareTarget(subfolder);
  firstVisit_ = false;
  return 0;
}

// ---------------------------------------------------------------- the copied files

void CMobilePhoneFileList::Clear() {
  CFileListCtrl* list = GetList();
  if (list) list->setUpdatesEnabled(false);
  ClearItems();
  if (list) list->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- copy page

CMobilePhoneCopyPhotosPage::CMobilePhoneCopyPhotosPage(MobilePhoneImportJob& job)
    : CMobilePhonePropertyPage(CopyTemplate(), job) {
  SetHeader(kStringDownloadTitle, kStringDownloadSubTitle);
  SetControlClass(kListPlaceId, &CTwainFileList::MakeHost);
}

CMobilePhoneCopyPhotosPage::~CMobilePhoneCopyPhotosPage() {
  // The worker must not tell a page that is going.
  Job().Pause();
  list_.reset();
}

const ui::MessageMap& CMobilePhoneCopyPhotosPage::GetMessageMap() const {
  using P = CMobilePhoneCopyPhotosPage;
  static const auto map = ui::MessageMap::For<P>(batch::CWizardPage::PageMap())
                              .Notify(kStopId, ui::BN_CLICKED, &P::OnStopResume)
                              .Message(WM_MOBILE_ITEM_COPIED, &P::OnItemCopiedMessage)
                              .Message(WM_MOBILE_PASS_DONE, &P::OnPassDoneMessage)
                              .Timer(&P::OnTimer);
  return map;
}

bool CMobilePhoneCopyPhotosPage::OnInitDialog() {
  CMobilePhonePropertyPage::OnInitDialog();
  if (QWidget* host = GetDlgItem(kListPlaceId)) {
    list_ = std::make_unique<CMobilePhoneFileList>(Job().GetHost(), host, this, kListId);
    list_->SetReorderable(false);
    if (CFileListCtrl* list = list_->GetList()) {
      list->ModifyStyle(ui::LVS_EDITLABELS | kLvsAlignLeft, 0);
      list->SetEmptyTextId(kStringNoNewImages);
    }
    list_->SetEmptyTextId(kStringNoNewImages);
  }
  return true;
}

bool CMobilePhoneCopyPhotosPage::OnSetActive() {
  if (ui::PropertySheet* sheet = GetSheet()) sheet->ShowButton(ui::IDCANCEL, true);
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  const bool result = CMobilePhonePropertyPage::OnSetActive();
  MobilePhoneImportJob& job = Job();
  // After Stop, showing the page again acts like a click on Resume, without a new scan and without
  // a look at scanMode. With copyAll on it goes through the scan below instead.
  if (paused_ && !job.copyAll) {
    OnStopResume();
    return result;
  }
  paused_ = false;
  SetDlgItemText(kStopId, resources::LoadString(kStringStop));
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) bar->SetPos(0);
  // The list is cleared only along with ScanAll, which empties the copied items; ScanNew keeps
  // them, so their rows stay too. Mode 1 sets no timer and leaves the list as it was.
  if (job.scanMode == 3) {
    if (list_) list_->Clear();
    // The scan runs on this thread, so a timer of 100 ms puts it off and lets the page appear
    // first.
    SetTimer(kScanAllTimer, 100);
  } else if (job.scanMode == 2) {
    SetTimer(kScanNewTimer, 100);
  }
  return result;
}

void CMobilePhoneCopyPhotosPage::OnTimer(UINT id) {
  if (id != kScanAllTimer && id != kScanNewTimer) return;
  // Makes the timer fire once; otherwise the scan would repeat at later ticks.
  KillTimer(id);
  MobilePhoneImportJob& job = Job();
  if (id == kScanAllTimer)
    job.ScanAll();
  else
    job.ScanNew();
  // With no source no pass is started and FinishPass doesn't run, so its removal of an empty dated
  // folder is done here and the end is reported directly.
  if (job.GetSourceCount() == 0) {
    if (job.Settings().createSubfolder &&
        Trimmed(job.GetTargetFolder()) != Trimmed(job.GetDestinationFolder()))
      ::rmdir(job.GetTargetFolder().c_str());
    OnPassDone();
    return;
  }
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId))
    bar->SetRange32(0, job.GetSourceCount());
  EnableDlgItem(kStopId, true);
  StartCopy();
}

// The pass may end before SetButtons(0) runs, but its message is only posted and is handled after
// this returns, so OnPassDone still has the last word on the buttons.
void CMobilePhoneCopyPhotosPage::StartCopy() {
  Job().StartCopy(this);
  SetButtons(0);
}

// The worker's news goes through the page's message queue: a page gone meanwhile drops it.
void CMobilePhoneCopyPhotosPage::ItemCopied(int copied) {
  PostMessage(WM_MOBILE_ITEM_COPIED, WPARAM(copied), 0);
}

void CMobilePhoneCopyPhotosPage::PassDone() {
  PostMessage(WM_MOBILE_PASS_DONE, 0, 0);
}

LRESULT CMobilePhoneCopyPhotosPage::OnItemCopiedMessage(WPARAM copied, LPARAM) {
  OnItemCopied(int(copied));
  return 0;
}

LRESULT CMobilePhoneCopyPhotosPage::OnPassDoneMessage(WPARAM, LPARAM) {
  OnPassDone();
  return 0;
}

// `copied` is a count: for 3 the item is at index 2 and the bar goes to 2, the last step being
// left to OnPassDone. A null item moves the bar but gets no row.
void CMobilePhoneCopyPhotosPage::OnItemCopied(int copied) {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) bar->SetPos(copied - 1);
  DirEntryRefCountPtr item = Job().GetCopiedItem(copied - 1);
  if (!item || !list_) return;
  CFileListCtrl* list = list_->GetList();
  if (list) list->setUpdatesEnabled(false);
  list_->AddImage(item);
  if (list) list->setUpdatesEnabled(true);
}

// Called for the worker's message and also straight from OnTimer when the scan found nothing.
// Disabling Stop matters beyond its look: OnQueryCancel takes the enabled button as the sign of a
// pass still going.
void CMobilePhoneCopyPhotosPage::OnPassDone() {
  MobilePhoneImportJob& job = Job();
  if (const int copied = job.GetCopiedCount(); copied > 0)
    if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) bar->SetPos(copied);
  EnableDlgItem(kStopId, false);
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  // The files that could not be copied stay on the phone and unrecorded: the next import
  // tries them again. The user hears which.
  const std::vector<std::string> failed = job.GetFailedItems();
  if (!failed.empty()) {
    std::string text;
    for (const std::string& line : failed) text += line + "\n";
    ShowAcquireErrors(text, this);
  }
}

// Stop blocks until the item being copied is done, since Pause waits for it. The toggle comes
// last, as both branches go by the old value.
void CMobilePhoneCopyPhotosPage::OnStopResume() {
  if (paused_) {
    SetDlgItemText(kStopId, resources::LoadString(kStringStop));
    // A resumed pass starts at the first item again. With copyAll off, files copied before the
    // stop are known and skipped: stopped after 5 copies, it passes over these 5; with it on they
    // would be copied a second time.
    Job().copyAll = false;
    StartCopy();
  } else {
    SetDlgItemText(kStopId, resources::LoadString(kStringResume));
    Job().Pause();
    SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  }
  paused_ = !paused_;
}

// Asks only while a pass is going. The pause comes before the question, so nothing is copied while
// it stands open; any answer but Yes starts the pass again from the first item and keeps the
// wizard.
bool CMobilePhoneCopyPhotosPage::OnQueryCancel() {
  QWidget* stop = GetDlgItem(kStopId);
  if (stop && stop->isEnabled() && !paused_) {
    Job().Pause();
    if (ui::MessageBox(this, resources::LoadString(kStringLeaveWhileCopying), {},
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) {
      Job().StartCopy(this);
      return false;
    }
  }
  return CMobilePhonePropertyPage::OnQueryCancel();
}

// ---------------------------------------------------------------- finish

CMobilePhoneFinishPage::CMobilePhoneFinishPage(MobilePhoneImportJob& job)
    : CMobilePhonePropertyPage(FinishTemplate(), job) {
  SetHideHeader(true);
}

bool CMobilePhoneFinishPage::OnInitDialog() {
  CMobilePhonePropertyPage::OnInitDialog();
  MakeTitleFont(kTitleId);
  CheckDlgButton(kBrowseId, Job().Settings().browseToFolder ? 1 : 0);
  return true;
}

bool CMobilePhoneFinishPage::OnSetActive() {
  if (ui::PropertySheet* sheet = GetSheet()) sheet->ShowButton(ui::IDCANCEL, false);
  SetButtons(ui::PSWIZB_FINISH);
  // Filled at each showing, since going back and on again can add copies.
  SetDlgItemText(kCountId, foundation::FormatResString(kStringCopiedCount, Job().GetCopiedCount()));
  return CMobilePhonePropertyPage::OnSetActive();
}

LRESULT CMobilePhoneFinishPage::OnWizardBack() {
  // Back keeps the copy page as it stands: it starts nothing.
  Job().scanMode = 1;
  return 0;
}

bool CMobilePhoneFinishPage::OnWizardFinish() {
  Job().Finish(IsDlgButtonChecked(kBrowseId) != 0);
  return true;
}

}  // namespace acquire
