// The Catalog Files wizard's progress page: the set's folders are catalogued one after
// another on the window's browse-and-scan manager, each started when the previous one's
// WM_JOB_FINISHED arrives; every catalogued item is sent here and shown.
#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browser/wizards/catalog_files_wizard.h"
#include "foundation/controls/snake_ctrl.h"
#include "frames/browser.h"
#include "imaging/dib.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "platform/datetime.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/property_sheet.h"

namespace {

constexpr UINT kBusyTimerMs = 100;
constexpr int kSnakeLength = 20;
constexpr int kTrackLength = 75;

ui::DialogTemplate ProgressTemplate() {
  using namespace ui::tpl;
  return Template(CScanPage3::kTemplateId)
      .Row(Label("目前資料夾:"), Edit(CScanPage3::kFolderId).Chars(40).Disabled())
      .Row(Label("已編目項目:"), Edit(CScanPage3::kCountId).Chars(10).Disabled())
      .Row(Label("目前項目:"), Edit(CScanPage3::kItemId).Chars(40).Disabled())
      .Row(Group("預覽", CScanPage3::kPreviewGroupId)
               .Row(Label("", CScanPage3::kPreviewPlaceholderId).Lines(8).Stretch()))
      .Row(Label("", CScanPage3::kBusyId).Chars(40));
}

// A COLORREF keeps red in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
COLORREF ToColorRef(const QColor& c) {
  return COLORREF(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Drops the fraction, so callers compare clock seconds and not elapsed time: 10.9 and 11.0 differ,
// 11.0 and 11.9 are equal.
std::int64_t WholeSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// "/a/b.jpg" gives "/a", "/b.jpg" gives "/", and a name without a slash gives an empty string.
std::string ParentPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

CScanPage3::CScanPage3(ScanWizardData& data) : CScanWizardPage(ProgressTemplate(), data) {
  SetHeaderTitle(resources::LoadString(kHeaderTitleId));
  SetHeaderSubTitle(resources::LoadString(kHeaderSubTitleId));
  // The template's label is swapped for the busy strip when the control is built. Until then busy_
  // is null, which is why its users test it.
  SetControlClass(kBusyId, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    busy_ = new foundation::CEZSnakeCtrl(p);
    return busy_;
  });
}

CScanPage3::~CScanPage3() {
  // Covers a page destroyed in mid-run; after Finish or a cancel the connection is already closed
  // and this does nothing.
  CloseConnection();
  // The view, then its picture, then the pixels the picture shows.
  delete preview_;
  previewImage_.reset();
  if (previewDib_) previewDib_->Release();
}

const ui::MessageMap& CScanPage3::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CScanPage3>(CScanWizardPage::PageMap())
                              .Message(WM_SCAN_ITEM_ADDED, &CScanPage3::OnScanItemAdded)
                              .Message(WM_JOB_FINISHED, &CScanPage3::OnJobFinished)
                              .Message(WM_JOB_PROGRESS, &CScanPage3::OnJobProgress)
                              .Timer(&CScanPage3::OnTimer);
  return map;
}

bool CScanPage3::OnInitDialog() {
  CScanWizardPage::OnInitDialog();
  if (busy_) {
    const QPalette palette = QApplication::palette();
    const QColor highlight = palette.color(QPalette::Highlight);
    // Halfway between the highlight colour and white: a channel of 55 becomes (55 + 255) / 2 =
    // 155.
    const QColor light((highlight.red() + 255) / 2, (highlight.green() + 255) / 2,
                       (highlight.blue() + 255) / 2);
    busy_->SetBkColor(ToColorRef(palette.color(QPalette::Button)));
    busy_->SetColors(ToColorRef(light), ToColorRef(highlight));
    busy_->SetSnakeLength(kSnakeLength);
    busy_->SetMax(kTrackLength);
  }
  return true;
}

bool CScanPage3::OnSetActive() {
  SetButtons(ui::PSWIZB_DISABLEDFINISH);
  CScanWizardPage::OnSetActive();
  // The page can be activated more than once, but the run must start only once.
  if (state_ != State::kNotStarted) return true;
  IBrowser* browser = data_.browser;
  DataManager* hub = browser ? browser->GetDataManager() : nullptr;
  // The folder set is stored only when My Pictures was not chosen; otherwise the set saved earlier
  // stays as it is in the settings.
  if (app::COptions* options = browser ? browser->GetOptions() : nullptr)
    data_.SaveScannerOptions(*options, !data_.scanMyPictures);
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!connectionOpen_)
    connectionOpen_ = session && session->OpenOptimizedConnection(kOptimizedFlags);
  // state_ is still kNotStarted here, so activating the page again makes another attempt.
  if (!connectionOpen_) return true;  // no catalog: the page stays idle

