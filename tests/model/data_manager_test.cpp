// The per-window data hub over real files: one item per normalised path while someone holds
// it, moves and removals of whole folder trees at component boundaries, the first window's
// catalog opening and the file operations' messages.
#include "model/data_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "frames/browser.h"
#include "item_doubles.h"
#include "model/db_notification_handlers.h"
#include "model/file_folder.h"
#include "model/file_operation_request.h"
#include "platform/messages.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace fs = std::filesystem;

namespace {

// A window that records what the hub tells it.
class RecordingWindow : public IBrowser {
 public:
  // The getters answer null, so a hub call that went through the window for its options or frame
  // would find nothing; these tests exercise the two notifications and the handler hand-over.
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  // One table is kept per call, so changed.size() counts the notifications and changed[0].size()
  // the items told together; the rename test checks both.
  void ItemsChanged(const CDirRefTable& items) override { changed.push_back(items); }
  void RemoveFoldersFromScope(const std::vector<std::string>& paths) override {
    removed.push_back(paths);
  }
  // A null pointer is recorded like any other, which lets a test tell "called with null" from "not
  // called at all". The handlers are not owned here.
  void SetNotificationHandlers(CDBNotificationHandlers* given) override {
    handlerCalls.push_back(given);
  }
  std::vector<CDirRefTable> changed;
  std::vector<std::vector<std::string>> removed;
  std::vector<CDBNotificationHandlers*> handlerCalls;
};

// Restores the process-wide service table and host slot a test changes.
struct HubGlobals {
  // The table is copied whole, so later assignments to the live one leave the saved copy alone.
  // Declare this before the first change, and before the hubs: locals die in reverse order, so the
  // old services come back after the hubs are gone.
  HubGlobals() : services(DataManagerServices()), host(DataManagerHostSlot()) {}
  ~HubGlobals() {
    DataManagerServices() = services;
    DataManagerHostSlot() = host;
  }
  DataManagerServiceTable services;
  DataManagerHost* host;
};

// Makes the missing parent folders too, so a test can name a deep file in an empty folder. The
// stream is a temporary: it is closed at the end of its statement, so the file is on the disk when
// the function returns.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::string P(const fs::path& path) {
  return path.string();
}

// ---------------------------------------------------------------- keys

struct KeyCase {
  const char* first;
  const char* second;
  bool same;
};

// Asks one hub for both spellings of each pair and compares the item pointers, so the rule for
// keys is tested through its effect and not by looking at a key.
TEST(DataManagerKeys, PathsNameOneItemExactlyWhenTheirKeysAgree) {
  DataManager hub("");
  const KeyCase cases[] = {
      {"/p", "/p/", true},       // one trailing separator goes
      {"/p", "/P", false},       // file names keep their case
      {"/", "/", true},          // the root keeps its separator
      {"/p/q", "/p/q/", true},   //
      {"/p/q", "/p//q", false},  // only one trailing separator is dropped, nothing else
      {"Offline Media", "Offline Media/", true},
  };
  for (const KeyCase& c : cases) {
    // Both handles stay alive until the comparison. If the first were released early, its item
    // would die and the second could be built at the same address, making two different items look
    // the same.
    DirEntryRefCountPtr a = hub.GetItem(c.first);
    DirEntryRefCountPtr b = hub.GetItem(c.second);
    ASSERT_TRUE(a && b) << c.first << " | " << c.second;
    EXPECT_EQ(a.get() == b.get(), c.same) << c.first << " | " << c.second;
  }
}

