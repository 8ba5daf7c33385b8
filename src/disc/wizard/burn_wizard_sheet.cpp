/*
 * Drives the Create Disc wizard from stored settings to the finished disc. StartBuildThread copies
 * what the build needs from the pages and lists, a worker builds the content and measures it, and
 * a second worker starts writing an image file. When the image is done, OnImageDone burns it to
 * the chosen writer, and OnRecordDone does the remaining photo disc steps and shows the finish
 * page. Workers report by posting messages to the sheet's window, whose handlers update the pages.
 * A clean-up worker, or failing that the destructor, removes the files of the run once the other
 * workers have ended.
 */
#include "disc/wizard/burn_wizard_sheet.h"

#include <unistd.h>

#include <QPushButton>
#include <algorithm>
#include <cstdio>

#include "app/settings/options.h"
#include "app/settings/options_template.h"
#include "disc/recording/burner_codes.h"
#include "disc/transcode/highmat_builder.h"
#include "disc/wizard/burn_messages.h"
#include "disc/wizard/transcode_pass.h"
#include "disc/wizard/transcoding_progress_dlg.h"
#include "foundation/registry/reg_key.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "frames/help_file.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "platform/thread.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/frame/frame_wnd.h"
#include "ui/help.h"

namespace disc {

namespace {

constexpr UINT kBurnHeaderBitmap = 501;
constexpr UINT kBurnWatermarkBitmap = 500;
constexpr UINT kHelpContext = 70;
constexpr UINT kStringTitle = 624;

// The browser's commands the finish page runs.
constexpr UINT CTM_EMPTYCATEGORY = 2101;
constexpr UINT EDIT_CLEAR_IMAGEBASKET = 2381;

// Query flags of the burn-disc category's items.
constexpr std::uint16_t kQueryCategories = 0x400;
constexpr std::uint16_t kQueryIncludeSubCategories = 0x2;

// Registry values at the program's key.
constexpr const char* kDiscOptionsValue = "CreateDiscDiscOptions";
constexpr const char* kSlideshowOptionsValue = "CreateDiscSlideshowOptions";
constexpr const char* kReduceIndexValue = "CreateDiscSlideshowReduceSizeIndex";
constexpr const char* kReduceWidthValue = "CreateDiscSlideshowResSizeWidth";
constexpr const char* kReduceHeightValue = "CreateDiscSlideshowResSizeHeight";
constexpr const char* kWriterValue = "CreateDiscSetDiscWriterDstDeviceID";

// The sheet whose modal loop is running, or null. It is not owned; Run sets and restores it.
CBurnWizardSheet* g_running = nullptr;

// Without a browser the result is null, so the sheet is created without a parent and the browser
// commands below do nothing.
QWidget* FrameOf(IBrowser* browser) {
  return browser ? static_cast<QWidget*>(browser->GetFrameWnd()) : nullptr;
}

// Opens the key anew for each value, so no handle is kept between calls. The fallback stands for a
// value that was never stored.
DWORD ReadDword(const char* name, DWORD fallback) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  return key.GetDWORD(name, fallback);
}

void WriteDword(const char* name, DWORD value) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  key.SetDWORD(name, value);
}

}  // namespace

// The hand-over record for one worker. StartWorker owns it until the thread has been created;
// after that WorkerProc owns and deletes it. The token is shared with store_, through which the
// worker can be told to quit.
struct CBurnWizardSheet::WorkerStart {
  CBurnWizardSheet* sheet = nullptr;
  Worker kind = Worker::kBuild;
  foundation::CThreadStore::Token token;
};

CBurnWizardSheet* CBurnWizardSheet::Running() {
  return g_running;
}

// ---------------------------------------------------------------- construction

CBurnWizardSheet::CBurnWizardSheet(const std::string& caption, IBrowser* browser, int startPage)
    : batch::CWizardSheet(caption, FrameOf(browser), kBurnHeaderBitmap, kBurnWatermarkBitmap,
                          startPage),
      wrapper_(std::make_unique<CBurnerWrapper>()),
      welcome_(*this),
      tab_(*this),
      slideshow_(*this),
      media_(*this),
      summary_(*this),
      progress_(*this),
      finish_(*this),
      browser_(browser) {}

