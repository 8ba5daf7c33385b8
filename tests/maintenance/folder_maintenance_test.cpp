// The database folder maintenance over a real catalog of three roots and two thousand
// folders: the tree grouped by kind of root with its images, the summary, the removal of
// thumbnails, of catalog information and of orphan folders (a folder gone from a mounted
// volume goes, the folders of a volume that is not mounted stay), a removal the catalog
// refuses while another process holds it, and the dialog opened from the browser's Database
// menu with the restart message after it changed the catalog.
#include "maintenance/tools/folder_maintenance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <memory>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/connection_core.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/shell_helpers.h"
#include "frames/db_maintenance.h"
#include "maintenance/commands/db_maintenance_commands.h"
#include "maintenance/tools/folder_maintenance_places.h"
#include "maintenance/tools/folder_rebind_dialog.h"
#include "maintenance_fixture.h"
#include "model/catalog_ids.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "ui/cmd_ui.h"
#include "ui/help.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;
using maintenance::CDBFolderMaintenance;
using picora::test::PumpUntil;
using D = CDBFolderMaintenance;

// Drives the folder maintenance dialog over a catalog built for each fixture test, and checks it
// from both sides: the tree and summary it shows, and the folders and thumbnails the catalog holds
// afterwards. The fixture adds three roots and replaces the mount table, which decides whether a
// folder absent from the disk is an orphan or merely offline. A test opens the dialog, waits for
// the tree to fill, selects an item and sends a command that acts on the selection. Modal dialogs
// are worked by timers, and menus, pickers and questions by hooks. Two tests need no catalog: the
// chart's geometry and the presence of a folder.
constexpr int kYearsA = 40, kYearsB = 20, kYearsR = 14, kMonths = 30, kDiscMonths = 10;
constexpr const char* kMaintKey = "Software\\PicoraTest\\FolderMaintenance\\DBMaint";

// Two digits keep the order of the texts equal to that of the numbers: Y02 sorts before Y10, where
// Y2 would not.
std::string Name(const char* prefix, int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%02d", prefix, i);
  return text;
}

platform::MountPoint Mount(const std::string& point, const char* fs, const char* source,
                           UINT type) {
  platform::MountPoint m;
  m.mountPoint = point;
  m.fsType = fs;
  m.source = source;
  m.driveType = type;
  m.serial = 0x12345678;
  return m;
}

