/*
 * Runs the wizard's copy on a worker thread, shows how it goes, and steers the wizard on when it
 * ends. Activating the page calls StartCopy, which fills record_ and starts CopyThread; the
 * thread's reports reach the controls as window messages, posted when they only inform and sent
 * when the thread needs an answer. OnCopyDone then cancels, goes to the next page or, for a memory
 * card, enters AfterSyncCopy, which may start a second thread to remove files and ends in
 * OnGoFinish. The threads and the window share cancel_, while finished_ tells OnQueryCancel
 * whether the sheet may close.
 */
#include "acquire/wizard/acquire_progress.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <ctime>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/sync/card_removal.h"
#include "acquire/wizard/acquire_destination.h"
#include "acquire/wizard/acquire_duplicate_dlg.h"
#include "acquire/wizard/acquire_images.h"
#include "acquire/wizard/acquire_pages.h"
#include "acquire/wizard/acquire_sync_pages.h"
#include "foundation/threads/thread_lib.h"
#include "imaging/dib.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/dialog_template.h"
#include "ui/draw.h"
#include "ui/message_box.h"

namespace acquire {
namespace {

constexpr UINT kTitleId = 615, kSubTitleId = 616;
constexpr UINT kStringCancelling = 1090;
constexpr UINT kStringCannotWrite = 622;
constexpr UINT kStringNoNewFiles = 859;
constexpr UINT kStringRemoving = 35, kStringCancelRemoving = 34;
constexpr const char* kThreadName = "AcquireCopyThread";
constexpr const char* kRemovalThreadName = "SyncRemoveThread";

ui::DialogTemplate ProgressTemplate() {
  using namespace ui::tpl;
  using P = CAcquireProgress;
  return Template(kProgressPageId)
      .Row(Label("正在準備複製...", P::kPreparingId))
      .Row(Label("目的地:"), Label("", P::kDestinationId).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("", P::kCurrentFileId).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("", P::kCancelHintId).Stretch())
      .Row(Progress(P::kProgressId).Range(0, P::kBarRange).Stretch())
      .Row(Custom(P::kPreviewFrameId, "AcquirePreviewFrame").Lines(10).Stretch());
}

}  // namespace

CAcquireProgress::CAcquireProgress(CAcquireWizard& wizard)
    : CAcquirePage(ProgressTemplate(), wizard) {
  SetHeader(kTitleId, kSubTitleId);
  // The template's custom control is just an empty widget that reserves the room; OnInitDialog
  // puts the image view inside it.
  SetControlClass(kPreviewFrameId, [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    auto* frame = new QWidget(parent);
    frame->setMinimumSize(240, 180);
    return frame;
  });
}

// The threads hold a plain pointer to this page, so they must have ended before any member goes.
// The view is deleted before shown_, because it was handed the image that shown_ keeps.
CAcquireProgress::~CAcquireProgress() {
  StopCopy();
  delete preview_;
  shown_.reset();
}

const ui::MessageMap& CAcquireProgress::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CAcquireProgress>(CAcquirePage::PageMap())
          .Message(WM_ACQUIRE_COPY_DONE, &CAcquireProgress::OnCopyDone)
          .Message(WM_ACQUIRE_FAILED, &CAcquireProgress::OnCopyFailed)
          .Message(WM_ACQUIRE_GO_FINISH, &CAcquireProgress::OnGoFinish)
          .Message(WM_ACQUIRE_PROGRESS, &CAcquireProgress::OnProgressMsg)
          .Message(WM_ACQUIRE_FILE, &CAcquireProgress::OnFileMsg)
          .Message(WM_ACQUIRE_PREVIEW, &CAcquireProgress::OnPreviewMsg)
          .Message(WM_ACQUIRE_WARN, &CAcquireProgress::OnWarnMsg)
          .Message(WM_ACQUIRE_FOLDER, &CAcquireProgress::OnFolderMsg)
          .Message(WM_ACQUIRE_ASK_DUPLICATE, &CAcquireProgress::OnAskDuplicateMsg);
  return map;
}