// The delegated constructor has built every member by the time this body runs, so the pages can be
// added here, once the fields that describe the source are set.
CBurnWizardSheet::CBurnWizardSheet(const std::string& caption, IBrowser* browser,
                                   bool fileListFocused, bool imageBasketFocused, int startPage)
    : CBurnWizardSheet(caption, browser, startPage) {
  fileListFocused_ = fileListFocused;
  basketFocused_ = imageBasketFocused;
  SetHasHelp(false);
  AddPages();
}

// With singleFile_ set, the build reads no browser selection, and the summary leaves out the
// folder structure, the kind of disc and the photo disc.
CBurnWizardSheet::CBurnWizardSheet(const std::string& caption, IBrowser* browser,
                                   const DirEntryRefCountPtr& preparedFile, int startPage)
    : CBurnWizardSheet(caption, browser, startPage) {
  singleFile_ = true;
  preparedFile_ = preparedFile;
  // Only the single-file form has a Help button.
  SetHasHelp(true);
  AddPages();
}

void CBurnWizardSheet::AddPages() {
  // This is the order in which the user meets the pages; it is not the order of the ids, as slide
  // show 161 comes before media 160. The element type is spelled out because the addresses have
  // different types, from which a plain braced list could deduce none.
  for (ui::PropertyPage* page : std::initializer_list<ui::PropertyPage*>{
           &welcome_, &tab_, &slideshow_, &media_, &summary_, &progress_, &finish_})
    AddPage(page);
}

// The order matters. Workers use the tree, the wrapper and the page fields, so they must have
// ended before any of these goes, and the files go last because a recording may still be reading
// the image.
CBurnWizardSheet::~CBurnWizardSheet() {
  // No worker outlives the sheet: each is told to quit and awaited.
  quitBuild_ = true;
  store_.QuitAll(false);
  workers_.WaitUntilZero();
  // A worker lowers the count before it returns, as it still has its message to post and its token
  // to unregister. Waiting for the threads themselves covers that last stretch.
  for (DWORD id : threads_) foundation::ThreadLib::WaitForThreadExit(id, -1);
  ClearTree();
  if (wrapper_) {
    wrapper_->ReleaseMedium();
    wrapper_->CloseWriters(0);
    // The wrapper waits for its recording threads, which read the image file.
    wrapper_.reset();
  }
  // Whatever way the wizard ended, nothing of its run stays in the staging folder.
  if (!cleaned_) RunCleanup();
  if (g_running == this) g_running = nullptr;
}

int CBurnWizardSheet::Run() {
  // The steps run from left to right and stop at the first that fails. Only the title depends on
  // them: the dialog is shown either way, so methods that use the browser or its data manager test
  // for null.
  if (BindBrowser() && wrapper_->SetNotifyWindow(GetSafeHwnd()) && wrapper_->Initialize())
    setWindowTitle(QString::fromStdString(resources::LoadString(kStringTitle)));
  // Remembered so that a sheet run from within another one hands Running back to the outer sheet
  // when it closes.
  CBurnWizardSheet* previous = g_running;
  g_running = this;
  const int result = DoModal();
  g_running = previous;
  return result;
}

void CBurnWizardSheet::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpContext);
}

// ---------------------------------------------------------------- the browser

bool CBurnWizardSheet::BindBrowser() {
  // Repeated calls cost nothing after a success. The flag is set only when every step has worked,
  // so a failed attempt is tried again from the start, including a new category tree.
  if (bound_) return true;
  if (!browser_) return false;
  dataManager_ = browser_->GetDataManager();
  CCategoryManager* manager = dataManager_ ? dataManager_->GetCategoryManager() : nullptr;
  if (!manager) return false;
  categoryTree_ = manager->BuildFreshCategoryTree();
  burnCategory_ = categoryTree_ ? categoryTree_->GetAttrib4Root() : nullptr;
  if (!burnCategory_) return false;
  bound_ = true;
  return true;
}

bool CBurnWizardSheet::HasFileListSelection() {
  // Starts at 0, so a missing browser, or a call that leaves the count alone, reads as nothing
  // selected.
  int count = 0;
  if (browser_) browser_->GetSelectionCount(kSelectionFileList, count);
  return count > 0;
}

bool CBurnWizardSheet::HasImageBasketItems() {
  int count = 0;
  if (browser_) browser_->GetSelectionCount(kSelectionImageBasket, count);
  return count > 0;
}