// Holds the catalog, the dialog and running totals of what was put in. The tests work out their
// expected counts from these totals instead of fixed numbers.
class FolderMaintenance : public maintenance_test::MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    // The two paths serve as folder names and as root paths in the catalog; what sets them apart
    // is the mount table below.
    volA = root / "volA";
    volB = root / "volB";
    fs::create_directories(volA);
    fs::create_directories(volB);  // the mount point of a volume that is not mounted
    // The system's volumes with one of the test's own mounted at volA; volB is not mounted.
    std::vector<platform::MountPoint> mounts = platform::ListMountPoints();
    mounts.push_back(Mount(volA.string(), "ext4", "/dev/sdz1", platform::DRIVE_FIXED));
    // The function keeps its own copy of the list, because it is called long after the local one
    // has gone. TearDown puts an empty source back, so that later tests do not see the invented
    // mount.
    catalog_ids::SetMountTableSource([mounts] { return mounts; });
    // Clears settings an earlier run may have left, such as the dialog's stored size.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kMaintKey);
    // The catalog's folder is known only once the base SetUp has run, so the member starts with an
    // empty path and gets its real one here.
    db = catalog::CLocalDatabase(catalogFolder);
    BuildCatalog();
  }
  void TearDown() override {
    // The dialog goes first, while the mount source and the catalog it uses are still in place.
    dialog.reset();
    catalog_ids::SetMountTableSource({});
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kMaintKey);
    MaintenanceFixture::TearDown();
  }

  std::int64_t AddRoot(const std::string& name, const std::string& systemPath, const char* type) {
    catalog::CDBFolderRootRec rec;
    rec.name = name;
    rec.systemPath = systemPath;
    rec.rootType = type;
    rec.discId = "0000ABCD";
    rec.catalogRootPath = std::string(type) + "\\" + name;
    std::int64_t top = 0;
    EXPECT_EQ(catalog::DBAddFolderRoot(&db, &rec, &top), catalog::kClientOk);
    // The new root's id is filled into the record by the call; the separate top value is not
    // needed here.
    return rec.id;
  }
  // Gives 0 when the call fails, so with create set to false it doubles as the test for whether a
  // folder is still in the catalog.
  std::int64_t Folder(std::int64_t rootId, const std::string& below, bool create = true) {
    std::int32_t created = 0;
    std::int64_t id = 0;
    const int rc =
        catalog::DBGetFolderIDByPath(&db, rootId, below.c_str(), create ? 1 : 0, 0, &created, &id);
    return rc == catalog::kClientOk ? id : 0;
  }
  // Returns nothing because the assertions inside leave the function with a plain return. The
  // asset has to be added before its thumbnail, since the thumbnail refers to the id that the
  // first call fills in.
  void AddThumbnails(std::int64_t folderId, int count) {
    for (int i = 0; i < count; ++i) {
      catalog::CDBAssetRec asset;
      asset.folderId = folderId;
      asset.fileTypeId = 2;
      asset.name = "p" + std::to_string(i) + ".jpg";
      ASSERT_EQ(catalog::DBAddAsset(&db, &asset), catalog::kClientOk);
      catalog::CDBThumbnailRec thumb;
      thumb.thumbDefnId = 1;
      thumb.assetId = asset.id;
      thumb.width = 16;
      thumb.height = 12;
      // Within one call the content differs by its letter, 'a' for the first thumbnail and 'b' for
      // the second. Two thousand bytes apiece give the cache a size to report.
      const std::string bytes(2000, char('a' + i));
      thumb.SetData(bytes.data(), std::uint32_t(bytes.size()));
      ASSERT_EQ(catalog::DBSetThumbnailInfo(&db, &thumb), catalog::kClientOk);
      // Ends at 3 + 2 + 2 + 1 = 8 when the catalog is built.
      ++thumbnails;
    }
  }

  // Root A on volA (on disk, but for Y01 and Y02, deleted), root B on volB (not mounted: none
  // of its folders is on the disk), and a photo disc's root R, each with years and months.
  void BuildCatalog() {
    rootA = AddRoot(volA.string(), volA.string(), "Local");
    rootB = AddRoot(volB.string(), volB.string(), "Local");
    rootR = AddRoot("Holiday disc", "Holiday disc", "PhotoDisc");
    // An empty disk path marks a tree that gets no folders on the disk.
    const struct {
      std::int64_t root;
      int years, months;
      fs::path disk;
    } trees[] = {{rootA, kYearsA, kMonths, volA},
                 {rootB, kYearsB, kMonths, {}},
                 {rootR, kYearsR, kDiscMonths, {}}};
    // A year counts itself and its months: 40 * 31 + 20 * 31 + 14 * 11 = 1240 + 620 + 154 = 2014
    // folders.
    for (const auto& t : trees)
      for (int y = 0; y < t.years; ++y) {
        ASSERT_GT(Folder(t.root, "\\" + Name("Y", y)), 0);
        ++folders;
        for (int m = 0; m < t.months; ++m) {
          ASSERT_GT(Folder(t.root, "\\" + Name("Y", y) + "\\" + Name("M", m)), 0);
          ++folders;
          if (!t.disk.empty()) fs::create_directories(t.disk / Name("Y", y) / Name("M", m));
        }
      }
    // Removed with their months after everything was entered, so the catalog still lists 62
    // folders that the mounted volume no longer has.
    fs::remove_all(volA / "Y01");
    fs::remove_all(volA / "Y02");
    // Y01 gets its thumbnails in the year folder itself, while Y02 has none. That makes one orphan
    // with thumbnails and one without, which the tree shows by different images.
    AddThumbnails(Folder(rootA, "\\Y00\\M00", false), 3);
    AddThumbnails(Folder(rootA, "\\Y01", false), 2);
    AddThumbnails(Folder(rootB, "\\Y00\\M00", false), 2);
    AddThumbnails(Folder(rootR, "\\Y00\\M00", false), 1);
  }

  // Create returns before the tree is filled. Both conditions have to be over, the work and the
  // wait text, before a test may touch the items; the events are pumped meanwhile so that the fill
  // can go on.
  void Open() {
    dialog = std::make_unique<D>(catalogFolder, "Picora7.chm", hub.get(), kMaintKey, nullptr);
    ASSERT_TRUE(dialog->Create());
    ASSERT_TRUE(PumpUntil([&] { return !dialog->IsBusy() && !dialog->IsWaitTextShown(); }, 60000));
  }
  ui::TreeCtrl* Tree() const { return dialog->Tree(); }
  // Compares the direct children alone; a deeper item needs one call per level.
  ui::HTREEITEM Child(ui::HTREEITEM parent, const std::string& text) const {
    for (ui::HTREEITEM c = Tree()->GetChildItem(parent); c; c = Tree()->GetNextSiblingItem(c))
      if (Tree()->GetItemText(c) == text) return c;
    return nullptr;
  }
  // The item at a path of texts below the top item.
  ui::HTREEITEM At(std::initializer_list<std::string> texts) const {
    ui::HTREEITEM item = Tree()->GetRootItem();
    // Once a text is not found the item stays null for the rest of the path, so a missing parent
    // gives null as well.
    for (const std::string& t : texts) item = item ? Child(item, t) : nullptr;
    return item;
  }
  int Image(ui::HTREEITEM item) const {
    int image = -1, selected = -1;
    Tree()->GetItemImage(item, image, selected);
    return image;
  }
  std::int32_t ThumbnailCount() {
    std::int32_t count = -1;
    EXPECT_EQ(catalog::DBGetThumbnailCount(&db, &count, 0), catalog::kClientOk);
    return count;
  }
  // The command acts on the selected item, hence the selection first. The message is handled
  // before the call returns, so results can be checked right after. A failed assertion leaves this
  // function but not the test that called it.
  void Run(UINT command, ui::HTREEITEM item) {
    ASSERT_TRUE(item);
    ASSERT_TRUE(Tree()->SelectItem(item));
    dialog->SendMessage(command, 0, 0);
  }
  std::string Local() const { return resources::LoadString(D::kStringLocal); }
  std::string Removable() const { return resources::LoadString(D::kStringRemovable); }

  catalog::CLocalDatabase db{std::string()};
  fs::path volA, volB;
  std::int64_t rootA = 0, rootB = 0, rootR = 0;
  int folders = 0, thumbnails = 0;
  std::unique_ptr<D> dialog;
};

