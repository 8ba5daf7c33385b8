// Removable discs catalogued as photo discs on a real catalog: discs are folders of real
// JPEG files standing in drives of a drive list the tests give, the dialogs are answered by
// a script, and what the commands leave is read back from the catalog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "catalog_hub.h"
#include "dialog_script.h"
#include "foundation/controls/progress_dialog.h"
#include "item_fixture.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "model/folder_factory.h"
#include "model/offline_folder.h"
#include "model/photo_disc_commands.h"
#include "model/photo_disc_folder.h"
#include "model/photodisc/disc_folders_dialog.h"
#include "model/photodisc/photo_disc.h"
#include "model/special_folders.h"
#include "photo_disc_files.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;

// A solid-colour JPEG written by Qt's image writer.
void SolidJpeg(const fs::path& path, QRgb colour, int width = 32, int height = 24) {
  // The parent folders are created here, so a caller can name a picture in a folder that does not
  // exist yet. Format_RGB32 has no alpha channel, which JPEG could not store.
  fs::create_directories(path.parent_path());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPEG", 95));
}

using picora::test::DialogScript;

// Message boxes: their texts recorded and answered with `answer`.
struct Messages {
  // The hook holds this object's address, so the object has to stay in place until its destructor
  // puts the previous hook back. The answer is read when a box opens, so a test can change it
  // between two commands.
  Messages() {
    previous = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      texts.push_back(request.text);
      return answer;
    });
  }
  ~Messages() { ui::SetMessageBoxHook(previous); }
  // Compares whole texts with the resource string. A message with something inserted into it, such
  // as a file name, does not match and has to be searched for in texts instead.
  bool Saw(UINT id) const {
    const std::string text = resources::LoadString(id);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::vector<std::string> texts;
  int answer = ui::IDOK;
  ui::MessageBoxHook previous;
};

// Works on the dialog's own functions, with no click or key events: the title is set first, then
// OnOK is called as the button would do.
void NameAndOk(QWidget* dialog, const std::string& name) {
  auto* d = dynamic_cast<CNameDiscDlg*>(dialog);
  ASSERT_TRUE(d) << "expected the disc-name dialog";
  d->SetDlgItemText(IDC_DISC_TITLE, name);
  d->OnOK();
}

// Dialog 218 with the folders of the names given ticked and every other one unticked.
void TickOnly(QWidget* dialog, std::vector<std::string> names) {
  auto* d = dynamic_cast<model::CSpecifyFoldersDlg*>(dialog);
  ASSERT_TRUE(d) << "expected the folder selection";
  ui::TreeCtrl* tree = d->GetTree();
  // Siblings are handled by the loop and children by the recursion, which needs a std::function
  // because a lambda cannot name itself. Folders are matched by their text at any depth, so two
  // folders of the same name are ticked together. The root item is set like the others, and an
  // empty list of names unticks the whole tree.
  std::function<void(ui::HTREEITEM)> walk = [&](ui::HTREEITEM item) {
    for (; item; item = tree->GetNextSiblingItem(item)) {
      const bool wanted =
          std::find(names.begin(), names.end(), tree->GetItemText(item)) != names.end();
      d->Tick(item, wanted ? model::CSpecifyFoldersDlg::kTick : model::CSpecifyFoldersDlg::kUntick);
      walk(tree->GetChildItem(item));
    }
  };
  walk(tree->GetRootItem());
  d->OnOK();
}

void Cancel(QWidget* dialog) {
  auto* d = dynamic_cast<ui::Dialog*>(dialog);
  ASSERT_TRUE(d);
  d->OnCancel();
}

struct DiscHub : model_test::CatalogHub {
  using CatalogHub::CatalogHub;
  // Stands in for the window that hosts the commands. It only collects the paths it is told to
  // drop, over the whole test, so a count covers all the commands run so far.
  struct Scope : HubWindow {
    void RemoveFoldersFromScope(const std::vector<std::string>& paths) override {
      removed.insert(removed.end(), paths.begin(), paths.end());
    }
    std::vector<std::string> removed;
  } window;
};