bool CBurnWizardSheet::IsBurnCategoryEmpty() {
  CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
  CCategory* category = CCategoryTreeNode::GetCategory(burnCategory_);
  // A missing session or category, or a query that fails, is reported as empty, so true does not
  // prove that the category holds nothing.
  if (!session || !category) return true;
  CatalogQuery query;
  query.flags = kQueryCategories | kQueryIncludeSubCategories;
  query.categoryIds = {category->GetCategoryID()};
  int count = 0;
  if (!session->CountQueryResults(query, count)) return true;
  return count == 0;
}

bool CBurnWizardSheet::IsAlbumChosen() const {
  // The album flag keeps its value while another kind of disc is chosen, so it counts only
  // together with standardDisc.
  return tab_.standardDisc && tab_.album;
}

bool CBurnWizardSheet::IsSourceBurnCategory() const {
  return welcome_.chooseCategory != 0;
}

bool CBurnWizardSheet::IsSourceImageBasket() const {
  return welcome_.chooseBasket != 0;
}

void CBurnWizardSheet::EmptyBurnCategory() {
  if (QWidget* frame = FrameOf(browser_)) ui::ExecuteCommand(frame, CTM_EMPTYCATEGORY);
}

void CBurnWizardSheet::ClearImageBasket() {
  if (QWidget* frame = FrameOf(browser_)) ui::ExecuteCommand(frame, EDIT_CLEAR_IMAGEBASKET);
}

// ---------------------------------------------------------------- settings

bool CBurnWizardSheet::OffersLayout(Layout layout) {
  // A HighMAT disc without its index would play nowhere: it needs a writer of that index.
  return layout != Layout::kHighMat || HasHighMatWriter();
}

void CBurnWizardSheet::LoadDiscSettings() {
  DWORD bits = ReadDword(kDiscOptionsValue, kDefaultDiscOptions);
  // A layout that cannot be built is never chosen; its stored bit stays as it was.
  DWORD hidden = 0;
  // OffersLayout refuses nothing but HighMAT, and that only without a writer for its index, so at
  // most kOptionHighMat ends up in hidden.
  if (!OffersLayout(Layout::kCatalog)) hidden |= kOptionCatalog;
  if (!OffersLayout(Layout::kAlbum)) hidden |= kOptionAlbum;
  if (!OffersLayout(Layout::kMpv)) hidden |= kOptionMpv;
  if (!OffersLayout(Layout::kHighMat)) hidden |= kOptionHighMat;
  // Remembers only bits that were both stored and hidden. If HighMAT was stored but cannot be
  // offered, its bit moves here, tab_.highMat stays 0, and SaveDiscSettings puts the bit back.
  hiddenOptionBits_ = bits & hidden;
  bits &= ~hidden;
  // Only switches options on. A clear bit leaves the field as it is, so loading relies on the
  // fields still having their initial 0.
  const auto set = [bits](DWORD bit, int& option) {
    if (bits & bit) option = 1;
  };
  set(kOptionCatalog, tab_.catalog);
  set(kOptionAlbum, tab_.album);
  set(kOptionStructure, tab_.structure);
  set(kOptionMpv, tab_.mpv);
  set(kOptionHighMat, tab_.highMat);
  set(kOptionDataDisc, tab_.standardDisc);
  set(kOptionPhotoDisc, tab_.photoDisc);
  set(kOptionRemoveSources, tab_.removeSources);
  // Without a kind of disc chosen (MPV and HighMAT hidden) the disc is a data disc.
  if (!tab_.mpv && !tab_.highMat) tab_.standardDisc = 1;
  // The staging location is kept in the program's options, not in the registry value above.
  // Without a browser the field keeps what it had.
  if (app::COptions* options = browser_ ? browser_->GetOptions() : nullptr)
    tab_.stagingLocation = options->GetCategoryTreeOptions().Access()->burnImageLocation;
}

