// The list controller's own behaviour over items of real folders: the columns a new window
// gets, the selection commands, the info tip, the context menu's choice, deleting, and the
// insert mark's place.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "../model/item_doubles.h"
#include "browse/metadata_manager.h"
#include "bundled_plugins.h"
#include "controller_doubles.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "fresh_process.h"
#include "model/file_operation_request.h"
#include "plugins/plugin_manager.h"
#include "reorder_cases.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/drag_drop.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace fs = std::filesystem;
using filelist_test::TestController;

namespace {

// The window the list lives in: what it removes from its scope, and how many folders its
// browse covers.
class TestHost : public IBrowser {
 public:
  TestHost(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  int GetScopeFolderCount() override { return filter.folders; }
  void RemoveFoldersFromScope(const std::vector<std::string>& paths) override {
    removed.insert(removed.end(), paths.begin(), paths.end());
  }
  void StopFolderWatch() override { watch += "stop "; }
  void StartFolderWatch() override { watch += "start "; }

  struct Filter {
    int folders = 1;
  } filter;
  std::vector<std::string> removed;
  std::string watch;

 private:
  DataManager* hub_;
  app::COptions* options_;
};

// A controller whose categories come from a table and whose key state is the test's.
class Controller : public TestController {
 public:
  using TestController::TestController;
  bool FindItemsInCategories(const CDirRefTable& items, std::vector<std::int32_t>& flags,
                             const std::vector<std::int64_t>&, int) override {
    ++categoryAsks;
    if (!categoriesAnswer) return false;
    for (std::size_t i = 0; i < items.size(); ++i) flags[i] = inCategory.count(items[i]) ? 1 : 0;
    return true;
  }
  bool IsShiftDown() override { return shift; }
  bool IsControlDown() override { return ctrl; }

  std::set<DirEntryRefCountPtr> inCategory;
  bool categoriesAnswer = true;
  int categoryAsks = 0;
  bool shift = false, ctrl = false;
};

// A folder that deletes only the items it is told to and answers 0 all the same, as a
// folder does when the user refused some of the items.
class RefusingFolder : public model_test::FsFolder {
 public:
  using FsFolder::FsFolder;
  int DoFileOperation(FileOperationRequest* request, ItemHub*) override {
    lastFlags = request->flags;
    lastOperation = request->operation;
    for (const DirEntryRefCountPtr& item : request->items) {
      if (refused.count(item->GetName())) continue;
      if (request->operation == FileOperationKind::Rename)
        fs::rename(item->GetPath(), fs::path(item->GetPath()).parent_path() / request->newName);
      else
        fs::remove(item->GetPath());
    }
    return answer;
  }
  std::set<std::string> refused;
  int answer = 0;
  DWORD lastFlags = 0;
  FileOperationKind lastOperation = FileOperationKind::Copy;
};

void WriteJpeg(const fs::path& path, QRgb colour) {
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPG"));
}

void WriteUrl(const fs::path& path, const fs::path& target) {
  std::ofstream(path) << "[InternetShortcut]\nURL=file://" << target.string() << "\n";
}

void SetRecord(const DirEntryRefCountPtr& item,
               const std::function<void(catalog::CDBAssetRec&)>& f) {
  catalog::CDBAssetRec* rec = item->LockRecord();
  ASSERT_NE(rec, nullptr);
  f(*rec);
  item->UnlockRecord();
}

FILETIME Time(std::uint64_t v) {
  FILETIME t;
  t.dwLowDateTime = DWORD(v);
  t.dwHighDateTime = DWORD(v >> 32);
  return t;
}

class ControllerTest : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    foundation::ThreadLib::Init();
    BundledPlugInsSuite::SetUpTestSuite();
  }