bool CAcquireProgress::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  // The preview is made hidden, over the frame's place.
  if (QWidget* frame = GetDlgItem(kPreviewFrameId)) {
    // Sized to nothing and hidden until PlacePreview gets a first picture.
    preview_ = new plugins::ImageView(frame);
    preview_->SetBackgroundColor(ui::GetSysColor(ui::COLOR_BTNFACE));
    preview_->setGeometry(0, 0, 0, 0);
    preview_->hide();
  }
  ShowDlgItem(kCancelHintId, false);
  return true;
}

bool CAcquireProgress::OnSetActive() {
  SetButtons(0);
  // A card's folder is made once its record and the run's subfolder name stand.
  if (!Wizard().IsSyncMode()) SetDlgItemText(kDestinationId, Wizard().GetDestinationFolder());
  // The copy is given this same controller, so its thumbnail work is stopped before the run
  // starts.
  if (CAcquireFLController* controller = Wizard().GetController())
    controller->StopDeviceThumbnails();
  const bool shown = CAcquirePage::OnSetActive();
  StartCopy();
  return shown;
}

LRESULT CAcquireProgress::OnWizardNext() {
  Wizard().PushPageHistory(kProgressPageId);
  return 0;
}

// Asks the running thread to stop and answers whether the sheet may close now. While the copy runs
// the answer is false; OnCopyDone later presses Cancel itself, and by then finished_ is true and
// the sheet can go.
bool CAcquireProgress::OnQueryCancel() {
  cancel_.store(true);
  // Tested before finished_, which is already true during a removal and would let the sheet close
  // under the running thread.
  if (removing_) {
    // The removal stops after the file in hand and goes on to the finish page.
    if (ui::PropertySheet* sheet = GetSheet()) sheet->EnableButton(ui::IDCANCEL, false);
    return false;
  }
  if (started_ && !finished_.load()) {
    if (ui::PropertySheet* sheet = GetSheet()) {
      sheet->SetButtonText(ui::IDCANCEL, resources::LoadString(kStringCancelling));
      sheet->EnableButton(ui::IDCANCEL, false);
    }
  }
  // The sheet closes once the thread has reported.
  return !started_ || finished_.load();
}

// Starts the run once, however often the page is activated. The order matters: PrepareSync settles
// the card's subfolder and destination that the record then reads, and the record must be complete
// before the thread is resumed, since the thread works from it.
void CAcquireProgress::StartCopy() {
  if (started_) return;
  started_ = true;
  ShowDlgItem(kPreparingId, false);
  // A cancel that came before the start ends the run at once; with finished_ set, the next Cancel
  // closes the sheet.
  if (cancel_.load()) {
    finished_.store(true);
    return;
  }
  // On false, PrepareSync has already posted the failure through Fail, so nothing more is reported
  // here.
  if (Wizard().IsSyncMode() && !PrepareSync()) return;
  record_ = AcquireCopyRecord{};
  record_.controller = Wizard().GetController();
  record_.hub = Wizard().GetDataManager();
  record_.options = Wizard().GetOptions();
  record_.destination = Wizard().GetDestinationFolder();
  if (!Wizard().AcquireOptions().IsEmpty()) {
    auto access = Wizard().AcquireOptions().Access();
    record_.rotate = access->autoRotate != 0;
    record_.deleteTaken = access->deleteFiles != 0;
    record_.rename = access->renameFiles != 0;
    record_.nameTemplate = access->nameTemplate;
  }
  record_.fallbackName = Wizard().GetDeviceName();
  if (Wizard().IsSyncMode()) {
    // The card's rules name and turn the copies; removal follows the rules, not the options.
    const SyncRules& rules = Wizard().Rules();
    record_.rename = rules.rename != 0;
    record_.nameTemplate = rules.nameTemplate;
    record_.rotate = rules.rotate != 0;
    record_.deleteTaken = false;
  }
  if (QWidget* frame = GetDlgItem(kPreviewFrameId)) {
    // The size is copied into atomics because GetPreviewSize answers from them for the copy
    // thread, which must not query a widget.
    previewWidth_.store(frame->width());
    previewHeight_.store(frame->height());
  }
  if (!platform::CreateDirectories(record_.destination)) {
    platform::DebugTrace("acquire: cannot create %s\n", record_.destination.c_str());
    Fail(kCannotWrite);
    return;
  }
  // The handle is stored and the thread named before it is resumed, so a quick end of the run
  // still finds thread_ set in OnCopyDone.
  thread_ = foundation::ThreadLib::CreateThreadEx(&CAcquireProgress::CopyThread, this, 0, 1);
  if (thread_) {
    foundation::ThreadLib::SetThreadName(thread_, kThreadName);
    if (foundation::ThreadLib::ResumeThread(thread_) != 0) return;
  }
  // Without a thread the run is over before it began.
  thread_ = 0;
  // Ends through the same message as a real run; with thread_ at 0, OnCopyDone has nothing to wait
  // for.
  finished_.store(true);
  PostMessage(WM_ACQUIRE_COPY_DONE, 0);
}