void CBurnWizardSheet::SaveDiscSettings() {
  // A page that was never set up holds no choice of the user, so nothing is written for it.
  if (!tab_.initialised) return;
  // Starts from the bits that loading hid, so saving the visible options does not erase a choice
  // the user could not see.
  DWORD bits = hiddenOptionBits_;
  const auto put = [&bits](DWORD bit, int option) {
    if (option) bits |= bit;
  };
  put(kOptionCatalog, tab_.catalog);
  put(kOptionAlbum, tab_.album);
  put(kOptionStructure, tab_.structure);
  put(kOptionMpv, tab_.mpv);
  put(kOptionHighMat, tab_.highMat);
  put(kOptionDataDisc, tab_.standardDisc);
  put(kOptionPhotoDisc, tab_.photoDisc);
  put(kOptionRemoveSources, tab_.removeSources);
  WriteDword(kDiscOptionsValue, bits);
  if (app::COptions* options = browser_ ? browser_->GetOptions() : nullptr)
    options->GetCategoryTreeOptions().Access()->burnImageLocation = tab_.stagingLocation;
}

void CBurnWizardSheet::LoadSlideshowSettings() {
  // A missing value reads as 1 and switches the reduction on; any stored value other than 1
  // switches it off.
  slideshow_.reduce = ReadDword(kSlideshowOptionsValue, 1) == 1 ? 1 : 0;
  slideshow_.sizeIndex = int(ReadDword(kReduceIndexValue, 0));
  slideshow_.width = int(ReadDword(kReduceWidthValue, 640));
  slideshow_.height = int(ReadDword(kReduceHeightValue, 480));
}

void CBurnWizardSheet::SaveSlideshowSettings() {
  if (!slideshow_.initialised) return;
  WriteDword(kSlideshowOptionsValue, slideshow_.reduce ? 1 : 0);
  WriteDword(kReduceIndexValue, DWORD(slideshow_.sizeIndex));
  WriteDword(kReduceWidthValue, DWORD(slideshow_.width));
  WriteDword(kReduceHeightValue, DWORD(slideshow_.height));
}

int CBurnWizardSheet::LoadWriterDeviceId() {
  // DWORD(-1) is 0xFFFFFFFF and converts back to -1, so no writer survives the trip through the
  // unsigned registry value in both directions.
  return int(ReadDword(kWriterValue, DWORD(-1)));
}

void CBurnWizardSheet::SaveWriterDeviceId() {
  if (!media_.initialised) return;
  WriteDword(kWriterValue, DWORD(media_.chosenWriter));
}

// Each part skips itself when its page was not initialised, so leaving the wizard early keeps the
// stored values of the pages not reached.
void CBurnWizardSheet::SaveSettings() {
  SaveDiscSettings();
  SaveSlideshowSettings();
  SaveWriterDeviceId();
}

bool CBurnWizardSheet::HasRoomFor(DWORD freeSectors) const {
  // Widened before multiplying, because 2097152 sectors of 2048 bytes make 4294967296, which would
  // wrap to 0 in 32 bits. Content that fills the space exactly still fits.
  return std::uint64_t(freeSectors) * 2048u >= totalSize_;
}

// ---------------------------------------------------------------- the summary

std::string CBurnWizardSheet::GetSummaryText() const {
  const std::string top = "- ", sub = "     - ", subSub = "          - ", end = "\r\n";
  std::string text = top + resources::LoadString(698) + ":  " + media_.label + end;
  // The default stands for the image basket; it remains when the source is neither a single file,
  // the category nor the file list.
  UINT source = 671;
  if (singleFile_)
    source = 854;
  else if (welcome_.chooseCategory)
    source = 669;
  else if (welcome_.chooseFileList)
    source = 670;
  text += top + resources::LoadString(source) + end;
  if (!singleFile_) {
    text += top + resources::LoadString(tab_.structure ? 672 : 686) + end;
    // Catalog and album are listed under the data disc and only with it, so flags left over from
    // another choice do not appear.
    if (tab_.standardDisc) {
      text += top + resources::LoadString(847) + end;
      if (tab_.catalog) text += sub + resources::LoadString(688) + end;
      if (tab_.album) {
        text += sub + resources::LoadString(687) + end;
        if (slideshow_.reduce) text += subSub + resources::LoadString(784) + end;
      }
    }
    if (tab_.mpv) text += top + resources::LoadString(832) + end;
    if (tab_.highMat) text += top + resources::LoadString(833) + end;
  }
  text += top + resources::LoadString(699) + ":  " + media_.WriterName() + end;
  // The speed line is added without a line end. The optional photo disc line therefore begins with
  // one, and the text never closes with an empty line.
  text += top + resources::LoadString(689) + ":  " + media_.speedText;
  if (!singleFile_ && tab_.standardDisc && tab_.photoDisc) {
    text += end + top + resources::LoadString(782);
    if (tab_.removeSources) text += ", " + resources::LoadString(645);
  }
  return text;
}