  // The folder: two JPEGs, a text file, a sub-folder with a JPEG, and two shortcuts, one
  // to a file that is gone. Listed folder first, then the files by name.
  void SetUp() override {
    dir = picora::test::MakeTempDir("controller");
    fs::create_directory(dir / "album");
    WriteJpeg(dir / "album" / "inner.jpg", qRgb(0, 0, 255));
    WriteJpeg(dir / "beach.jpg", qRgb(255, 0, 0));
    WriteJpeg(dir / "city.jpg", qRgb(0, 255, 0));
    std::ofstream(dir / "notes.txt") << "a few words";
    WriteJpeg(dir / "gone.jpg", qRgb(1, 2, 3));
    WriteUrl(dir / "to gone.url", dir / "gone.jpg");
    fs::remove(dir / "gone.jpg");
    WriteUrl(dir / "to city.url", dir / "city.jpg");
    // Deleting in the folder refuses what the test names.
    refusing = std::make_shared<RefusingFolder>(dir.string());
    hub.SetFolder(dir.string(), refusing);
    for (const char* name : {"album", "beach.jpg", "city.jpg", "notes.txt", "to gone.url",
                             "to city.url", "album/inner.jpg"})
      items.push_back(hub.LookupItem((dir / name).string()));
    options = std::make_unique<app::COptions>(picora::test::MakeTempDir("opts").string());
    host = std::make_unique<TestHost>(&hub, options.get());
    controller = std::make_unique<Controller>(host.get());
    controller->StoreItems(items);
    list.SetOwnerData(true);
    controller->SetListCtrl(&list, nullptr);
    controller->ReloadKeepFocus();
  }

  std::vector<int> Selected() { return list.GetSelectedItems(); }
  void SelectOnly(std::initializer_list<int> indexes) {
    list.SetItemState(-1, 0, ui::LVIS_SELECTED);
    for (int i : indexes) list.SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  }
  void Focus(int index) { list.SetItemState(index, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED); }
  int Focused() { return list.GetNextItem(-1, ui::LVNI_FOCUSED); }

  fs::path dir;
  model_test::Hub hub;
  std::shared_ptr<RefusingFolder> refusing;
  CDirRefTable items;
  std::unique_ptr<app::COptions> options;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Controller> controller;
  ui::ListCtrl list;
};

enum : int { kAlbum, kBeach, kCity, kNotes, kToGone, kToCity, kInner };

}  // namespace

// ---------------------------------------------------------------- columns of a new window

TEST_F(ControllerTest, NewWindowGetsDefaultColumnsAndSecondControllerKeepsThem) {
  // The hub has no metadata manager: the window's catalog did not open.
  ASSERT_EQ(hub.GetMetadataManager(), nullptr);
  ASSERT_GT(controller->GetColumnCount(), 3);
  std::string title;
  ASSERT_TRUE(controller->GetColumnTitle(0, title));
  EXPECT_EQ(title, "檔案名稱");
  int sortColumn = -1;
  ASSERT_TRUE(controller->GetSortColumn(sortColumn));
  EXPECT_EQ(sortColumn, 0);
  std::vector<int> identity(std::size_t(controller->GetColumnCount()));
  for (std::size_t i = 0; i < identity.size(); ++i) identity[i] = int(i);
  EXPECT_EQ(controller->GetColumnOrder(), identity);
  for (int c = 0; c < controller->GetColumnCount(); ++c)
    EXPECT_EQ(controller->GetColumnWidth(c), 100);
  // Every column that names a default position stands at it.
  {
    auto group = options->GetFileListOptions();
    auto access = group.Access();
    browse::ColumnInfoTable columns;
    access.Get()->GetColumns(columns);
    CMetadataManager fields;
    browse::ColumnInfoTable defaults;
    defaults.ownsItems = 1;
    fields.BuildDefaultColumns(defaults);
    for (int i = 0; i < defaults.GetCount(); ++i) {
      const browse::ColumnInfo* d = defaults.GetAt(i);
      if (d->position < 0 || d->position >= columns.GetCount()) continue;
      EXPECT_EQ(columns.GetAt(d->position)->tag, d->tag) << "position " << d->position;
    }
  }
  EXPECT_GT(controller->GetTileEntryCount(), 0);
  EXPECT_GT(controller->GetThumbCaptionEntryCount(), 0);

  // The user's changes stand when a second list of the same window starts.
  controller->SetColumnWidth(1, 250);
  controller->SortByColumn(2);
  std::vector<int> changed = identity;
  std::swap(changed[0], changed[1]);
  controller->SetColumnOrder(changed);
  Controller second(host.get());
  EXPECT_EQ(second.GetColumnCount(), int(identity.size()));
  EXPECT_EQ(second.GetColumnWidth(1), 250);
  EXPECT_EQ(second.GetColumnOrder(), changed);
  ASSERT_TRUE(second.GetSortColumn(sortColumn));
  EXPECT_EQ(sortColumn, 2);
}

TEST_F(ControllerTest, SortColumnIsWithheldUntilTheUserSortsAgain) {
  int column = -1;
  controller->SetSortColumnWithheld(true);
  EXPECT_FALSE(controller->GetSortColumn(column));
  controller->SetSortReversed(true);
  EXPECT_TRUE(controller->GetSortColumn(column));
  EXPECT_TRUE(controller->IsSortReversed());
}

