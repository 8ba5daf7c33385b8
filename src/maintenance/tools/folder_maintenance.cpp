/*
 * Shows the catalog's roots and folders as a tree with size figures and a pie chart, and removes
 * thumbnails, folder records or orphaned folders, or binds an orphan anew. A worker thread reads
 * the catalog through a database object of its own and posts heap-made batches to the window; the
 * handlers on the dialog's thread take ownership of them and build the tree. A generation number
 * separates the batches of the current fill from those of an earlier one, and sequence numbers let
 * the later marks find their items. The removal commands run on the dialog's thread through db_,
 * are refused while the worker is busy, and end by computing the figures again. Closing sets
 * closing_, which the worker polls, and the dialog ends once the busy flags are clear.
 */
#include "maintenance/tools/folder_maintenance.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/registry/reg_key.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/format_helpers.h"
#include "maintenance/tools/folder_maintenance_places.h"
#include "maintenance/tools/folder_rebind_dialog.h"
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/photo_disc_folder.h"
#include "model/virtual_folder.h"
#include "platform/messages.h"
#include "platform/text_case.h"
#include "resources/icons.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace maintenance {

namespace fs = std::filesystem;

namespace {

// A full fill posts these as top, roots, summary, marking started, marks, finished. The handlers
// depend on that order: the summary counts the items the roots made, and the marks look up items
// by number before the finish clears the table.
constexpr UINT WM_SUMMARY_VALUES = ui::WM_USER + 1;
constexpr UINT WM_FILL_FINISHED = ui::WM_USER + 2;
constexpr UINT WM_FILL_TOP = ui::WM_USER + 3;
constexpr UINT WM_FILL_ROOT = ui::WM_USER + 4;
constexpr UINT WM_FILL_MARKS = ui::WM_USER + 5;
constexpr UINT WM_MARKING_STARTED = ui::WM_USER + 6;

// The tree's icons take consecutive IDs from kFirstTreeIcon, so image 0 is 63050 and image 10 is
// 63060.
constexpr UINT kTreeImages = 6305;
constexpr UINT kFirstTreeIcon = 63050;
constexpr UINT kIconThumbFolders = 11444, kIconOrphans = 11446, kIconWindow = 11447;
constexpr UINT kIconRemoveThumbnails = 6393, kIconRemoveInformation = 6394,
               kIconRemoveOrphans = 6395, kIconChangeBinding = 6396;
constexpr UINT kTipRemoveThumbnails = 6198, kTipRemoveInformation = 6199, kTipRemoveOrphans = 6270,
               kTipChangeBinding = 6272;
constexpr UINT kHelpContext = 4600;

const QColor kBlue(0, 0, 255), kMagenta(255, 0, 255), kNavy(0, 0, 128), kPurple(128, 0, 128);

// The static's initialiser runs once per process, so a second dialog registers nothing again.
void RegisterResources() {
  // The order of this table is the numbering of the kImage values: OnInitDialog loads image i by
  // position, and the range tests further down rely on the same order. A new picture in the middle
  // would shift both.
  static const bool done = [] {
    // The tree's images: the catalog, the three groups, the three kinds of root, and a folder
    // plain, with thumbnails, orphaned, orphaned with thumbnails.
    const resources::IconSource tree[] = {
        {"drive-multidisk", "庫", 0x00806040},
        {"computer", "本", 0x00806040},
        {"network-workgroup", "網", 0x00806040},
        {"media-removable", "卸", 0x00806040},
        {"drive-harddisk", "碟", 0x00408040},
        {"folder-remote", "遠", 0x00408040},
        {"media-optical", "光", 0x00408040},
        {"folder", "夾", 0x0030A0D0},
        {"folder-pictures", "圖", 0x0030A0D0},
        {"", "孤", 0x000000C0},
        {"", "孤", 0x00C000C0},
    };
    std::vector<UINT> ids;
    for (UINT i = 0; i < std::size(tree); ++i) {
      resources::RegisterIcon(kFirstTreeIcon + i, tree[i]);
      ids.push_back(kFirstTreeIcon + i);
    }
    resources::RegisterToolBarImages(kTreeImages, std::move(ids));
    resources::RegisterIcon(kIconThumbFolders, {"folder-pictures", "圖", 0x0030A0D0});
    resources::RegisterIcon(kIconOrphans, {"", "孤", 0x000000C0});
    resources::RegisterIcon(kIconWindow, {"drive-multidisk", "庫", 0x00806040});
    resources::RegisterIcon(kIconRemoveThumbnails, {"edit-clear", "縮", 0x00806040});
    resources::RegisterIcon(kIconRemoveInformation, {"edit-delete", "刪", 0x000000C0});
    resources::RegisterIcon(kIconRemoveOrphans, {"user-trash", "孤", 0x000000C0});
    resources::RegisterIcon(kIconChangeBinding, {"insert-link", "結", 0x00806040});
    using D = CDBFolderMaintenance;
    // The separator stands directly before the change of binding because MakeTreeMenu removes that
    // command and then a separator left at the end.
    resources::RegisterMenu(
        {D::kMenuId,
         {resources::Popup(
             "DB_Folder_Maintenance",
             {resources::Command(D::kCmdRemoveThumbnails, "移除縮圖(&T)"),
              resources::Command(D::kCmdRemoveInformation, "移除資料庫資訊及縮圖(&D)"),
              resources::Command(D::kCmdRemoveOrphans, "移除孤立資料夾(&O)"),
              resources::Separator(),
              resources::Command(D::kCmdChangeBinding, "變更結合(&B)...")})}});
    return true;
  }();
  (void)done;
}

// A solid square of the legend (controls 6382 and 6383).
class LegendSquare : public QWidget {
 public:
  LegendSquare(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(14, 14);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), colour_);
  }

 private:
  QColor colour_;
};

// The empty labels for the two legend squares and the pie chart are placeholders: the constructor
// registers factories that put the real widgets there. The empty push buttons get their icons in
// OnInitDialog. The wait text starts hidden and is shown by ShowWaitText.
ui::DialogTemplate MaintenanceTemplate() {
  using namespace ui::tpl;
  using D = CDBFolderMaintenance;
  auto summary = Column()
                     .Row(Label("資料夾數目:"), Label("0", D::kFolderCount).Stretch())
                     .Row(Label("縮圖數目:"), Label("0", D::kThumbnailCount).Stretch())
                     .Row(Label({}, D::kLegendInfo), Label("資料庫資訊:"),
                          Label("0 MB", D::kInfoSize).Stretch())
                     .Row(Label({}, D::kLegendThumbs), Label("縮圖快取:"),
                          Label("0 MB", D::kThumbSize).Stretch())
                     .Row(Label("資料庫大小總計:"), Label("0 MB", D::kTotalSize).Stretch())
                     .Row(Label({}, D::kPieChart).Stretch())
                     .Row(Push(D::kOptimize, "最佳化資料庫(&Z)..."))
                     .Row(Push(D::kLegendThumbFolders, {}), Label("資料庫中具有縮圖的資料夾"))
                     .Row(Push(D::kLegendOrphans, {}), Label("孤立資料夾"))
                     .Row(Stretch());
  auto contents =
      Column()
          .Row(Label("資料庫內容:", D::kContentsLabel))
          .Row(Tree(D::kTree, ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_DISABLEDRAGDROP |
                                  ui::TVS_SHOWSELALWAYS)
                   .Stretch())
          .Row(Push(D::kRemoveThumbnails, {}), Push(D::kRemoveInformation, {}),
               Push(D::kRemoveOrphans, {}), Push(D::kChangeBinding, "變更結合(&B)..."), Stretch());
  return Template(D::kTemplateId, "資料庫維護")
      .Row(summary, contents.Stretch())
      .Row(Line().Stretch())
      .Row(Label({}, D::kWaitText).Hidden().Stretch(), Push(ui::IDHELP, "說明"),
           Push(ui::IDCANCEL, "關閉"));
}