// ---------------------------------------------------------------- the workers

bool CBurnWizardSheet::StartBuildThread() {
  // The sources are read here, on the window's thread: the lists are the window's.
  sourceItems_.clear();
  // For the category and for a single file sourceItems_ stays empty, since neither comes from a
  // browser selection.
  if (!singleFile_ && browser_) {
    if (welcome_.chooseFileList)
      browser_->GetSelection(kSelectionFileList, sourceItems_, true);
    else if (welcome_.chooseBasket)
      browser_->GetSelection(kSelectionImageBasket, sourceItems_, false);
  }
  // Copied before the worker starts, so that the build works from fixed values while the user can
  // still change the pages.
  wantedStaging_ = tab_.stagingLocation;
  // The album's reduction as the slide-show page names it (its controls are this thread's).
  wantedReduce_ = slideshow_.reduce;
  // A width and height of -1 mean that no size was named: the reduction is off, or the slide show
  // page was never created and has no controls to ask.
  wantedReduceWidth_ = wantedReduceHeight_ = -1;
  if (slideshow_.reduce && slideshow_.IsCreated())
    slideshow_.GetChosenSize(wantedReduceWidth_, wantedReduceHeight_);
  wantedLabel_ = media_.label;
  // Both flags may be left over from an earlier run, the cancel from the user and quitBuild_ from
  // a clean-up. They must be clear before the new worker can look at them.
  media_.cancelRequested = 0;
  quitBuild_ = false;
  return StartWorker(Worker::kBuild);
}

bool CBurnWizardSheet::StartImageThread() {
  // The text and the indicator are set before the thread starts, so a quick result from the worker
  // cannot be overwritten by them.
  progress_.SetStatusText(resources::LoadString(630));
  progress_.StartBusyIndicator(true);
  return StartWorker(Worker::kImage);
}

bool CBurnWizardSheet::StartCleanupThread() {
  return StartWorker(Worker::kCleanup);
}

bool CBurnWizardSheet::StartWorker(Worker kind) {
  // A new worker first tells those still running to go.
  store_.QuitAll(false);
  // Only a clean-up raises quitBuild_ here, because it waits for a running build to end before it
  // deletes files.
  if (kind == Worker::kCleanup) quitBuild_ = true;
  auto start = std::make_unique<WorkerStart>();
  start->sheet = this;
  start->kind = kind;
  start->token = foundation::CThreadStore::Token(new foundation::CThreadStore::CQuitThread);
  // Counted before the thread exists, so that nobody waiting for zero can miss a worker that is
  // about to start. If creation fails, both counts are taken back.
  workers_.Increment();
  if (kind != Worker::kCleanup) ++busyWorkers_;
  const foundation::CThreadStore::Token token = start->token;
  // The thread begins its work only at ResumeThread below. By then its name, store entry and id
  // are recorded, so even a very short worker cannot unregister its token before it was added.
  const DWORD id =
      foundation::ThreadLib::CreateThread(&CBurnWizardSheet::WorkerProc, start.get(), 1);
  if (id == 0) {
    if (kind != Worker::kCleanup) --busyWorkers_;
    workers_.Decrement();
    return false;
  }
  // Indexed by the numeric value of Worker, so the names must stay in the order of that
  // enumeration.
  static constexpr const char* kNames[] = {"BurnBuildThread", "BurnImageThread",
                                           "BurnCleanupThread"};
  foundation::ThreadLib::SetThreadName(id, kNames[int(kind)]);
  store_.Add(token, id);
  threads_.push_back(id);
  // Given up before the resume, because WorkerProc deletes the record when it returns, and a
  // second owner here would free it again.
  start.release();  // the thread owns it now
  foundation::ThreadLib::ResumeThread(id);
  return true;
}