// ---------------------------------------------------------------- per-item answers

TEST_F(ControllerTest, ItemQuestionsOutsideTheTableAnswerNothing) {
  std::string text = "x";
  for (int index : {-1, 7, 1000}) {
    EXPECT_FALSE(controller->GetItemColumnText(index, 0, text)) << index;
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(controller->GetItemFieldText(index, 1, 4, text)) << index;
    EXPECT_FALSE(controller->CanRenameItem(index));
    EXPECT_FALSE(controller->IsItemFolder(index));
    EXPECT_FALSE(controller->GetInfoTipText(index, text));
    const SIZE size = controller->GetItemImageSize(index);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
  }
  EXPECT_FALSE(controller->GetItemColumnText(kBeach, controller->GetColumnCount(), text));
  ASSERT_TRUE(controller->GetItemColumnText(kBeach, 0, text));
  EXPECT_EQ(text, "beach.jpg");
}

TEST_F(ControllerTest, KindsOfItems) {
  struct Case {
    int item;
    bool folder, image, shortcut;
  };
  const Case cases[] = {{kAlbum, true, false, false},
                        {kBeach, false, true, false},
                        {kNotes, false, false, false},
                        {kToGone, false, false, true},
                        {kInner, false, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(controller->IsItemFolder(c.item), c.folder) << c.item;
    EXPECT_EQ(controller->IsItemImage(c.item), c.image) << c.item;
    EXPECT_EQ(controller->IsItemShortcut(c.item), c.shortcut) << c.item;
  }
  EXPECT_EQ(controller->GetItemCount(true), 7);
  EXPECT_EQ(controller->GetItemCount(false), 6);
}

// ---------------------------------------------------------------- selection

TEST_F(ControllerTest, SelectAllFilesDropsFoldersAndTakesEveryFile) {
  SelectOnly({kAlbum, kBeach});
  controller->SelectAllFiles();
  EXPECT_EQ(Selected(), (std::vector<int>{kBeach, kCity, kNotes, kToGone, kToCity, kInner}));
  controller->SelectAllImages();
  EXPECT_EQ(Selected(), (std::vector<int>{kBeach, kCity, kInner}));
  controller->InvertSelection();
  EXPECT_EQ(Selected(), (std::vector<int>{kAlbum, kNotes, kToGone, kToCity}));
  controller->SelectNone();
  EXPECT_TRUE(Selected().empty());
}

TEST_F(ControllerTest, SelectByRatingTakesExactlyThatRating) {
  SetRecord(items[kBeach], [](catalog::CDBAssetRec& r) {
    r.rating = 3;
    r.columnMask |= catalog::kAssetMaskRating;
  });
  SetRecord(items[kCity], [](catalog::CDBAssetRec& r) {
    r.rating = 5;
    r.columnMask |= catalog::kAssetMaskRating;
  });
  struct Case {
    int rating;
    std::vector<int> selected;
  };
  const Case cases[] = {
      {3, {kBeach}},
      // A shortcut has the rating of the picture it leads to, as its rating column shows.
      {5, {kCity, kToCity}},
      {-1, {kAlbum, kNotes, kToGone, kInner}},  // the unrated ones, rated ones dropped
      {4, {}},
  };
  for (const Case& c : cases) {
    SelectOnly({kBeach, kCity});
    controller->SelectByRating(c.rating);
    EXPECT_EQ(Selected(), c.selected) << "rating " << c.rating;
  }
}

TEST_F(ControllerTest, NextAndPreviousStopAtTheEnds) {
  struct Case {
    int focus;
    bool next;
    int focusAfter;
    std::vector<int> selectedAfter;
  };
  const Case cases[] = {
      {kInner, true, kInner, {kNotes}},   // the last item: nothing changes
      {kAlbum, false, kAlbum, {kNotes}},  // the first item: nothing changes
      {kCity, true, kNotes, {kNotes}},
      {kCity, false, kBeach, {kBeach}},
  };
  for (const Case& c : cases) {
    SelectOnly({kNotes});
    Focus(c.focus);
    EXPECT_EQ(controller->IsLastFocused(), c.focus == kInner);
    EXPECT_EQ(controller->IsFirstFocused(), c.focus == kAlbum);
    if (c.next)
      controller->SelectNext();
    else
      controller->SelectPrevious();
    EXPECT_EQ(Focused(), c.focusAfter) << c.focus;
    EXPECT_EQ(Selected(), c.selectedAfter) << c.focus;
  }
}

TEST_F(ControllerTest, SelectItemsByIdFocusesTheFirstFound) {
  SelectOnly({kAlbum});
  controller->SelectItemsById({items[kCity]->GetSerial(), -5, items[kBeach]->GetSerial()});
  EXPECT_EQ(Selected(), (std::vector<int>{kBeach, kCity}));
  EXPECT_EQ(Focused(), kCity);
  // An id map rebuilt after the table changed finds the items at their new places.
  CDirRefTable reversed(items.rbegin(), items.rend());
  controller->StoreItems(reversed);
  controller->ReloadKeepFocus();
  controller->SelectItemsById({items[kBeach]->GetSerial()});
  EXPECT_EQ(Selected(), (std::vector<int>{int(items.size()) - 1 - kBeach}));
}

TEST_F(ControllerTest, ReloadKeepsTheSelectedItemsWhereverTheyMove) {
  SelectOnly({kBeach, kNotes});
  CDirRefTable reversed(items.rbegin(), items.rend());
  controller->StoreItems(reversed);
  controller->ReloadKeepSelection();
  const int n = int(items.size());
  EXPECT_EQ(Selected(), (std::vector<int>{n - 1 - kNotes, n - 1 - kBeach}));
}

// Lists that collect items (scanned files, a phone's new pictures) add them at the end and
// take the selected ones out again, the focus staying where it was.
TEST_F(ControllerTest, AddedItemsComeAtTheEndAndTheSelectedOnesGoOut) {
  const int n = int(items.size());
  Focus(kCity);
  controller->AddItemsAndReload({items[kBeach], items[kNotes]});
  ASSERT_EQ(controller->GetItemCount(true), n + 2);
  EXPECT_EQ(list.GetItemCount(), n + 2);
  EXPECT_EQ(controller->GetItem(n), items[kBeach]) << "an item held already comes again";
  EXPECT_EQ(controller->GetItem(n + 1), items[kNotes]);
  EXPECT_EQ(Focused(), kCity);

  SelectOnly({kAlbum, kCity, n + 1});
  controller->RemoveSelectedItems();
  ASSERT_EQ(controller->GetItemCount(true), n - 1);
  EXPECT_EQ(controller->GetItem(0), items[kBeach]);
  EXPECT_EQ(controller->GetItem(1), items[kNotes]);
  EXPECT_EQ(controller->GetItem(n - 2), items[kBeach]);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Focused(), kCity) << "the focus keeps its place";
  // Nothing selected: nothing goes; the last items gone: the focus moves onto the last.
  controller->RemoveSelectedItems();
  EXPECT_EQ(controller->GetItemCount(true), n - 1);
  SelectOnly({n - 3, n - 2});
  list.SetItemState(-1, 0, ui::LVIS_FOCUSED);
  Focus(n - 2);
  controller->RemoveSelectedItems();
  EXPECT_EQ(controller->GetItemCount(true), n - 3);
  EXPECT_EQ(Focused(), n - 4);
}

