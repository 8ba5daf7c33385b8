/*
 * Runs a cataloguing job on a worker thread behind a modal dialog and does not let the dialog go
 * before the thread has returned. OnInitDialog starts the worker, whose messages come back to this
 * window: added items update the folder shown, and the finish message closes the dialog. The two
 * threads share quit_, which asks the job to end, and finished_, which says that it has.
 * WaitForWorker delivers messages while it waits, so it has to run on the window's thread.
 */
#include "panes/search/search_pre_scan_dlg.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <chrono>
#include <memory>

#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "filelist/scan_settings.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "frames/browser.h"
#include "model/browse_messages.h"
#include "panes/search/search_messages.h"
#include "ui/controls/edit.h"
#include "ui/draw.h"

namespace {

ui::DialogTemplate PreScanTemplate() {
  using namespace ui::tpl;
  return Template(CSearchPreScanDlg::kTemplateId, "預搜目錄")
      .Row(Label("目前資料夾:"),
           Edit(CSearchPreScanDlg::kFolderId, ui::ES_READONLY).Chars(48).Stretch())
      .Row(Label("", CSearchPreScanDlg::kSnakeId).Stretch())
      .MinWidth(60)
      .Buttons({ui::IDCANCEL});
}

}  // namespace

// The folders are copied, so the dialog does not depend on the request afterwards. Flags of 0x0011
// contain the bit 0x0001, so subfolders are included.
CSearchPreScanDlg::CSearchPreScanDlg(IBrowser* host, bool imagesOnly, const CSearchRecord& request,
                                     QWidget* parent)
    : ui::Dialog(PreScanTemplate(), parent),
      host_(host),
      imagesOnly_(imagesOnly),
      folders_(request.folders),
      recurse_((request.flags & kSearchRequestSubfolders) != 0) {
  SetControlClass(kSnakeId, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    snake_ = new foundation::CEZSnakeCtrl(p);
    snake_->setMinimumHeight(16);
    return snake_;
  });
}

CSearchPreScanDlg::~CSearchPreScanDlg() {
  // The flag goes first, or the wait would last until the job had run to its end. After RunModal
  // the worker is already joined and the wait returns at once.
  quit_.store(true);
  WaitForWorker();
}

const ui::MessageMap& CSearchPreScanDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSearchPreScanDlg>(ui::Dialog::BaseMap())
                              .Message(WM_SCAN_ITEM_ADDED, &CSearchPreScanDlg::OnItemAdded)
                              .Message(WM_JOB_FINISHED, &CSearchPreScanDlg::OnJobFinished)
                              .Message(kScanThumbnailReady, &CSearchPreScanDlg::OnIgnored)
                              .Message(WM_JOB_PROGRESS, &CSearchPreScanDlg::OnIgnored)
                              .Timer(&CSearchPreScanDlg::OnTimer);
  return map;
}

bool CSearchPreScanDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  snake_->SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  snake_->SetColors(foundation::LightenColor(highlight, 0.5), highlight);
  snake_->SetSnakeLength(20);
  snake_->SetMax(75);
  // The worker is handed the window's handle, so it starts here and not in the constructor.
  StartWorker();
  SetTimer(kTimerId, kTickMs);
  return true;
}

void CSearchPreScanDlg::StartWorker() {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CBrowseAndScanManager* jobs = hub ? hub->GetBrowseAndScanManager() : nullptr;
  // With no manager there is nothing to run: the dialog is closed by the same message a finished
  // job sends, and started_ stays false.
  if (!jobs) {
    finished_.store(true);
    PostMessage(WM_JOB_FINISHED);
    return;
  }
  CBrowseParam browse;
  browse.kind = CBrowseParam::kCatalogFolders;
  browse.items = folders_;
  browse.recurse = recurse_;
  browse.imagesOnly = imagesOnly_;
  CScanParam scan;
  if (app::COptions* options = host_->GetOptions()) FillListScanSettings(*options, scan, true);
  const HWND self = GetSafeHwnd();
  started_ = true;
  // The worker has its own copies of the parameters but uses the dialog through `this`, so the
  // dialog must outlive it.
  worker_ = std::thread([this, jobs, browse = std::move(browse), scan, self] {
    jobs->CatalogFoldersNow(browse, scan, self, &quit_);
    {
      // Setting the flag under the lock keeps the change from falling between the waiter's test
      // and its sleep, where the notification would be missed.
      std::lock_guard lock(lock_);
      finished_.store(true);
    }
    changed_.notify_all();
  });
}

void CSearchPreScanDlg::WaitForWorker() {
  if (!worker_.joinable()) return;
  // The worker sends its items to this window and waits for the answer: the messages keep
  // being delivered until it has returned.
  while (!finished_.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::unique_lock lock(lock_);
    // The short timeout brings the loop back to delivering messages; a longer sleep would hold up
    // a worker that waits for an answer.
    changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return finished_.load(); });
  }
  // finished_ turns true before the worker's last notify_all, so the join is still needed before
  // changed_ may be destroyed.
  worker_.join();
}

int CSearchPreScanDlg::RunModal() {
  const int result = DoModal();
  KillTimer(kTimerId);
  // After Cancel the dialog has ended but the job may still be on its way out.
  WaitForWorker();
  return result;
}

void CSearchPreScanDlg::OnCancel() {
  // This only asks the job to end; nothing here waits for it.
  quit_.store(true);
  KillTimer(kTimerId);
  EndDialog(ui::IDCANCEL);
}

void CSearchPreScanDlg::Stop() {
  OnCancel();
}

void CSearchPreScanDlg::OnTimer(UINT id) {
  if (id == kTimerId && snake_) snake_->Step();
}

LRESULT CSearchPreScanDlg::OnItemAdded(WPARAM, LPARAM lParam) {
  // The message hands over a heap object; the unique_ptr frees it on each return path.
  std::unique_ptr<DirEntryRefCountPtr> item(reinterpret_cast<DirEntryRefCountPtr*>(lParam));
  if (!item || !*item) return 1;
  const std::string folder = (*item)->GetFolderPath();
  // Items of the same folder in a row leave the text alone.
  if (folder == shownFolder_) return 1;
  shownFolder_ = folder;
  if (QWidget* box = GetDlgItem(kFolderId)) {
    const QFontMetrics metrics(box->font());
    // The middle is cut so that both ends of the path stay readable; a box 300 wide leaves 295 for
    // the text.
    const QString fitted = metrics.elidedText(QString::fromStdString(folder), Qt::ElideMiddle,
                                              std::max(0, box->width() - 5));
    SetDlgItemText(kFolderId, fitted.toStdString());
  }
  return 1;
}

LRESULT CSearchPreScanDlg::OnJobFinished(WPARAM, LPARAM) {
  KillTimer(kTimerId);
  // The message can also arrive after Cancel, while WaitForWorker is delivering messages; the
  // dialog is then no longer visible and must not be ended twice.
  if (IsCreated() && isVisible()) EndDialog(ui::IDOK);
  return 0;
}

LRESULT CSearchPreScanDlg::OnIgnored(WPARAM, LPARAM) {
  return 0;
}