  // The preview shows in the placeholder's place; without thumbnails there is none.
  if (QWidget* placeholder = GetDlgItem(kPreviewPlaceholderId)) {
    // The view becomes a child of the page, so the placeholder's position is converted from its
    // own parent's coordinates to the page's.
    previewArea_ = QRect(placeholder->mapTo(this, QPoint(0, 0)), placeholder->size());
    placeholder->hide();
  }
  // Without thumbnails preview_ stays null, and OnScanItemAdded skips the preview on that account.
  if (data_.buildThumbnails) {
    preview_ = new plugins::ImageView(this);
    preview_->setGeometry(previewArea_);
    preview_->show();
  } else {
    ShowDlgItem(kPreviewGroupId, false);
  }
  // State and timer must be set before StartFolder. With an empty folder set StartFolder(0) goes
  // straight to Finish, which sets kDone and kills the timer; set afterwards, they would leave a
  // finished page looking busy.
  state_ = State::kCataloguing;
  SetTimer(kBusyTimer, kBusyTimerMs);
  StartFolder(0);
  return true;
}

// One step of the chain: OnJobFinished calls it again with the next index. With two folders the
// indexes are 0 and 1, and 2 ends the run through Finish.
void CScanPage3::StartFolder(int index) {
  current_ = index;
  if (index >= int(data_.folders.size())) {
    Finish();
    return;
  }
  const ScanFolder& folder = *data_.folders[std::size_t(index)];
  IBrowser* browser = data_.browser;
  DataManager* hub = browser->GetDataManager();
  CBrowseAndScanManager* manager = hub ? hub->GetBrowseAndScanManager() : nullptr;
  CBrowseParam request;
  request.kind = CBrowseParam::kCatalogFolders;
  request.ignoreFolderTypeFlag = true;
  request.recurse = folder.includeSubfolders != 0;
  request.includeArchives = data_.includeArchives != 0;
  request.imagesOnly = data_.imagesOnly != 0;
  request.foldersOnly = false;
  // A folder the data manager does not find leaves the item list empty, which the test at the end
  // treats as a folder to pass over.
  if (DirEntryRefCountPtr item = hub ? hub->LookupItem(folder.GetPath()) : nullptr)
    request.items.push_back(std::move(item));

  auto scan = std::make_shared<CScanParam>();
  if (app::COptions* options = browser->GetOptions())
    scan->useEmbeddedThumbnails =
        options->GetFileListOptions().Access()->useEmbeddedThumbnails != 0;
  scan->folderThumbnails = false;
  scan->readMetadata = data_.importExif != 0;
  scan->makeThumbnails = data_.buildThumbnails != 0;
  scan->dateMode = data_.dateMode;
  // Only mode 3 takes the date from the wizard; in the other modes fixedDate keeps its initial
  // value.
  if (data_.dateMode == 3) platform::SystemTimeToFileTime(&data_.specifiedDate, &scan->fixedDate);
  // A folder that cannot be catalogued is passed over: the next one starts as after a job.
  if (request.items.empty() || !manager || !manager->CatalogFolders(request, scan, GetSafeHwnd()))
    PostMessage(WM_JOB_FINISHED, 0, 0);
}

LRESULT CScanPage3::OnScanItemAdded(WPARAM, LPARAM lParam) {
  // The message carries a heap-allocated pointer object that now belongs to this handler; the
  // holder frees it on every return path.
  std::unique_ptr<DirEntryRefCountPtr> holder(reinterpret_cast<DirEntryRefCountPtr*>(lParam));
  const DirEntryRefCountPtr item = holder ? *holder : nullptr;
  if (!item) return 1;
  const auto now = std::chrono::system_clock::now();
  // At most one preview per clock second, to keep the page from drawing each item of a fast scan.
  // The time moves on even when the item has no stored thumbnail, so the next try waits for a
  // later second.
  if (isVisible() && preview_ && WholeSeconds(now) > WholeSeconds(lastPreview_)) {
    ShowPreview(item);
    lastPreview_ = now;
  }
  bool written = false;
  // Empty wizard fields leave the item's own text alone. The record is updated once after all
  // three, and not at all when none was set.
  if (!data_.caption.empty()) item->SetCaption(data_.caption, 2), written = true;
  if (!data_.author.empty()) item->SetAuthor(data_.author, 2), written = true;
  if (!data_.notes.empty()) item->SetNotes(data_.notes, 2), written = true;
  if (written) item->UpdateAssetRecord(false);
  ++count_;
  const std::string path = item->GetPath();
  if (const std::string folder = ParentPath(path); folder != shownFolder_) {
    shownFolder_ = folder;
    ShowElided(kFolderId, folder);
  }
  ShowElided(kItemId, item->GetDisplayName());
  // The counter itself rises with each item but is shown only when the second changes: 500 items
  // within one second cause at most one update. Finish writes the final figure.
  if (WholeSeconds(now) != WholeSeconds(lastCount_)) {
    SetDlgItemText(kCountId, std::to_string(count_));
    lastCount_ = now;
  }
  return 1;
}