TEST_F(ControllerTest, SelectItemsOfFolderDateRangeAndCategories) {
  // The items were catalogued: each knows its folder's record.
  for (const auto& item : items) item->GetFolderId();
  controller->SelectItemsOfFolder(items[kAlbum]);
  EXPECT_EQ(Selected(), (std::vector<int>{kInner}));

  // The calendar's date field is the catalog date unless the options say otherwise; the
  // window's catalog types it as a date.
  CMetadataManager metadata(&hub, nullptr);
  metadata.GetField(2, 18)->SetType(kMetaDateTime);
  hub.metadata = &metadata;
  const std::uint64_t day = 864000000000ull, base = 133000000000000000ull;
  const std::pair<int, std::uint64_t> dates[] = {
      {kBeach, base}, {kCity, base + 2 * day}, {kNotes, base + 5 * day}};
  for (const auto& [index, when] : dates)
    SetRecord(items[std::size_t(index)], [when = when](catalog::CDBAssetRec& r) {
      r.zavDate = Time(when);
      r.MarkLoaded(catalog::kAssetMaskZavDate);
    });
  struct Range {
    std::uint64_t start, end;
    std::vector<int> selected;
  };
  // The shortcut to the city picture carries its target's catalog date.
  const Range ranges[] = {{base, base + 2 * day, {kBeach, kCity, kToCity}},
                          {base + 1, base + 2 * day - 1, {}},
                          {base + 5 * day, base + 5 * day, {kNotes}}};
  for (const Range& r : ranges) {
    controller->SelectItemsInDateRange({Time(r.start), Time(r.end)});
    EXPECT_EQ(Selected(), r.selected) << r.start - base;
  }
  hub.metadata = nullptr;

  controller->inCategory = {items[kCity], items[kInner]};
  SelectOnly({kAlbum});
  controller->SelectItemsInCategories({}, 0);  // no categories: nothing asked, nothing changed
  EXPECT_EQ(controller->categoryAsks, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{kAlbum}));
  controller->categoriesAnswer = false;  // the catalog failed: the selection stays
  controller->SelectItemsInCategories({7}, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{kAlbum}));
  controller->categoriesAnswer = true;
  controller->SelectItemsInCategories({7}, 0);
  EXPECT_EQ(Selected(), (std::vector<int>{kCity, kInner}));
}

