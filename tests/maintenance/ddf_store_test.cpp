// The store of older catalogs over stores written by the record file's writer: its groups,
// volumes and folders, their paths and look-ups, the folders' file lists with their fields,
// chain order and case-blind sharing; the file left byte for byte as it was; and damaged
// trees and lists that fail with an error text, or skip the one damaged entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ddf_fixture.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance::convert;
using namespace ddf_fixture;

// Writes stores into a fresh temporary folder with the fixture's writer, opens them through
// DdfStore and compares what comes back with what went in. MakeSampleTree supplies a tree together
// with the node numbers the tests look up, and TripEntries the file entries hung on one folder of
// it. The path through the code is to write the file at path_, open the store, pick a node by
// number or path, then ask GetFolderFiles for that node's list. The table test damages the tree or
// an entry before the writer runs, so the reader meets the fault in a file that is otherwise well
// formed. TearDown removes the folder with whatever a test left in it.
class DdfStoreTest : public ::testing::Test {
 protected:
  fs::path dir_ = picora::test::MakeTempDir("ddf-store");
  fs::path path_ = dir_ / "ImageDB.ddf";
  void TearDown() override { fs::remove_all(dir_); }
};

// The first entry fills the fields with values that differ from one another, so that two fields
// swapped by the reader would show. The other two vary the name: one holds a folder part, one
// mixes upper and lower case.
std::vector<std::vector<uint8_t>> TripEntries() {
  // The size 123456789012 is above 4294967295, so a reader that kept 32 bits of it would fail the
  // test.
  FileSpec a{"IMG_0001.JPG",
             "Beach",
             "At noon",
             "Ann",
             "sea;sun",
             123456789012ULL,
             5,
             640,
             480,
             24,
             1,
             0x01C3000011112222ULL,
             2 | 4,
             0x20,
             7};
  FileSpec b{"sub\\b.tif", "", "", "", "", 10, 9, 3000, 2000, 48, 3, 1, 0, 0, 0};
  FileSpec c{"Trip.TXT", "", "", "", "", 1, 0, 0, 0, 0, 1, 2, 0, 0, 0};
  return {FileEntry(a), FileEntry(b), FileEntry(c)};
}

TEST_F(DdfStoreTest, TreeOfGroupsVolumesAndFoldersIsWalked) {
  SampleTree s = MakeSampleTree();
  WriteStore(path_, s.tree, {{s.trip, FileList(77, TripEntries())}});
  // Taken before the first open, so that the comparison after Close covers whatever opening,
  // walking and searching might have written.
  const auto before = ReadBytes(path_);
  DdfStore store;
  // The name given ends in .old while the file on disk is ImageDB.ddf. The open has to succeed all
  // the same, so the extension passed in does not decide which file is read.
  ASSERT_EQ(store.Open((dir_ / "ImageDB.old").string()), 0) << store.LastError();
  // An assertion that ends the test here, because the next line dereferences the result.
  ASSERT_NE(store.GetRootNode(kDdfRootNode), nullptr);
  EXPECT_EQ(store.GetRootNode(kDdfRootNode)->name, "Root");
  EXPECT_EQ(store.GetRootNode(kDdfLocalGroup)->index, s.local);
  EXPECT_EQ(store.GetRootNode(kDdfRemoteGroup)->index, s.remote);
  EXPECT_EQ(store.GetRootNode(kDdfRemovableGroup)->index, s.removable);
  EXPECT_EQ(store.GetRootNode(30), nullptr);

  // A path leaves out the root's own name: the root gives an empty text and its child "Local", not
  // "Root\Local".
  const struct {
    int node;
    const char* path;
  } paths[] = {{s.root, ""},
               {s.local, "Local"},
               {s.volumeC, "Local\\C"},
               {s.trip, "Local\\C\\Photos\\Trip 2003"},
               {s.server, "Remote\\server\\share"},
               {s.disc, "Removable\\Holiday CD"}};
  for (const auto& p : paths) {
    std::string path;
    ASSERT_TRUE(store.GetNodePath(store.GetNode(p.node), path));
    EXPECT_EQ(path, p.path);
  }
  // The look-up is the reverse of GetNodePath but ignores case. The empty path gives the root
  // back, and a path that names nothing gives null.
  EXPECT_EQ(store.FindNodeByPath("local\\c\\PHOTOS\\trip 2003")->index, s.trip);
  EXPECT_EQ(store.FindNodeByPath("")->index, s.root);
  EXPECT_EQ(store.FindNodeByPath("Local\\D"), nullptr);
  // The search goes by the disc's volume label, not by its name in the tree, which is "Holiday
  // CD".
  EXPECT_EQ(store.FindRemovableByLabel("holiday_01")->index, s.disc);
  EXPECT_EQ(store.FindRemovableByLabel("OTHER"), nullptr);
  EXPECT_EQ(store.GetNode(s.volumeC)->rootPath, "C:\\");
  EXPECT_EQ(store.GetNode(s.disc)->serial, 99u);
  // Node numbers run from 0 to NodeCount() - 1; the two values just outside give null instead of
  // reading beyond the array.
  EXPECT_EQ(store.GetNode(-1), nullptr);
  EXPECT_EQ(store.GetNode(store.NodeCount()), nullptr);
  std::string path;
  EXPECT_FALSE(store.GetNodePath(nullptr, path));
  EXPECT_EQ(store.Close(), 0);
  // A second Close has nothing open to close and reports that as a failure.
  EXPECT_EQ(store.Close(), kE_FAIL);
  EXPECT_EQ(ReadBytes(path_), before);
}