// Ends a run that could not start. The failure is posted rather than handled here because the
// callers are still inside OnSetActive, and OnCopyFailed opens a message box and presses Cancel.
// finished_ has to be set for OnQueryCancel to let that Cancel through.
void CAcquireProgress::Fail(int kind) {
  failureKind_ = kind;
  cancel_.store(true);
  finished_.store(true);
  PostMessage(WM_ACQUIRE_FAILED);
}

// Settles the card's record, subfolder, destination and selection, in that order, since each step
// builds on the ones before. Returns false after calling Fail, when the destination cannot be used
// or nothing new is selected.
bool CAcquireProgress::PrepareSync() {
  CAcquireWizard& wizard = Wizard();
  SyncRules& rules = wizard.Rules();
  if (wizard.IsNewDevice()) wizard.AddSyncDevice();
  // Keeping names in a subfolder needs a folder name, so it takes the date even when
  // subfolderChoice is kNoSubfolder. With neither branch taken, the name already in the rules
  // stands.
  if (rules.subfolderChoice == kTodaysDate || rules.namingChoice == kKeepNamesInSubfolder)
    rules.subfolderName = DateSubfolderName(std::time(nullptr));
  else if (rules.subfolderChoice == kNoSubfolder)
    rules.subfolderName.clear();
  if (wizard.PrepareSyncDestination() != 0) {
    platform::DebugTrace("acquire: cannot use %s\n", rules.destinationFolder.c_str());
    Fail(kCannotWrite);
    return false;
  }
  SetDlgItemText(kDestinationId, wizard.GetDestinationFolder());
  // With kAskWhichToCopy the short circuit leaves SelectNewFiles uncalled, so the user's own
  // selection is not replaced and an empty one is not reported here.
  if (rules.copyChoice != kAskWhichToCopy && wizard.SelectNewFiles() == 0) {
    Fail(kNoNewFiles);
    return false;
  }
  // Taken before the copy and kept for ApplyRemovalRules, which needs it once the copy is over.
  uncheckedByUser_ = wizard.UncheckedByUser();
  return true;
}