// ---------------------------------------------------------------- the info tip

TEST_F(ControllerTest, InfoTipLines) {
  const std::string name = "檔案名稱: ", size = "大小: ";
  std::string tip;
  // A shortcut whose target is gone names itself; one that resolves names its target,
  // after the shortcut line.
  ASSERT_TRUE(controller->GetInfoTipText(kToGone, tip));
  EXPECT_EQ(tip.substr(0, tip.find('\n')), name + items[kToGone]->GetDisplayName());
  EXPECT_EQ(tip.find(dir.string()), std::string::npos) << tip;
  ASSERT_TRUE(controller->GetInfoTipText(kToCity, tip));
  EXPECT_EQ(tip.rfind(resources::LoadString(1343) + name + (dir / "city.jpg").string(), 0), 0u)
      << tip;

  // One folder browsed: names; several: full paths. A folder has no size line.
  ASSERT_TRUE(controller->GetInfoTipText(kAlbum, tip));
  EXPECT_EQ(tip, name + "album");
  host->filter.folders = 2;
  ASSERT_TRUE(controller->GetInfoTipText(kAlbum, tip));
  EXPECT_EQ(tip, name + (dir / "album").string());
  host->filter.folders = 1;
  ASSERT_TRUE(controller->GetInfoTipText(kNotes, tip));
  EXPECT_NE(tip.find("\n" + size), std::string::npos) << tip;

  // Captions: up to 80 characters whole, longer ones cut to 79 and marked.
  struct Case {
    std::string caption, shown;
  };
  const std::string w80(80, 'w'), w81(81, 'w');
  std::string han80, han79;
  for (int i = 0; i < 80; ++i) han80 += "字";
  for (int i = 0; i < 79; ++i) han79 += "字";
  const Case cases[] = {
      {w80, w80}, {w81, w81.substr(0, 79) + "..."}, {han80, han80}, {han80 + "字", han79 + "..."}};
  for (const Case& c : cases) {
    SetRecord(items[kBeach], [&](catalog::CDBAssetRec& r) {
      r.caption = c.caption;
      r.columnMask |= catalog::kAssetMaskCaption;
    });
    ASSERT_TRUE(controller->GetInfoTipText(kBeach, tip));
    const std::string last = tip.substr(tip.rfind('\n') + 1);
    EXPECT_EQ(last, "標題: " + c.shown) << c.caption.size();
  }
}

// ---------------------------------------------------------------- the context menu

