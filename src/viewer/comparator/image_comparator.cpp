/*
 * Opens, fills, updates and closes a window that shows pictures in panes next to a list of the
 * same items. ComparatorWindows drives the opening: the constructor filters the selection, Create
 * builds the hidden window and reads its settings, and Populate fills the list and the panes, in
 * that order. An index into items_ is also the list row and the number a pane stores, so a change
 * to items_ must bring the other two along. Messages that show or remove an item carry its path,
 * which is matched against items_ again. Closing saves the settings once and brings the browser
 * back.
 */
#include "viewer/comparator/image_comparator.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "frames/browser.h"
#include "frames/comparator.h"
#include "model/dir_entry.h"
#include "panes/tool_bar.h"
#include "panes/visual_style.h"
#include "platform/registry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/frame/window_placement.h"
#include "viewer/comparator/add_file_view.h"

namespace viewer {

namespace {

constexpr int kDefaultWidth = 700, kDefaultHeight = 525;

// An empty result stands for both a null item and an item without a local path, so callers need a
// single test.
std::string LocalPathOf(const DirEntryRefCountPtr& item) {
  std::string path;
  if (!item || !item->GetLocalPath(path, false, nullptr, 0)) return {};
  return path;
}

// The folder of a path ("/" for a file at the root or a path without a folder).
std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// When notLocal comes back true the returned table is only partly filtered, so test the flag
// before using the items.
CDirRefTable FilterComparedItems(const CDirRefTable& selection, bool& notLocal) {
  CDirRefTable items(selection.begin(), selection.end());
  notLocal = false;
  plugins::PlugInManager* decoders = plugins::Image::GetPlugInManager();
  // Walking from the end lets an erase leave the indexes still to be visited unchanged. For A, B,
  // C with B not local, C is checked, B sets the flag, and A is never looked at.
  for (std::size_t i = items.size(); i-- > 0;) {
    const std::string path = LocalPathOf(items[i]);
    if (path.empty()) {
      notLocal = true;
      break;
    }
    const bool decodable = decoders && decoders->IsDecoderFile(path);
    // Only files are dropped here. An entry that is not a file passes this test and meets
    // IsListablePath later, in FillList.
    if (items[i]->IsFile() && !decodable && !IsPlpFile(path)) items.erase(items.begin() + long(i));
  }
  return items;
}

CImageComparator::CImageComparator(const CDirRefTable& selection, DataManager* hub, IBrowser* host,
                                   app::COptions* options)
    : options_(options), hub_(hub), host_(host) {
  // Closing deletes the window, so it must be created with new and no pointer to it may be used
  // after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  items_ = FilterComparedItems(selection, notLocal_);
  if (host_)
    if (ui::FrameWnd* frame = host_->GetFrameWnd()) browserFrame_ = frame;
  // Until the options are read: every field of a pane's text, only name and metadata under
  // the thumbnails.
  imageText_ = CompareTextSettings{};
  thumbText_ = CompareTextSettings{{}, 1, 0, 0, 0, 0, 0, 1};
}

CImageComparator::~CImageComparator() = default;

std::string CImageComparator::RootKey() const {
  return options_ ? options_->GetKeyPath() : std::string();
}

std::string CImageComparator::LayoutKey() const {
  return RootKey() + "\\Settings2\\" + kComparatorLayoutSection;
}

// The order matters: the bar must exist before ReadSettings, which calls it without a null check,
// and the list pane is added before LoadLayout so that the stored layout can place it.
bool CImageComparator::Create() {
  RegisterComparatorTables();
  LoadFrame(kComparatorAccelerators);
  CPicoraVisualStyle::Install();
  RestorePlacement();
  setWindowTitle(QString::fromStdString(resources::LoadString(kComparatorTitleString)));
  bar_ = new CImageBar(*this, options_, this);
  setCentralWidget(bar_);
  toolBar_ = new CPicoraToolBar(59410, "", this, this);
  toolBar_->LoadToolBar(kComparatorToolBar);
  toolBar_->setMovable(false);
  AddToolBar(toolBar_, Qt::TopToolBarArea);
  listBar_ = new CCompareListBar(this);
  listBar_->EnableDocking(ui::CBRS_ALIGN_ANY);
  AddPane(listBar_, ui::CBRS_ALIGN_BOTTOM);
  listBar_->SetFrame(this);
  if (options_) LoadLayout(platform::HKEY_CURRENT_USER, LayoutKey());
  // A stored layout may have left the list hidden; it is shown again at each opening.
  if (!listBar_->IsPaneVisible()) ShowPane(listBar_, true);
  ReadSettings();
  return true;
}

void CImageComparator::ReadSettings() {
  if (!options_) return;
  auto handle = options_->GetCompareOptions();
  auto access = handle.Access();
  // The reference points into the options held by access, so access has to stay in scope as long
  // as o is used.
  const app::CCompareOptions& o = *access.Get();
  // Keeps a stored mode within the four known values: a stored 7 becomes 3, a stored -2 becomes 0.
  zoomMode_ = std::clamp(o.zoomMode, 0, 3);
  panLock_ = o.panLock != 0;
  zoomLock_ = o.zoomLock != 0;
  imageText_ = ImageTextSettingsOf(o);
  thumbText_ = ThumbTextSettingsOf(o);
  if (o.histogram)
    bar_->SetHistogramSettings(true, o.histGrey != 0, o.histRed != 0, o.histGreen != 0,
                               o.histBlue != 0);
  bar_->SetUnderExposureWarning(o.ueWarning != 0);
  bar_->SetOverExposureWarning(o.oeWarning != 0);
  bar_->SetUnderExposureThreshold(o.ueThreshold);
  bar_->SetOverExposureThreshold(o.oeThreshold);
}

// Sets the geometry and maximized_ but does not show the window; Populate does that, maximized or
// not according to the flag.
void CImageComparator::RestorePlacement() {
  RECT stored{0, 0, 0, 0};
  if (options_) {
    auto handle = options_->GetCompareOptions();
    handle.Access()->GetWindowRect(&stored);
    maximized_ = handle.Access()->maximized != 0;
  }
  // True for the all-zero rectangle that remains when there are no options, and for a stored one
  // without width or height.
  if (stored.right <= stored.left || stored.bottom <= stored.top) {
    // The first comparator opens maximized over a restore rectangle in the middle of the
    // browser's screen.
    QScreen* screen = browserFrame_ ? browserFrame_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // This is left + width / 2. On a screen starting at x = 1920 and 1920 wide the centre is 2880,
    // so the window's left edge lands at 2880 - 350 = 2530.
    const int cx = (area.left() + area.left() + area.width()) / 2;
    const int cy = (area.top() + area.top() + area.height()) / 2;
    // 262 is half of kDefaultHeight (525) rounded down, so the two must change together.
    setGeometry(cx - kDefaultWidth / 2, cy - 262, kDefaultWidth, kDefaultHeight);
    maximized_ = true;
    if (options_) options_->GetCompareOptions().Access()->maximized = 1;
    return;
  }
  setGeometry(stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top);
}

CAddFileView* CImageComparator::GetList() const {
  return listBar_ ? listBar_->GetList() : nullptr;
}

// Works in two passes. The first keeps one item per listable path, with paths and items_ running
// in parallel; the second keeps what the list accepted, in row order. For a, b, a the first pass
// leaves a, b; if the list then refuses b, only a remains.
void CImageComparator::FillList() {
  CDirRefTable kept;
  std::vector<std::string> paths;
  for (const DirEntryRefCountPtr& item : items_) {
    const std::string path = LocalPathOf(item);
    if (!IsListablePath(path) || std::find(paths.begin(), paths.end(), path) != paths.end())
      continue;
    paths.push_back(path);
    kept.push_back(item);
  }
  items_ = std::move(kept);
  CAddFileView* list = GetList();
  if (!list) return;
  list->SetDataManager(hub_);
  if (options_) {
    auto handle = options_->GetDisplayOptions();
    auto access = handle.Access();
    // A gamma of 1.0 changes nothing, so it is not passed on.
    if (access->useGamma && access->gamma != 1.0) list->SetGamma(access->gamma);
  }
  list->ApplySettings(thumbText_);
  list->RemoveAllItems();
  list->AddFiles(paths, false, -1);
  // A file that went between the two looks is dropped here as well.
  CDirRefTable listed;
  for (int row = 0; row < list->GetRowCount(); ++row) {
    const auto at = std::find(paths.begin(), paths.end(), list->GetPath(row));
    // Paths are unique after the first pass, so a row's path leads to exactly one item, and its
    // position in paths is its position in items_.
    if (at != paths.end()) listed.push_back(items_[std::size_t(at - paths.begin())]);
  }
  items_ = std::move(listed);
  list->SetItems(items_);
}

namespace {

// The first pictures decode side by side, each on a thread of its own, before the panes take
// them decoded: opening waits for the slowest picture rather than for all of them in turn.
// Every thread is joined before this returns.
void DecodeSideBySide(std::vector<std::unique_ptr<plugins::Image>>& images) {
  std::vector<std::thread> workers;
  for (const std::unique_ptr<plugins::Image>& image : images) {
    if (!image || image->IsPageDecoded()) continue;
    // The thread gets a plain pointer while the vector keeps ownership, so the images must not be
    // moved or released before the joins below.
    workers.emplace_back([picture = image.get()] {
      plugins::DecodeParams params;
      picture->DecodePage(params);
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

bool CImageComparator::Populate() {
  if (!notLocal_) FillList();
  if (notLocal_ || items_.empty()) {
    // Nothing this window can show: it goes before it was ever shown, without the close
    // handling of a window that stood (nothing to save, no browser to bring back). Deleted
    // here rather than through close(), which need not delete a window never shown.
    closing_ = true;
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The deletion waits for the event loop, so the object is still valid while this call returns
    // to OpenComparator.
    deleteLater();
    return false;
  }
  // Items beyond kComparatorMaxPanes get no pane now but stay in items_ and the list, from where
  // ShowPathInPane can bring them up.
  const int n = std::min<int>(int(items_.size()), kComparatorMaxPanes);
  layoutCount_ = n;
  bar_->SetPaneCount(n);
  folder_ = FolderOfPath(items_[0]->GetPath());
  if (maximized_)
    showMaximized();
  else
    show();
  bar_->Relayout(layoutCount_);
  std::vector<std::unique_ptr<plugins::Image>> images(static_cast<std::size_t>(n));
  // The images are fetched one after the other on this thread; only the decoding is spread over
  // threads.
  for (int i = 0; i < n; ++i) images[std::size_t(i)] = GetItemImage(i);
  DecodeSideBySide(images);
  for (int i = 0; i < n; ++i) {
    std::unique_ptr<plugins::Image> image = std::move(images[std::size_t(i)]);
    if (!image) continue;
    bar_->SetPanePaintEnabled(false, i);
    // Taken before the move, because image no longer holds the picture afterwards and the
    // histogram still needs it.
    plugins::Image* shown = image.get();
    bar_->SetPaneImage(i, std::move(image));
    bar_->SetPaneHistogram(i, shown);
    bar_->SetPaneItem(i, i);
    bar_->Relayout(layoutCount_);
    // ModeZoom and GetPaneZoom give factors while SetPaneZoom takes percent: a factor of 0.5 is
    // passed as 50.
    bar_->SetPaneZoom(bar_->ModeZoom(zoomMode_, i) * 100, i);
    bar_->SetPanePaintEnabled(true, i);
  }
  bar_->SetPanLock(panLock_);
  RefreshTexts();
  SetInitialTexts();
  bool text = false;
  if (options_) text = options_->GetCompareOptions().Access()->text != 0;
  if (text) bar_->ShowInfoStrips(true);
  if (layoutCount_ > 0) bar_->ActivatePane(0, true);
  UpdateTitle();
  return true;
}

// The caller owns the returned image. An index out of range gives null, as does an item that
// yields no image.
std::unique_ptr<plugins::Image> CImageComparator::GetItemImage(int item) {
  if (item < 0 || item >= int(items_.size())) return nullptr;
  return std::unique_ptr<plugins::Image>(items_[item]->GetImage(true, 0));
}

// With tabbed set, the result is the item's own text alone. Otherwise it is compared with the
// items in the other panes, so it goes stale whenever one of those changes and RefreshTexts has to
// run.
std::string CImageComparator::BuildItemText(int item, bool tabbed) {
  if (item < 0 || item >= int(items_.size())) return {};
  const std::string own = BuildTabbedItemText(*items_[item], imageText_, hub_);
  if (tabbed) return own;
  std::vector<std::string> others;
  for (int k = 0; k < layoutCount_; ++k) {
    const int shown = bar_->GetPaneItem(k);
    // Skips empty panes and those showing this same item, which would otherwise be compared with
    // itself.
    if (shown != -1 && shown != item)
      others.push_back(BuildTabbedItemText(*items_[shown], imageText_, hub_));
  }
  return CompareRichText(own, others);
}

int CImageComparator::NextListRow(int row) {
  CAddFileView* list = GetList();
  return list ? list->GetNextInView(row) : -1;
}

int CImageComparator::PreviousListRow(int row) {
  CAddFileView* list = GetList();
  return list ? list->GetPreviousInView(row) : -1;
}

void CImageComparator::SelectListRow(int row) {
  if (CAddFileView* list = GetList()) list->SelectItem(row);
}

// With an active pane showing an item at factor 0.5, the title is the base string followed by " -
// ", the item's name and " (50.0%)". Without one it is the base string alone.
void CImageComparator::UpdateTitle() {
  std::string title = resources::LoadString(kComparatorTitleString);
  const int pane = bar_ ? bar_->GetActivePane() : -1;
  const int item = pane >= 0 ? bar_->GetPaneItem(pane) : -1;
  if (item >= 0 && item < int(items_.size())) {
    char zoom[64];
    std::snprintf(zoom, sizeof zoom, " (%3.1f%%)", bar_->GetPaneZoom(pane) * 100);
    title += " - " + items_[item]->GetDisplayName() + zoom;
  }
  setWindowTitle(QString::fromStdString(title));
}

void CImageComparator::RefreshTexts() {
  if (!bar_) return;
  for (int k = 0; k < layoutCount_; ++k) {
    const int item = bar_->GetPaneItem(k);
    if (item != -1) bar_->SetPaneText(k, BuildItemText(item, false));
  }
}

// Goes by item number, so pane i gets the text of item i even if its picture could not be had;
// RefreshTexts passes over panes whose number is -1.
void CImageComparator::SetInitialTexts() {
  const int n = std::min<int>(kComparatorMaxPanes, int(items_.size()));
  for (int i = 0; i < n; ++i) bar_->SetPaneText(i, BuildItemText(i, false));
}

void CImageComparator::SetTextSettings(const CompareTextSettings& image,
                                       const CompareTextSettings& thumb) {
  imageText_ = image;
  thumbText_ = thumb;
  if (CAddFileView* list = GetList()) list->ApplySettings(thumbText_);
  RefreshTexts();
  bar_->Relayout(std::max(1, layoutCount_));
}

// Gives -1 when no item matches, and also as soon as the search meets an item without a local
// path.
int CImageComparator::FindItemByPath(const std::string& path) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const std::string local = LocalPathOf(items_[i]);
    if (local.empty()) return -1;
    if (local == path) return int(i);
  }
  return -1;
}

bool CImageComparator::PutItemInPane(int item, int pane) {
  // Fetched before anything is changed, so on failure the pane keeps its former picture, number
  // and text.
  std::unique_ptr<plugins::Image> image = GetItemImage(item);
  if (!image) return false;
  plugins::Image* shown = image.get();
  bar_->SetPaneImage(pane, std::move(image));
  bar_->SetPaneHistogram(pane, shown);
  // The number must be set before the text is built, or BuildItemText would still count the pane's
  // former item among the others.
  bar_->SetPaneItem(pane, item);
  bar_->SetPaneText(pane, BuildItemText(item, false));
  return true;
}

void CImageComparator::ShowItemInPane(int item, int pane, double factor) {
  if (PutItemInPane(item, pane)) bar_->SetPaneZoom(factor * 100, pane);
}

void CImageComparator::ShowPathInPane(const std::string& path, int pane) {
  const int item = FindItemByPath(path);
  if (item == -1 || item == bar_->GetPaneItem(pane)) return;
  // Read before the picture is replaced, so that a zoom set by hand carries over to the new one.
  const double before = bar_->GetPaneZoom(pane);
  if (!PutItemInPane(item, pane)) return;
  const double factor = manualZoom_ ? before : bar_->ModeZoom(zoomMode_, pane);
  bar_->SetPaneZoom(factor * 100, pane);
  // The texts of the other panes are compared with this pane's item, so they all have to be built
  // again.
  RefreshTexts();
  UpdateTitle();
}

// Keeps the pane numbers in step with items_. With panes showing 0, 1, 2, 3, removing item 1
// empties the second pane, and the last two then hold 1 and 2.
void CImageComparator::RemoveItem(const std::string& path, bool deleteFile) {
  for (std::size_t i = items_.size(); i-- > 0;) {
    if (LocalPathOf(items_[i]) != path) continue;
    // Covers all panes rather than the layoutCount_ in use, so panes outside the current layout
    // keep valid numbers too.
    for (int j = 0; j < kComparatorMaxPanes; ++j) {
      const int shown = bar_->GetPaneItem(j);
      if (shown == int(i)) {
        bar_->GetPane(j)->GetView()->SetImage(nullptr);
        bar_->SetPaneHistogram(j, nullptr);
        bar_->SetPaneItem(j, -1);
        bar_->SetPaneText(j, "");
      } else if (shown > int(i)) {
        bar_->SetPaneItem(j, shown - 1);
      }
    }
    items_.erase(items_.begin() + long(i));
  }
  if (deleteFile) QFile::remove(QString::fromStdString(path));
  RefreshTexts();
  UpdateTitle();
}

// Several resizes before the message is handled lead to a single message, and so to one zoom pass.
void CImageComparator::PaneResized() {
  if (resizePosted_ || closing_) return;
  resizePosted_ = true;
  PostMessage(WM_COMPARE_PANE_RESIZED);
}

LRESULT CImageComparator::OnPaneResized(WPARAM, LPARAM) {
  // Cleared before the zoom is applied, so a resize caused by that work can post again.
  resizePosted_ = false;
  // Mode 0 is left out: its zoom stays as it is when a pane changes size.
  if (zoomMode_ >= 1 && zoomMode_ <= 3) ApplyZoomMode(zoomMode_);
  return 0;
}

LRESULT CImageComparator::OnItemRemoved(WPARAM path, LPARAM deleteFile) {
  // The message carries a pointer, not a copy, so the sender must keep the string alive until this
  // handler has run.
  const auto* text = reinterpret_cast<const std::string*>(path);
  if (text) RemoveItem(*text, deleteFile != 0);
  return 0;
}

LRESULT CImageComparator::OnCloseKeepTagged(WPARAM, LPARAM) {
  CAddFileView* list = GetList();
  CDirRefTable kept;
  // In the order the user arranged the rows.
  if (list)
    for (int row : list->GetViewOrder())
      if (list->IsItemTagged(row) && row < int(items_.size())) kept.push_back(items_[row]);
  // The selection is handed over before close, whose handler shows the browser window again.
  if (host_) host_->SelectItems(kept);
  close();
  return 0;
}

void CImageComparator::RemoveActiveThroughList(bool deleteFile) {
  const int pane = bar_->GetActivePane();
  CAddFileView* list = GetList();
  if (pane < 0 || !list) return;
  // RemoveSelected works on the list's selection, so the active pane's row has to be selected
  // first. items_ is not changed directly here; RemoveItem does that.
  bar_->ActivatePane(pane, false);
  list->RemoveSelected(deleteFile);
}

void CImageComparator::OnTagged() {
  const int pane = bar_->GetActivePane();
  CAddFileView* list = GetList();
  if (pane < 0 || !list) return;
  const int row = bar_->GetPaneItem(pane);
  list->SetItemTag(row, list->IsItemTagged(row) ? 0 : 1, true);
  list->SelectItem(row);
}

void CImageComparator::OnUpdateTagged(ui::CmdUI& cmd) {
  const bool shows = ActiveShowsItem();
  cmd.Enable(shows);
  CAddFileView* list = GetList();
  // The test of shows comes first, so the row is looked up only when the active pane has an item.
  cmd.SetCheck(shows && list && list->IsItemTagged(bar_->GetPaneItem(bar_->GetActivePane())));
}

LRESULT CImageComparator::OnShowPath(WPARAM path, LPARAM pane) {
  const auto* text = reinterpret_cast<const std::string*>(path);
  // A pane of -1 means the active one; if there is none either, the target stays negative and
  // nothing is shown.
  const int target = int(pane) == -1 ? bar_->GetActivePane() : int(pane);
  if (text && target >= 0) ShowPathInPane(*text, target);
  return 0;
}

void CImageComparator::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // A vertical delta of zero, as from sideways scrolling, zooms neither way.
    if (event->angleDelta().y() < 0) ZoomStep(false);
    if (event->angleDelta().y() > 0) ZoomStep(true);
  }
  ui::FrameWnd::wheelEvent(event);
}

void CImageComparator::SaveSettings() {
  if (!options_) return;
  {
    // The inner block ends the access to the options before SaveLayout runs.
    auto handle = options_->GetCompareOptions();
    auto access = handle.Access();
    app::CCompareOptions& o = *access.Get();
    StoreImageTextSettings(o, imageText_);
    StoreThumbTextSettings(o, thumbText_);
    o.zoomMode = zoomMode_;
    o.zoomLock = zoomLock_;
    o.panLock = panLock_;
    ui::SaveWindowPlacement(this, platform::HKEY_CURRENT_USER, RootKey(),
                            kComparatorPlacementValue);
    o.maximized = isMaximized() ? 1 : 0;
    // A maximized window stores the rectangle it would return to, not the full screen. A 800 by
    // 600 window at 100, 100 is stored as 100, 100, 900, 700, which RestorePlacement turns back
    // into a size by subtraction.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    if (normal.isValid())
      o.SetWindowRect(normal.left(), normal.top(), normal.left() + normal.width(),
                      normal.top() + normal.height());
    o.Save();
  }
  SaveLayout(platform::HKEY_CURRENT_USER, LayoutKey());
}

void CImageComparator::closeEvent(QCloseEvent* event) {
  // Saving and showing the browser happen once, even if more than one close event arrives.
  if (!closing_) {
    closing_ = true;
    if (bar_ && layoutCount_ > 0) SaveSettings();
    // A comparator that never stood never hid the browser.
    if (host_ && layoutCount_ > 0) host_->ShowBrowserWindow();
  }
  ui::FrameWnd::closeEvent(event);
}

// ---------------------------------------------------------------- the browser's slot

namespace {

class ComparatorWindows : public ImageComparators {
 public:
  bool OpenComparator(const CDirRefTable& items, DataManager& hub, IBrowser* browser,
                      app::COptions* options) override {
    // The pointer is not kept: the window deletes itself on closing, or through Populate when that
    // returns false.
    auto* comparator = new CImageComparator(items, &hub, browser, options);
    comparator->Create();
    return comparator->Populate();
  }
};

}  // namespace

void RegisterImageComparators() {
  // The slot holds a plain pointer, so the object is static and outlives the call; registering
  // twice stores the same address.
  static ComparatorWindows windows;
  ImageComparatorsSlot() = &windows;
}

}  // namespace viewer