// The points fit a walk in which an eighth of the whole covers half a side. On the 80 by 40 face a
// share of 0.0625 is half of the first eighth: half of the 20 units down from (0, 20), which gives
// (0, 30). Values outside 0 to 1 end at the starting point.
TEST(FolderMaintenanceChart, TheSliceEndsOnTheFaceWalkingCounterClockwiseFromTheLeft) {
  const QRectF face(0, 0, 80, 40);
  const std::pair<float, QPointF> cases[] = {
      {0.0f, {0, 20}},  {0.0625f, {0, 30}}, {0.125f, {0, 40}}, {0.25f, {40, 40}},
      {0.5f, {80, 20}}, {0.625f, {80, 0}},  {0.75f, {40, 0}},  {0.875f, {0, 0}},
      {1.0f, {0, 20}},  {-1.0f, {0, 20}},   {7.0f, {0, 20}},
  };
  for (const auto& [share, point] : cases) {
    const QPointF at = maintenance::CDBMaintPieChart::BoundaryPoint(face, share);
    EXPECT_NEAR(at.x(), point.x(), 1e-6) << share;
    EXPECT_NEAR(at.y(), point.y(), 1e-6) << share;
  }
  // Every share paints, an empty catalog's too.
  QImage image(120, 90, QImage::Format_RGB32);
  // The last value is what dividing zero by zero gives; painting has to cope with it, as
  // comparisons with it are false.
  for (float share : {0.0f, 0.3f, 0.5f, 0.7f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    image.fill(Qt::white);
    QPainter painter(&image);
    maintenance::CDBMaintPieChart::Paint(painter, image.rect(), share);
  }
}

// Tests the place of a root apart from the dialog, with real folders below invented mounts. A
// folder may be called missing only if its volume could have shown it; in doubt the answer is
// offline, which keeps it from being removed as an orphan.
TEST(FolderMaintenancePlaces, AFolderIsMissingOnlyWhenItsVolumeIsThere) {
  const fs::path base = picora::test::MakeTempDir("places");
  fs::create_directories(base / "mnt" / "a");
  fs::create_directories(base / "share" / "pics" / "kept");
  std::vector<platform::MountPoint> mounts = {
      Mount("/", "ext4", "/dev/sda1", platform::DRIVE_FIXED),
      Mount((base / "mnt").string(), "ext4", "/dev/sdb1", platform::DRIVE_FIXED),
      Mount((base / "share").string(), "nfs4", "srv:/export", platform::DRIVE_REMOTE),
  };
  auto root = [](const std::string& type, const std::string& path) {
    catalog::CDBFolderRootRec r;
    r.rootType = type;
    r.systemPath = path;
    return r;
  };
  using maintenance::FolderPresence;
  // For a remote root the server name is matched without regard to case and the exported path is
  // replaced by the mount point: "/export/pics/kept" on srv becomes share/pics/kept. A local root
  // on a network mount is offline although its folder exists, and a removable root is offline
  // although its path is mounted.
  const struct {
    catalog::CDBFolderRootRec root;
    const char* stored;
    FolderPresence presence;
  } cases[] = {
      {root("Local", (base / "mnt").string()), "/a", FolderPresence::kPresent},
      {root("Local", (base / "mnt").string()), "/gone", FolderPresence::kMissing},
      {root("Local", (base / "unmounted").string()), "/gone", FolderPresence::kOffline},
      {root("Local", (base / "share").string() + "/pics"), "/kept", FolderPresence::kOffline},
      {root("Remote", "//srv"), "/export/pics/kept", FolderPresence::kPresent},
      {root("Remote", "//SRV"), "/export/pics/gone", FolderPresence::kMissing},
      {root("Remote", "//srv"), "/elsewhere/x", FolderPresence::kOffline},
      {root("Remote", "//other"), "/export/pics/kept", FolderPresence::kOffline},
      {root("PhotoDisc", "Holiday"), "/a", FolderPresence::kOffline},
      {root("Removable", (base / "mnt").string()), "/gone", FolderPresence::kOffline},
  };
  for (const auto& c : cases) {
    // The place is made once for a root and its mounts and can then be asked about any stored path
    // below that root.
    const maintenance::RootPlace place(c.root, mounts);
    EXPECT_EQ(place.Presence(c.stored), c.presence)
        << c.root.rootType << " " << c.root.systemPath << " " << c.stored;
  }
  // A server whose mount does not answer: a path that does not exist stands in for it.
  mounts.back().mountPoint = (base / "no-answer").string();
  // Being online depends on the mount point answering, not on the entry in the table alone.
  EXPECT_FALSE(maintenance::RootPlace(root("Remote", "//srv"), mounts).Online());
}

// Reads the filled dialog without changing the catalog: the tree's shape and images, the summary
// against values counted here, the enabled commands and the help topics.
TEST_F(FolderMaintenance, TheTreeGroupsTheRootsAndMarksFoldersAndTheSummaryCounts) {
  Open();
  ui::HTREEITEM top = Tree()->GetRootItem();
  ASSERT_TRUE(top);
  EXPECT_EQ(Tree()->GetItemText(top), resources::LoadString(D::kStringTop));
  EXPECT_EQ(Image(top), D::kImageTop);
  // The top item has no sibling, so everything else hangs below it.
  EXPECT_EQ(Tree()->GetNextSiblingItem(top), nullptr);
  ASSERT_TRUE(At({Local()}));
  EXPECT_EQ(Image(At({Local()})), D::kImageLocalGroup);
  EXPECT_EQ(Image(At({Removable()})), D::kImageRemovableGroup);
  EXPECT_FALSE(At({resources::LoadString(D::kStringRemote)})) << "no remote root, no group";
  // The first child of the local group is the root on the mounted volA and the second the one on
  // volB; the checks below depend on this order.
  ui::HTREEITEM a = Tree()->GetChildItem(At({Local()}));
  ASSERT_TRUE(a);
  ui::HTREEITEM b = Tree()->GetNextSiblingItem(a);
  ASSERT_TRUE(b);
  ui::HTREEITEM r = At({Removable(), "Holiday disc"});
  ASSERT_TRUE(r);
  EXPECT_EQ(Image(a), D::kImageLocalRoot);
  EXPECT_EQ(Image(r), D::kImageRemovableRoot);

  // The folders in name order below their roots, each with its image.
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetChildItem(a)), "Y00");
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetChildItem(Tree()->GetChildItem(a))), "M00");
  // A null month means that the year folder itself is checked. Y01 and its month M05 are both
  // orphans but differ in image, because the thumbnails belong to the year.
  const struct {
    ui::HTREEITEM root;
    const char* year;
    const char* month;
    int image;
  } marks[] = {
      {a, "Y00", "M00", D::kImageFolderThumbnails},
      {a, "Y00", "M01", D::kImageFolder},
      {a, "Y01", nullptr, D::kImageOrphanThumbnails},  // gone from its mounted volume
      {a, "Y01", "M05", D::kImageOrphan},
      {a, "Y02", nullptr, D::kImageOrphan},
      {a, "Y03", nullptr, D::kImageFolder},
      {b, "Y00", "M00", D::kImageFolderThumbnails},  // offline, never orphaned
      {b, "Y05", "M07", D::kImageFolder},
      {r, "Y00", "M00", D::kImageFolderThumbnails},  // a disc is never tested
      {r, "Y13", "M09", D::kImageFolder},
  };
  for (const auto& m : marks) {
    // The month is looked up only if its year was found, so a missing year ends in the assertion
    // below.
    ui::HTREEITEM item = Child(m.root, m.year);
    if (item && m.month) item = Child(item, m.month);
    ASSERT_TRUE(item) << m.year << "/" << (m.month ? m.month : "");
    EXPECT_EQ(Image(item), m.image) << m.year << "/" << (m.month ? m.month : "");
    EXPECT_TRUE(dialog->FolderOf(item)) << m.year;
  }

  // Two groups, three roots and every folder; the catalog's thumbnails; the files' sizes.
  const D::Summary& s = dialog->GetSummary();
  // With 2014 folders this makes 2019; the top item is not counted.
  EXPECT_EQ(s.folderCount, std::uint32_t(2 + 3 + folders));
  EXPECT_GE(folders, 2000);
  EXPECT_EQ(s.thumbnailCount, std::uint32_t(thumbnails));
  // Adds up the regular files lying directly in the catalog folder, without going into folders
  // below it.
  std::uint64_t total = 0;
  for (const auto& e : fs::directory_iterator(catalogFolder))
    if (e.is_regular_file()) total += e.file_size();
  EXPECT_EQ(s.totalSize, total);
  EXPECT_GT(s.thumbnailCacheSize, 0u);
  // The two parts have to make up the total exactly, so nothing may be counted twice or left out.
  EXPECT_EQ(s.informationSize + s.thumbnailCacheSize, s.totalSize);
  EXPECT_EQ(dialog->GetDlgItemText(D::kFolderCount), std::to_string(s.folderCount));
  EXPECT_EQ(dialog->GetDlgItemText(D::kThumbnailCount), std::to_string(thumbnails));
  EXPECT_EQ(dialog->GetDlgItemText(D::kTotalSize), foundation::FormatFileSize(std::int64_t(total)));

  // The buttons and the menu follow the item: a change of binding only for an orphan.
  const struct {
    // Y02 is gone from a mounted volume and can be bound to another place; Y03 is present, and the
    // top item is no folder.
    ui::HTREEITEM item;
    bool rebind;
  } menus[] = {{Child(a, "Y03"), false}, {Child(a, "Y02"), true}, {top, false}};
  for (const auto& m : menus) {
    ASSERT_TRUE(Tree()->SelectItem(m.item));
    EXPECT_TRUE(dialog->GetDlgItem(D::kRemoveThumbnails)->isEnabled());
    EXPECT_EQ(dialog->GetDlgItem(D::kChangeBinding)->isEnabled(), m.rebind);
    std::unique_ptr<QMenu> menu = dialog->MakeTreeMenu(m.item);
    ASSERT_TRUE(menu);
    // A separator is noted as 0, so the comparison covers its place in the menu as well as the
    // commands and their order.
    std::vector<UINT> ids;
    for (QAction* action : menu->actions())
      ids.push_back(action->isSeparator() ? 0 : ui::CommandOf(action));
    const std::vector<UINT> expected =
        m.rebind ? std::vector<UINT>{D::kCmdRemoveThumbnails, D::kCmdRemoveInformation,
                                     D::kCmdRemoveOrphans, 0, D::kCmdChangeBinding}
                 : std::vector<UINT>{D::kCmdRemoveThumbnails, D::kCmdRemoveInformation,
                                     D::kCmdRemoveOrphans};
    EXPECT_EQ(ids, expected);
  }
  EXPECT_FALSE(dialog->GetDlgItem(D::kOptimize)->isEnabled()) << "no optimise wizard given";
  EXPECT_EQ(dialog->MaintenanceResult(), D::kResultNothing);

  // Help: the dialog's topic, and each control's own on F1.
  std::vector<std::pair<UINT, DWORD>> asked;
  ui::HelpHandler previous = ui::SetHelpHandler(
      [&](QWidget* owner, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(file, "Picora7.chm");
        // For a topic call the data is the number itself. For help on a control it is a pointer to
        // pairs of control id and topic, closed by an id of 0, so the topic is looked up by the id
        // of the control that asked.
        DWORD topic = DWORD(data);
        if (command == ui::HH_TP_HELP_WM_HELP)
          for (const DWORD* p = reinterpret_cast<const DWORD*>(data); p[0]; p += 2)
            if (p[0] == ui::ControlId(owner)) topic = p[1];
        asked.emplace_back(command, topic);
        return true;
      });
  static_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDHELP))->click();
  ui::HELPINFO info;
  info.item = Tree();
  dialog->SendMessage(ui::WM_HELP, 0, LPARAM(&info));
  // The handler refers to the local list, so the former one is put back before the test ends.
  ui::SetHelpHandler(previous);
  EXPECT_EQ(asked, (std::vector<std::pair<UINT, DWORD>>{{ui::HH_HELP_CONTEXT, 4600},
                                                        {ui::HH_TP_HELP_WM_HELP, 4601}}));
}