TEST(ContextMenuChoice, ModifierInvertsTheDefault) {
  struct Case {
    bool shift, f10, ctrl, appsFirst, apps;
  };
  const Case cases[] = {
      {false, false, false, false, false},
      {false, false, false, true, true},
      {false, false, true, false, true},
      {false, false, true, true, false},
      {true, false, false, false, true},
      {true, true, false, false, false},  // Shift+F10 is the menu key
      {true, true, true, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileListControllerBase::UsesApplicationMenu(c.shift, c.f10, c.ctrl, c.appsFirst),
              c.apps)
        << c.shift << c.f10 << c.ctrl << c.appsFirst;
}

TEST_F(ControllerTest, OwnMenuSubMenuFollowsTheSelection) {
  struct Case {
    std::vector<int> selected;
    int hit, subMenu;
  };
  const Case cases[] = {
      {{}, kBeach, 2},
      {{kAlbum}, kAlbum, 1},
      {{kNotes}, kNotes, 3},
      {{kBeach}, kBeach, 0},
      {{kBeach}, -1, 0},
      {{kBeach}, kAlbum, 1},  // one item: the item under the point decides
      {{kBeach, kAlbum}, kBeach, 1},
      {{kBeach, kNotes}, kBeach, 3},
      {{kBeach, kCity}, kNotes, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(controller->ChooseContextSubMenu(c.selected, c.hit), c.subMenu)
        << c.selected.size() << " hit " << c.hit;
}

TEST_F(ControllerTest, ApplicationMenuListsTheAppsOfEveryFilesType) {
  if (!picora::test::InFreshProcess()) return;
  // A private applications folder with one viewer for JPEG and one for plain text.
  const fs::path data = picora::test::MakeTempDir("xdg");
  fs::create_directories(data / "applications");
  std::ofstream(data / "applications" / "viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %F\nMimeType=image/jpeg;\n";
  std::ofstream(data / "applications" / "editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %F\nMimeType=text/plain;\n";
  std::ofstream(data / "applications" / "mimeinfo.cache")
      << "[MIME Cache]\nimage/jpeg=viewer.desktop;\ntext/plain=editor.desktop;\n";
  // The system's folders stay: the MIME database lives there, and so may other
  // applications, so the test looks only for its own two.
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((data / "config").string()));
  auto names = [](QMenu* menu) {
    std::set<std::string> out;
    if (menu)
      for (QAction* a : menu->actions())
        if (a->text() == "Viewer" || a->text() == "Editor") out.insert(a->text().toStdString());
    delete menu;
    return out;
  };
  const std::string beach = (dir / "beach.jpg").string(), city = (dir / "city.jpg").string(),
                    notes = (dir / "notes.txt").string();
  using Names = std::set<std::string>;
  EXPECT_EQ(names(CFileListControllerBase::BuildApplicationMenu({beach, city}, nullptr)),
            Names{"Viewer"});
  EXPECT_EQ(names(CFileListControllerBase::BuildApplicationMenu({notes}, nullptr)),
            Names{"Editor"});
  // Neither opens both kinds.
  EXPECT_EQ(names(CFileListControllerBase::BuildApplicationMenu({beach, notes}, nullptr)), Names{});
  qputenv("XDG_DATA_HOME", oldHome);
  qputenv("XDG_CONFIG_HOME", oldConfig);
}

// ---------------------------------------------------------------- deleting

TEST_F(ControllerTest, DeleteRemovesFromScopeOnlyWhatIsGone) {
  const auto& folder = refusing;
  folder->refused = {"city.jpg"};
  const CDirRefTable doomed = {items[kBeach], items[kCity]};
  ASSERT_EQ(doomed[0]->GetParentFolder(), folder);

  struct Case {
    bool shift, ctrl;
    DWORD flags;
  };
  // The folder calls it done, but a file is still there: a partial delete, told by name.
  std::string partly;
  auto quiet = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    partly = r.text;
    return ui::IDOK;
  });
  EXPECT_EQ(controller->DeleteItems(doomed), kFileOperationPartly);
  EXPECT_EQ(partly, resources::LoadString(1491) + "\n\n\"city.jpg\"");
  EXPECT_EQ(host->removed, std::vector<std::string>{(dir / "beach.jpg").string()});
  EXPECT_TRUE(fs::exists(dir / "city.jpg"));
  EXPECT_EQ(folder->lastFlags, FileOperationFlags::NoRemoveNotification);

  // Shift deletes past the trash, Ctrl asks nothing.
  const Case cases[] = {
      {true, false,
       FileOperationFlags::NoRemoveNotification | FileOperationFlags::DeletePermanently},
      {false, true,
       FileOperationFlags::NoRemoveNotification | FileOperationFlags::NoConfirmFiles |
           FileOperationFlags::NoConfirmFolders},
  };
  for (const Case& c : cases) {
    controller->shift = c.shift;
    controller->ctrl = c.ctrl;
    controller->DeleteItems({doomed[1]});
    EXPECT_EQ(folder->lastFlags, c.flags);
  }
  ui::SetMessageBoxHook(quiet);

  // A failure is told; nothing leaves the scope.
  host->removed.clear();
  folder->answer = -1;
  std::string told;
  const auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    told = r.text;
    return ui::IDOK;
  });
  EXPECT_EQ(controller->DeleteItems({doomed[1]}), -1);
  ui::SetMessageBoxHook(previous);
  EXPECT_EQ(told, resources::LoadString(1491));
  EXPECT_TRUE(host->removed.empty());
}