struct PhotoDiscCatalog : model_test::CatalogHubTest<DiscHub> {
  // GoogleTest finds the suite functions by name in the fixture class, so they are passed on here
  // to those of PlugInSuite.
  static void SetUpTestSuite() { model_test::PlugInSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { model_test::PlugInSuite::TearDownTestSuite(); }
  void SetUp() override {
    CatalogHubTest::SetUp();
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
    // The lister returns a copy of drives as it is at the time of the call, so inserting or
    // ejecting a disc shows at the next query, even while a command is running.
    platform::SetDiscDriveLister([this] { return drives; });
    context.hub = hub.get();
    context.host = &hub->window;
    context.thumbnailSize = 64;
  }
  void TearDown() override {
    // The lister refers to this fixture and must be gone before the fixture is.
    platform::SetDiscDriveLister(nullptr);
    CatalogHubTest::TearDown();
  }

  // A disc of `perFolder` solid-colour JPEGs in each of the folders named.
  fs::path MakeDisc(const std::string& name, const std::vector<std::string>& folders,
                    int perFolder) {
    const fs::path root = t / "discs" / name;
    // The counter runs on across the folders, while the file names start again at p0.jpg in each.
    // With 15 pictures per folder the first one of the second folder has n = 15 and the colour
    // (555, 1365, 795) % 256 = (43, 85, 27), so it differs from its namesake in the first.
    int n = 0;
    for (const std::string& folder : folders)
      for (int i = 0; i < perFolder; ++i, ++n)
        SolidJpeg(root / folder / ("p" + std::to_string(i) + ".jpg"),
                  qRgb((n * 37) % 256, (n * 91) % 256, (n * 53) % 256));
    return root;
  }
  // Discs are added at the end, so the order of the calls is the order of the drives. The serial
  // is what identifies a disc: 0x1A2B3C4D appears in the catalog as the disc ID "1A2B-3C4D". The
  // label is the same for all.
  void Insert(const fs::path& root, DWORD serial) {
    drives.push_back({root.string(), {}, platform::DRIVE_CDROM, "PHOTOS", serial});
  }
  void EjectAll() { drives.clear(); }

  CDatabaseSession& session() { return hub->session; }
  // Gives 0 when no disc has the name, so callers can treat 0 as absent.
  std::int64_t RootIdOf(const std::string& name) {
    std::int64_t id = 0;
    return session().FindPhotoDiscRoot(name, id) ? id : 0;
  }
  std::vector<std::string> DiscNames() {
    std::vector<std::string> names;
    session().ListFolderRoots(kPhotoDiscRootType, names, nullptr, nullptr);
    return names;
  }
  // The assets (not folders) of a catalog folder of the disc; -1 when the folder is absent.
  int AssetsIn(const std::string& disc, const std::string& catalogPath,
               std::vector<std::int64_t>* ids = nullptr) {
    // An absent folder and an empty one are kept apart, -1 against 0, because deselecting a folder
    // leaves it in the catalog without records. Found ids are appended to the caller's list, which
    // is not cleared first.
    std::int64_t folderId = 0;
    if (!session().GetFolderIDByPath(RootIdOf(disc), catalogPath, folderId, false, false) ||
        folderId == 0)
      return -1;
    foundation::CollectionClass<CDBAssetRec> records;
    EXPECT_TRUE(session().GetFolderAssetRecords(folderId, records));
    int count = 0;
    for (CDBAssetRec* r = records.GetFirst(); r; r = records.GetNext()) {
      if (r->fileTypeId == 1) continue;
      ++count;
      if (ids) ids->push_back(r->id);
    }
    return count;
  }
  // A failed lookup is reported as a test failure here, and the attributes of the untouched record
  // are returned.
  std::int32_t FolderAttributes(const std::string& disc, const std::string& catalogPath) {
    CDBFolderRec record;
    EXPECT_TRUE(session().GetFolderInfoByPath(RootIdOf(disc), catalogPath, false, false, record));
    return record.attrs;
  }
  bool HasThumbnail(std::int64_t assetId) {
    CDBThumbnailRec record;
    return DBGetThumbnailInfo(session().GetHandle(), 2, assetId, &record) == kClientOk;
  }
  // Adds the disc in the drives as "Trip" with only the folders named ticked.
  DirEntryRefCountPtr AddTrip(std::vector<std::string> ticked, bool* own = nullptr) {
    // The steps run in the order in which the command opens its dialogs: first the name, then the
    // folders.
    DialogScript script;
    script.Then([](QWidget* d) { NameAndOk(d, "Trip"); });
    script.Then([ticked](QWidget* d) { TickOnly(d, ticked); });
    return AddPhotoDiscFromDrive(context, {}, own);
  }

  std::vector<platform::DiscDrive> drives;
  PhotoDiscCommandContext context;
};

// ---------------------------------------------------------------- add, update, deselect

TEST_F(PhotoDiscCatalog, AddUpdateAndDeselectFoldersOfAnOtherCD) {
  Insert(MakeDisc("trip", {"Beach", "Hills"}, 15), 0x1A2B3C4D);
  Messages messages;

  // Hills is on the disc but not ticked, so of the 30 pictures only the 15 in Beach may reach the
  // catalog.
  const DirEntryRefCountPtr disc = AddTrip({"Beach"});
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->GetPath(), "Trip");
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
  std::vector<std::string> names, ids;
  session().ListFolderRoots(kPhotoDiscRootType, names, &ids, nullptr);
  ASSERT_EQ(names, std::vector<std::string>{"Trip"});
  EXPECT_EQ(ids, std::vector<std::string>{"1A2B-3C4D"});
  std::vector<std::int64_t> beach;
  EXPECT_EQ(AssetsIn("Trip", "\\Beach", &beach), 15);
  // Either answer will do for a folder that was not chosen: absent (-1) or present without assets
  // (0).
  EXPECT_LE(AssetsIn("Trip", "\\Hills"), 0);
  for (std::int64_t id : beach) EXPECT_TRUE(HasThumbnail(id)) << id;
  EXPECT_EQ(FolderAttributes("Trip", "\\Beach"), 1);