// Each case only fills in the message to send. It is posted at the very end, after the counts have
// dropped, so the window hears of a worker that is already finished with the sheet.
int CBurnWizardSheet::WorkerProc(void* argument) {
  if (!argument) return 1;
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(argument));
  CBurnWizardSheet& sheet = *start->sheet;
  // Read now, because the sheet may no longer exist when the message is posted.
  const HWND window = sheet.GetSafeHwnd();
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Mirrors the condition in StartWorker. Clean-up is left out of busyWorkers_, since it waits for
  // that count to reach 0 and would otherwise wait for itself.
  const bool busy = start->kind != Worker::kCleanup;
  switch (start->kind) {
    case Worker::kBuild: {
      sheet.SetError(kBuildOk);
      // The size is computed only after a successful build, and a failure of either step reports
      // 0.
      const bool built = sheet.Build() && sheet.ComputeTotalSize();
      message = WM_BURN_BUILD_DONE;
      wParam = built ? 1 : 0;
      break;
    }
    case Worker::kImage: {
      sheet.SetError(kBuildOk);
      int tooLarge = 0;
      const bool started = sheet.WriteImageFile(tooLarge);
      message = WM_BURN_IMAGE_THREAD_DONE;
      wParam = started ? 1 : 0;
      lParam = tooLarge;
      break;
    }
    case Worker::kCleanup:
      // What the other workers of the run still do ends first: the files go after them.
      while (sheet.busyWorkers_.load() > 0) platform::Sleep(foundation::CThreadStore::kPollMs);
      sheet.RunCleanup();
      break;
  }
  // Must come before the decrement of workers_, which is the last moment at which the sheet is
  // certain to exist.
  if (busy) --sheet.busyWorkers_;
  sheet.workers_.Decrement();  // the sheet may go from here on
  if (message) platform::PostMessage(window, message, wParam, lParam);
  start->token->Unregister();
  return 0;
}

void CBurnWizardSheet::Log(const std::string& step) {
  // Guards the list against a worker adding a step while BuildLog copies it on another thread.
  std::lock_guard lock(logLock_);
  log_.push_back(step);
}

std::vector<std::string> CBurnWizardSheet::BuildLog() const {
  std::lock_guard lock(logLock_);
  return log_;
}

// ---------------------------------------------------------------- the image and the disc

std::string CBurnWizardSheet::ImagePath() const {
  return StagingFolder() + "/" + kImageFileName;
}

bool CBurnWizardSheet::WriteImageFile(int& tooLarge) {
  if (stagingLocation_.empty()) return false;
  // From here on there may be files to remove again, so the destructor must not rely on an earlier
  // clean-up.
  cleaned_ = false;
  CBurnerWrapper& w = *wrapper_;
  if (!w.SelectImageWriter(ImagePath(), media_.chosenWriter, media_.dvd) || !w.LoadMedium())
    return false;
  CBurnerWrapper::RecordRequest request;
  // Mode 1 writes the image file; OnImageDone uses mode 0 for the burn itself.
  request.mode = 1;
  request.tooLarge = &tooLarge;
  request.capacity = media_.usableSectors;
  // The children of the root are passed, not the root, so they become the top level of the disc.
  for (CNode* node : GetRootChildren()) request.content.push_back(node);
  request.volumeName = media_.label;
  // A nonzero return means only that recording has begun; its end arrives as WM_BURN_IMAGE_DONE.
  return w.StartRecording(request) != 0;
}

void CBurnWizardSheet::DeleteImageFile() {
  // An empty location means there is no staging folder and so no image. The result of unlink is
  // ignored, as the file may never have been written.
  if (stagingLocation_.empty()) return;
  ::unlink(ImagePath().c_str());
}

void CBurnWizardSheet::RunCleanup() {
  // The contents go before the folder that holds them. Temporary files do not depend on a staging
  // folder and are removed in either case.
  if (!stagingLocation_.empty()) {
    DeleteImageFile();
    DeleteCatalogFolder();
    DeleteAutorunFiles();
    DeleteStagingFolder();
  }
  DeleteTemporaryFiles();
  cleaned_ = true;
}

void CBurnWizardSheet::StopRecording() {
  wrapper_->AbortRecording();
}

void CBurnWizardSheet::ShowFinishPage(int result) {
  // The page is made active first, so SetResult works on the page that is already showing.
  SetActivePage(&finish_);
  finish_.SetResult(result);
}

// ---------------------------------------------------------------- messages