TEST_F(ControllerTest, RenameRunsThroughTheFolderWithTheWatchPaused) {
  struct Case {
    bool confirmReadOnly;
    DWORD flags;
  };
  const Case cases[] = {
      {true, FileOperationFlags::WarnOnExtensionChange},
      {false, FileOperationFlags::WarnOnExtensionChange | FileOperationFlags::NoConfirmReadOnly},
  };
  std::string name = "beach.jpg";
  for (const Case& c : cases) {
    options->GetFileOperationOptions().Access()->confirmReadOnly = c.confirmReadOnly ? 1 : 0;
    host->watch.clear();
    const std::string next = name == "beach.jpg" ? "shore.jpg" : "beach.jpg";
    EXPECT_EQ(controller->RenameItem(kBeach, next), 0);
    EXPECT_EQ(refusing->lastOperation, FileOperationKind::Rename);
    EXPECT_EQ(refusing->lastFlags, c.flags);
    EXPECT_EQ(host->watch, "stop start ");
    EXPECT_TRUE(fs::exists(dir / next));
    // The hub is told of the rename by the real folder; this one leaves the item as it was.
    fs::rename(dir / next, dir / name);
  }
  EXPECT_EQ(controller->RenameItem(99, "x.jpg"), -1);
}

// ---------------------------------------------------------------- the insert mark

TEST(InsertMark, SitsBetweenItemsOrAfterTheLast) {
  const RECT row{0, 40, 200, 60};
  struct Case {
    const char* name;
    int index, count, view;
    std::vector<RECT> marks;
  };
  const Case cases[] = {
      {"details, before",
       3,
       10,
       ui::LVS_REPORT,
       {{2, 39, 198, 41}, {0, 38, 2, 42}, {198, 38, 200, 42}}},
      {"details, after the last row",
       10,
       10,
       ui::LVS_REPORT,
       {{2, 59, 198, 61}, {0, 58, 2, 62}, {198, 58, 200, 62}}},
      {"tiles, after",
       4,
       4,
       ui::LV_VIEW_TILE,
       {{199, 40, 201, 60}, {198, 38, 202, 40}, {198, 60, 202, 62}}},
      {"icons, before (spacing 120)",
       2,
       5,
       ui::LVS_ICON,
       {{40, 40, 42, 60}, {39, 38, 43, 40}, {39, 60, 43, 62}}},
      {"empty list", 0, 0, ui::LVS_REPORT, {}},
      {"no item", -1, 5, ui::LVS_REPORT, {}},
  };
  for (const Case& c : cases) {
    const auto marks =
        CFileListControllerBase::ComputeInsertMark(c.index, c.count, c.view, row, 120);
    ASSERT_EQ(marks.size(), c.marks.size()) << c.name;
    for (std::size_t i = 0; i < marks.size(); ++i) {
      EXPECT_EQ(marks[i].left, c.marks[i].left) << c.name << " " << i;
      EXPECT_EQ(marks[i].top, c.marks[i].top) << c.name << " " << i;
      EXPECT_EQ(marks[i].right, c.marks[i].right) << c.name << " " << i;
      EXPECT_EQ(marks[i].bottom, c.marks[i].bottom) << c.name << " " << i;
    }
  }
}

// ---------------------------------------------------------------- the fetch thread

TEST_F(ControllerTest, TableChangesWhileTheThreadWalksAndTheControllerGoes) {
  // The thread reads the table while the window thread replaces it; the controller then
  // goes with a walk in flight. The thread sanitizer sees the races this may hide; without
  // it the list still holds the last table set, and the thread has ended with its controller.
  const DWORD thread = controller->GetFetchThreadId();
  ASSERT_NE(thread, 0u);
  ASSERT_NE(foundation::ThreadLib::GetThreadState(thread), -1);
  CDirRefTable many;
  for (int i = 0; i < 200; ++i) many.push_back(items[std::size_t(i) % items.size()]);
  for (int round = 0; round < 20; ++round) {
    controller->StoreItems(round % 2 ? many : items);
    controller->QueueThumbnailRequest(0, 150, 5, 4);
    controller->RebuildIdMap();
  }
  EXPECT_EQ(controller->GetItems(), many);
  EXPECT_EQ(controller->GetItem(199), items[199 % items.size()]);
  EXPECT_EQ(controller->GetItem(200), nullptr);
  controller.reset();
  EXPECT_EQ(foundation::ThreadLib::GetThreadState(thread), -1)
      << "the fetch thread outlived its list";
}

// ---------------------------------------------------------------- drop effects