TEST_F(FolderMaintenance, RemovingThumbnailsLowersTheCountAndClearsTheMarks) {
  Open();
  ui::HTREEITEM a = Tree()->GetChildItem(At({Local()}));
  // The catalog starts with 8 thumbnails; the removals below leave 5, then 3, then 2.
  const std::int32_t before = ThumbnailCount();
  // The thumbnails lie in the month M00 while the year is selected, so the removal has to reach
  // the folders below the selection.
  Run(D::kCmdRemoveThumbnails, Child(a, "Y00"));
  EXPECT_EQ(ThumbnailCount(), before - 3);
  EXPECT_EQ(Image(Child(Child(a, "Y00"), "M00")), D::kImageFolder);
  EXPECT_EQ(Image(Child(a, "Y01")), D::kImageOrphanThumbnails) << "outside the selection";
  EXPECT_EQ(dialog->GetSummary().thumbnailCount, std::uint32_t(before - 3));
  EXPECT_EQ(Tree()->GetSelectedItem(), Child(a, "Y00"));
  EXPECT_EQ(dialog->MaintenanceResult(), D::kResultThumbnailsRemoved);

  // A whole root at once, offline as it is.
  ui::HTREEITEM b = Tree()->GetNextSiblingItem(a);
  // Thumbnails are kept in the catalog, so the volume need not be mounted to remove them.
  Run(D::kCmdRemoveThumbnails, b);
  EXPECT_EQ(ThumbnailCount(), before - 5);
  EXPECT_EQ(Image(Child(Child(b, "Y00"), "M00")), D::kImageFolder);
  // The command sent straight to the dialog asks nothing; the question belongs to the menu, as
  // tested below.
  EXPECT_TRUE(boxes.empty());

  // Through the context menu of the item under the pointer, asked first: No keeps them.
  ui::HTREEITEM disc = At({Removable(), "Holiday disc"});
  ASSERT_TRUE(disc);
  // The menu is asked for at a point in the tree, so the item has to be scrolled into view before
  // its rectangle is taken.
  Tree()->EnsureVisible(disc);
  std::vector<std::string> questions;
  UINT answer = ui::IDNO;
  // Notes the text and answers with whatever the loop has set, so one hook serves both rounds.
  ui::MessageBoxHook previousBox = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    questions.push_back(r.text);
    return int(answer);
  });
  // Chooses the command in place of showing the menu, which would otherwise wait for a user.
  ui::PopupMenuHook previousMenu =
      ui::SetPopupMenuHook([](QMenu*) { return D::kCmdRemoveThumbnails; });
  const QPoint at = Tree()->visualItemRect(disc).center();
  // No comes first, since after Yes there would be no thumbnail left to show that a refusal keeps
  // it.
  for (UINT given : {ui::IDNO, ui::IDYES}) {
    answer = given;
    emit Tree()->customContextMenuRequested(at);
    EXPECT_EQ(Tree()->GetSelectedItem(), disc);
    EXPECT_EQ(ThumbnailCount(), given == ui::IDYES ? before - 6 : before - 5);
  }
  // Both hooks are put back before the locals they use go out of scope.
  ui::SetPopupMenuHook(previousMenu);
  ui::SetMessageBoxHook(previousBox);
  EXPECT_EQ(questions, std::vector<std::string>(2, resources::LoadString(11414)));
}