TEST_F(DdfStoreTest, FolderFileListsCarryTheirFieldsInChainOrder) {
  SampleTree s = MakeSampleTree();
  WriteStore(path_, s.tree, {{s.trip, FileList(77, TripEntries())}});
  DdfStore store;
  ASSERT_EQ(store.Open(path_.string()), 0) << store.LastError();
  // The test does not free the list: the store keeps it and hands out the same pointer again when
  // the folder is asked for a second time.
  DdfFolderFiles* files = store.GetFolderFiles(store.GetNode(s.trip));
  ASSERT_NE(files, nullptr) << store.LastError();
  EXPECT_EQ(files->FolderValue(), 77);
  const DdfFileRecord* a = files->Find("img_0001.jpg");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->size, 123456789012ULL);
  EXPECT_EQ(a->imageType, 5);
  EXPECT_EQ(a->width, 640);
  EXPECT_EQ(a->height, 480);
  EXPECT_EQ(a->bitsPerPixel, 24);
  EXPECT_EQ(a->fileTime, 0x01C3000011112222ULL);
  EXPECT_EQ(a->caption, "Beach");
  EXPECT_EQ(a->notes, "At noon");
  EXPECT_EQ(a->author, "Ann");
  EXPECT_EQ(a->keywords, "sea;sun");
  EXPECT_EQ(a->attributes, 0x20u);
  EXPECT_EQ(a->sortOrder, 7);
  EXPECT_EQ(a->folderValue, 77);
  EXPECT_EQ(files->Find("sub\\B.TIF")->pages, 3);

  // First and Next move a position kept inside the list, so one walk runs at a time. The names go
  // into a set because the walk follows the chain numbers, not the order in which the entries were
  // written.
  std::vector<uint32_t> chains;
  std::set<std::string> names;
  for (const DdfFileRecord* f = files->First(); f; f = files->Next()) {
    chains.push_back(DdfFileChain(f->name));
    names.insert(f->name);
  }
  EXPECT_TRUE(std::is_sorted(chains.begin(), chains.end()));
  EXPECT_EQ(names, (std::set<std::string>{"IMG_0001.JPG", "sub\\b.tif", "Trip.TXT"}));

  // A path differing only in case shares the loaded list.
  EXPECT_EQ(store.GetFolderFiles(store.FindNodeByPath("LOCAL\\c\\photos\\TRIP 2003")), files);
  EXPECT_EQ(store.GetFolderFiles(store.GetNode(s.empty)), nullptr);

  // One record serves both calls below. The size of 0 for "New" therefore also shows that the
  // values left from Trip.TXT, whose size is 1, were overwritten.
  DdfFileRecord info;
  EXPECT_EQ(files->GetFileInfo("TRIP.txt", &info), 0);
  EXPECT_EQ(info.fileTime, 2u);
  // Asking for an unknown name succeeds and adds a blank entry to the list in memory, which Find
  // then returns. This has to come after the walk above, or "New" would turn up among the names.
  EXPECT_EQ(files->GetFileInfo("New", &info), 0);
  EXPECT_EQ(info.name, "New");
  EXPECT_EQ(info.size, 0u);
  EXPECT_NE(files->Find("new"), nullptr);
}