TEST(DataManagerKeys, UnusablePathsGiveNoItem) {
  DataManager hub("");
  // The slash and kMaxItemPath - 2 letters make kMaxItemPath - 1 characters, the longest path
  // accepted; one letter more reaches kMaxItemPath and is refused.
  const std::string longest = "/" + std::string(DataManager::kMaxItemPath - 2, 'a');
  EXPECT_TRUE(hub.GetItem(longest));
  EXPECT_FALSE(hub.GetItem(longest + "a"));
  EXPECT_FALSE(hub.GetItem(""));

  const fs::path dir = picora::test::MakeTempDir("hubcheck");
  DirEntryRefCountPtr item;
  // The check tests absolute paths only.
  EXPECT_FALSE(hub.GetItem(item, P(dir / "missing"), nullptr, {}, true, nullptr));
  // The same missing path gets an item once the check is off, so the refusal above comes from
  // looking at the disk and not from the form of the path.
  EXPECT_TRUE(hub.GetItem(item, P(dir / "missing"), nullptr, {}, false, nullptr));
  EXPECT_TRUE(hub.GetItem(item, P(dir), nullptr, {}, true, nullptr));
  EXPECT_TRUE(hub.GetItem(item, "Offline Media", nullptr, {}, true, nullptr));
}

TEST(DataManagerKeys, TheNameOfTheComputerFolderStandsForItsPathWhenChecked) {
  // The special folders are set up before their names are asked for; the assertion on the name
  // keeps the test from going on with an empty one, which the hub would refuse anyway.
  CFileFolder::InitSpecialFolders();
  std::string name, path;
  CFileFolder::GetMyComputerNames(name, path);
  ASSERT_FALSE(name.empty());
  DataManager hub("");
  // This handle is held across the lookup by name, so that lookup has a living item to find and
  // the pointers can be compared.
  DirEntryRefCountPtr computer = hub.GetItem(path);
  DirEntryRefCountPtr byName;
  ASSERT_TRUE(hub.GetItem(byName, name, nullptr, {}, true, nullptr));
  EXPECT_EQ(byName.get(), computer.get());
}

TEST(DataManagerKeys, AnItemLivesExactlyAsLongAsAHandle) {
  DataManager hub("");
  // Counted before the first lookup, so the check at the end asks for a return to the starting
  // count and does not assume that a new hub is empty.
  const std::size_t before = hub.CachedItemCount();
  DirEntryRefCountPtr first = hub.GetItem("/hub/live");
  // A weak pointer adds no owner. That it expires after the reset shows that the hub's own entry
  // does not keep the item alive.
  std::weak_ptr<CDirEntry> watch = first;
  // A later item may be given the same address as the dead one, so the serial number, not the
  // pointer, shows that the last lookup made a new item.
  const std::int32_t serial = first->GetSerial();
  EXPECT_EQ(hub.GetItem("/hub/live/").get(), first.get());
  EXPECT_TRUE(hub.IsItemCached("/hub/live"));
  first.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(hub.IsItemCached("/hub/live"));
  EXPECT_EQ(hub.CachedItemCount(), before);
  EXPECT_NE(hub.GetItem("/hub/live")->GetSerial(), serial);
}

TEST(DataManagerKeys, ItemsHeldPastTheHubOutliveItSafely) {
  DirEntryRefCountPtr kept;
  {
    DataManager hub("");
    kept = hub.GetItem("/hub/kept");
  }
  EXPECT_EQ(kept->GetPath(), "/hub/kept");
  // The last release happens after the hub's destructor has run, so an item's end must not reach
  // back into its hub.
  kept.reset();
}

TEST(DataManagerKeys, AnAssetRecordOfAnUnusablePathIsRefusedAndAnExistingItemTakesItsValues) {
  DataManager hub("");
  auto tooLong = std::make_unique<catalog::CDBAssetRec>();
  // With the slash this is kMaxItemPath + 1 characters, two more than the longest path accepted.
  tooLong->fullPath = "/" + std::string(DataManager::kMaxItemPath, 'a');
  EXPECT_FALSE(hub.GetItemForAsset(std::move(tooLong), nullptr, {}));  // freed, not leaked (asan)
  EXPECT_FALSE(hub.GetItemForAsset(nullptr, nullptr, {}));

  auto record = std::make_unique<catalog::CDBAssetRec>();
  // The trailing slash is deliberate: the item must report the path without it, and the second
  // record, spelled without the slash, must lead to the same item while the first handle is held.
  record->fullPath = "/hub/asset.jpg/";
  record->name = "asset.jpg";
  DirEntryRefCountPtr item = hub.GetItemForAsset(std::move(record), nullptr, {});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetPath(), "/hub/asset.jpg");
  auto again = std::make_unique<catalog::CDBAssetRec>();
  again->fullPath = "/hub/asset.jpg";
  again->name = "asset.jpg";
  EXPECT_EQ(hub.GetItemForAsset(std::move(again), nullptr, {}).get(), item.get());
}