// The catalog's form of a folder's place below its root, "/a/b", joined one name on.
std::string Below(const std::string& parent, const std::string& name) {
  // The root is itself a slash, so it must not get a second one: "/" and "a" give "/a", "/a" and
  // "b" give "/a/b".
  return parent == "/" ? "/" + name : parent + "/" + name;
}

// Chooses the tree image by root type, ignoring case. The result also decides the group the root
// goes under; -1 means a type this tree does not show, and the worker skips such a root.
int RootImageOf(const catalog::CDBFolderRootRec& root) {
  if (platform::EqualsNoCase(root.rootType, catalog_ids::kRootTypeLocal))
    return CDBFolderMaintenance::kImageLocalRoot;
  if (platform::EqualsNoCase(root.rootType, catalog_ids::kRootTypeRemote))
    return CDBFolderMaintenance::kImageRemoteRoot;
  if (platform::EqualsNoCase(root.rootType, kPhotoDiscRootType) ||
      platform::EqualsNoCase(root.rootType, catalog_ids::kRootTypeRemovable))
    return CDBFolderMaintenance::kImageRemovableRoot;
  return -1;
}

// This and the next test are ranges over the image numbers, so the root images and the folder
// images must each stay consecutive.
bool IsRootImage(int image) {
  return image >= CDBFolderMaintenance::kImageLocalRoot &&
         image <= CDBFolderMaintenance::kImageRemovableRoot;
}
bool IsFolderImage(int image) {
  return image >= CDBFolderMaintenance::kImageFolder &&
         image <= CDBFolderMaintenance::kImageOrphanThumbnails;
}
bool IsOrphanImage(int image) {
  return image == CDBFolderMaintenance::kImageOrphan ||
         image == CDBFolderMaintenance::kImageOrphanThumbnails;
}

// The sum of the sizes of the catalog folder's files, and of its thumbnail cache files
// ("thumb*.fpt").
void CatalogFileSizes(const std::string& folder, std::uint64_t& total, std::uint64_t& thumbs) {
  // Looks at the folder itself and not at its subfolders. A folder that can't be opened gives 0
  // for both sums, and an error midway keeps what was added so far.
  total = thumbs = 0;
  std::error_code error;
  // The error_code forms keep the iterator from throwing; a failed increment sets error and ends
  // the loop.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code sizeError;
    if (!it->is_regular_file(sizeError)) continue;
    const std::uintmax_t size = it->file_size(sizeError);
    // A file that vanishes or can't be measured between listing and asking is left out of both
    // sums.
    if (sizeError) continue;
    total += size;
    // Lower-cased first, so "Thumb1.FPT" counts too. Such a file is in total as well, which keeps
    // thumbs from exceeding total; ComputeSummary subtracts one from the other as unsigned
    // numbers.
    const std::string name = platform::LowerCase(it->path().filename().string());
    if (name.starts_with("thumb") && name.ends_with(".fpt")) thumbs += size;
  }
}

}  // namespace

// ================================================================ the pie chart

CDBMaintPieChart::CDBMaintPieChart(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 110);
}

void CDBMaintPieChart::SetShare(float share) {
  // The finite test is needed beside the clamp: comparisons with NaN are false, so std::clamp
  // would hand a NaN through.
  share_ = std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
  update();
}

void CDBMaintPieChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect(), share_);
}

// Walks the rectangle round the face from the left middle, down and on counter-clockwise, and
// returns the point reached after `share` of the way, counted in eight equal stretches. A share of
// 0.25 is 2 stretches and gives the bottom middle; 0.3 is 2.4 and lies 40% of the way from there
// to the bottom right corner.
QPointF CDBMaintPieChart::BoundaryPoint(const QRectF& face, float share) {
  const double h = std::clamp(double(share), 0.0, 1.0);
  const double l = face.left(), r = face.right(), t = face.top(), b = face.bottom();
  const double mx = face.center().x(), my = face.center().y();
  // The eight stretches of the walk and where each begins and ends.
  const QPointF stops[] = {{l, my}, {l, b},  {mx, b}, {r, b}, {r, my},
                           {r, t},  {mx, t}, {l, t},  {l, my}};
  // A share of 1 would give step 8 and read past the last stretch; held at 7, within becomes 1 and
  // the walk ends at the left middle again.
  const int step = std::min(7, int(h * 8));
  const double within = h * 8 - step;
  const QPointF& from = stops[step];
  const QPointF& to = stops[step + 1];
  return from + (to - from) * within;
}

void CDBMaintPieChart::Paint(QPainter& painter, const QRect& area, float share) {
  // Ten pixels of the height are kept for the rim below the face. An area of 160 by 110 gives a
  // face of 159 by 99, and the rim, shifted down by 10, ends at 109.
  const QRectF face(area.left(), area.top(), area.width() - 1, area.height() - 11);
  // An area too small for a face draws nothing, which also keeps the divisions by the face's width
  // and height further down from meeting zero.
  if (face.width() <= 0 || face.height() <= 0) return;
  const QRectF rim = face.translated(0, 10);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Paint can be called without SetShare, so it bounds the share itself.
  const double h = std::isfinite(share) ? std::clamp(double(share), 0.0, 1.0) : 0.0;

  // The rim: the lower ellipse and the band between the two centres, less the face.
  QPainterPath band;
  band.addEllipse(rim);
  // The rectangle is as high as the shift between the two ellipses and closes the gaps at their
  // left and right ends.
  band.addRect(QRectF(face.left(), face.center().y(), face.width(), 10));
  QPainterPath faceShape;
  faceShape.addEllipse(face);
  band = band.subtracted(faceShape);
  const QPointF point = BoundaryPoint(face, float(h));
  // The slice passes the bottom middle at 0.25 and the right middle at 0.5. Beyond one half it
  // covers the whole front edge, so the visible rim has one colour.
  if (h > 0.5) {
    painter.fillPath(band, kPurple);
  } else {
    // The split column: where the ray from the centre to the boundary point meets the face.
    const QPointF c = face.center();
    const double dx = point.x() - c.x(), dy = point.y() - c.y();
    const double rx = face.width() / 2, ry = face.height() / 2;
    // The ellipse equation at the boundary point: dividing the offset by its root brings the point
    // onto the face's edge along the same ray. At a share of 0.25 dx is 0 and the split lies at
    // the centre; at 0 norm is 1 and the split is the left edge, so the rim is all navy.
    const double norm = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
    const double split = norm > 0 ? c.x() + dx / norm : face.left();
    painter.save();
    // The same band is filled twice under two clips that meet at the split. The save and restore
    // take the clip away again, or the face would be cut by it too.
    painter.setClipRect(QRectF(area.left(), area.top(), split - area.left(), area.height()));
    painter.fillPath(band, kPurple);
    painter.setClipRect(QRectF(split, area.top(), area.right() - split + 1, area.height()));
    painter.fillPath(band, kNavy);
    painter.restore();
  }

  // The face: blue, and the thumbnails' slice from the left middle counter-clockwise.
  painter.setBrush(kBlue);
  painter.drawEllipse(face);
  if (h > 0) {
    const QPointF c = face.center();
    // Qt counts angles counter-clockwise from three o'clock while y grows downwards, hence the
    // minus sign. The factor width over height undoes the flattening of the ellipse, as drawPie
    // takes the angle of the circle it is stretched from.
    double angle =
        std::atan2(-(point.y() - c.y()) * face.width() / face.height(), point.x() - c.x()) * 180.0 /
        M_PI;
    // The slice starts at 180 degrees, and the loop brings its span above 0. For a share of 0.25
    // the angle is -90, the span -270 and, after one turn, 90.
    double span = angle - 180.0;
    while (span <= 0) span += 360.0;
    // At a full share the end falls on the start, where rounding could leave a span near 0 in
    // place of a full turn.
    if (h >= 1.0) span = 360.0;
    painter.setBrush(kMagenta);
    // drawPie takes sixteenths of a degree: a span of 90 is passed as 1440.
    painter.drawPie(face, 180 * 16, int(std::lround(span * 16)));
  }
}