LRESULT CScanPage3::OnJobFinished(WPARAM, LPARAM) {
  // A finish message that arrives after a cancel must not start the next folder; OnQueryCancel has
  // set kDone by then.
  if (state_ != State::kCataloguing) return 0;
  StartFolder(current_ + 1);
  return 0;
}

void CScanPage3::Finish() {
  CloseConnection();
  state_ = State::kDone;
  if (ui::PropertySheet* sheet = GetSheet()) sheet->ShowButton(UINT(ui::IDCANCEL), false);
  SetButtons(ui::PSWIZB_FINISH);
  SetDlgItemText(kCountId, std::to_string(count_));
  SetDlgItemText(kFolderId, resources::LoadString(kDoneTextId));
  KillTimer(kBusyTimer);
  if (busy_) {
    busy_->Reset();
    busy_->setEnabled(false);
  }
  // Closed with Finish while it catalogued: nobody waits for the wizard any more.
  // It goes from the event queue, once this handler (a member of one of its pages) is left.
  if (CScanWizard* sheet = data_.sheet; sheet && sheet->DeletesWhenDone())
    QTimer::singleShot(0, sheet, [sheet] { delete sheet; });
}

bool CScanPage3::OnWizardFinish() {
  // state_ is left at kCataloguing, so OnJobFinished keeps starting the remaining folders after
  // the wizard has closed.
  if (state_ == State::kCataloguing) hiddenByFinish_ = true;
  return true;
}

bool CScanPage3::OnQueryCancel() {
  if (data_.browser)
    if (DataManager* hub = data_.browser->GetDataManager())
      if (CBrowseAndScanManager* manager = hub->GetBrowseAndScanManager()) manager->CancelAllJobs();
  state_ = State::kDone;
  KillTimer(kBusyTimer);
  CloseConnection();
  return true;
}

void CScanPage3::OnTimer(UINT id) {
  if (id == kBusyTimer && busy_) busy_->Step();
}

void CScanPage3::ShowPreview(const DirEntryRefCountPtr& item) {
  imaging::SharedDib* dib = nullptr;
  // Without a thumbnail the previous picture stays on show.
  if (!item->GetStoredThumbnail(item, dib) || !dib) return;
  auto image = std::make_shared<plugins::Image>();
  if (!image->SetPageFromDib(&dib->dib)) {
    // GetStoredThumbnail handed over a reference; it is given back here because previewDib_ will
    // not take it.
    dib->Release();
    return;
  }
  // The last preview shrank the view to its picture, so the full area is restored before the new
  // one is fitted.
  preview_->setGeometry(previewArea_);
  preview_->SetImage(image);
  // The old picture goes once the view holds the new one.
  previewImage_ = std::move(image);
  if (previewDib_) previewDib_->Release();
  // The reference is kept while the picture is shown, as the image uses these pixels; the next
  // preview or the destructor releases it.
  previewDib_ = dib;
  preview_->FitToSize(previewArea_.width(), previewArea_.height());
  const SIZE zoomed = preview_->GetZoomedSize();
  // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when it lies
  // below the lower one. A 120 x 100 picture in a 200 x 100 area is then placed 40 pixels from the
  // left and 0 from the top.
  const int w = std::clamp(int(zoomed.cx), 1, std::max(1, previewArea_.width()));
  const int h = std::clamp(int(zoomed.cy), 1, std::max(1, previewArea_.height()));
  preview_->setGeometry(previewArea_.x() + (previewArea_.width() - w) / 2,
                        previewArea_.y() + (previewArea_.height() - h) / 2, w, h);
}

void CScanPage3::ShowElided(UINT id, const std::string& text) {
  QWidget* edit = GetDlgItem(id);
  if (!edit) return;
  const QFontMetrics metrics(font());
  // Five pixels are kept free: an edit 205 wide leaves 200 for the text, and one narrower than 5
  // leaves 0.
  SetDlgItemText(
      id, ui::EllipsizeText(metrics, text, std::max(0, edit->width() - 5), ui::DT_PATH_ELLIPSIS));
}

void CScanPage3::CloseConnection() {
  if (!connectionOpen_) return;
  // Cleared first, so that of the calls from Finish, OnQueryCancel and the destructor only one
  // closes what OnSetActive opened.
  connectionOpen_ = false;
  if (IBrowser* browser = data_.browser)
    if (DataManager* hub = browser->GetDataManager())
      if (CDatabaseSession* session = hub->GetDatabase()) session->CloseOptimizedConnection();
}