// The rows fit a fold that starts at 0 and multiplies the value plus one by the next upper-case
// character, modulo 1013. "A" gives 1 * 65 = 65; "AB" gives 66 * 66 = 4356, which leaves 304.
TEST(DdfFileChain, FollowsTheUpperCaseProductRule) {
  const struct {
    const char* name;
    uint32_t chain;
  } cases[] = {
      {"", 0}, {"a", 65}, {"A", 65}, {"ab", (66u * 66u) % 1013}, {"AB", (66u * 66u) % 1013}};
  for (const auto& c : cases) EXPECT_EQ(DdfFileChain(c.name), c.chain) << c.name;
}

TEST_F(DdfStoreTest, ChainsVisitTheirFilesInReverseOfTheRecord) {
  SampleTree s = MakeSampleTree();
  // Names of one chain that differ only in case.
  WriteStore(path_, s.tree,
             {{s.trip, FileList(1, {FileEntry(Named("x1")), FileEntry(Named("X1")),
                                    FileEntry(Named("b"))})}});
  DdfStore store;
  ASSERT_EQ(store.Open(path_.string()), 0);
  DdfFolderFiles* files = store.GetFolderFiles(store.GetNode(s.trip));
  ASSERT_NE(files, nullptr);
  // "x1" and "X1" both give 89 * 49 = 4361, which leaves 309 modulo 1013, so they share a chain.
  // Inside it the entry written later comes first, hence "X1" before "x1".
  std::vector<std::string> order;
  for (const DdfFileRecord* f = files->First(); f; f = files->Next()) order.push_back(f->name);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "X1", "x1"}));  // chain 66 before 309
}

TEST_F(DdfStoreTest, StoreWithoutGroupsOpensWithEmptyGroups) {
  Tree t;
  t.root = t.Add(-1, {kDdfNodeInUse | kDdfNodeContainer, -1, -1, -1, -1, "Root", "", "", 1, 0});
  WriteStore(path_, t, {});
  const auto before = ReadBytes(path_);
  DdfStore store;
  ASSERT_EQ(store.Open(path_.string()), 0) << store.LastError();
  // A missing group is reported as null while the open itself succeeds, so callers have to test
  // the result. The search by label must cope with the missing removable group too.
  for (int type : {kDdfLocalGroup, kDdfRemoteGroup, kDdfRemovableGroup})
    EXPECT_EQ(store.GetRootNode(type), nullptr);
  EXPECT_EQ(store.FindRemovableByLabel("X"), nullptr);
  store.Close();
  EXPECT_EQ(ReadBytes(path_), before);
}