// ================================================================ the dialog's parts

// What a tree item carries: a root's record (items 4 to 6) or a folder's (7 to 10).
struct CDBFolderMaintenance::ItemData {
  // Says which of the two records below is filled; the other keeps its default values. The top
  // item and the groups carry no ItemData.
  bool isRoot = false;
  catalog::CDBFolderRootRec root;
  catalog::CDBFolderRec folder;
};

// One root as the worker read it: its record and its folders, each after its parent, with
// the worker's numbers (the root first).
struct CDBFolderMaintenance::RootBatch {
  // The node at index i has the worker's number firstSequence + 1 + i. AddChildFolders and
  // OnFillRoot both count on this, so no node may be added without using up a number.
  struct Node {
    int parent = -1;  // index in nodes; -1 for a child of the root
    catalog::CDBFolderRec folder;
  };
  int generation = 0;
  int firstSequence = 0;
  catalog::CDBFolderRootRec root;
  int image = 0;
  std::vector<Node> nodes;
};

struct CDBFolderMaintenance::MarkBatch {
  int generation = 0;
  // Holds just the folders whose image differs from the plain one their items were made with.
  std::vector<std::pair<int, int>> images;  // sequence, image
};

// What the worker needs at its start. StartFill allocates it and the thread function takes
// ownership; the folder's path is a copy, so the worker does not read the dialog's string.
struct CDBFolderMaintenance::Fill {
  CDBFolderMaintenance* dialog = nullptr;
  HWND hwnd = nullptr;
  std::string catalogFolder;
  int generation = 0;
};

// ================================================================ the dialog

CDBFolderMaintenance::CDBFolderMaintenance(const std::string& catalogFolder,
                                           const std::string& helpFile, DataManager* hub,
                                           const std::string& registryKey, QWidget* parent,
                                           OptimizeRunner optimize)
    : ui::Dialog(MaintenanceTemplate(), parent),
      catalogFolder_(catalogFolder),
      helpFile_(helpFile),
      registryKey_(registryKey),
      hub_(hub),
      optimize_(std::move(optimize)) {
  RegisterResources();
  // With an empty folder name db_ stays null; the commands that change the catalog test it before
  // they do anything.
  if (!catalogFolder_.empty()) db_ = std::make_unique<catalog::CLocalDatabase>(catalogFolder_);
  // The widgets are made as children of p, so Qt deletes them with it; pie_ is a plain pointer to
  // one of them.
  SetControlClass(kPieChart, [this](QWidget* p, const ui::ControlTemplate&) {
    pie_ = new CDBMaintPieChart(p);
    return pie_;
  });
  SetControlClass(kLegendInfo, [](QWidget* p, const ui::ControlTemplate&) {
    return new LegendSquare(kBlue, p);
  });
  SetControlClass(kLegendThumbs, [](QWidget* p, const ui::ControlTemplate&) {
    return new LegendSquare(kMagenta, p);
  });
}

CDBFolderMaintenance::~CDBFolderMaintenance() {
  // Set before the wait, so that the worker leaves its loops at the next test instead of reading
  // the whole catalog.
  closing_ = true;
  // The worker reads and writes members through a reference to this dialog, so it has to end
  // before any of them is destroyed.
  if (fillThread_) foundation::ThreadLib::WaitForThreadExit(fillThread_, -1);
  if (!registryKey_.empty()) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, registryKey_.c_str());
    key.SetDWORD("DBMaintWidth", DWORD(width_));
    key.SetDWORD("DBMaintHeight", DWORD(height_));
  }
  // The items hold addresses of the records in data_, so they go while that container still
  // exists.
  if (tree_) tree_->DeleteAllItems();
}

const ui::MessageMap& CDBFolderMaintenance::GetMessageMap() const {
  using D = CDBFolderMaintenance;
  // Built on the first call and shared by all dialogs of this class; it holds member pointers and
  // no state of one dialog.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_SUMMARY_VALUES, &D::OnSummaryValues)
                              .Message(WM_FILL_FINISHED, &D::OnFillFinished)
                              .Message(WM_FILL_TOP, &D::OnFillTop)
                              .Message(WM_FILL_ROOT, &D::OnFillRoot)
                              .Message(WM_FILL_MARKS, &D::OnMarks)
                              .Message(WM_MARKING_STARTED, &D::OnMarkingStarted)
                              .Message(kCmdRemoveThumbnails, &D::OnRemoveThumbnailsMessage)
                              .Message(kCmdRemoveInformation, &D::OnRemoveInformationMessage)
                              .Message(kCmdRemoveOrphans, &D::OnRemoveOrphansMessage)
                              .Message(kCmdChangeBinding, &D::OnChangeBindingMessage)
                              .Command(kRemoveThumbnails, &D::OnRemoveThumbnailsButton)
                              .Command(kRemoveInformation, &D::OnRemoveInformationButton)
                              .Command(kRemoveOrphans, &D::OnRemoveOrphansButton)
                              .Command(kChangeBinding, &D::OnChangeBindingButton)
                              .Command(kOptimize, &D::OnOptimizeButton)
                              .Command(ui::IDHELP, &D::OnHelpButton)
                              .Message(ui::WM_HELP, &D::OnHelpInfo)
                              .Notify(kTree, ui::TVN_SELCHANGED, &D::OnTreeSelChanged)
                              .Timer(&D::OnTimer);
  return map;
}

bool CDBFolderMaintenance::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, registryKey_.c_str());
  // A missing value and one below the minimum both end as the minimum. A damaged 0xFFFFFFFF
  // becomes -1 as an int and is raised as well.
  width_ = std::max<int>(kMinWidth, int(key.GetDWORD("DBMaintWidth", kMinWidth)));
  height_ = std::max<int>(kMinHeight, int(key.GetDWORD("DBMaintHeight", kMinHeight)));

  const struct {
    UINT id, icon, tip;
  } actions[] = {{kRemoveThumbnails, kIconRemoveThumbnails, kTipRemoveThumbnails},
                 {kRemoveInformation, kIconRemoveInformation, kTipRemoveInformation},
                 {kRemoveOrphans, kIconRemoveOrphans, kTipRemoveOrphans},
                 {kChangeBinding, kIconChangeBinding, kTipChangeBinding}};
  for (const auto& a : actions)
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(a.id))) {
      button->setIcon(ui::LoadIcon(a.icon));
      button->setToolTip(QString::fromStdString(resources::LoadString(a.tip)));
    }
  if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(kLegendThumbFolders)))
    b->setIcon(ui::LoadIcon(kIconThumbFolders));
  if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(kLegendOrphans)))
    b->setIcon(ui::LoadIcon(kIconOrphans));

  // Added in the order of the kImage values, so that an item's image number is its index in this
  // list.
  for (int i = 0; i <= kImageOrphanThumbnails; ++i)
    images_.Add(ui::LoadIcon(resources::ToolBarImage(kTreeImages, i)));
  tree_ = dynamic_cast<ui::TreeCtrl*>(GetDlgItem(kTree));
  if (tree_) {
    tree_->SetImageList(&images_, ui::TVSIL_NORMAL);
    // Equal row heights spare Qt measuring the rows one by one, which counts in a catalog with
    // many folders.
    tree_->setUniformRowHeights(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { OnTreeContextMenu(pos); });
  }
  // Without a runner the button stays off; ShowWaitText applies the same test when it gives the
  // buttons back.
  EnableDlgItem(kOptimize, bool(optimize_));

  setWindowIcon(ui::LoadIcon(kIconWindow));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setMinimumSize(kMinWidth, kMinHeight);
  resize(width_, height_);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width_ / 2, height_ / 2));
  }
  // Nothing is selected yet, so this turns the four actions off before the fill starts.
  UpdateButtons();
  StartFill();
  return true;
}