const ui::MessageMap& CBurnWizardSheet::SheetMap() {
  using S = CBurnWizardSheet;
  // Built once, on first use, and shared by all sheets. Image and burn progress go to the same
  // handler, so the progress page shows one after the other in the same way.
  static const auto map = ui::MessageMap::For<S>(ui::PropertySheet::BaseMap())
                              .Message(WM_BURN_ERASE_DONE, &S::OnEraseDone)
                              .Message(WM_BURN_IMAGE_PROGRESS, &S::OnRecordingProgress)
                              .Message(WM_BURN_RECORD_PROGRESS, &S::OnRecordingProgress)
                              .Message(WM_BURN_IMAGE_DONE, &S::OnImageDone)
                              .Message(WM_BURN_RECORD_DONE, &S::OnRecordDone)
                              .Message(WM_BURN_STATUS_ALBUM, &S::OnStatusAlbum)
                              .Message(WM_BURN_ALBUM_IMAGE_PROGRESS, &S::OnAlbumImageProgress)
                              .Message(WM_BURN_ALBUM_THUMB_PROGRESS, &S::OnAlbumThumbProgress)
                              .Message(WM_BURN_STATUS_CATALOG, &S::OnStatusCatalog)
                              .Message(WM_BURN_STATUS_TREE, &S::OnStatusTree)
                              .Message(WM_BURN_STATUS_CHECKING, &S::OnStatusChecking)
                              .Message(WM_BURN_STATUS_MPV, &S::OnStatusMpv)
                              .Message(WM_BURN_STATUS_HIGHMAT, &S::OnStatusHighMat)
                              .Message(WM_BURN_TRANSCODE_DIALOG, &S::OnTranscodeDialog)
                              .Message(WM_BURN_BUILD_DONE, &S::OnBuildDone)
                              .Message(WM_BURN_STATUS_SIZING, &S::OnStatusSizing)
                              .Message(WM_BURN_IMAGE_THREAD_DONE, &S::OnImageThreadDone);
  return map;
}

void CBurnWizardSheet::MediaStatus(UINT stringId, bool busy) {
  media_.SetStatusText(resources::LoadString(stringId));
  // With busy false only the text changes; an indicator that is already running is not stopped.
  if (busy) media_.StartBusyIndicator();
}

LRESULT CBurnWizardSheet::OnEraseDone(WPARAM wParam, LPARAM) {
  media_.OnEraseDone(wParam != 0 ? 1 : 0);
  return 0;
}