// ---------------------------------------------------------------- threads

TEST(DataManagerThreads, EightThreadsShareOneItemPerPath) {
  // Eight threads look up, copy and release handles on the same 1000 paths at random, so that
  // items are often made and destroyed while another thread asks for the same path.
  DataManager hub("");
  constexpr int kPaths = 1000;
  std::vector<std::string> paths;
  for (int i = 0; i < kPaths; ++i) paths.push_back("/hub/threads/" + std::to_string(i));
  std::atomic<bool> stop{false};
  std::atomic<int> mismatches{0};
  std::atomic<long> lookups{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own generator and seed (1 for thread 0, 7920 for thread 1), so the
      // threads take different paths through the list, and the same sequences come up in every
      // run.
      std::mt19937 random(std::uint32_t(t) * 7919u + 1u);
      // Sixteen slots a thread keep at most 128 handles between rounds, far fewer than the 1000
      // paths, so lookups meet both living items and paths whose item has gone.
      std::vector<DirEntryRefCountPtr> held(16);
      while (!stop.load(std::memory_order_relaxed)) {
        const std::string& path = paths[random() % kPaths];
        DirEntryRefCountPtr item = hub.GetItem(path);
        // While this handle lives, every lookup of the path answers the same item.
        if (!item || hub.GetItem(path + "/").get() != item.get() || item->GetPath() != path)
          mismatches.fetch_add(1);
        DirEntryRefCountPtr copy = item;  // copies and releases on all threads
        // Overwriting a slot releases the handle it held, which may be the last one of its item;
        // the reset below does the same without a replacement.
        held[random() % held.size()] = std::move(copy);
        if (random() % 4 == 0) held[random() % held.size()].reset();
        lookups.fetch_add(1, std::memory_order_relaxed);
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(2));
  stop = true;
  // Joining also ends each thread's held vector. Only after that are no handles left, which the
  // check for leftover entries below depends on.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // A floor of about 1000 rounds a thread, so the test cannot pass on threads that hardly ran.
  EXPECT_GT(lookups.load(), 8000);
  // Every item went with its last handle, and so did its entry.
  for (const std::string& path : paths) EXPECT_FALSE(hub.IsItemCached(path)) << path;
}

// ---------------------------------------------------------------- renames and removals

struct DataManagerTree : ::testing::Test {
  void SetUp() override {
    root = picora::test::MakeTempDir("hubtree");
    hub.SetHostWindow(&window);
  }
  // Items know they are folders through their parent folder.
  DirEntryRefCountPtr Item(const fs::path& path) {
    DirEntryRefCountPtr out;
    // The disk check is off, so an item can also be had for a path that does not exist. Asking
    // again for a path whose item is held gives that same item, which the tests use to see what a
    // path now leads to.
    hub.GetItem(out, P(path), nullptr,
                std::make_shared<model_test::FsFolder>(P(path.parent_path())), false, nullptr);
    return out;
  }
  fs::path root;
  DataManager hub{""};
  RecordingWindow window;
};

TEST_F(DataManagerTree, RenamingAFolderMovesEveryItemBelowItAndNothingBeside) {
  // The sibling folder "ab" begins with the same letters as "a". Comparing paths as plain strings
  // would take it along; the match has to end at a separator.
  const fs::path a = root / "t" / "a";
  Touch(a / "b" / "c" / "d.jpg");
  Touch(root / "t" / "ab" / "e.jpg");
  // The old folder's path reappears inside another path: not below it.
  const fs::path echo = root / "x" / P(a).substr(1) / "b";
  fs::create_directories(echo);

  DirEntryRefCountPtr folder = Item(a);
  // The handles must be held through the rename: an item nobody holds has no entry in the hub, and
  // there would be nothing to move.
  std::vector<DirEntryRefCountPtr> below = {Item(a / "b"), Item(a / "b" / "c"),
                                            Item(a / "b" / "c" / "d.jpg")};
  DirEntryRefCountPtr sibling = Item(root / "t" / "ab");
  DirEntryRefCountPtr siblingFile = Item(root / "t" / "ab" / "e.jpg");
  DirEntryRefCountPtr echoed = Item(echo);

  const fs::path z = root / "t" / "z";
  // The disk is changed first and the hub told afterwards, so the new paths exist by the time the
  // hub gives them to its items.
  fs::rename(a, z);
  EXPECT_EQ(hub.OnItemRenamed(folder, P(a), "z", P(z), nullptr, true, true), 1);

  EXPECT_EQ(folder->GetPath(), P(z));
  EXPECT_EQ(below[0]->GetPath(), P(z / "b"));
  EXPECT_EQ(below[1]->GetPath(), P(z / "b" / "c"));
  EXPECT_EQ(below[2]->GetPath(), P(z / "b" / "c" / "d.jpg"));
  EXPECT_EQ(Item(z / "b" / "c" / "d.jpg").get(), below[2].get());
  // Besides the items' own paths their keys must have moved: the old path no longer finds
  // anything, while the new one, asked above, finds the old item.
  EXPECT_FALSE(hub.IsItemCached(P(a / "b")));
  EXPECT_EQ(sibling->GetPath(), P(root / "t" / "ab"));
  EXPECT_EQ(siblingFile->GetPath(), P(root / "t" / "ab" / "e.jpg"));
  EXPECT_EQ(echoed->GetPath(), P(echo));
  EXPECT_EQ(Item(echo).get(), echoed.get());
  ASSERT_EQ(window.changed.size(), 1u);
  // The folder and the three items below it, all in a single notification.
  EXPECT_EQ(window.changed[0].size(), 4u);
}

TEST_F(DataManagerTree, ReKeyingOntoAnOccupiedPathForgetsTheOccupant) {
  Touch(root / "old.jpg");
  Touch(root / "new.jpg");
  // Both handles are held while the key changes hands, so two living items claim new.jpg. The
  // moved one must win it, and keep it after the other is released.
  DirEntryRefCountPtr occupant = Item(root / "new.jpg");
  DirEntryRefCountPtr moved = Item(root / "old.jpg");
  fs::rename(root / "old.jpg", root / "new.jpg");  // replaces the occupant's file
  hub.UpdateItemPath(moved, P(root / "old.jpg"), P(root / "new.jpg"), nullptr);
  EXPECT_EQ(Item(root / "new.jpg").get(), moved.get());
  // The occupant's last release must not drop the moved item's entry.
  occupant.reset();
  EXPECT_EQ(Item(root / "new.jpg").get(), moved.get());
  EXPECT_FALSE(hub.IsItemCached(P(root / "old.jpg")));
}

TEST_F(DataManagerTree, RemovingAFolderForgetsWhatIsBelowItAndTellsEachPathOnce) {
  const fs::path f = root / "f";
  Touch(f / "a.jpg");
  Touch(f / "g" / "b.jpg");
  // The names fx.jpg and f2 begin with the removed folder's name but lie beside it, so they must
  // stay in the hub.
  Touch(root / "fx.jpg");
  fs::create_directories(root / "f2");
  std::vector<DirEntryRefCountPtr> held = {Item(f), Item(f / "a.jpg"), Item(f / "g"),
                                           Item(f / "g" / "b.jpg")};
  DirEntryRefCountPtr beside = Item(root / "fx.jpg");
  DirEntryRefCountPtr besideFolder = Item(root / "f2");

  EXPECT_EQ(hub.RemoveItem(held[0], false, true), 1);
  ASSERT_EQ(window.removed.size(), 1u);
  // The order counts as well: the folder comes first, then what is below it. A path told twice
  // would make the list longer and fail the comparison.
  EXPECT_EQ(window.removed[0],
            (std::vector<std::string>{P(f), P(f / "a.jpg"), P(f / "g"), P(f / "g" / "b.jpg")}));
  // The items themselves live on through the handles and can still be asked for their path; it is
  // their entries in the hub that are gone.
  for (const auto& item : held) EXPECT_FALSE(hub.IsItemCached(item->GetPath()));
  EXPECT_TRUE(hub.IsItemCached(P(root / "fx.jpg")));
  EXPECT_TRUE(hub.IsItemCached(P(root / "f2")));

  // A file alone: its own path, once; without the flag the window hears nothing.
  EXPECT_EQ(hub.RemoveItem(beside, false, true), 1);
  ASSERT_EQ(window.removed.size(), 2u);
  EXPECT_EQ(window.removed[1], (std::vector<std::string>{P(root / "fx.jpg")}));
  hub.RemoveItem(besideFolder, false, false);
  EXPECT_EQ(window.removed.size(), 2u);
  // The flag decides about telling the window only; the entry is dropped either way.
  EXPECT_FALSE(hub.IsItemCached(P(root / "f2")));
}

// Lists a folder of the disk through the hub, as the browse manager will.
void ListWithFileFinder() {
  // Replaces the process-wide maker of folder listings, so a caller needs a HubGlobals made
  // beforehand. The function captures nothing and may safely be called after this helper has
  // returned.
  DataManagerServices().enumerateFolder = [](DataManager& hub, CBrowseAndScanManager*,
                                             const std::string& path, const PidlHolder*,
                                             CDirRefTable& out, const EnumerateFolderArgs&) {
    auto folder = std::make_shared<model_test::FsFolder>(path);
    platform::FileFinder finder;
    for (bool more = finder.FindFirst(path + "/*"); more; more = finder.FindNext()) {
      const platform::FindData& data = finder.Data();
      // The folder's entries for itself and its parent are skipped; otherwise they would count as
      // contents and the two files of the test would come out as four items.
      if (data.name == "." || data.name == "..") continue;
      out.push_back(hub.GetItemForFindData(data, nullptr, folder));
    }
    return 0;
  };
}

TEST_F(DataManagerTree, DiffFolderContentsTellsWhatCameAndWhatWent) {
  // Must come before the listing function is replaced, or it would save the replacement and put
  // that back.
  HubGlobals globals;
  ListWithFileFinder();
  const fs::path d = root / "d";
  Touch(d / "kept.jpg");
  Touch(d / "gone.jpg");
  DirEntryRefCountPtr folderItem = Item(d);
  CDirRefTable current;
  ASSERT_EQ(hub.EnumerateFolder(P(d), nullptr, current, EnumerateFolderArgs{}), 0);
  ASSERT_EQ(current.size(), 2u);
  // From here the disk and the list disagree: current holds kept.jpg and gone.jpg, the folder
  // kept.jpg and new.jpg. Against a fresh listing, new.jpg has come and gone.jpg has left.
  fs::remove(d / "gone.jpg");
  Touch(d / "new.jpg");

  CDirRefTable added;
  std::vector<std::string> removed;
  hub.DiffFolderContents(folderItem, current, added, removed, false);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->GetPath(), P(d / "new.jpg"));
  EXPECT_EQ(removed, (std::vector<std::string>{P(d / "gone.jpg")}));

  // Only removals: the new file is not told, and neither is an item of another folder.
  added.clear();
  // Both outputs are emptied, so results of the first call cannot satisfy the checks of the
  // second.
  removed.clear();
  Touch(root / "elsewhere.jpg");
  // This item is not in the listing of d either, but its parent is another folder, so its absence
  // there must not be told as a removal.
  current.push_back(Item(root / "elsewhere.jpg"));
  hub.DiffFolderContents(folderItem, current, added, removed, true);
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(removed, (std::vector<std::string>{P(d / "gone.jpg")}));
}