TEST_F(FolderMaintenance, RemovingCatalogInformationTakesTheFolderTheRootAndKeepsTheTop) {
  Open();
  ui::HTREEITEM a = Tree()->GetChildItem(At({Local()}));
  // Confirms that the folder is there beforehand; without this the 0 after the removal would prove
  // nothing.
  const std::int64_t y03 = Folder(rootA, "\\Y03", false);
  ASSERT_GT(y03, 0);
  Run(D::kCmdRemoveInformation, Child(a, "Y03"));
  EXPECT_FALSE(Child(a, "Y03"));
  EXPECT_EQ(Tree()->GetSelectedItem(), Child(a, "Y02")) << "the previous sibling";
  EXPECT_EQ(Folder(rootA, "\\Y03", false), 0);
  EXPECT_EQ(Folder(rootA, "\\Y03\\M04", false), 0);
  EXPECT_GT(Folder(rootA, "\\Y04", false), 0);
  // The year goes with its 30 months, so 2019 falls by 31 to 1988.
  EXPECT_EQ(dialog->GetSummary().folderCount, std::uint32_t(2 + 3 + folders - 1 - kMonths));
  EXPECT_EQ(dialog->MaintenanceResult(), D::kResultCatalogChanged);

  // A root: its folders and its record go.
  Run(D::kCmdRemoveInformation, At({Removable(), "Holiday disc"}));
  // The group stays as an item although its last root has gone.
  ASSERT_TRUE(At({Removable()}));
  EXPECT_FALSE(At({Removable(), "Holiday disc"}));
  catalog::CDBFolderRootRec* roots = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(catalog::DBGetFolderRootList(&db, &roots, &count), catalog::kClientOk);
  // The list comes from the catalog as an array the caller has to free, which this owner does even
  // if an assertion below ends the test.
  std::unique_ptr<catalog::CDBFolderRootRec[]> list(roots);
  for (std::int32_t i = 0; i < count; ++i) EXPECT_NE(roots[i].id, rootR);
  EXPECT_EQ(count, 2);

  // The top item stays when everything below it goes, the groups with their roots.
  Run(D::kCmdRemoveInformation, Tree()->GetRootItem());
  ASSERT_TRUE(Tree()->GetRootItem());
  EXPECT_EQ(Tree()->GetChildItem(Tree()->GetRootItem()), nullptr);
  // The groups were part of the count as well, so with them gone it reaches 0 and not 2.
  EXPECT_EQ(dialog->GetSummary().folderCount, 0u);
  EXPECT_EQ(ThumbnailCount(), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FolderMaintenance, OrphansOfAMountedVolumeGoAndTheFoldersOfAnUnmountedOneStay) {
  Open();
  // Started on the top item, so the removal runs over the roots of both groups and each has to be
  // judged by its own volume.
  Run(D::kCmdRemoveOrphans, Tree()->GetRootItem());
  ui::HTREEITEM a = Tree()->GetChildItem(At({Local()}));
  ui::HTREEITEM b = Tree()->GetNextSiblingItem(a);
  EXPECT_FALSE(Child(a, "Y01"));
  EXPECT_FALSE(Child(a, "Y02"));
  EXPECT_TRUE(Child(a, "Y03"));
  EXPECT_EQ(Folder(rootA, "\\Y01", false), 0);
  EXPECT_EQ(Folder(rootA, "\\Y02\\M00", false), 0);
  EXPECT_GT(Folder(rootA, "\\Y03\\M00", false), 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetChildItem(b)), "Y00");
  // None of these folders is on the disk, so a test that merely looked for the path would have
  // removed all 20 years.
  for (int y = 0; y < kYearsB; ++y) EXPECT_GT(Folder(rootB, "\\" + Name("Y", y), false), 0) << y;
  EXPECT_TRUE(At({Removable(), "Holiday disc", "Y13", "M09"}));
  // Two years with their 30 months go, 62 folders, which leaves 2019 - 62 = 1957.
  EXPECT_EQ(dialog->GetSummary().folderCount, std::uint32_t(2 + 3 + folders - 2 * (1 + kMonths)));
  EXPECT_EQ(dialog->MaintenanceResult(), D::kResultCatalogChanged);
}