LRESULT CBurnWizardSheet::OnRecordingProgress(WPARAM wParam, LPARAM lParam) {
  progress_.OnProgress(int(wParam), lParam);
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusAlbum(WPARAM, LPARAM) {
  MediaStatus(684);
  return 0;
}

namespace {

// The string with formatId must hold exactly two integer conversions, for the current number and
// the total, as in 3 of 12. A line longer than 255 characters is cut, and the general album text
// goes above it after an empty line.
std::string Counted(UINT formatId, WPARAM n, LPARAM of) {
  char line[256];
  std::snprintf(line, sizeof line, resources::LoadString(formatId).c_str(), int(n), int(of));
  return resources::LoadString(684) + "\n\n" + line;
}

}  // namespace

LRESULT CBurnWizardSheet::OnAlbumImageProgress(WPARAM n, LPARAM of) {
  media_.SetStatusText(Counted(845, n, of));
  media_.StartBusyIndicator();
  return 0;
}

LRESULT CBurnWizardSheet::OnAlbumThumbProgress(WPARAM n, LPARAM of) {
  media_.SetStatusText(Counted(846, n, of));
  media_.StartBusyIndicator();
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusCatalog(WPARAM, LPARAM) {
  MediaStatus(683);
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusTree(WPARAM flat, LPARAM) {
  MediaStatus(flat ? 627 : 632);
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusChecking(WPARAM, LPARAM) {
  MediaStatus(633);
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusMpv(WPARAM, LPARAM) {
  MediaStatus(802);
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusHighMat(WPARAM, LPARAM) {
  MediaStatus(806);
  return 0;
}

LRESULT CBurnWizardSheet::OnStatusSizing(WPARAM, LPARAM) {
  MediaStatus(841, false);
  return 0;
}

LRESULT CBurnWizardSheet::OnBuildDone(WPARAM wParam, LPARAM) {
  // The worker wrote the size, error and path before it posted this message, so they are final
  // when read here.
  media_.OnBuildDone(wParam != 0 ? 1 : 0, totalSize_, buildError_, buildErrorPath_);
  return 0;
}

LRESULT CBurnWizardSheet::OnImageThreadDone(WPARAM wParam, LPARAM lParam) {
  // The image could not be started, so whatever the worker had already selected or loaded is let
  // go here before the page is told.
  if (wParam == 0) {
    wrapper_->FreeBuildTree();
    wrapper_->ReleaseMedium();
    wrapper_->CloseWriters(0);
  } else if (burning_) {
    // The image was done before its start was reported: the burn shows already.
    return 0;
  }
  progress_.OnImageThreadDone(wParam != 0, lParam != 0);
  return 0;
}

LRESULT CBurnWizardSheet::OnImageDone(WPARAM wParam, LPARAM lParam) {
  // A message with lParam 0 changes nothing; the recorder is released and the next step begun only
  // on one with a nonzero value.
  if (lParam == 0) return 0;
  CBurnerWrapper& w = *wrapper_;
  // The image writer must be let go completely before SelectWriter below picks the real recorder
  // through the same wrapper.
  w.FreeBuildTree();
  w.ReleaseMedium();
  w.CloseWriters(0);
  if (wParam == 0) {
    ShowFinishPage(progress_.IsCancelRequested() ? 2 : 1);
    return 0;
  }
  // A cancel can arrive just as the image succeeds. Testing again here ends the run before the
  // disc is touched.
  if (progress_.IsCancelRequested()) {
    ShowFinishPage(2);
    return 0;
  }
  if (!w.SelectWriter(media_.chosenWriter, 0, 0)) {
    ShowFinishPage(1);
    return 0;
  }
  writer_ = media_.ChosenWriterInfo();
  w.ejectOnRelease = 1;
  CBurnerWrapper::RecordRequest request;
  request.mode = 0;
  // Evaluated from left to right: the medium is loaded before the speed is set, and recording
  // starts only after both have worked.
  if (!w.LoadMedium() || !w.SetWriteSpeed(media_.chosenSpeed) || !w.StartRecording(request)) {
    w.CloseWriters(0);
    ShowFinishPage(1);
    return 0;
  }
  // Tells OnImageThreadDone that a late report of the image's start is out of date and must not
  // change the progress page.
  burning_ = true;
  progress_.SetProgressLabel(resources::LoadString(791));
  return 0;
}

LRESULT CBurnWizardSheet::OnRecordDone(WPARAM wParam, LPARAM lParam) {
  progress_.ShowClosingText();
  progress_.StartBusyIndicator(false);
  // The closing text and indicator appear for every such message, but the recorder is let go and
  // the run finished only when lParam is nonzero.
  if (lParam == 0) return 0;
  CBurnerWrapper& w = *wrapper_;
  if (wParam == 0) {
    progress_.StopBusyIndicator();
    w.ReleaseMedium();
    w.CloseWriters(0);
    ShowFinishPage(progress_.IsCancelRequested() ? 2 : 1);
    return 0;
  }
  bool ok = true;
  // The photo disc flag counts only for a data disc built from several sources, the same condition
  // under which the summary mentions it.
  const bool photoDisc = !singleFile_ && tab_.standardDisc && tab_.photoDisc;
  // Runs while the writer is still held, and clears ok on failure, which skips both the catalog
  // entry and the removal of the sources.
  if (photoDisc) PrepareDiscForPhotoDisc(ok);
  // The system sees the new disc only once the recorder lets the drive go.
  w.ReleaseMedium();
  w.CloseWriters(0);
  if (ok && photoDisc) {
    progress_.SetStatusText(resources::LoadString(808));
    progress_.StartBusyIndicator(true);
    const std::string root = RecordedDriveRoot();
    ok = AddDiscAsPhotoDisc();
    // The sources go only once the disc holds them and the catalog knows the disc.
    if (ok && tab_.removeSources) {
      progress_.SetStatusText(resources::LoadString(807));
      progress_.StartBusyIndicator(true);
      ok = RemoveSourceFiles(root);
    }
  }
  progress_.StopBusyIndicator();
  // Result 0 needs every requested step to succeed. If adding the disc to the catalog or removing
  // the sources fails, the page shows 1 although the burn itself was reported as done.
  ShowFinishPage(ok ? 0 : 1);
  return 0;
}

}  // namespace disc