  // Ticked now: both folders are catalogued.
  {
    DialogScript script;
    // An update opens only the folder selection. The disc is already known by its serial, so no
    // name is asked for.
    script.Then([](QWidget* d) { TickOnly(d, {"Beach", "Hills"}); });
    ASSERT_TRUE(UpdatePhotoDisc(context));
  }
  // Still 15 and not 30: a folder that stays ticked does not get its pictures catalogued a second
  // time.
  EXPECT_EQ(AssetsIn("Trip", "\\Beach"), 15);
  EXPECT_EQ(AssetsIn("Trip", "\\Hills"), 15);
  EXPECT_EQ(FolderAttributes("Trip", "\\Hills"), 1);

  // Unticked again: its records go, the folder stays with its attributes value cleared, and
  // the window forgets the removed items.
  {
    DialogScript script;
    script.Then([](QWidget* d) { TickOnly(d, {"Beach"}); });
    ASSERT_TRUE(UpdatePhotoDisc(context));
  }
  EXPECT_EQ(AssetsIn("Trip", "\\Beach"), 15);
  // Exactly 0, not -1, because the folder itself has to remain.
  EXPECT_EQ(AssetsIn("Trip", "\\Hills"), 0);
  EXPECT_EQ(FolderAttributes("Trip", "\\Hills"), 0);
  // The list is cumulative, so 15 also shows that the add and the first update removed nothing.
  EXPECT_EQ(hub->window.removed.size(), 15u);
  EXPECT_TRUE(messages.texts.empty());
}

// ---------------------------------------------------------------- refusals and names

TEST_F(PhotoDiscCatalog, CommandsRefuseWhatTheyCannotDoAndLeaveNoTrace) {
  Insert(MakeDisc("one", {"A"}, 2), 0x11110001);
  Messages messages;
  struct Case {
    const char* what;
    std::function<void(DialogScript&)> script;
    std::function<bool()> run;
    UINT message;  // 0: none
  };
  // The cases run on an empty catalog and must leave it empty, so each one starts from the same
  // state. The update comes without a script because it has to fail before a dialog opens; the
  // last three stop the add at a later point each time.
  const Case cases[] = {
      {"update of a disc never added", [](DialogScript&) {},
       [&] { return bool(UpdatePhotoDisc(context)); }, 837},
      {"name dialog cancelled", [](DialogScript& s) { s.Then(Cancel); },
       [&] { return bool(AddPhotoDiscFromDrive(context, {}, nullptr)); }, 0},
      {"folder selection cancelled",
       [](DialogScript& s) {
         s.Then([](QWidget* d) { NameAndOk(d, "One"); });
         s.Then(Cancel);
       },
       [&] { return bool(AddPhotoDiscFromDrive(context, {}, nullptr)); }, 0},
      {"no folder ticked",
       [](DialogScript& s) {
         s.Then([](QWidget* d) { NameAndOk(d, "One"); });
         s.Then([](QWidget* d) { TickOnly(d, {}); });
       },
       [&] { return bool(AddPhotoDiscFromDrive(context, {}, nullptr)); }, 1209},
  };
  for (const Case& c : cases) {
    messages.texts.clear();
    DialogScript script;
    c.script(script);
    EXPECT_FALSE(c.run()) << c.what;
    // No step may be left over; otherwise the command gave up before it reached the dialog that
    // the case is about.
    EXPECT_EQ(script.Left(), 0u) << c.what;
    if (c.message)
      EXPECT_TRUE(messages.Saw(c.message)) << c.what;
    else
      EXPECT_TRUE(messages.texts.empty()) << c.what;
    // Holds for the cases that had already accepted the name "One" too: giving a name does not yet
    // create the disc.
    EXPECT_TRUE(DiscNames().empty()) << c.what;
  }

  // Added once; a second add of the same serial is refused with 1525.
  {
    DialogScript script;
    script.Then([](QWidget* d) { NameAndOk(d, "One"); });
    script.Then([](QWidget* d) { TickOnly(d, {"A"}); });
    ASSERT_TRUE(AddPhotoDiscFromDrive(context, {}, nullptr));
  }
  messages.texts.clear();
  // There is no script at this point, so the refusal has to come before the name dialog.
  EXPECT_FALSE(AddPhotoDiscFromDrive(context, {}, nullptr));
  EXPECT_TRUE(messages.Saw(1525));
  EXPECT_EQ(DiscNames(), std::vector<std::string>{"One"});

  // No disc in any drive: asked with Retry/Cancel, cancelled.
  EjectAll();
  messages.texts.clear();
  messages.answer = ui::IDCANCEL;
  EXPECT_FALSE(UpdatePhotoDisc(context));
  EXPECT_TRUE(messages.Saw(1210));
}