// ---------------------------------------------------------------- the first window's catalog

class FailingHost : public DataManagerHost {
 public:
  bool IsDatabaseLayerLoaded() override { return loaded; }
  CDBNotificationHandlers* OpenDatabaseLayer(DataManager&) override {
    ++opens;
    // The layer counts as loaded only if there are handlers to give. After a failed opening it
    // stays unloaded; after a successful one a second hub finds it loaded and does not open it
    // again.
    loaded = handlers != nullptr;
    return handlers;
  }
  HWND GetMainWindow() override { return mainWindow; }
  app::COptions* NewOptions() override { return nullptr; }
  void DeleteOptions(app::COptions*) override {}
  HubDisplaySettings ReadDisplaySettings(app::COptions*) override { return {}; }
  bool loaded = false;
  int opens = 0;
  // Null makes the opening fail. A test that sets it turns the same double into a host whose
  // catalog opens.
  CDBNotificationHandlers* handlers = nullptr;
  HWND mainWindow = nullptr;
};

class MainWindow : public platform::MessageTarget {
 public:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({message, wParam, lParam});
    return 0;
  }
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Message> received;
};

// The count adds up over all calls, while loadFields and session hold the values of the latest
// call only.
struct MetadataBuilt {
  int count = 0;
  bool loadFields = false;
  CDatabaseSession* session = nullptr;
};