void CDBFolderMaintenance::resizeEvent(QResizeEvent* e) {
  ui::Dialog::resizeEvent(e);
  if (!tree_) return;  // the controls are not all there yet
  // Kept up to date for the destructor, which writes both values to the registry.
  width_ = std::max(kMinWidth, e->size().width());
  height_ = std::max(kMinHeight, e->size().height());
}

int CDBFolderMaintenance::MaintenanceResult() const {
  // A change of the catalog outranks removed thumbnails: when both happened, the caller hears of
  // the change.
  if (catalogChanged_) return kResultCatalogChanged;
  return thumbnailsRemoved_ ? kResultThumbnailsRemoved : kResultNothing;
}

bool CDBFolderMaintenance::IsBusy() const {
  // filling_ covers the worker's whole run, the summary and the marking included. RefreshSummary
  // sets summarising_ alone, on the dialog's thread.
  return filling_ || summarising_ || marking_;
}

bool CDBFolderMaintenance::IsWaitTextShown() const {
  return waitShown_;
}

CDBFolderMaintenance::ItemData* CDBFolderMaintenance::DataOf(ui::HTREEITEM item) const {
  // Null for no item as well as for an item without a record, such as a group, so callers need one
  // test for both.
  return item && tree_ ? reinterpret_cast<ItemData*>(tree_->GetItemData(item)) : nullptr;
}

int CDBFolderMaintenance::ImageOf(ui::HTREEITEM item) const {
  // The image is more than decoration: the removals, the menu and the rebinding read a folder's
  // state from it. -1 stands for no item or no image.
  int image = -1, selected = -1;
  if (!item || !tree_ || !tree_->GetItemImage(item, image, selected)) return -1;
  return image;
}

const catalog::CDBFolderRec* CDBFolderMaintenance::FolderOf(ui::HTREEITEM item) const {
  // Points into data_ and is valid until the next ClearFolderTree; null for roots and groups.
  const ItemData* data = DataOf(item);
  return data && !data->isRoot ? &data->folder : nullptr;
}

// ---------------------------------------------------------------- filling

void CDBFolderMaintenance::ClearFolderTree() {
  // The items go before the records they point to. The handles are reset with them, or GroupFor
  // would hang new roots below deleted groups.
  if (tree_) tree_->DeleteAllItems();
  top_ = local_ = remote_ = removable_ = nullptr;
  bySequence_.clear();
  data_.clear();
}

void CDBFolderMaintenance::StartFill() {
  if (filling_ || !tree_) return;
  // An earlier worker may have cleared filling_ and still be posting its last message, so its
  // thread is waited for before the handle is given up.
  if (fillThread_) {
    foundation::ThreadLib::WaitForThreadExit(fillThread_, -1);
    fillThread_ = 0;
  }
  ClearFolderTree();
  // The new generation makes the handlers for the tree drop messages of the previous fill that are
  // still queued.
  auto* fill = new Fill{this, GetSafeHwnd(), catalogFolder_, ++generation_};
  // Set before the thread exists: set afterwards, it could overwrite the worker's own clearing and
  // leave the dialog busy for good.
  filling_ = true;
  fillThread_ =
      foundation::ThreadLib::CreateThread(&CDBFolderMaintenance::FolderTreeFillThread, fill, 1);
  // No thread has taken the parameter block, so it is freed here and the dialog is idle again,
  // with an empty tree.
  if (!fillThread_) {
    delete fill;
    filling_ = false;
    return;
  }
  foundation::ThreadLib::SetThreadName(fillThread_, "FolderTreeFillThread");
  ShowWaitText(true, kStringWaitReading);
  // Resumed last, when the handle is stored, the name given and the wait text shown.
  foundation::ThreadLib::ResumeThread(fillThread_);
}

std::unique_ptr<CDBFolderMaintenance::Summary> CDBFolderMaintenance::ComputeSummary(
    catalog::CLocalDatabase* db, const std::string& catalogFolder) {
  // Uses nothing but its arguments, as it runs on the worker with the worker's database and on the
  // dialog's thread with db_. The folder count is left to OnSummaryValues, which can see the tree.
  auto summary = std::make_unique<Summary>();
  std::int32_t thumbnails = 0;
  // Without a database, or when the query fails, the count keeps its initial value and the file
  // sizes are still worked out.
  if (db && catalog::DBGetThumbnailCount(db, &thumbnails, 0) == catalog::kClientOk)
    summary->thumbnailCount = std::uint32_t(std::max(0, thumbnails));
  CatalogFileSizes(catalogFolder, summary->totalSize, summary->thumbnailCacheSize);
  // Everything that is not thumbnail cache counts as information. With 120 MB in all and 30 MB of
  // cache, this is 90 MB and the share below 0.25.
  summary->informationSize = summary->totalSize - summary->thumbnailCacheSize;
  // An empty catalog folder has no share of anything: the chart shows all blue.
  summary->thumbnailShare =
      summary->totalSize ? float(double(summary->thumbnailCacheSize) / double(summary->totalSize))
                         : 0.0f;
  summary->thumbnailText = foundation::FormatFileSize(std::int64_t(summary->thumbnailCacheSize));
  summary->informationText = foundation::FormatFileSize(std::int64_t(summary->informationSize));
  summary->totalText = foundation::FormatFileSize(std::int64_t(summary->totalSize));
  return summary;
}

void CDBFolderMaintenance::AddChildFolders(catalog::CLocalDatabase& db, const RootPlace& place,
                                           std::int64_t topId, std::size_t rootIndex,
                                           const std::atomic<bool>& closing, RootBatch& batch,
                                           std::vector<Marked>& folders, int& sequence) {
  // Depth first, the children of each folder in name order, each after its parent.
  struct Pending {
    // node is the folder's index in the batch, -1 for the root's top folder, and becomes the
    // parent of the children found under it. stored is its path below the root.
    std::int64_t id;
    int node;
    std::string stored;
  };
  std::vector<Pending> stack;
  // A top ID of 0 means the catalog gave none: the root then appears without folders.
  if (topId) stack.push_back({topId, -1, "/"});
  while (!stack.empty() && !closing) {
    const Pending at = std::move(stack.back());
    stack.pop_back();
    foundation::CollectionClass<catalog::CDBFolderRec> children;
    // A folder whose children can't be read stays in the tree as a leaf, and the walk goes on with
    // the others.
    if (catalog::DBGetChildList(&db, at.id, &children) != catalog::kClientOk) continue;
    std::vector<const catalog::CDBFolderRec*> sorted;
    // The pointers lead into `children`, which lives until the end of this round; the records are
    // copied into the batch before then.
    for (const catalog::CDBFolderRec* c = children.GetFirst(); c; c = children.GetNext())
      sorted.push_back(c);
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->name < b->name; });
    std::vector<Pending> next;
    for (const catalog::CDBFolderRec* child : sorted) {
      const std::string stored = Below(at.stored, child->name);
      // A catalogued archive shows as a file on the disk: it is no folder of this tree.
      const std::string local = place.LocalPath(stored);
      std::error_code error;
      // The archive is not put on the stack either, so whatever the catalog holds below it is left
      // out with it. An empty local path can't be tested, and the folder is kept.
      if (!local.empty() && fs::is_regular_file(local, error)) continue;
      const int node = int(batch.nodes.size());
      // All children of a folder are numbered before the walk goes deeper. With a and b below the
      // root, a1 in a and b1 in b, the nodes are a, b, a1, b1 with the parents -1, -1, 0, 1.
      batch.nodes.push_back({at.node, *child});
      folders.push_back({sequence++, child->id, stored, rootIndex});
      next.push_back({child->id, node, stored});
    }
    // Pushed in reverse, as the stack gives back the last one first: the first name is the next to
    // be opened.
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(std::move(*it));
  }
}