TEST_F(PhotoDiscCatalog, CancellingWhileFilesAreCataloguedRemovesTheDisc) {
  Insert(MakeDisc("long", {"A"}, 12), 0x22220002);
  Messages messages;
  DialogScript script;
  script.Then([](QWidget* d) { NameAndOk(d, "Long"); });
  std::size_t folders = 0;
  bool ticked = false;
  script.Then([&](QWidget* d) {
    // The count is taken while the selection is still open, before the disc's own folders are
    // made. It is the base the timer below compares with.
    folders = FolderFactory::CachedFolderCount();
    ticked = true;
    TickOnly(d, {"A"});
  });
  // Once the disc's folders are made (its root is in the catalog and its pictures are being
  // catalogued), the progress window's Cancel is pressed.
  QTimer watch;
  // With an interval of 0 the timer fires each time the event loop gets round to it, which
  // includes the loops run inside the command.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Waits for two folders more than at the selection; from a count of 5, for example, nothing
    // happens until it reaches 7. A cancel before that would not test the removal of a disc that
    // is already in the catalog.
    if (!ticked || FolderFactory::CachedFolderCount() < folders + 2) return;
    // The command keeps its progress window to itself, so it is looked up among the top-level
    // windows by its template and by being visible.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<ui::Dialog*>(w);
          d && d->GetTemplate().id == foundation::kProgressTemplateTwoLines && d->isVisible())
        d->OnCancel();
  });
  watch.start();
  EXPECT_FALSE(AddPhotoDiscFromDrive(context, {}, nullptr));
  EXPECT_TRUE(DiscNames().empty());
  // The raw root list is read as well, so that a root left behind is found even if the listing by
  // name passes over it.
  std::vector<CDBFolderRootRec> roots;
  ASSERT_TRUE(session().GetFolderRootList(roots));
  for (const CDBFolderRootRec& r : roots) EXPECT_NE(r.rootType, kPhotoDiscRootType);
}

TEST(PhotoDiscNames, UniqueNamesWalkTheListUntilNoneMatches) {
  struct Case {
    std::vector<std::string> listed;
    const char* name;
    const char* unique;
  };
  // Each match appends "_2" to the whole name, and the list is then walked again. For {"Trip_2",
  // "Trip"} the first walk passes Trip_2, matches Trip and makes the name Trip_2; the second walk
  // matches that and makes Trip_2_2; the third finds nothing and ends.
  const Case cases[] = {
      {{}, "Trip", "Trip"},
      {{"Trip"}, "Trip", "Trip_2"},
      {{"Trip", "Trip_2"}, "Trip", "Trip_2_2"},
      {{"Trip_2", "Trip"}, "Trip", "Trip_2_2"},  // a single walk would give Trip_2 again
      {{"Trip_2_2", "Trip_2", "Trip"}, "Trip", "Trip_2_2_2"},
      {{"trip"}, "Trip", "Trip"},  // names compare with case
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    MakeUniqueDiscName(name, c.listed);
    EXPECT_EQ(name, c.unique) << c.listed.size();
  }
}