// Decides what becomes of the card's files after the copy. It leaves by one of three ways: the
// page where the user picks files to remove, straight to the finish page when the rules give no
// paths, or the removal thread.
void CAcquireProgress::AfterSyncCopy() {
  CAcquireWizard& wizard = Wizard();
  SyncRules& rules = wizard.Rules();
  // The question turns into a custom choice whatever the answer, so the checks below see a settled
  // rule. Closing the dialog without OK counts as removing nothing.
  if (rules.storageChoice == kStorageAsk) {
    CAcquireSyncDeleteSettings dialog(rules, GetSheet());
    const bool ok = dialog.DoModal() == ui::IDOK;
    rules.storageChoice = kStorageCustom;
    if (!ok) rules.removalOption = kDoNotRemove;
  }
  // The page is used only if it is really in the sheet; otherwise the rules are applied directly.
  // Next was switched off for the run and is enabled before it is pressed.
  if (rules.storageChoice == kStorageCustom && rules.removalOption == kAskWhichToRemove &&
      wizard.RemovePage() && GetSheet()->GetPageIndex(wizard.RemovePage()) >= 0) {
    SetButtons(ui::PSWIZB_NEXT);
    GetSheet()->PressButton(ui::PSBTN_NEXT);
    return;
  }
  std::vector<std::string> paths = wizard.ApplyRemovalRules(outcome_.taken, uncheckedByUser_);
  if (paths.empty()) {
    wizard.ShowFinishPage();
    return;
  }
  StartRemoval(std::move(paths));
}

// Turns the page to its second job, reusing the labels and the bar. OnCopyDone gets here only with
// cancel_ clear, so the removal starts without a stop request, and removing_ is set before Cancel
// is enabled so that OnQueryCancel treats a press as a stop of the removal.
void CAcquireProgress::StartRemoval(std::vector<std::string> paths) {
  removalPaths_ = std::move(paths);
  removing_ = true;
  SetDlgItemText(kPreparingId, resources::LoadString(kStringRemoving));
  ShowDlgItem(kPreparingId, true);
  if (preview_) preview_->hide();
  SetDlgItemText(kCancelHintId, resources::LoadString(kStringCancelRemoving));
  ShowDlgItem(kCancelHintId, true);
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) bar->SetPos(0);
  if (ui::PropertySheet* sheet = GetSheet()) sheet->EnableButton(ui::IDCANCEL, true);
  removalThread_ =
      foundation::ThreadLib::CreateThreadEx(&CAcquireProgress::RemovalThread, this, 0, 1);
  if (removalThread_) {
    foundation::ThreadLib::SetThreadName(removalThread_, kRemovalThreadName);
    if (foundation::ThreadLib::ResumeThread(removalThread_) != 0) return;
  }
  // Without a thread no file is removed, and the wizard still moves on by the message the thread
  // would have posted.
  removalThread_ = 0;
  PostMessage(WM_ACQUIRE_GO_FINISH);
}

// Turns the removal's callbacks into messages, as the controls belong to the window's thread. The
// reporter can live on this thread's stack because it is used for the RunCardRemoval call alone.
// The last message tells OnGoFinish to collect the thread.
int CAcquireProgress::RemovalThread(void* page) {
  auto* self = static_cast<CAcquireProgress*>(page);
  struct Reporter : CardRemovalObserver {
    explicit Reporter(CAcquireProgress& p) : page(p) {}
    bool IsCancelRequested() override { return page.cancel_.load(); }
    void ShowFolder(const std::string& folder) override {
      ui::PostOwned(page.GetSafeHwnd(), WM_ACQUIRE_FOLDER, 0,
                    std::make_unique<std::string>(folder));
    }
    void ShowFile(const std::string& path) override {
      ui::PostOwned(page.GetSafeHwnd(), WM_ACQUIRE_FILE, 0, std::make_unique<std::string>(path));
    }
    void SetProgress(int permille) override {
      page.PostMessage(WM_ACQUIRE_PROGRESS, 0, LPARAM(permille));
    }
    CAcquireProgress& page;
  } reporter(*self);
  RunCardRemoval(self->removalPaths_, reporter);
  self->PostMessage(WM_ACQUIRE_GO_FINISH);
  return 0;
}

// During a removal the destination label shows the folder being worked on. The text was handed
// over with the message, so the unique_ptr takes it back and frees it.
LRESULT CAcquireProgress::OnFolderMsg(WPARAM, LPARAM lParam) {
  std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
  if (text) SetDlgItemText(kDestinationId, *text);
  return 0;
}