TEST_F(ControllerTest, DropEffectsFollowTargetPathsAndKeys) {
  const std::string album = (dir / "album").string();
  struct Allowed {
    const char* name;
    int target;
    std::vector<std::string> dropped;
    DWORD allowed;
  };
  const Allowed allowedCases[] = {
      {"a file into a folder", kAlbum, {(dir / "beach.jpg").string()}, 7},
      {"already there", kAlbum, {(dir / "album" / "inner.jpg").string()}, 0},
      {"a folder onto itself", kAlbum, {album + "/"}, 0},
      {"a folder into its own sub-folder", kAlbum, {dir.string()}, ui::DROPEFFECT_LINK},
      {"nothing dropped", kAlbum, {}, 0},
      {"onto a file that is no program", kNotes, {(dir / "beach.jpg").string()}, 0},
  };
  for (const Allowed& c : allowedCases) {
    controller->SetDroppedFiles(c.dropped);
    EXPECT_EQ(controller->GetAllowedEffects(items[std::size_t(c.target)], 7), c.allowed) << c.name;
  }
  controller->SetDroppedFiles({(dir / "beach.jpg").string()});
  EXPECT_EQ(controller->GetAllowedEffects(items[kAlbum], ui::DROPEFFECT_COPY), ui::DROPEFFECT_COPY);
  // A program is an executable file here, whatever its name.
  std::ofstream(dir / "tool.sh") << "#!/bin/sh\n";
  fs::permissions(dir / "tool.sh", fs::perms::owner_all);
  EXPECT_EQ(controller->GetAllowedEffects(hub.LookupItem((dir / "tool.sh").string()), 7),
            ui::DROPEFFECT_COPY);
  EXPECT_EQ(controller->GetAllowedEffects(hub.LookupItem((dir / "tool.exe").string()), 7), 0u);
  EXPECT_EQ(controller->GetAllowedEffects(nullptr, 7), 0u);

  struct Choice {
    DWORD allowed, keys, effect;
  };
  const Choice choices[] = {
      {7, 0, ui::DROPEFFECT_MOVE},  // one file system: a move
      {7, kDragControl, ui::DROPEFFECT_COPY},
      {7, kDragShift, ui::DROPEFFECT_MOVE},
      {7, kDragControl | kDragShift, ui::DROPEFFECT_LINK},
      {7, kDragAlt, ui::DROPEFFECT_LINK},
      {ui::DROPEFFECT_COPY, kDragShift, ui::DROPEFFECT_COPY},
      {ui::DROPEFFECT_LINK, 0, ui::DROPEFFECT_LINK},
      {ui::DROPEFFECT_MOVE | ui::DROPEFFECT_LINK, kDragControl, ui::DROPEFFECT_MOVE},
      {0, 0, 0},
  };
  for (const Choice& c : choices)
    EXPECT_EQ(controller->ChooseEffect(items[kAlbum], c.allowed, c.keys), c.effect)
        << c.allowed << " keys " << c.keys;
  EXPECT_EQ(controller->ChooseEffect(nullptr, 7, 0), 0u);
}

// ---------------------------------------------------------------- a list in the user's order

TEST_F(ControllerTest, TheSelectionMovesUpDownAndToARowAsEveryReorderableListMovesIt) {
  const CDirRefTable five(items.begin(), items.begin() + 5);
  for (const picora::test::ReorderCase& c : picora::test::ReorderCases()) {
    controller->StoreItems(five);
    controller->ReloadKeepFocus();
    picora::test::RunReorderCase(c, *controller, list, five);
  }
  // A list that reorders appends what it is given; any other shows exactly it.
  controller->StoreItems(CDirRefTable(items.begin(), items.begin() + 2));
  controller->SetItems(CDirRefTable{items[kNotes]});
  EXPECT_EQ(controller->GetItems(), CDirRefTable{items[kNotes]});
  controller->SetReorderable(true);
  controller->SetItems(CDirRefTable{items[kInner]});
  EXPECT_EQ(controller->GetItems(), (CDirRefTable{items[kNotes], items[kInner]}));
  // Removing the selection leaves the focus at its row.
  controller->SetItems(CDirRefTable{items[kBeach], items[kCity]});
  SelectOnly({0, 2});
  Focus(2);
  controller->RemoveSelectedItems();
  EXPECT_EQ(controller->GetItems(), (CDirRefTable{items[kInner], items[kCity]}));
  EXPECT_EQ(Focused(), 1);
}