TEST(PhotoDiscNames, TitlesAndDiscIdsFollowTheRules) {
  struct Case {
    std::string typed;
    UINT refusal;
    std::string name;
  };
  // 78 characters of three bytes each in UTF-8, 234 bytes in all, so a limit counted in bytes
  // would refuse it.
  const std::string cjk78 = [] {
    std::string s;
    for (int i = 0; i < 78; ++i) s += "光";
    return s;
  }();
  // Spaces at both ends are removed before the length is checked: two spaces, 78 letters and two
  // spaces are 82 characters as typed and still pass. A blank or too long title gives 1200, a
  // character that is not allowed gives 55.
  const Case cases[] = {
      {"   ", 1200, ""},
      {"", 1200, ""},
      {std::string(79, 'x'), 1200, ""},
      {std::string(78, 'x'), 0, std::string(78, 'x')},
      {"  " + std::string(78, 'y') + "  ", 0, std::string(78, 'y')},
      {cjk78, 0, cjk78},  // characters, not bytes
      {cjk78 + "光", 1200, ""},
      {"  Trip 2026 ", 0, "Trip 2026"},
      {"a/b", 55, ""},
      {"a\\b", 55, ""},
      {"a:b", 55, ""},
      {"a*b", 55, ""},
      {"a?b", 55, ""},
      {"a\"b", 55, ""},
      {"a<b", 55, ""},
      {"a>b", 55, ""},
      {"a|b", 55, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(CheckDiscName(c.typed, name), c.refusal) << c.typed;
    // The name is looked at only for accepted titles; what a refusal leaves in it is not part of
    // the rule.
    if (c.refusal == 0) {
      EXPECT_EQ(name, c.name) << c.typed;
    }
  }
  // The part on each side of the dash is filled with zeros on the left to four digits, so 1A-2B3C
  // becomes 001A-2B3C. Eight digits without a dash are split in the middle.
  const std::pair<const char*, const char*> ids[] = {
      {"1A-2B3C", "001A-2B3C"}, {"1A2B-3C4D", "1A2B-3C4D"}, {"12345678", "1234-5678"},
      {"0-1", "0000-0001"},     {"", "0000-0000"},
  };
  for (const auto& [given, normal] : ids) EXPECT_EQ(NormalizeDiscId(given), normal) << given;
}

// ---------------------------------------------------------------- browsing offline

TEST_F(PhotoDiscCatalog, DiscIsBrowsedFromTheCatalogAndReadOnlyFromItsOwnDrive) {
  const fs::path trip = MakeDisc("trip", {"Beach"}, 3);
  Insert(trip, 0x1A2B3C4D);
  ASSERT_TRUE(AddTrip({"Beach"}));
  // From here on no drive holds a disc, so whatever can be listed has to come from the catalog.
  EjectAll();

  const FolderPtr offline = FolderFactory::GetFolder(kOfflineMediaPath, nullptr, hub.get(), {});
  ASSERT_TRUE(offline && offline->IsOfflineMedia());
  EXPECT_EQ(offline->GetDisplayName(), resources::LoadString(1197));
  std::vector<std::unique_ptr<CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  ASSERT_TRUE(offline->EnumerateItems(records, lists, hub.get(), 0));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->fullPath, "Trip");
  // Discs are listed by their records alone and get no id lists, unlike the other entries of the
  // top folder.
  EXPECT_TRUE(lists.empty());

  // The factory makes a disc folder of a path whose first component names a disc.
  const FolderPtr beach = FolderFactory::GetFolder("Trip/Beach", nullptr, hub.get(), {});
  auto* disc = dynamic_cast<CPhotoDisc*>(beach.get());
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->GetDiscId(), "1A2B-3C4D");
  EXPECT_EQ(beach->GetDisplayName(), "Beach");
  EXPECT_TRUE(beach->GetParent() && beach->GetParent()->GetPath() == "Trip");
  // The parents are followed upwards from Trip/Beach to Trip and from there to the offline media
  // folder, where the chain leaves the disc.
  const FolderPtr top = beach->GetParent();
  EXPECT_TRUE(top->GetParent() && top->GetParent()->IsOfflineMedia());
  EXPECT_TRUE(top->IsFolderItem("Trip/Beach", {}, hub.get()));
  EXPECT_FALSE(top->IsFolderItem("Trip/Nowhere", {}, hub.get()));
  EXPECT_TRUE(top->HasSubfolders(hub.get(), 0, 1));

  // Emptied first, so that the count below is that of this folder alone.
  records.clear();
  ASSERT_TRUE(beach->EnumerateItems(records, lists, hub.get(), 0));
  ASSERT_EQ(records.size(), 3u);
  for (const auto& r : records) {
    EXPECT_TRUE(r->fullPath.starts_with("Trip/Beach/p")) << r->fullPath;
    // The item takes ownership of the record it is given, so it gets a copy and records stays
    // usable for the search for p1 further down.
    const DirEntryRefCountPtr item =
        hub->GetItemForAsset(std::make_unique<CDBAssetRec>(*r), nullptr, beach);
    // The stored thumbnail comes with a reference that belongs to the caller, hence the Release
    // below.
    imaging::SharedDib* stored = nullptr;
    ASSERT_TRUE(item && item->GetStoredThumbnail(item, stored)) << r->fullPath;
    stored->Release();
  }
  // The disc is in no drive: nothing opens without asking.
  std::string local;
  // Without kDoNotAsk the request would open the insert-disc dialog, which no script answers here.
  EXPECT_FALSE(disc->GetLocalPathFlags("Trip/Beach/p0.jpg", local, CPhotoDisc::kDoNotAsk));
  EXPECT_EQ(beach->OpenImage("Trip/Beach/p0.jpg", CPhotoDisc::kImageDoNotAsk), nullptr);
  // Its items are no files here: their images come through the disc folder.
  DirEntryRefCountPtr p1;
  for (const auto& r : records)
    if (r->fullPath == "Trip/Beach/p1.jpg")
      p1 = hub->GetItemForAsset(std::make_unique<CDBAssetRec>(*r), nullptr, beach);
  ASSERT_TRUE(p1);
  EXPECT_EQ(std::unique_ptr<plugins::Image>(p1->GetImage(true, CPhotoDisc::kImageDoNotAsk)),
            nullptr);

  // Another disc of the same layout in a drive is never taken for it.
  const fs::path other = MakeDisc("other", {"Beach"}, 3);
  // The same folder and file names under a different serial: a check that only looked for the file
  // would accept this disc.
  Insert(other, 0x99990009);
  EXPECT_FALSE(disc->GetLocalPathFlags("Trip/Beach/p0.jpg", local, CPhotoDisc::kDoNotAsk));
  EXPECT_FALSE(disc->EnsureDiscAvailable(CPhotoDisc::kDoNotAsk));
  // Its own disc in the second drive: that drive, whatever the first holds.
  Insert(trip, 0x1A2B3C4D);
  // The drives now hold the other disc first and the right one second, so the search may not stop
  // at the first drive with a disc in it.
  ASSERT_TRUE(disc->GetLocalPathFlags("Trip/Beach/p0.jpg", local, CPhotoDisc::kDoNotAsk));
  EXPECT_EQ(local, (trip / "Beach" / "p0.jpg").string());
  EXPECT_EQ(disc->HeldDriveRoot(), trip.string());
  std::unique_ptr<plugins::Image> image(beach->OpenImage("Trip/Beach/p1.jpg", 0));
  ASSERT_TRUE(image);
  // 32 is the default width of SolidJpeg, so the picture was read from the file and is not the 64
  // pixel thumbnail.
  EXPECT_EQ(image->GetWidth(), 32);
  std::unique_ptr<plugins::Image> itemImage(p1->GetImage(true, 0));
  ASSERT_TRUE(itemImage);
  EXPECT_EQ(itemImage->GetWidth(), 32);
  // The disc leaves while its reader is held: the next request does not use the old drive.
  drives.pop_back();
  // Only the second drive was removed. The other disc is still in the first and has a Beach/p0.jpg
  // too, so a result of true would mean the wrong disc or a stale path was used.
  EXPECT_FALSE(disc->GetLocalPathFlags("Trip/Beach/p0.jpg", local, CPhotoDisc::kDoNotAsk));
}