int CDBFolderMaintenance::MarkFolderStates(catalog::CLocalDatabase& db, const RootPlace& place,
                                           const Marked& folder) {
  // Two answers make one of four images. A query that fails counts as no thumbnails.
  std::int32_t any = 0;
  const bool thumbnails = catalog::DBDoAnyThumbnailsExistInFolder(&db, folder.folderId, &any, 0) ==
                              catalog::kClientOk &&
                          any != 0;
  // Missing only when its volume answers that it is not there: offline is not missing.
  const bool missing = place.Presence(folder.stored) == FolderPresence::kMissing;
  if (thumbnails) return missing ? kImageOrphanThumbnails : kImageFolderThumbnails;
  return missing ? kImageOrphan : kImageFolder;
}

void CDBFolderMaintenance::MarkAllFolders(catalog::CLocalDatabase& db,
                                          const std::vector<std::unique_ptr<RootPlace>>& places,
                                          const std::vector<Marked>& folders, HWND hwnd,
                                          int generation) {
  // Raised before the message goes out. The summary's handler may still be waiting in the queue,
  // and its hiding of the wait text has no effect while a flag is set.
  marking_ = true;
  platform::PostMessage(hwnd, WM_MARKING_STARTED, 0, 0);
  auto marks = std::make_unique<MarkBatch>();
  marks->generation = generation;
  for (const Marked& f : folders) {
    // On closing, the marks found so far are still posted; the batch is valid at any length.
    if (closing_) break;
    // f.root indexes `places`, which holds just the roots that were accepted, so it is not the
    // position in the catalog's root list.
    const int image = MarkFolderStates(db, *places[f.root], f);
    if (image != kImageFolder) marks->images.emplace_back(f.sequence, image);
  }
  ui::PostOwned(hwnd, WM_FILL_MARKS, 0, std::move(marks));
}

int CDBFolderMaintenance::FolderTreeFillThread(void* arg) {
  // Owns the block from here on, so each return below frees it.
  std::unique_ptr<Fill> fill(static_cast<Fill*>(arg));
  CDBFolderMaintenance& dialog = *fill->dialog;
  const HWND hwnd = fill->hwnd;
  // A separate object from the dialog's db_, made and used on this thread.
  catalog::CLocalDatabase db(fill->catalogFolder);
  std::vector<Marked> folders;
  std::vector<std::unique_ptr<RootPlace>> places;

  catalog::CDBFolderRootRec* roots = nullptr;
  std::int32_t count = 0;
  // With closing_ set the list is not asked for and roots is still null, which delete[] accepts. A
  // failure posts no top item, so the tree stays empty, but the finish is still reported and the
  // wait text goes.
  if (dialog.closing_ || catalog::DBGetFolderRootList(&db, &roots, &count) != catalog::kClientOk) {
    delete[] roots;
    dialog.filling_ = false;
    platform::PostMessage(hwnd, WM_FILL_FINISHED, WPARAM(fill->generation), 0);
    return 0;
  }
  // The list came as a plain array, which this pointer frees when the thread function ends.
  std::unique_ptr<catalog::CDBFolderRootRec[]> rootList(roots);
  platform::PostMessage(hwnd, WM_FILL_TOP, WPARAM(fill->generation), 0);

  int sequence = 0;
  // The mount table is read once per fill, so all roots are judged by the same state.
  const std::vector<platform::MountPoint> mounts = catalog_ids::CurrentMountTable();
  for (std::int32_t r = 0; r < count && !dialog.closing_; ++r) {
    const catalog::CDBFolderRootRec& root = rootList[r];
    const int image = RootImageOf(root);
    // Skipped before a number is used or a place added, which keeps both without gaps.
    if (image < 0) continue;
    auto batch = std::make_unique<RootBatch>();
    batch->generation = fill->generation;
    batch->root = root;
    batch->image = image;
    // The root takes a number as well; its folders follow it directly.
    batch->firstSequence = sequence++;
    places.push_back(std::make_unique<RootPlace>(root, mounts));
    std::int32_t created = 0;
    std::int64_t topId = 0;
    // Looks up the root's top folder, whose path in the catalog is a single backslash.
    if (catalog::DBGetFolderIDByPath(&db, root.id, "\\", 0, 0, &created, &topId) !=
        catalog::kClientOk)
      topId = 0;
    AddChildFolders(db, *places.back(), topId, places.size() - 1, dialog.closing_, *batch, folders,
                    sequence);
    // Posted root by root, so the tree grows while later roots are still being read.
    ui::PostOwned(hwnd, WM_FILL_ROOT, 0, std::move(batch));
  }

  if (!dialog.closing_) {
    dialog.summarising_ = true;
    // Computed after the last root was posted, so its handler finds the complete tree to count.
    ui::PostOwned(hwnd, WM_SUMMARY_VALUES, 0, ComputeSummary(&db, fill->catalogFolder));
    dialog.summarising_ = false;
  }
  if (!dialog.closing_) dialog.MarkAllFolders(db, places, folders, hwnd, fill->generation);
  // The flags clear before the last message: its handler finds the dialog idle.
  dialog.marking_ = false;
  dialog.filling_ = false;
  platform::PostMessage(hwnd, WM_FILL_FINISHED, WPARAM(fill->generation), 0);
  return 0;
}

LRESULT CDBFolderMaintenance::OnFillTop(WPARAM generation, LPARAM) {
  // Ignores a message from an older fill and never makes a second top item.
  if (int(generation) != generation_ || !tree_ || top_) return 0;
  top_ = tree_->InsertItem(resources::LoadString(kStringTop), kImageTop, kImageTop);
  // Selected from the start, so a command given before the user picks an item applies to the whole
  // tree.
  if (top_) tree_->SelectItem(top_);
  UpdateButtons();
  return 0;
}

ui::HTREEITEM CDBFolderMaintenance::GroupFor(int rootImage) {
  // Makes a group when its first root arrives, so a kind without roots shows no empty group.
  if (!top_) return nullptr;
  switch (rootImage) {
    case kImageLocalRoot:
      if (!local_)
        local_ = tree_->InsertItem(resources::LoadString(kStringLocal), kImageLocalGroup,
                                   kImageLocalGroup, top_, ui::TVI_FIRST);
      return local_;
    case kImageRemoteRoot:
      // Placed by what exists already, not by arrival. If a remote root comes before a local one,
      // the remote group goes to the front now and the local group is put before it later.
      if (!remote_)
        remote_ = tree_->InsertItem(resources::LoadString(kStringRemote), kImageRemoteGroup,
                                    kImageRemoteGroup, top_, local_ ? local_ : ui::TVI_FIRST);
      return remote_;
    default:
      if (!removable_)
        removable_ = tree_->InsertItem(resources::LoadString(kStringRemovable),
                                       kImageRemovableGroup, kImageRemovableGroup, top_);
      return removable_;
  }
}