// Runs the copy with the page itself as observer, so the report methods below are called on this
// thread. outcome_ is written before the message is posted, and the window reads it only after
// OnCopyDone has waited for the thread.
int CAcquireProgress::CopyThread(void* page) {
  auto* self = static_cast<CAcquireProgress*>(page);
  AcquireCopyOutcome outcome = RunAcquireCopy(self->record_, *self);
  const bool failed = outcome.anyFailed;
  self->outcome_ = std::move(outcome);
  // The page's members are the window's again once it has heard this.
  self->PostMessage(WM_ACQUIRE_COPY_DONE, failed ? 1 : 0);
  return 0;
}

// Asks both threads to stop and waits for whichever is still held. After OnCopyDone and OnGoFinish
// the handles are 0 and there is nothing to do.
void CAcquireProgress::StopCopy() {
  if (!thread_ && !removalThread_) return;
  cancel_.store(true);
  for (DWORD* thread : {&thread_, &removalThread_}) {
    if (!*thread) continue;
    foundation::ThreadLib::WaitForThreadExit(*thread, -1);
    *thread = 0;
  }
}

// ---------------------------------------------------------------- the thread's reports

void CAcquireProgress::SetTotal(std::uint64_t bytes) {
  // A total below kBarRange gives a step of 0, which SetProgress takes as a bar that does not
  // move; this also spares it a division by zero.
  bytesPerStep_.store(bytes / kBarRange);
}

void CAcquireProgress::SetProgress(std::uint64_t bytesDone) {
  const std::uint64_t step = bytesPerStep_.load();
  if (step == 0) return;
  // The step was rounded down, so the quotient can pass the end of the bar. With a range of 100,
  // say, 250 bytes give a step of 2, and 250 / 2 = 125 is capped at 100.
  const int position = int(std::min<std::uint64_t>(bytesDone / step, kBarRange));
  // Only a moved bar is told.
  if (lastPosition_.exchange(position) != position)
    PostMessage(WM_ACQUIRE_PROGRESS, 0, LPARAM(position));
}

void CAcquireProgress::ShowCurrentFile(const std::string& path) {
  // The message carries its own copy of the path, because the thread goes on without waiting for
  // OnFileMsg.
  ui::PostOwned(GetSafeHwnd(), WM_ACQUIRE_FILE, 0, std::make_unique<std::string>(path));
}

void CAcquireProgress::GetPreviewSize(int& width, int& height) {
  width = previewWidth_.load();
  height = previewHeight_.load();
}

void CAcquireProgress::ShowPreview(std::unique_ptr<AcquirePreview> preview) {
  ui::PostOwned(GetSafeHwnd(), WM_ACQUIRE_PREVIEW, 0, std::move(preview));
}

void CAcquireProgress::Warn(unsigned stringId) {
  // A question of the thread is asked on the window's thread; the thread waits for it.
  SendMessage(WM_ACQUIRE_WARN, WPARAM(stringId));
}

LRESULT CAcquireProgress::OnProgressMsg(WPARAM, LPARAM position) {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) bar->SetPos(int(position));
  return 0;
}

LRESULT CAcquireProgress::OnFileMsg(WPARAM, LPARAM lParam) {
  std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
  if (text) SetDlgItemText(kCurrentFileId, *text);
  return 0;
}

LRESULT CAcquireProgress::OnPreviewMsg(WPARAM, LPARAM lParam) {
  PlacePreview(std::unique_ptr<AcquirePreview>(reinterpret_cast<AcquirePreview*>(lParam)));
  return 0;
}