TEST_F(PhotoDiscCatalog, InsertDiscDialogClosesOnceTheRightDiscIsThere) {
  const fs::path trip = MakeDisc("trip", {"Beach"}, 1);
  Insert(trip, 0x1A2B3C4D);
  ASSERT_TRUE(AddTrip({"Beach"}));
  EjectAll();
  const FolderPtr top = FolderFactory::GetFolder("Trip", nullptr, hub.get(), {});
  auto* disc = dynamic_cast<CPhotoDisc*>(top.get());
  ASSERT_TRUE(disc);

  // Cancelled: the request fails.
  {
    DialogScript script;
    script.Then([](QWidget* d) {
      auto* dialog = dynamic_cast<CInsertDiscDlg*>(d);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->GetDlgItemText(IDC_INSERT_DISC_TITLE), "Trip");
      EXPECT_EQ(dialog->GetDlgItemText(IDC_DISC_SERIAL), "1A2B-3C4D");
      Cancel(d);
    });
    std::string local;
    // Flags of 0 allow the dialog, and cancelling it makes the request itself return false.
    EXPECT_FALSE(disc->GetLocalPathFlags("Trip/Beach/p0.jpg", local, 0));
  }
  // Another disc goes in first and is ignored; then the right one, announced as a media
  // event: the dialog ends by itself.
  {
    bool sawDialog = false;
    DialogScript script;
    script.Then([&](QWidget* d) {
      sawDialog = dynamic_cast<CInsertDiscDlg*>(d) != nullptr;
      Insert(MakeDisc("other", {"Beach"}, 1), 0x55550005);
      // The step returns at once and the check runs later in the dialog's own event loop, which
      // gives the dialog 300 ms to react to the wrong disc. The dialog pointer is captured by
      // value because the parameter is gone by then.
      QTimer::singleShot(300, [&, d] {
        EXPECT_TRUE(d->isVisible()) << "closed for another disc";
        Insert(trip, 0x1A2B3C4D);
        NotifyDiscMediaInserted();
      });
    });
    std::string local;
    // The script does not press OK, so this call can only return once the dialog has closed
    // itself.
    EXPECT_TRUE(disc->GetLocalPathFlags("Trip/Beach/p0.jpg", local, 0));
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(local, (trip / "Beach" / "p0.jpg").string());
  }
}

// ---------------------------------------------------------------- a disc's own catalogue

TEST_F(PhotoDiscCatalog, DiscWithItsOwnCatalogueIsImportedAndAFailedConversionImportsNothing) {
  // A catalogue exported by the maintenance export onto the disc.
  const fs::path source = t / "source";
  fs::create_directories(source);
  {
    // The block closes the database and the session before the export below opens the same folder
    // again.
    CLocalDatabase db(source.string() + "/");
    ASSERT_EQ(DBCreateCatalog(&db), kClientOk);
    CDatabaseSession made(nullptr, nullptr, source.string() + "/", nullptr, false);
    std::int64_t rootId = 0, folderId = 0, assetId = 0;
    ASSERT_TRUE(made.AddFolderRoot("PhotoDisc\\Made", "Made", "7070-0070", kPhotoDiscRootType,
                                   rootId, nullptr));
    ASSERT_TRUE(made.GetFolderIDByPath(rootId, "\\Pics", folderId, true, false));
    // Only a record: no made.jpg is written to the disc, so finding it later shows that it came
    // from the disc's catalogue.
    ASSERT_TRUE(made.AddAsset("made.jpg", folderId, assetId, 2));
  }
  const fs::path disc = MakeDisc("own", {"Pics"}, 2);
  fs::create_directories(disc / "Catalog" / "70");
  {
    CLocalDatabase db(source.string() + "/");
    const std::string target = (disc / "Catalog" / "70").string();
    ASSERT_EQ((Entry<&CDBProtocolsBase::ExportCatalog>(&db, 1, 0, std::int16_t(0), target.c_str(),
                                                       nullptr, 0, "", "")),
              kClientOk);
  }
  // The serial matches the disc ID 7070-0070 that the exported root carries.
  Insert(disc, 0x70700070);
  Messages messages;
  bool own = false;
  {
    DialogScript script;
    // The name is the only thing asked for: with a catalogue of its own on the disc, no folder
    // selection is opened.
    script.Then([](QWidget* d) { NameAndOk(d, "Own"); });
    ASSERT_TRUE(AddPhotoDiscFromDrive(context, {}, &own));
  }
  EXPECT_TRUE(own);
  EXPECT_EQ(DiscNames(), std::vector<std::string>{"Own"});
  // The catalogue's own record and the two pictures catalogued from the disc.
  EXPECT_EQ(AssetsIn("Own", "\\Pics"), 3);
  std::vector<CDBFolderRootRec> roots;
  ASSERT_TRUE(session().GetFolderRootList(roots));
  // The exported root was called PhotoDisc\Made. It has to appear under the name typed in, while
  // its disc ID is kept.
  for (const CDBFolderRootRec& r : roots)
    if (r.rootType == kPhotoDiscRootType) {
      EXPECT_EQ(r.catalogRootPath, "PhotoDisc\\Own");
      EXPECT_EQ(r.discId, "7070-0070");
    }

  // An older catalogue ("ver.bin" 0) whose conversion fails: nothing comes in, the
  // conversion folder is gone, and the user is told.
  const fs::path old = MakeDisc("old", {"Pics"}, 1);
  fs::create_directories(old / "Catalog");
  picora::test::WriteFile(old / "Catalog" / "ver.bin", std::string(12, '\0'));
  picora::test::WriteFile(old / "Catalog" / "Asset.dbf", "not a table");
  EjectAll();
  // A serial of its own, so that the add is not already refused as a disc that is in the catalog.
  Insert(old, 0x01D001D0);
  messages.texts.clear();
  {
    DialogScript script;
    script.Then([](QWidget* d) { NameAndOk(d, "Old"); });
    // The flag is still true from the import before, so the check below shows that a failure
    // resets it.
    EXPECT_FALSE(AddPhotoDiscFromDrive(context, {}, &own));
  }
  EXPECT_FALSE(own);
  EXPECT_TRUE(messages.Saw(1529));
  EXPECT_EQ(DiscNames(), std::vector<std::string>{"Own"});
  EXPECT_FALSE(fs::exists(CDatabaseSession::ConversionFolder()));
}