TEST_F(FolderMaintenance, ARemovalTheCatalogRefusesKeepsItsItemAndSaysWhy) {
  Open();
  ui::HTREEITEM a = Tree()->GetChildItem(At({Local()}));
  // Another process holds the catalog alone; this one has no connection left open.
  int ready[2], finish[2];
  // The pipes put the two processes in step: the child reports through the first that it holds the
  // catalog, and waits on the second until it may let go.
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  // A connection still open in this process would keep the child from having the catalog alone, so
  // it is closed before the fork.
  catalog::CConnectionManager::Instance().CloseIdleConnections(catalogFolder);
  const pid_t child = fork();
  if (child == 0) {
    catalog::CConnectionManager::Options options;
    options.shutdownChecks = 1;
    options.shutdownCheckMs = 1;
    // The child makes a manager of its own instead of using the shared instance, whose state was
    // copied from the parent.
    catalog::CConnectionManager other(options);
    std::int32_t ticket = 0;
    char byte = other.OpenExclusiveConnection(catalogFolder, ticket, catalog::kConnExclusive) ==
                        catalog::kClientOk
                    ? 'y'
                    : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(finish[0], &byte, 1);
    other.CloseExclusiveConnection(catalogFolder, ticket);
    // Leaves at once, without running the exit handlers copied from the parent, so the child does
    // not go on as a second test run.
    _exit(0);
  }
  char byte = 0;
  // Blocks until the child has tried. Without this the removals might start before the catalog is
  // held and succeed.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  const struct {
    UINT command;
    const char* year;
  } refused[] = {{D::kCmdRemoveInformation, "Y03"},
                 {D::kCmdRemoveOrphans, "Y02"},
                 {D::kCmdRemoveThumbnails, "Y01"}};
  for (const auto& c : refused) {
    // Emptied for each round, so that the count of one box below belongs to this command.
    boxes.clear();
    Run(c.command, Child(a, c.year));
    EXPECT_TRUE(Child(a, c.year)) << c.year;
    ASSERT_EQ(boxes.size(), 1u) << c.year;
    EXPECT_NE(boxes[0].find("1061"), std::string::npos) << boxes[0];
  }
  EXPECT_EQ(Image(Child(a, "Y01")), D::kImageOrphanThumbnails);
  // A refused command must not count as a change, or the caller would react to one that did not
  // happen.
  EXPECT_EQ(dialog->MaintenanceResult(), D::kResultNothing);
  byte = 'x';
  ASSERT_EQ(write(finish[1], &byte, 1), 1);
  // The child has released the catalog by the time it ends, so waiting for it here keeps the retry
  // below from meeting the same refusal.
  waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);

  // Free again, the same removal goes through.
  Run(D::kCmdRemoveOrphans, Child(a, "Y02"));
  EXPECT_FALSE(Child(a, "Y02"));
  EXPECT_EQ(Folder(rootA, "\\Y02", false), 0);
}