void CountMetadataManagers(MetadataBuilt& built) {
  // The maker keeps a reference to the caller's struct, which therefore has to outlive the last
  // call through the table. It returns an empty pointer because the tests look at the arguments,
  // not at a manager.
  DataManagerServices().metadataManager = [&built](DataManager&, CDatabaseSession* session,
                                                   bool loadFields) {
    ++built.count;
    built.loadFields = loadFields;
    built.session = session;
    return std::shared_ptr<CMetadataManager>();
  };
}

TEST(DataManagerCatalog, AnUnopenableCatalogGivesNullHandlersAndClosesTheMainWindow) {
  HubGlobals globals;
  // With this queue as the dispatcher, messages posted to the main window wait until the test
  // pumps them, and can then be counted.
  platform::MessageQueue queue;
  platform::MessageDispatcher* previous = platform::SetMessageDispatcher(&queue);
  MainWindow main;
  FailingHost host;
  host.mainWindow = platform::CreateWindowHandle(&main);
  DataManagerHostSlot() = &host;
  MetadataBuilt built;
  CountMetadataManagers(built);

  DataManager hub("");
  RecordingWindow window;
  hub.SetHostWindow(&window);
  // This one call sets off the whole sequence: the host is asked to open the catalog, the window
  // is given the resulting handlers, and the metadata manager is requested.
  hub.GetMetadataManager();
  EXPECT_EQ(host.opens, 1);
  EXPECT_EQ(window.handlerCalls, (std::vector<CDBNotificationHandlers*>{nullptr}));
  EXPECT_EQ(built.count, 1);
  // The manager is still asked for when the catalog could not be opened, but told not to load its
  // fields from it.
  EXPECT_FALSE(built.loadFields);
  EXPECT_EQ(built.session, hub.GetDatabase());
  // Delivers what is waiting, so the request to close has reached the recorder before the messages
  // are counted.
  queue.Pump(0);
  ASSERT_EQ(main.received.size(), 1u);
  EXPECT_EQ(main.received[0].message, platform::WM_CLOSE);
  EXPECT_EQ(main.received[0].wParam, 0u);
  EXPECT_EQ(main.received[0].lParam, 0);

  platform::DestroyWindowHandle(host.mainWindow);
  platform::SetMessageDispatcher(previous);
}