// ---------------------------------------------------------------- a disc's index file

TEST_F(PhotoDiscCatalog, IndexFileAddsADiscWithoutTheDiscItself) {
  using namespace picora::test;
  IndexLayout layout;
  layout.kind = 2;
  layout.label = "TRIP";
  layout.discId = "1A-2B3C";  // a short form: the disc ID is 001A-2B3C
  layout.items.resize(2);
  for (int i = 0; i < 2; ++i) {
    layout.items[std::size_t(i)].width = 640;
    layout.items[std::size_t(i)].height = 480;
    // The number of the picture's thumbnail in the file written below: picture 0 takes the first
    // one, picture 1 the second.
    layout.items[std::size_t(i)].smallThumb = i;
    // The folder part of this text becomes the catalog folder \PICTURES, where the assets are
    // looked for later.
    layout.items[std::size_t(i)].texts[0] = "PICTURES\\p" + std::to_string(i) + ".jpg";
    layout.items[std::size_t(i)].texts[1] = "caption " + std::to_string(i);
  }
  const fs::path index = t / "trip.ddf";
  picora::test::WriteFile(index, IndexBytes(layout));
  // The thumbnail file belongs to the index by its name, trip, although its extension is in upper
  // case here.
  picora::test::WriteFile(t / "trip.DTF", ThumbnailFileBytes({{1, PackedDib24(8, 6, 0x0000FF)},
                                                              {1, PackedDib24(8, 6, 0x00FF00)}}));
  Messages messages;
  // Starts as true, so that the false expected below has to be set by the import.
  bool thumbnailFailed = true;
  const DirEntryRefCountPtr disc =
      ImportPhotoDiscIndex(context, index.string(), nullptr, &thumbnailFailed);
  ASSERT_TRUE(disc);
  // No dialog opens on this way in: the disc is named after the label in the index.
  EXPECT_EQ(disc->GetPath(), "TRIP");
  EXPECT_FALSE(thumbnailFailed);
  std::vector<std::string> names, ids;
  session().ListFolderRoots(kPhotoDiscRootType, names, &ids, nullptr);
  EXPECT_EQ(ids, std::vector<std::string>{"001A-2B3C"});
  std::vector<std::int64_t> assets;
  EXPECT_EQ(AssetsIn("TRIP", "\\PICTURES", &assets), 2);
  for (std::int64_t id : assets) EXPECT_TRUE(HasThumbnail(id)) << id;

  // The same index again: refused, naming the file; a damaged one cannot be read.
  EXPECT_FALSE(ImportPhotoDiscIndex(context, index.string(), nullptr, &thumbnailFailed));
  ASSERT_FALSE(messages.texts.empty());
  // The text contains the file's name, so it is searched for that name and not compared with a
  // resource string.
  EXPECT_NE(messages.texts.back().find("trip.ddf"), std::string::npos) << messages.texts.back();
  const fs::path damaged = t / "damaged.ddf";
  // Cut off after 100 bytes, so the index starts correctly and ends too early.
  picora::test::WriteFile(damaged, IndexBytes(layout).substr(0, 100));
  EXPECT_FALSE(ImportPhotoDiscIndex(context, damaged.string(), nullptr, &thumbnailFailed));
  EXPECT_TRUE(messages.Saw(1195));
  EXPECT_EQ(DiscNames(), std::vector<std::string>{"TRIP"});
}

// ---------------------------------------------------------------- rename and delete