LRESULT CDBFolderMaintenance::OnFillRoot(WPARAM, LPARAM payload) {
  // Owned before the first test, so that a batch of an older fill is freed and not just ignored.
  std::unique_ptr<RootBatch> batch(reinterpret_cast<RootBatch*>(payload));
  if (batch->generation != generation_ || !tree_ || !top_) return 0;
  ui::HTREEITEM group = GroupFor(batch->image);
  if (!group) return 0;
  std::string text = batch->root.name;
  // A local root shows its path, or the display name the hub knows for it. Without a hub, a folder
  // or a name the path stays; other roots show their catalog name.
  if (batch->image == kImageLocalRoot) {
    text = batch->root.systemPath;
    if (hub_)
      if (const FolderPtr folder = hub_->GetFolder(batch->root.systemPath, nullptr, {}))
        if (const std::string shown = folder->GetDisplayName(); !shown.empty()) text = shown;
  }
  // The item stores this record's address, so data_ must be a container that leaves its elements
  // in place when it grows.
  ItemData& rootData = data_.emplace_back();
  rootData.isRoot = true;
  rootData.root = batch->root;
  ui::HTREEITEM rootItem =
      tree_->InsertItem(text, batch->image, batch->image, group,
                        batch->image == kImageRemoteRoot ? ui::TVI_SORT : ui::TVI_LAST);
  if (!rootItem) return 0;
  tree_->SetItemData(rootItem, std::uintptr_t(&rootData));
  // With firstSequence 5 and three folders this is 9: the root takes slot 5 and the folders 6 to
  // 8. The table grows and never shrinks here.
  const std::size_t needed = std::size_t(batch->firstSequence) + 1 + batch->nodes.size();
  if (bySequence_.size() < needed) bySequence_.resize(needed, nullptr);
  bySequence_[std::size_t(batch->firstSequence)] = rootItem;

  // Each folder comes after its parent and its siblings in name order: the children of one
  // parent go in at once.
  std::vector<ui::HTREEITEM> made(batch->nodes.size(), nullptr);
  // Items are made loose and collected per parent, then attached in blocks, which spares the tree
  // an update for each folder.
  std::vector<std::vector<ui::HTREEITEM>> childrenOf(batch->nodes.size());
  std::vector<ui::HTREEITEM> rootChildren;
  for (std::size_t i = 0; i < batch->nodes.size(); ++i) {
    RootBatch::Node& node = batch->nodes[i];
    ItemData& data = data_.emplace_back();
    // Moved out of the batch, so the item's text must be read from data.folder and no longer from
    // the node.
    data.folder = std::move(node.folder);
    ui::HTREEITEM item = tree_->MakeItem(data.folder.name, kImageFolder, kImageFolder);
    tree_->SetItemData(item, std::uintptr_t(&data));
    made[i] = item;
    bySequence_[std::size_t(batch->firstSequence) + 1 + i] = item;
    (node.parent < 0 ? rootChildren : childrenOf[std::size_t(node.parent)]).push_back(item);
  }
  tree_->AppendItems(rootItem, rootChildren);
  // A parent's index is lower than its children's, so made[i] is already in the tree when its own
  // children are attached.
  for (std::size_t i = 0; i < made.size(); ++i)
    if (!childrenOf[i].empty()) tree_->AppendItems(made[i], childrenOf[i]);
  tree_->Expand(group, ui::TVE_EXPAND);
  tree_->Expand(top_, ui::TVE_EXPAND);
  return 0;
}

LRESULT CDBFolderMaintenance::OnSummaryValues(WPARAM, LPARAM payload) {
  std::unique_ptr<Summary> values(reinterpret_cast<Summary*>(payload));
  // Replaces the figures as a whole, including the folder count, which is filled in again below.
  summary_ = *values;
  // Every item below the top item, groups and roots included.
  std::uint32_t folders = 0;
  // Walks with a list of its own instead of recursion, so deep trees use no call stack. A top item
  // with one group, one root and three folders gives 5.
  if (top_) {
    std::vector<ui::HTREEITEM> pending{top_};
    while (!pending.empty()) {
      ui::HTREEITEM at = pending.back();
      pending.pop_back();
      for (int i = 0; i < at->childCount(); ++i) {
        ++folders;
        pending.push_back(at->child(i));
      }
    }
  }
  summary_.folderCount = folders;
  SetDlgItemText(kFolderCount, std::to_string(summary_.folderCount));
  SetDlgItemText(kThumbnailCount, std::to_string(summary_.thumbnailCount));
  SetDlgItemText(kInfoSize, summary_.informationText);
  SetDlgItemText(kThumbSize, summary_.thumbnailText);
  SetDlgItemText(kTotalSize, summary_.totalText);
  if (pie_) pie_->SetShare(summary_.thumbnailShare);
  // During a fill this has no effect, as filling_ is still set; called from RefreshSummary, it
  // ends the wait.
  ShowWaitText(false);
  return 0;
}

LRESULT CDBFolderMaintenance::OnMarkingStarted(WPARAM, LPARAM) {
  ShowWaitText(true, kStringWaitReading);
  return 0;
}

LRESULT CDBFolderMaintenance::OnMarks(WPARAM, LPARAM payload) {
  std::unique_ptr<MarkBatch> marks(reinterpret_cast<MarkBatch*>(payload));
  if (marks->generation != generation_ || !tree_) return 0;
  // A slot can be empty or missing when a root's item was not made; such a mark is dropped.
  for (const auto& [sequence, image] : marks->images)
    if (std::size_t(sequence) < bySequence_.size() && bySequence_[std::size_t(sequence)])
      tree_->SetItemImage(bySequence_[std::size_t(sequence)], image, image);
  tree_->viewport()->update();
  return 0;
}

LRESULT CDBFolderMaintenance::OnFillFinished(WPARAM generation, LPARAM) {
  if (int(generation) != generation_) return 0;
  // The marks were the last user of these handles. Removals may delete items from now on, which
  // would leave dead pointers in the table.
  bySequence_.clear();
  bySequence_.shrink_to_fit();
  ShowWaitText(false);
  return 0;
}

void CDBFolderMaintenance::RefreshSummary() {
  // Runs on the dialog's thread and returns when the new figures are shown.
  if (closing_) return;
  summarising_ = true;
  ShowWaitText(true, kStringWaitReading);
  std::unique_ptr<Summary> values = ComputeSummary(db_.get(), catalogFolder_);
  // Cleared first, or the handler's ShowWaitText(false) would find the dialog busy and leave the
  // text standing.
  summarising_ = false;
  // Calls the handler directly, with ownership passed through the integer as in a posted message.
  OnSummaryValues(0, LPARAM(values.release()));
}

// ---------------------------------------------------------------- wait text and buttons

void CDBFolderMaintenance::ShowWaitText(bool show, UINT id) {
  if (show) {
    // Showing the same text again changes nothing, so the worker's marking message causes no
    // flicker.
    if (waitShown_ && lastWaitText_ == id) return;
    waitShown_ = true;
    ShowDlgItem(kWaitText, true);
    EnableDlgItem(kOptimize, false);
    for (UINT b : {kRemoveThumbnails, kRemoveInformation, kRemoveOrphans, kChangeBinding})
      EnableDlgItem(b, false);
    // An ID of 0 locks the buttons and keeps the text as it is.
    if (id) {
      SetDlgItemText(kWaitText, resources::LoadString(id));
      lastWaitText_ = id;
    }
    // The close button is off just for the three removals, whose string IDs must stay consecutive.
    // OnTimer reads the button's state to tell that a removal is running.
    if (id >= kStringWaitThumbnails && id <= kStringWaitOrphans) EnableDlgItem(ui::IDCANCEL, false);
    return;
  }
  // A hide request while a busy flag is set is dropped, so the one that counts is the request made
  // after the last flag has cleared.
  if (!waitShown_ || IsBusy()) return;
  // Cleared before UpdateButtons, which returns at once while the wait text is up.
  waitShown_ = false;
  lastWaitText_ = 0;
  ShowDlgItem(kWaitText, false);
  EnableDlgItem(kOptimize, bool(optimize_));
  EnableDlgItem(ui::IDCANCEL, true);
  UpdateButtons();
}