TEST(DataManagerCatalog, AnOpenedCatalogRegistersTheWindowOnce) {
  HubGlobals globals;
  FailingHost host;
  CDBNotificationHandlers handlers;
  host.handlers = &handlers;
  DataManagerHostSlot() = &host;
  MetadataBuilt built;
  CountMetadataManagers(built);

  DataManager first(""), second("");
  RecordingWindow firstWindow, secondWindow;
  first.SetHostWindow(&firstWindow);
  second.SetHostWindow(&secondWindow);
  // The order decides the roles: the hub asked first opens the catalog, and the second finds the
  // layer loaded.
  first.GetMetadataManager();
  second.GetMetadataManager();
  // Only the first window opens the catalog; the layer stays loaded for the others.
  EXPECT_EQ(host.opens, 1);
  EXPECT_EQ(firstWindow.handlerCalls, (std::vector<CDBNotificationHandlers*>{&handlers}));
  EXPECT_TRUE(secondWindow.handlerCalls.empty());
  EXPECT_EQ(handlers.HandlerCount(), 1);
  // Opening is shared, but each hub asks for a metadata manager of its own. The loadFields checked
  // next is from the second hub's call, so a hub that did not open the catalog itself loads the
  // fields as well.
  EXPECT_EQ(built.count, 2);
  EXPECT_TRUE(built.loadFields);
}