TEST_F(FolderMaintenance, AnOrphanRebindsAndTheOptimiseWizardRefillsTheTree) {
  int optimised = 0;
  // Built here and not through Open, because the function for the optimise button has to be passed
  // to the constructor.
  dialog = std::make_unique<D>(catalogFolder, "Picora7.chm", hub.get(), kMaintKey, nullptr,
                               [&](QWidget*) {
                                 ++optimised;
                                 return true;
                               });
  ASSERT_TRUE(dialog->Create());
  ASSERT_TRUE(PumpUntil([&] { return !dialog->IsBusy() && !dialog->IsWaitTextShown(); }, 60000));
  EXPECT_TRUE(dialog->GetDlgItem(D::kOptimize)->isEnabled());

  // Y02 moved to another place on its volume: bound there, it is no orphan any more.
  const std::int64_t y02 = Folder(rootA, "\\Y02", false);
  const fs::path moved = volA / "Moved" / "Y02";
  // The folder is made on the disk alone; the catalog does not know "Moved" yet.
  fs::create_directories(moved);
  // Answers the folder picker with the new place, so that no picker waits for a user.
  foundation::SetFolderPickerHook(
      [&](const std::string&) -> std::optional<std::string> { return moved.string(); });
  QTimer driver;
  driver.setInterval(0);
  // The command below does not return while the rebinding dialog is open. The timer fires inside
  // that dialog's own event loop, finds it as the active modal window and presses its button.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (auto* rebind =
            dynamic_cast<maintenance::CDBFolderRebindDlg*>(QApplication::activeModalWidget()))
      static_cast<QAbstractButton*>(
          rebind->GetDlgItem(maintenance::CDBFolderRebindDlg::kChangeBinding))
          ->click();
  });
  driver.start();
  ui::HTREEITEM a = Tree()->GetChildItem(At({Local()}));
  Run(D::kCmdChangeBinding, Child(a, "Y02"));
  driver.stop();
  foundation::SetFolderPickerHook(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !dialog->IsBusy() && !dialog->IsWaitTextShown(); }, 60000));
  // The id is the one Y02 had before, so the folder was moved within the catalog and not entered
  // anew.
  EXPECT_EQ(Folder(rootA, "\\Moved\\Y02", false), y02);
  // The refill makes new items, so the earlier one may not be used any more.
  a = Tree()->GetChildItem(At({Local()}));
  ui::HTREEITEM rebound = At({Local(), Tree()->GetItemText(a), "Moved", "Y02"});
  ASSERT_TRUE(rebound) << "the tree was read again";
  EXPECT_EQ(Image(rebound), D::kImageFolder);
  EXPECT_EQ(dialog->MaintenanceResult(), D::kResultCatalogChanged);

  static_cast<QAbstractButton*>(dialog->GetDlgItem(D::kOptimize))->click();
  EXPECT_EQ(optimised, 1);
  EXPECT_TRUE(dialog->IsBusy() || dialog->IsWaitTextShown()) << "read again after the wizard";
  ASSERT_TRUE(PumpUntil([&] { return !dialog->IsBusy() && !dialog->IsWaitTextShown(); }, 60000));
  // Y02 and its months still count, and the parent folder "Moved" was added: 2 + 3 + 2014 + 1 =
  // 2020.
  EXPECT_EQ(dialog->GetSummary().folderCount, std::uint32_t(2 + 3 + folders + 1));
}