void CDBFolderMaintenance::UpdateButtons() {
  // Leaves the buttons locked during work; ShowWaitText calls it again at the end.
  if (IsBusy() || closing_ || waitShown_) return;
  for (UINT b : {kRemoveThumbnails, kRemoveInformation, kRemoveOrphans, kChangeBinding})
    EnableDlgItem(b, false);
  ui::HTREEITEM selected = tree_ ? tree_->GetSelectedItem() : nullptr;
  if (!selected) return;
  for (UINT b : {kRemoveThumbnails, kRemoveInformation, kRemoveOrphans}) EnableDlgItem(b, true);
  // A folder can be bound anew just when its image says it is orphaned; Rebind makes the same
  // test.
  EnableDlgItem(kChangeBinding, IsOrphanImage(ImageOf(selected)));
}

void CDBFolderMaintenance::OnTreeSelChanged() {
  UpdateButtons();
}

// ---------------------------------------------------------------- commands

bool CDBFolderMaintenance::Confirm(UINT caption, UINT text) {
  return ui::MessageBox(this, text, caption, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

void CDBFolderMaintenance::OnRemoveThumbnailsButton() {
  if (Confirm(11415, 11414)) RemoveThumbnails();
}
void CDBFolderMaintenance::OnRemoveInformationButton() {
  if (Confirm(11416, 11418)) RemoveCatalogInformation();
}
void CDBFolderMaintenance::OnRemoveOrphansButton() {
  if (Confirm(11417, 11419)) RemoveOrphanFolders();
}
void CDBFolderMaintenance::OnChangeBindingButton() {
  Rebind();
}
// The message forms act at once, while the button forms and the context menu ask first. Code that
// sends these messages has to do its own asking.
LRESULT CDBFolderMaintenance::OnRemoveThumbnailsMessage(WPARAM, LPARAM) {
  RemoveThumbnails();
  return 0;
}
LRESULT CDBFolderMaintenance::OnRemoveInformationMessage(WPARAM, LPARAM) {
  RemoveCatalogInformation();
  return 0;
}
LRESULT CDBFolderMaintenance::OnRemoveOrphansMessage(WPARAM, LPARAM) {
  RemoveOrphanFolders();
  return 0;
}
LRESULT CDBFolderMaintenance::OnChangeBindingMessage(WPARAM, LPARAM) {
  Rebind();
  return 0;
}

void CDBFolderMaintenance::OnOptimizeButton() {
  if (!optimize_ || IsBusy()) return;
  // True from the runner means that the catalog may differ now, so the tree is read anew.
  if (optimize_(this)) StartFill();
}

void CDBFolderMaintenance::OnHelpButton() {
  ui::HtmlHelp(this, helpFile_, ui::HH_HELP_CONTEXT, kHelpContext);
}

LRESULT CDBFolderMaintenance::OnHelpInfo(WPARAM, LPARAM info) {
  // Pairs of a control and its help topic, ended by a pair of zeros.
  static const std::vector<DWORD> topics = {kTree,
                                            4601,
                                            kOptimize,
                                            4602,
                                            kRemoveThumbnails,
                                            4603,
                                            kRemoveInformation,
                                            4604,
                                            kRemoveOrphans,
                                            4605,
                                            kChangeBinding,
                                            4606,
                                            0,
                                            0};
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    ui::ShowControlHelp(help->item, helpFile_, ui::HH_TP_HELP_WM_HELP, topics, this);
  return 1;
}

bool CDBFolderMaintenance::Succeeded(int code) {
  if (code == catalog::kClientOk) return true;
  // Keeps the first code of a run: after a 5 and then a 7, ShowFailure reports 5. The removals go
  // on past a failure, so one message stands for all of them.
  if (!failure_) failure_ = code;
  return false;
}

void CDBFolderMaintenance::ShowFailure() {
  if (!failure_) return;
  char text[512];
  // The string is used as a format and must hold one integer conversion, for the code. A longer
  // text is cut at 511 characters.
  std::snprintf(text, sizeof text, resources::LoadString(kStringRemovalFailed).c_str(), failure_);
  ui::MessageBox(this, text, windowTitle().toStdString(), ui::MB_OK | ui::MB_ICONWARNING);
  // Reset, so the next command reports its own first failure.
  failure_ = 0;
}

std::int64_t CDBFolderMaintenance::TopFolderOf(const catalog::CDBFolderRootRec& root) {
  // Returns 0 on failure, with the code already noted; callers treat 0 as nothing to delete. db_
  // must not be null here.
  std::int32_t created = 0;
  std::int64_t id = 0;
  if (!Succeeded(catalog::DBGetFolderIDByPath(db_.get(), root.id, "\\", 0, 0, &created, &id)))
    return 0;
  return id;
}

void CDBFolderMaintenance::DropItem(ui::HTREEITEM item) {
  // A group's handle is forgotten with its item, and the item must not be used after this call.
  if (item == local_) local_ = nullptr;
  if (item == remote_) remote_ = nullptr;
  if (item == removable_) removable_ = nullptr;
  tree_->DeleteItem(item);
}

ui::HTREEITEM CDBFolderMaintenance::FallbackSelection(ui::HTREEITEM item) const {
  // Has to be asked before a removal, while the item still has neighbours: the previous sibling,
  // else the next, else the parent. The top item is its own answer, as it is never removed.
  if (!item || item == top_) return top_;
  if (ui::HTREEITEM prev = tree_->GetPrevSiblingItem(item)) return prev;
  if (ui::HTREEITEM next = tree_->GetNextSiblingItem(item)) return next;
  return tree_->GetParentItem(item);
}

// Marks the thumbnails of a subtree gone once its folders' thumbnails were removed.
static void ClearThumbnailImages(ui::TreeCtrl* tree, ui::HTREEITEM item) {
  std::vector<ui::HTREEITEM> pending{item};
  while (!pending.empty()) {
    ui::HTREEITEM at = pending.back();
    pending.pop_back();
    int image = -1, selected = -1;
    tree->GetItemImage(at, image, selected);
    // Just the thumbnail half of the image changes: an orphan stays an orphan, and groups and
    // roots match neither case.
    if (image == CDBFolderMaintenance::kImageFolderThumbnails)
      tree->SetItemImage(at, CDBFolderMaintenance::kImageFolder,
                         CDBFolderMaintenance::kImageFolder);
    else if (image == CDBFolderMaintenance::kImageOrphanThumbnails)
      tree->SetItemImage(at, CDBFolderMaintenance::kImageOrphan,
                         CDBFolderMaintenance::kImageOrphan);
    for (int i = 0; i < at->childCount(); ++i) pending.push_back(at->child(i));
  }
}

void CDBFolderMaintenance::RemoveThumbnailsBelow(ui::HTREEITEM item) {
  const int image = ImageOf(item);
  ItemData* data = DataOf(item);
  if (IsRootImage(image) && data) {
    // One call on the top folder clears the whole root. If there is no top folder or the call
    // fails, control falls to the loop at the end, which tries the folders one by one.
    if (const std::int64_t top = TopFolderOf(data->root);
        top && Succeeded(catalog::DBDeleteThumbnailsInFolder(db_.get(), top, 1))) {
      thumbnailsRemoved_ = true;
      ClearThumbnailImages(tree_, item);
      return;
    }
  } else if (data && (image == kImageFolderThumbnails || image == kImageOrphanThumbnails)) {
    if (Succeeded(catalog::DBDeleteThumbnailsInFolder(db_.get(), data->folder.id, 1))) {
      thumbnailsRemoved_ = true;
      ClearThumbnailImages(tree_, item);
      return;
    }
  }
  // Reached for the top item, the groups and folders without thumbnails of their own, whose
  // subfolders may still have some, and after a failed call.
  for (int i = 0; i < item->childCount(); ++i) RemoveThumbnailsBelow(item->child(i));
}

void CDBFolderMaintenance::RemoveThumbnails() {
  ui::HTREEITEM item = tree_ ? tree_->GetSelectedItem() : nullptr;
  if (!item || !db_ || IsBusy()) return;
  ShowWaitText(true, kStringWaitThumbnails);
  RemoveThumbnailsBelow(item);
  // The images have changed but no item was removed, so the chosen one can be selected again.
  tree_->SelectItem(item);
  tree_->setFocus();
  ShowWaitText(false);
  RefreshSummary();
  // Comes last, so the message box opens with the wait text gone and the new figures in place.
  ShowFailure();
}

bool CDBFolderMaintenance::RemoveInformationOf(ui::HTREEITEM item) {
  // Returns whether the item itself went, since the caller may not touch it afterwards. Containers
  // empty their children first, from last to first, because a removed child shifts those after it;
  // a folder is removed with its subtree in one call.
  const int image = ImageOf(item);
  ItemData* data = DataOf(item);
  // The children first; each goes when the catalog said so.
  if (image <= kImageRemovableRoot)
    for (int i = item->childCount() - 1; i >= 0; --i) RemoveInformationOf(item->child(i));
  if (item == top_) return false;
  if (image >= kImageLocalGroup && image <= kImageRemovableGroup) {
    // A root that could not be removed keeps its group in the tree.
    if (item->childCount() > 0) return false;
    DropItem(item);
    return true;
  }
  if (IsRootImage(image) && data) {
    const std::int64_t top = TopFolderOf(data->root);
    if (!top || !Succeeded(catalog::DBDeleteFolder(db_.get(), top, 1))) return false;
    // Noted before the root's record is tried: the folders are gone by now, even if the next call
    // fails and the root stays.
    catalogChanged_ = true;
    if (!Succeeded(catalog::DBDeleteFolderRoot(db_.get(), data->root.id))) return false;
    DropItem(item);
    return true;
  }
  if (IsFolderImage(image) && data) {
    if (!Succeeded(catalog::DBDeleteFolder(db_.get(), data->folder.id, 1))) return false;
    catalogChanged_ = true;
    DropItem(item);
    return true;
  }
  return false;
}

void CDBFolderMaintenance::RemoveCatalogInformation() {
  ui::HTREEITEM item = tree_ ? tree_->GetSelectedItem() : nullptr;
  if (!tree_ || !db_ || IsBusy()) return;
  if (!item) item = top_;
  if (!item) return;
  // Found before the removal, which may delete the item.
  ui::HTREEITEM fallback = FallbackSelection(item);
  ShowWaitText(true, kStringWaitInformation);
  const bool removed = RemoveInformationOf(item);
  tree_->SelectItem(removed ? fallback : item);
  tree_->setFocus();
  ShowWaitText(false);
  RefreshSummary();
  ShowFailure();
}

bool CDBFolderMaintenance::RemoveOrphansBelow(ui::HTREEITEM item) {
  // Deepest folders first and from last to first, as DropItem takes children out of the list being
  // walked. A healthy folder is kept, but orphans below it are still found.
  for (int i = item->childCount() - 1; i >= 0; --i) RemoveOrphansBelow(item->child(i));
  ItemData* data = DataOf(item);
  // The top item and groups have no record and a root is not a folder, so these are never deleted
  // here.
  if (!data || data->isRoot || !IsOrphanImage(ImageOf(item))) return false;
  if (!Succeeded(catalog::DBDeleteFolder(db_.get(), data->folder.id, 1))) return false;
  catalogChanged_ = true;
  DropItem(item);
  return true;
}

void CDBFolderMaintenance::RemoveOrphanFolders() {
  ui::HTREEITEM item = tree_ ? tree_->GetSelectedItem() : nullptr;
  if (!tree_ || !db_ || IsBusy()) return;
  if (!item) item = top_;
  if (!item) return;
  ui::HTREEITEM fallback = FallbackSelection(item);
  ShowWaitText(true, kStringWaitOrphans);
  const bool removed = RemoveOrphansBelow(item);
  // The result speaks of the chosen item alone: if just orphans below it went, it is still there
  // and stays selected.
  tree_->SelectItem(removed ? fallback : item);
  tree_->setFocus();
  ShowWaitText(false);
  RefreshSummary();
  ShowFailure();
}

void CDBFolderMaintenance::Rebind() {
  ui::HTREEITEM item = tree_ ? tree_->GetSelectedItem() : nullptr;
  const catalog::CDBFolderRec* folder = FolderOf(item);
  if (!folder || !IsOrphanImage(ImageOf(item)) || IsBusy() || !db_) return;
  // A copy, because folder points into data_, which StartFill empties while the rebind dialog
  // object still exists.
  const catalog::CDBFolderRec record = *folder;
  CDBFolderRebindDlg dialog(db_.get(), record, hub_, this);
  if (dialog.DoModal() != ui::IDOK) return;
  catalogChanged_ = true;
  // The folder may now belong elsewhere and bring its state with it, so the whole tree is read
  // again.
  StartFill();
}

std::unique_ptr<QMenu> CDBFolderMaintenance::MakeTreeMenu(ui::HTREEITEM item) {
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kMenuId, 0, nullptr, this));
  // The caller has to expect null when the menu can't be loaded.
  if (!menu) return menu;
  if (!IsOrphanImage(ImageOf(item))) {
    // The change of binding and the separator before it.
    ui::RemoveMenuItem(menu.get(), kCmdChangeBinding);
    const QList<QAction*> actions = menu->actions();
    if (!actions.isEmpty() && actions.back()->isSeparator()) menu->removeAction(actions.back());
  }
  return menu;
}