TEST(DataManagerCatalog, ServicesAreMadeOnceAndOnlyWhenTheirMakerExists) {
  HubGlobals globals;
  // An empty table leaves all makers unset, so the getters below must answer null and not call an
  // empty function, which would throw.
  DataManagerServices() = {};
  DataManager hub("");
  EXPECT_EQ(hub.GetCategoryManager(), nullptr);
  EXPECT_EQ(hub.GetThumbnailCache(), nullptr);
  EXPECT_EQ(hub.GetFileTypeRegistry(), nullptr);
  EXPECT_EQ(hub.GetFolderTree(), nullptr);
  // The session needs no maker from the table: it exists with the table empty, and asking twice
  // gives the same one.
  ASSERT_NE(hub.GetDatabase(), nullptr);
  EXPECT_EQ(hub.GetDatabase(), hub.GetDatabase());
  EXPECT_EQ(hub.GetDatabase()->GetThumbnailFormat(), 90);

  int made = 0;
  DataManagerServices().thumbnailCache = [&made](DataManager&) {
    ++made;
    return std::shared_ptr<CThumbnailCache>();
  };
  hub.GetThumbnailCache();
  hub.GetThumbnailCache();
  EXPECT_EQ(made, 2);  // a maker that gave nothing is asked again
}

// ---------------------------------------------------------------- file operations

class AnsweringFolder : public model_test::FsFolder {
 public:
  AnsweringFolder() : FsFolder("/target") {}
  int DoFileOperation(FileOperationRequest* request, ItemHub*) override {
    // The callback and its data are noted while the operation runs, because the hub clears the
    // request's callback before it returns and the test could not see it afterwards.
    callbackDuringRun = request->callback;
    dataDuringRun = request->callbackData;
    return answer;
  }
  int answer = 0;
  FileOperationCallback callbackDuringRun = nullptr;
  void* dataDuringRun = nullptr;
};

// Only the address matters: the folder double notes the pointer and does not call it.
int ProgressCallback(void*, int, void*) {
  return 2;
}

class CountingProgress : public CFileOperationProgressDlg {
 public:
  // The count lives outside the dialog because the factory hands over ownership, and the dialog
  // may be destroyed before the test looks at the number.
  explicit CountingProgress(int& destroyed) : destroyed_(destroyed) {}
  bool Create(HWND, int, DataManager*, app::COptions*) override { return true; }
  void Destroy() override { ++destroyed_; }
  int (*GetCallback())(void*, int, void*) override { return &ProgressCallback; }

 private:
  int& destroyed_;
};