TEST_F(PhotoDiscCatalog, OfflineMediaRenamesAndDeletesDiscs) {
  Insert(MakeDisc("trip", {"Beach"}, 2), 0x1A2B3C4D);
  ASSERT_TRUE(AddTrip({"Beach"}));
  // Only the new disc may be in a drive for the second add, as the command takes the disc it finds
  // there.
  EjectAll();
  Insert(MakeDisc("more", {"Snow"}, 1), 0x2B3C4D5E);
  {
    DialogScript script;
    script.Then([](QWidget* d) { NameAndOk(d, "More"); });
    script.Then([](QWidget* d) { TickOnly(d, {"Snow"}); });
    ASSERT_TRUE(AddPhotoDiscFromDrive(context, {}, nullptr));
  }
  const fs::path myTrip = t / "My Trip" / "a.jpg";
  // The folder "My Trip" ends in the disc's name, so a replacement of "Trip/" anywhere in a path
  // would change this item as well. Both items are looked up before the rename, so that it meets
  // them as live objects.
  SolidJpeg(myTrip, qRgb(1, 2, 3));
  const DirEntryRefCountPtr local = hub->LookupItem(myTrip.string());
  const DirEntryRefCountPtr picture = hub->LookupItem("Trip/Beach/p0.jpg");
  ASSERT_TRUE(local && picture);
  const FolderPtr offline = FolderFactory::GetOfflineMediaFolder();
  Messages messages;

  struct Case {
    const char* what;
    FileOperationKind kind;
    const char* item;
    const char* newName;
    int answer;
    int result;
    std::vector<std::string> discs;
    UINT message;
  };
  // The cases build on each other and their order matters: after the rename the first disc is
  // Voyage, and More has to survive the refused delete and the copy to be deleted in the end. A
  // refusal gives a negative result: -11 for a name in use, -7 for the answer No and -5 for the
  // copy.
  const Case cases[] = {
      {"rename onto another disc's name",
       FileOperationKind::Rename,
       "Trip",
       "More",
       ui::IDOK,
       -11,
       {"Trip", "More"},
       1387},
      {"rename", FileOperationKind::Rename, "Trip", "Voyage", ui::IDOK, 0, {"Voyage", "More"}, 0},
      {"delete answered No",
       FileOperationKind::Delete,
       "More",
       "",
       ui::IDNO,
       -7,
       {"Voyage", "More"},
       1341},
      {"copy", FileOperationKind::Copy, "More", "", ui::IDOK, -5, {"Voyage", "More"}, 0},
      {"delete", FileOperationKind::Delete, "More", "", ui::IDYES, 0, {"Voyage"}, 1341},
  };
  for (const Case& c : cases) {
    messages.texts.clear();
    messages.answer = c.answer;
    FileOperationRequest request;
    request.operation = c.kind;
    // Looked up anew for each case, because an earlier case may have renamed or removed the disc.
    request.items.push_back(hub->LookupItem(c.item));
    request.newName = c.newName;
    EXPECT_EQ(offline->DoFileOperation(&request, hub.get()), c.result) << c.what;
    EXPECT_EQ(DiscNames(), c.discs) << c.what;
    if (c.message) {
      EXPECT_TRUE(messages.Saw(c.message)) << c.what;
    }
  }
  // Items of the renamed disc moved with it at whole components only.
  EXPECT_EQ(picture->GetPath(), "Voyage/Beach/p0.jpg");
  EXPECT_EQ(local->GetPath(), myTrip.string());
  // The item moved to its new path in the cache, so nothing may be found under the old one.
  EXPECT_FALSE(hub->IsItemCached("Trip/Beach/p0.jpg"));
  // The assets hang on the disc's root and are found under its new name without being catalogued
  // again.
  EXPECT_EQ(AssetsIn("Voyage", "\\Beach"), 2);
  EXPECT_EQ(RootIdOf("More"), 0);
}

// ---------------------------------------------------------------- the top and empty folders

TEST_F(PhotoDiscCatalog, TopFolderEndsWithOfflineMediaAndHasNoRecord) {
  const FolderPtr root = FolderFactory::GetRootFolder();
  std::vector<std::unique_ptr<CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  ASSERT_TRUE(root->EnumerateItems(records, lists, hub.get(), 0));
  // At least one other entry has to come before offline media; otherwise the comparison of the id
  // lists below would check nothing.
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records.back()->fullPath, kOfflineMediaPath);
  // Every record but the last has its id list, at the same index.
  ASSERT_EQ(lists.size(), records.size() - 1);
  for (std::size_t i = 0; i < lists.size(); ++i)
    EXPECT_EQ(foundation::PidlToPath(lists[i].Get()).value_or(""), records[i]->fullPath);
  // Set to a value other than 0, so that the check below shows the call cleared the folder id
  // although it failed.
  std::int64_t folderId = 7, assetId = 7;
  EXPECT_FALSE(root->GetFolderRecord(folderId, assetId, hub.get(), true));
  EXPECT_EQ(folderId, 0);

  // The display name is the part after the last slash. A path without a slash has no such part and
  // is shown as "?".
  const std::pair<const char*, const char*> names[] = {{"a/b/Z", "Z"}, {"nothing", "?"}};
  for (const auto& [path, name] : names) {
    CNullFolder null({}, path);
    EXPECT_EQ(null.GetDisplayName(), name) << path;
    EXPECT_FALSE(null.EnumerateItems(records, lists, hub.get(), 0));
  }
}

}  // namespace
