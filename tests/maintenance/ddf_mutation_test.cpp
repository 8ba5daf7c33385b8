// A good store with several chunks and file lists, mutated a few thousand times (bytes
// flipped, integers set to edge values, the file cut): every mutant is opened and walked as
// the converter would, then written to, and must fail or succeed without a crash, a loop or
// a huge allocation (run under the address checker to see the reads).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ddf_fixture.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance::convert;
using namespace ddf_fixture;

void WalkStore(DdfStore& store) {
  for (int i = 0; i < store.NodeCount(); ++i) {
    const DdfNode* node = store.GetNode(i);
    std::string path;
    if (!store.GetNodePath(node, path)) continue;
    store.FindNodeByPath(path);
    if (DdfFolderFiles* files = store.GetFolderFiles(node)) {
      for (const DdfFileRecord* f = files->First(); f; f = files->Next()) files->Find(f->name);
      DdfFileRecord info;
      files->GetFileInfo("IMG_0001.JPG", &info);
    }
  }
  for (int type : {1, 10, 11, 12}) store.GetRootNode(type);
  store.FindRemovableByLabel("HOLIDAY_01");
}

void WriteToFile(const fs::path& path) {
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  file.SetEntriesPerChunk(3);
  if (file.Open(path.string(), 2) != 0) return;
  const std::vector<uint8_t> data(200, 0x5A);
  for (int i : {1, 4, 7}) file.FreeRecord(i);
  for (int i = 0; i < 4; ++i) file.AddRecord(data.data(), 2, 40 + i * 30);
  const uint8_t* read = nullptr;
  int type = 0;
  int length = 0;
  for (int i = 0; i < file.EntryCount(); ++i)
    if (file.ReadRecord(i, &read, &type, &length) == 0) file.ReleaseRecord(i, true);
  file.Flush();
  file.Close();
}

TEST(DdfStoreMutation, HeavyMutatedStoresFailOrOpenCleanly) {
  const fs::path dir = picora::test::MakeTempDir("ddf-mutation");
  const fs::path good = dir / "good.ddf";
  const fs::path mutant = dir / "ImageDB.ddf";
  SampleTree s = MakeSampleTree();
  std::vector<std::vector<uint8_t>> entries;
  for (int i = 0; i < 6; ++i)
    entries.push_back(FileEntry({"IMG_000" + std::to_string(i) + ".JPG", "c", "n", "a", "k;w",
                                 static_cast<uint64_t>(i), 5, 10, 10, 24, 1, 0, 2 | 4, 1, 2}));
  WriteStore(good, s.tree,
             {{s.trip, FileList(1, entries)},
              {s.photos, FileList(2, {entries[0], entries[1]})},
              {s.empty, FileList(3, {entries[2]})},
              {s.disc, FileList(4, {entries[3], entries[4], entries[5]})}},
             3);
  const std::vector<uint8_t> base = ReadBytes(good);
  ASSERT_GT(base.size(), 1000u);

  std::mt19937 random(193);
  const int32_t edges[] = {0,
                           -1,
                           1,
                           2,
                           0x7FFFFFFF,
                           static_cast<int32_t>(0x80000000u),
                           256,
                           260,
                           static_cast<int32_t>(base.size()),
                           static_cast<int32_t>(base.size()) - 8};
  int opened = 0;
  int refused = 0;
  for (int round = 0; round < 5000; ++round) {
    std::vector<uint8_t> bytes = base;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
          break;
        case 1:
          bytes[at] = static_cast<uint8_t>(random());
          break;
        case 2:  // an edge value over an aligned integer
          if (at / 4 * 4 + 4 <= bytes.size())
            PutInt(bytes, at / 4 * 4, edges[random() % std::size(edges)]);
          break;
        default:
          if (random() % 8 == 0) bytes.resize(at);
          break;
      }
    }
    WriteBytes(mutant, bytes);
    DdfStore store;
    if (store.Open(mutant.string()) == 0) {
      ++opened;
      WalkStore(store);
      store.Close();
    } else {
      ++refused;
      EXPECT_FALSE(store.LastError().empty());
    }
    WriteToFile(mutant);
  }
  // The mutants reach both the walk and the refusals.
  EXPECT_GT(opened, 100);
  EXPECT_GT(refused, 100);
  fs::remove_all(dir);
}

}  // namespace