void CDBFolderMaintenance::OnTreeContextMenu(const QPoint& pos) {
  if (IsBusy() || !tree_) return;
  ui::HTREEITEM item = tree_->HitTest(pos);
  if (!item) return;
  // The commands work on the selection, so the item under the mouse must become it first.
  tree_->SelectItem(item);
  std::unique_ptr<QMenu> menu = MakeTreeMenu(item);
  if (!menu) return;
  // Returns the chosen command instead of sending it, which leads the choice through the handlers
  // that ask before a removal. Dismissing the menu falls to the default case.
  const UINT chosen = ui::TrackPopupMenu(menu.get(), tree_->viewport()->mapToGlobal(pos), nullptr,
                                         ui::TPM_RETURNCMD);
  switch (chosen) {
    case kCmdRemoveThumbnails:
      OnRemoveThumbnailsButton();
      break;
    case kCmdRemoveInformation:
      OnRemoveInformationButton();
      break;
    case kCmdRemoveOrphans:
      OnRemoveOrphansButton();
      break;
    case kCmdChangeBinding:
      OnChangeBindingButton();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- closing

void CDBFolderMaintenance::RequestClose() {
  if (closing_) return;
  // Tells the worker to stop but does not wait for it here, which would freeze the window; the
  // timer looks every half second whether it has ended.
  closing_ = true;
  SetTimer(kCloseTimer, 500);
}

void CDBFolderMaintenance::OnTimer(UINT id) {
  if (id != kCloseTimer) return;
  const QWidget* close = GetDlgItem(ui::IDCANCEL);
  if (close && !close->isEnabled()) {
    // A removal is running: the dialog stays, and a later close is heard again.
    KillTimer(kCloseTimer);
    // Undone, or RequestClose would return at its first line from then on.
    closing_ = false;
    return;
  }
  // The worker has not finished yet, so the timer keeps running and the next tick looks again.
  if (IsBusy()) return;
  KillTimer(kCloseTimer);
  // The code is the same whatever was done; what changed is told by MaintenanceResult.
  EndDialog(ui::IDOK);
}

}  // namespace maintenance