struct OperationCase {
  int answer;
  bool success;
  bool message;
};

TEST(DataManagerFileOperations, AnswersBecomeResultsAndUnreachableNamesAMessage) {
  std::vector<ui::MessageBoxRequest> shown;
  // The hook stands in for the box and answers at once, so nothing waits for a user. It refers to
  // the local list of requests and has to be replaced by the previous hook before that list goes.
  ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& request) {
    shown.push_back(request);
    return ui::IDOK;
  });
  DataManager hub("");
  auto folder = std::make_shared<AnsweringFolder>();
  // Zero alone is success. The answers -5, -7 and -9 fail without a word, while -15 and -16 fail
  // and show the message.
  const OperationCase cases[] = {{0, true, false},   {-5, false, false}, {-7, false, false},
                                 {-9, false, false}, {-15, false, true}, {-16, false, true}};
  for (const OperationCase& c : cases) {
    shown.clear();
    folder->answer = c.answer;
    FileOperationRequest request;
    request.operation = FileOperationKind::Delete;
    request.targetFolder = folder;
    // No case answers 99, so finding the folder's answer here proves that the hub wrote it.
    int result = 99;
    EXPECT_EQ(hub.ExecuteFileOperation(&request, nullptr, true, &result), c.success) << c.answer;
    EXPECT_EQ(result, c.answer);
    // An assertion that stops the test, since the lines below read shown[0] and need it to exist.
    ASSERT_EQ(shown.size(), c.message ? 1u : 0u) << c.answer;
    if (c.message) {
      EXPECT_EQ(shown[0].text, "文件名超過允許字符數或系統無法訪問指定文件。");
      EXPECT_EQ(shown[0].caption, "Picora");
      EXPECT_EQ(shown[0].type & ui::MB_ICONMASK, ui::MB_ICONINFORMATION);
    }
  }
  // Without a target folder there is nobody to run the operation: the call fails and the result is
  // -1, again written over the 99.
  FileOperationRequest noTarget;
  int result = 99;
  EXPECT_FALSE(hub.ExecuteFileOperation(&noTarget, nullptr, false, &result));
  EXPECT_EQ(result, -1);
  ui::SetMessageBoxHook(previous);
}

TEST(DataManagerFileOperations, CopiesAndMovesRunUnderTheProgressWindowOnly) {
  HubGlobals globals;
  int destroyed = 0;
  // HubGlobals covers the service table and the host slot, not this factory, so it is saved and
  // put back by hand.
  auto saved = FileOperationProgressDlgFactory();
  FileOperationProgressDlgFactory() = [&destroyed] {
    return std::make_unique<CountingProgress>(destroyed);
  };
  DataManager hub("");
  auto folder = std::make_shared<AnsweringFolder>();
  const std::pair<FileOperationKind, bool> kinds[] = {{FileOperationKind::Copy, true},
                                                      {FileOperationKind::Move, true},
                                                      {FileOperationKind::Delete, false},
                                                      {FileOperationKind::Rename, false}};
  for (const auto& [kind, withProgress] : kinds) {
    destroyed = 0;
    FileOperationRequest request;
    request.operation = kind;
    request.targetFolder = folder;
    request.callback = &ProgressCallback;  // a stale callback from the caller is not run
    // The result pointer may be null when the caller wants only success or failure.
    EXPECT_TRUE(hub.ExecuteFileOperation(&request, nullptr, true, nullptr));
    EXPECT_EQ(folder->callbackDuringRun != nullptr, withProgress) << int(kind);
    EXPECT_EQ(folder->dataDuringRun != nullptr, withProgress) << int(kind);
    // Destroyed exactly once for a copy or move; for the other kinds no progress window is torn
    // down.
    EXPECT_EQ(destroyed, withProgress ? 1 : 0);
    EXPECT_EQ(request.callback, nullptr);  // the dialog is gone
  }
  FileOperationProgressDlgFactory() = saved;
}

}  // namespace