// Shows a picture centred in the frame. The view first gets the whole frame, is fitted to it, and
// is then shrunk to the zoomed picture: in a 240 x 180 frame a picture zoomed to 240 x 160 lands
// at (0, 10).
void CAcquireProgress::PlacePreview(std::unique_ptr<AcquirePreview> preview) {
  QWidget* frame = GetDlgItem(kPreviewFrameId);
  // A preview without an image is dropped and the picture already shown stays.
  if (!preview || !preview->image || !preview_ || !frame) return;
  preview_->setGeometry(0, 0, frame->width(), frame->height());
  preview_->SetImage(preview->image);
  // The old picture goes once the view holds the new one.
  shown_ = std::move(preview);
  preview_->FitToSize(frame->width(), frame->height());
  const SIZE zoomed = preview_->GetZoomedSize();
  // std::clamp needs its upper bound to be no less than the lower, hence the max with 1 for a
  // frame without width.
  const int w = std::clamp(int(zoomed.cx), 1, std::max(1, frame->width()));
  const int h = std::clamp(int(zoomed.cy), 1, std::max(1, frame->height()));
  preview_->setGeometry((frame->width() - w) / 2, (frame->height() - h) / 2, w, h);
  preview_->show();
}

// Called on the copy thread, which is held until the user has answered; the message's result is
// the duplicate choice.
int CAcquireProgress::AskDuplicate() {
  return int(SendMessage(WM_ACQUIRE_ASK_DUPLICATE));
}

LRESULT CAcquireProgress::OnAskDuplicateMsg(WPARAM, LPARAM) {
  return LRESULT(AskDuplicateName(GetSheet()));
}

LRESULT CAcquireProgress::OnWarnMsg(WPARAM stringId, LPARAM) {
  const std::string caption = GetSheet() ? GetSheet()->windowTitle().toStdString() : std::string();
  ui::MessageBox(this, resources::LoadString(UINT(stringId)), caption, ui::MB_ICONWARNING);
  return 0;
}

// ---------------------------------------------------------------- the ends of a run

LRESULT CAcquireProgress::OnCopyDone(WPARAM failed, LPARAM) {
  // The message is the thread's last act, so the wait is short; after it, outcome_ can be read
  // without a lock.
  if (thread_) {
    foundation::ThreadLib::WaitForThreadExit(thread_, -1);
    thread_ = 0;
  }
  if (CAcquireFLController* controller = Wizard().GetController()) controller->InvalidateList();
  // Failed files are listed even for a cancelled run, and before finished_ is set, so the sheet
  // cannot close under the list.
  if (failed) ShowAcquireErrors(outcome_.failedFiles, GetSheet());
  finished_.store(true);
  if (ui::PropertySheet* sheet = GetSheet()) {
    // Relies on finished_ being set just above: OnQueryCancel would otherwise refuse this press
    // and leave the wizard open.
    if (cancel_.load()) {
      sheet->PressButton(ui::PSBTN_CANCEL);
    } else if (Wizard().IsSyncMode()) {
      AfterSyncCopy();
    } else {
      SetButtons(ui::PSWIZB_NEXT);
      sheet->PressButton(ui::PSBTN_NEXT);
    }
  }
  return 0;
}

// Tells the user why the run did not start, then closes the wizard; no thread was created on this
// path, so there is none to wait for.
LRESULT CAcquireProgress::OnCopyFailed(WPARAM, LPARAM) {
  cancel_.store(true);
  finished_.store(true);
  if (failureKind_ == kCannotWrite)
    ui::MessageBox(this, kStringCannotWrite, 0, ui::MB_ICONERROR);
  else
    ui::MessageBox(this, kStringNoNewFiles, 0, ui::MB_OK);
  if (ui::PropertySheet* sheet = GetSheet()) sheet->PressButton(ui::PSBTN_CANCEL);
  return 0;
}

// Reached when the removal thread ends or could not be started; in the second case the handle is
// already 0. removing_ is cleared before the page changes, or OnQueryCancel would go on refusing
// to close the sheet.
LRESULT CAcquireProgress::OnGoFinish(WPARAM, LPARAM) {
  if (removalThread_) {
    foundation::ThreadLib::WaitForThreadExit(removalThread_, -1);
    removalThread_ = 0;
  }
  removing_ = false;
  Wizard().ShowFinishPage();
  return 0;
}

}  // namespace acquire