TEST_F(FolderMaintenance, ClosingWaitsForTheFillAndTheSizeIsKeptAtLeastTheSmallest) {
  {
    // Both stored sizes lie below the dialog's least ones, so the dialog has to raise them when it
    // opens. The key is closed at the end of the block, before the dialog reads it.
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kMaintKey);
    key.SetDWORD("DBMaintWidth", 500);
    key.SetDWORD("DBMaintHeight", 300);
  }
  int ended = -1;
  bool closedWhileFilling = false;
  QTimer driver;
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* running = dynamic_cast<D*>(QApplication::activeModalWidget());
    // The timer keeps firing while the dialog waits to close; the flag makes it act once.
    if (!running || closedWhileFilling) return;
    closedWhileFilling = true;
    // Checked before the resize below, which would hide the size the dialog opened with.
    EXPECT_GE(running->width(), D::kMinWidth);
    EXPECT_GE(running->height(), D::kMinHeight);
    running->resize(900, 600);
    running->reject();  // Escape, while the tree may still fill
  });
  driver.start();
  {
    D modal(catalogFolder, "Picora7.chm", hub.get(), kMaintKey, nullptr);
    // Returns only after the fill has ended, even though the dialog was rejected meanwhile; the
    // check below relies on that, as the fill works on this object.
    ended = modal.DoModal();
    EXPECT_FALSE(modal.IsBusy());
  }
  driver.stop();
  // Escape ends the dialog with the same result as OK.
  EXPECT_EQ(ended, ui::IDOK);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kMaintKey);
  // The size at closing is what gets stored, 900 by 600, and not the size raised at opening.
  EXPECT_EQ(key.GetDWORD("DBMaintWidth", 0), 900u);
  EXPECT_EQ(key.GetDWORD("DBMaintHeight", 0), 600u);
}

TEST_F(FolderMaintenance, TheDatabaseMenuOpensItAndAChangedCatalogAsksForARestart) {
  // Fills the slot from which the browser's command makes the dialog; the slot is emptied again at
  // the end, so that other tests do not inherit it.
  maintenance::RegisterDBMaintenance();
  app::COptions options{"Software\\PicoraTest\\FolderMaintenanceWindow"};
  // Keeps the tip of the day away, so that the maintenance dialog is the modal window the timer
  // meets.
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  app::CPicoraColorManager colors;
  auto browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->ShowFirstTime();
  ui::CmdUI state(DATABASE_MAINTENANCE);
  state.DoUpdate(browser.get());
  EXPECT_TRUE(state.IsEnabled());

  bool removed = false;
  QTimer driver;
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* running = dynamic_cast<D*>(QApplication::activeModalWidget());
    // Waits for another tick until the dialog is there and its tree is filled, as the items are
    // needed below.
    if (!running || running->IsBusy() || running->IsWaitTextShown()) return;
    // Closing may take further ticks, so the flag prevents a second removal.
    if (!removed) {
      ui::TreeCtrl* tree = running->Tree();
      // Relies on the local group standing first and on volA being its first root, since Y02 is an
      // orphan only there.
      ui::HTREEITEM local = tree->GetChildItem(tree->GetRootItem());
      ui::HTREEITEM a = tree->GetChildItem(local);
      ui::HTREEITEM orphan = nullptr;
      for (ui::HTREEITEM c = tree->GetChildItem(a); c; c = tree->GetNextSiblingItem(c))
        if (tree->GetItemText(c) == "Y02") orphan = c;
      if (!orphan) return;
      tree->SelectItem(orphan);
      running->SendMessage(D::kCmdRemoveOrphans, 0, 0);
      removed = true;
      // Leaving by Cancel does not undo the removal; the browser has to learn of it from the
      // dialog's result.
      static_cast<QAbstractButton*>(running->GetDlgItem(ui::IDCANCEL))->click();
    }
  });
  driver.start();
  // Does not return until the dialog has closed, so the timer has to be running before this call.
  EXPECT_TRUE(ui::ExecuteCommand(browser.get(), DATABASE_MAINTENANCE));
  driver.stop();
  EXPECT_TRUE(removed);
  EXPECT_EQ(Folder(rootA, "\\Y02", false), 0);
  EXPECT_TRUE(Boxed(1509)) << "the restart message";
  CloseWindow(browser);
  DBMaintenanceMakerSlot() = nullptr;
}

}  // namespace