// Damaged trees and lists, each written by the writer with one fault of its own.
TEST_F(DdfStoreTest, DamagedTreesAndListsFailClearly) {
  // The length field is lowered together with the bytes, so the two agree and the small size is
  // the entry's one fault.
  const auto shortEntry = [] {
    auto e = FileEntry(Named("a.jpg"));
    PutInt(e, 0, 60);
    e.resize(60);
    return e;
  }();
  const auto longText = [] {
    auto e = FileEntry(Named("a.jpg"));
    // The offset is 56 bytes before the name's length, 4 for that length and 5 for "a.jpg",
    // together 65. The value lies so close to the largest int that adding it to the offset in 32
    // bits would overflow, so a plain sum is no good as a bounds check.
    PutInt(e, 56 + 4 + 5, 0x7FFFFFF0);  // the caption's length
    return e;
  }();
  const auto lengthPastData = [] {
    auto e = FileEntry(Named("a.jpg"));
    // The entry claims 5000 bytes although the list ends long before that.
    PutInt(e, 0, 5000);
    return e;
  }();
  // The two loop flags name different walks: pathLoops the climb from a folder to the root,
  // findLoops the search along siblings for a name. In the row "text past its entry" the good
  // b.jpg stays and one entry counts as damaged, while a wrong entry length makes the whole list
  // fail.
  struct Case {
    const char* what;
    void (*damage)(SampleTree&);
    std::vector<std::vector<uint8_t>> entries;
    bool opens;
    bool listLoads;
    int damagedEntries;
    bool pathLoops;
    bool findLoops;
  } cases[] = {
      {"good", [](SampleTree&) {}, {FileEntry(Named("a.jpg"))}, true, true, 0, false, false},
      {"entry below 72 bytes", [](SampleTree&) {}, {shortEntry}, true, false, 0, false, false},
      {"entry past the data", [](SampleTree&) {}, {lengthPastData}, true, false, 0, false, false},
      {"text past its entry",
       [](SampleTree&) {},
       {FileEntry(Named("b.jpg")), longText},
       true,
       true,
       1,
       false,
       false},
      {"parents loop",
       [](SampleTree& s) { s.tree.nodes[static_cast<size_t>(s.photos)].parent = s.trip; },
       {FileEntry(Named("a.jpg"))},
       true,
       false,
       0,
       true,
       false},
      {"siblings loop",
       [](SampleTree& s) { s.tree.nodes[static_cast<size_t>(s.empty)].nextSibling = s.trip; },
       {FileEntry(Named("a.jpg"))},
       true,
       true,
       0,
       false,
       true},
      {"children of the root loop",
       [](SampleTree& s) { s.tree.nodes[static_cast<size_t>(s.removable)].nextSibling = s.local; },
       {FileEntry(Named("a.jpg"))},
       true,
       true,
       0,
       false,
       false},
      {"count above capacity",
       [](SampleTree& s) { s.tree.capacity = 3; },
       {FileEntry(Named("a.jpg"))},
       false,
       false,
       0,
       false,
       false},
      {"root out of range",
       [](SampleTree& s) { s.tree.root = 1000; },
       {FileEntry(Named("a.jpg"))},
       true,
       true,
       0,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rounds share one path, so the store of the round before is removed first. Removing a
    // file that is not there is no error, which lets the first round pass.
    fs::remove(path_);
    SampleTree s = MakeSampleTree();
    c.damage(s);
    WriteStore(path_, s.tree, {{s.trip, FileList(3, c.entries)}});
    DdfStore store;
    ASSERT_EQ(store.Open(path_.string()) == 0, c.opens) << store.LastError();
    if (!c.opens) {
      EXPECT_FALSE(store.LastError().empty());
      continue;
    }
    std::string path;
    EXPECT_EQ(store.GetNodePath(store.GetNode(s.trip), path), !c.pathLoops);
    if (c.findLoops) {
      // A name that exists could be found before the loop closes, so the search asks for one that
      // does not. Null alone would look like an ordinary miss; the error text tells the loop
      // apart.
      EXPECT_EQ(store.FindNodeByPath("Local\\C\\Photos\\Nothing"), nullptr);
      EXPECT_FALSE(store.LastError().empty());
    }
    DdfFolderFiles* files = store.GetFolderFiles(store.GetNode(s.trip));
    EXPECT_EQ(files != nullptr, c.listLoads || c.findLoops) << store.LastError();
    if (!files) {
      EXPECT_FALSE(store.LastError().empty());
      continue;
    }
    EXPECT_EQ(files->DamagedEntries(), c.damagedEntries);
  }
}

TEST_F(DdfStoreTest, WrongOrMissingFileFailsToOpen) {
  DdfStore store;
  // Nothing has been written to the fresh folder yet, so this is the missing file.
  EXPECT_EQ(store.Open(path_.string()), kE_FAIL);
  EXPECT_FALSE(store.LastError().empty());
  {
    DdfRecordFile file;  // the default signature, not the store's
    ASSERT_EQ(file.Create(path_.string(), 256), 0);
    // The record holds the bytes of a proper tree, which leaves the signature as the reason to
    // refuse the file.
    const std::vector<uint8_t> array = MakeSampleTree().tree.Bytes();
    ASSERT_EQ(file.AddRecord(array.data(), 1, static_cast<int>(array.size())), 0);
    file.Close();
  }
  EXPECT_EQ(store.Open(path_.string()), kE_FAIL);
  // The store object is used again after a failed open and must still count as closed after the
  // second one.
  EXPECT_FALSE(store.IsOpen());
}

}  // namespace
