// The check a catalog gets when the program opens it (the create-or-open request of the first
// window), over real catalog folders damaged as a user's disk damages them: a cut asset
// table, a memo file cut in half. Nothing committed and undamaged is lost (the independent
// DBF reader reads every table after), the user is told once, the log says what was done.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "../asset_fixture.h"
#include "../thumbnail_fixture.h"
#include "catalog/client/connection_requests.h"
#include "catalog/client/local_database.h"
#include "catalog/storage/catalog_repair.h"
#include "catalog/storage/error_log.h"
#include "catalog/storage/tables/thumb_table.h"
#include "client_fixture.h"
#include "platform/process_state.h"

using namespace catalog;
using namespace catalog::test;
namespace fs = std::filesystem;

namespace {

constexpr int kAssets = 40;

std::string RunReader(const std::string& dbf) {
  const std::string script = picora::test::DataPath("catalog/read_table.py").string();
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

std::string ReadLog() {
  return fs::exists(ErrorLogPath()) ? picora::test::ReadFile(ErrorLogPath()) : std::string();
}

std::string Picture(std::int64_t id) {
  std::string bytes(1500 + std::size_t(id) * 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 31 + std::size_t(id)) & 0xFF);
  return bytes;
}

// A catalog of kAssets assets, each with a thumbnail in both thumbnail tables.
struct Made {
  std::string folder;
  std::vector<std::int64_t> ids;
  std::vector<std::int64_t> definitions;
};

Made MakeCatalog(const std::string& hint) {
  Made m;
  m.folder = NewCatalog(hint);
  AssetCatalog cat(m.folder);
  CDBCatalog* catalog = cat.core.GetCatalog();
  for (const CDBThumbDefnRec& d : catalog->ThumbDefinitions()) m.definitions.push_back(d.id);
  EXPECT_EQ(m.definitions.size(), 2u);
  for (int i = 0; i < kAssets; ++i) {
    const std::int64_t id = cat.AddAsset(1, "p" + std::to_string(i) + ".jpg");
    m.ids.push_back(id);
    for (std::int64_t def : m.definitions) {
      CDBThumbnailRec rec = ThumbnailOf(def, id, Picture(id), 160, 120);
      EXPECT_EQ(catalog->GetThumbTable(def)->AddRecord(rec), kDbOk);
    }
  }
  return m;
}

std::string ThumbFile(const Made& m, int which, const char* ext) {
  return m.folder + CDBThumbTable::TableNameOf(m.definitions[std::size_t(which)]) + ext;
}

struct StartupRepairTest : ::testing::Test {
  void SetUp() override {
    EnsureThreadLib();
    TakeCatalogNotices();
  }
  // The first window's request; the notices it leaves for the user.
  std::vector<std::string> Open(const std::string& folder) {
    CLocalDatabase db(folder);
    EXPECT_EQ(RequestCreateCatalog(manager, db), kClientCatalogExists);
    RequestCloseIdleConnections(manager, folder);
    return TakeCatalogNotices();
  }
  // The tables held read-only, the notices and the full disk of one test stay with it.
  platform::OwnedProcessState state;
  CConnectionManager manager{FastOptions()};
};

// Asset.dbf cut in the middle of a record: the whole records stay, the user hears how many
// were lost, the thumbnail rows of the lost assets go, and a new asset never takes a lost
// asset's number.
TEST_F(StartupRepairTest, ACutAssetTableKeepsWholeRecordsAndDropsTheirOrphans) {
  const Made m = MakeCatalog("cutasset");
  const std::string asset = m.folder + "Asset.dbf";
  const std::string head = picora::test::ReadFile(asset).substr(0, 12);
  const std::size_t headerLength = std::uint8_t(head[8]) | std::uint8_t(head[9]) << 8;
  const std::size_t recordLength = std::uint8_t(head[10]) | std::uint8_t(head[11]) << 8;
  constexpr int kKept = 25;
  fs::resize_file(asset, headerLength + kKept * recordLength + recordLength / 2);

  const std::size_t logBefore = ReadLog().size();
  const std::vector<std::string> notices = Open(m.folder);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(m.folder), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find(std::to_string(kAssets - kKept)), std::string::npos) << notices[0];
  const std::string log = ReadLog().substr(logBefore);
  EXPECT_NE(log.find("Asset.dbf was repaired"), std::string::npos) << log;
  EXPECT_NE(log.find("whose assets were lost"), std::string::npos) << log;

  const std::string assets = RunReader(asset);
  EXPECT_NE(assets.find("records " + std::to_string(kKept) + "\n"), std::string::npos) << assets;
  for (int which = 0; which < 2; ++which) {
    const std::string thumbs = RunReader(ThumbFile(m, which, ".dbf"));
    EXPECT_EQ(thumbs.find("Traceback"), std::string::npos) << thumbs;
    EXPECT_NE(thumbs.find("records " + std::to_string(kKept) + "\n"), std::string::npos)
        << thumbs.substr(thumbs.size() > 300 ? thumbs.size() - 300 : 0);
    for (int i = 0; i < kAssets; ++i) {
      const bool present = thumbs.find("record ASSET_ID=" + std::to_string(m.ids[std::size_t(i)]) +
                                       ".0|") != std::string::npos;
      EXPECT_EQ(present, i < kKept) << "asset " << m.ids[std::size_t(i)];
    }
  }

  {
    AssetCatalog cat(m.folder);
    CDBThumbnailRec rec;
    EXPECT_EQ(cat.core.GetCatalog()->GetThumbTable(m.definitions[0])->GetByAssetID(m.ids[3], rec),
              kDbOk);
    EXPECT_EQ(rec.GetData(), Picture(m.ids[3]));
    EXPECT_GT(cat.AddAsset(1, "new.jpg"), m.ids.back()) << "a lost asset's number is reused";
  }
  EXPECT_TRUE(Open(m.folder).empty()) << "told once";
}

std::string Damage(const std::string& dbf, const std::string& what) {
  const std::string script = picora::test::DataPath("catalog/damage_table.py").string();
  std::string out;
  if (FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + dbf + "' " + what + " 2>&1").c_str(),
                      "r")) {
    std::array<char, 256> buf;
    for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

// A header counting 1,000 records more than the file holds, every record whole: the user
// hears that the count was wrong and that nothing was lost, no row of another table goes, and
// every record is read after.
TEST_F(StartupRepairTest, AHeaderCountingRecordsThatWereNeverThereLosesNothing) {
  const Made m = MakeCatalog("lyingcount");
  const std::string asset = m.folder + "Asset.dbf";
  ASSERT_EQ(Damage(asset, "count 1000"), "count " + std::to_string(kAssets + 1000) + "\n");
  const std::string thumbsBefore = RunReader(ThumbFile(m, 0, ".dbf"));

  const std::size_t logBefore = ReadLog().size();
  const std::vector<std::string> notices = Open(m.folder);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], FillText(22906, {m.folder, "1000"}));
  EXPECT_EQ(notices[0].find(FillText(22900, {m.folder, "1000"})), std::string::npos);
  const std::string log = ReadLog().substr(logBefore);
  EXPECT_NE(log.find("1000 records counted by the header were never in the file; no data was lost"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("whose assets were lost"), std::string::npos) << log;
  const std::string assets = RunReader(asset);
  EXPECT_NE(assets.find("records " + std::to_string(kAssets) + "\n"), std::string::npos) << assets;
  EXPECT_EQ(RunReader(ThumbFile(m, 0, ".dbf")), thumbsBefore) << "no row of another table goes";
  EXPECT_TRUE(Open(m.folder).empty()) << "told once";
}

// Asset.dbf with its 32 header bytes zeroed, descriptors and records intact: the catalog opens
// (it is not refused as damaged), every asset is there with its index, and new assets follow.
TEST_F(StartupRepairTest, AWipedAssetHeaderIsMadeAgain) {
  const Made m = MakeCatalog("wipedheader");
  const std::string asset = m.folder + "Asset.dbf";
  const std::string before = RunReader(asset);
  ASSERT_EQ(Damage(asset, "wipe-header"), "header wiped\n");
  const std::size_t logBefore = ReadLog().size();
  EXPECT_TRUE(Open(m.folder).empty()) << "a header made again is no loss to tell";
  const std::string log = ReadLog().substr(logBefore);
  EXPECT_NE(log.find("Asset.dbf was wiped and was made again from its column descriptors: " +
                     std::to_string(kAssets) + " whole records kept, none lost"),
            std::string::npos)
      << log;
  EXPECT_EQ(RunReader(asset), before);
  AssetCatalog cat(m.folder);
  ASSERT_TRUE(cat.core.IsConnected());
  CDBThumbnailRec rec;
  EXPECT_EQ(cat.core.GetCatalog()->GetThumbTable(m.definitions[0])->GetByAssetID(m.ids[5], rec),
            kDbOk);
  EXPECT_GT(cat.AddAsset(1, "after.jpg"), m.ids.back());
}

// Forty garbage memo references, twenty in a thumbnail table and twenty in the EXIF side
// table: found and emptied by the repair with its usual notice and log line (the thumbnail
// rows whose pictures went are dropped, to be made again), every other memo kept, both tables
// read by the independent reader after, and the next start finds nothing to repair.
TEST_F(StartupRepairTest, GarbageMemoReferencesAreEmptiedAndToldOnce) {
  const Made m = MakeCatalog("garbagememo");
  const std::string exif = m.folder + "AssetExif.dbf";
  {
    xbase::Context ctx;
    ctx.settings.sharing = xbase::Sharing::kExclusive;
    xbase::Table* t = ctx.Open(exif);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    xbase::Field* id = t->GetField("ASSET_ID");
    ASSERT_NE(id, nullptr);
    int memoColumns = 0;
    for (std::int64_t asset : m.ids) {
      t->AppendStart();
      id->AssignDouble(double(asset));
      memoColumns = 0;
      for (xbase::Field& f : t->Fields())
        if (f.Type() == xbase::kTypeMemo) {
          f.AssignMemo("exif " + std::to_string(asset) + " " + f.Name());
          ++memoColumns;
        }
      ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
    }
    ASSERT_GT(memoColumns, 0);
  }
  ASSERT_EQ(RunReader(exif).find("Traceback"), std::string::npos);
  const std::string thumbs = ThumbFile(m, 0, ".dbf");
  ASSERT_EQ(Damage(thumbs, "memo-references 20"), "20 memo references\n");
  ASSERT_EQ(Damage(exif, "memo-references 20"), "20 memo references\n");
  EXPECT_NE(RunReader(exif).find("Traceback"), std::string::npos) << "unreadable as damaged";

  const std::size_t logBefore = ReadLog().size();
  const std::vector<std::string> notices = Open(m.folder);
  ASSERT_EQ(notices.size(), 2u);
  const std::string thumbMemo = CDBThumbTable::TableNameOf(m.definitions[0]) + ".fpt";
  int told = 0;
  for (const std::string& n : notices) {
    told += n.find(thumbMemo) != std::string::npos;
    told += n.find("AssetExif.fpt") != std::string::npos;
    EXPECT_NE(n.find(" 20 "), std::string::npos) << n;
  }
  EXPECT_EQ(told, 2);
  const std::string log = ReadLog().substr(logBefore);
  EXPECT_NE(log.find("AssetExif.dbf was repaired"), std::string::npos) << log;
  EXPECT_NE(log.find("20 that were cut off emptied"), std::string::npos) << log;

  const std::string exifAfter = RunReader(exif);
  EXPECT_EQ(exifAfter.find("Traceback"), std::string::npos) << exifAfter.substr(0, 400);
  EXPECT_NE(exifAfter.find("records " + std::to_string(kAssets) + "\n"), std::string::npos);
  const std::string thumbsAfter = RunReader(thumbs);
  EXPECT_EQ(thumbsAfter.find("Traceback"), std::string::npos);
  EXPECT_NE(thumbsAfter.find("records " + std::to_string(kAssets - 20) + "\n"), std::string::npos);
  EXPECT_TRUE(Open(m.folder).empty()) << "the next start finds nothing to repair";
}

// A thumbnail memo file cut in half: every thumbnail whose picture lies whole in what is
// left is kept byte for byte, the others go (the next scan makes them again), the other
// thumbnail table loses nothing, and the repaired table takes writes.
TEST_F(StartupRepairTest, ACutMemoFileIsRepairedOnceAndTheRestIsUntouched) {
  const Made m = MakeCatalog("cutmemo");
  const std::string fpt = ThumbFile(m, 0, ".fpt");
  fs::resize_file(fpt, fs::file_size(fpt) / 2);
  const std::string otherBefore = picora::test::ReadFile(ThumbFile(m, 1, ".fpt"));

  const std::vector<std::string> notices = Open(m.folder);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(CDBThumbTable::TableNameOf(m.definitions[0]) + ".fpt"),
            std::string::npos)
      << notices[0];
  EXPECT_NE(notices[0].find(m.folder), std::string::npos);
  EXPECT_EQ(picora::test::ReadFile(ThumbFile(m, 1, ".fpt")), otherBefore);

  const std::string cut = RunReader(ThumbFile(m, 0, ".dbf"));
  const std::string whole = RunReader(ThumbFile(m, 1, ".dbf"));
  EXPECT_EQ(cut.find("Traceback"), std::string::npos) << cut.substr(0, 300);
  EXPECT_NE(whole.find("records " + std::to_string(kAssets) + "\n"), std::string::npos);
  {
    AssetCatalog cat(m.folder);
    CDBThumbTable* first = cat.core.GetCatalog()->GetThumbTable(m.definitions[0]);
    CDBThumbTable* second = cat.core.GetCatalog()->GetThumbTable(m.definitions[1]);
    int kept = 0;
    for (std::int64_t id : m.ids) {
      CDBThumbnailRec rec;
      ASSERT_EQ(second->GetByAssetID(id, rec), kDbOk);
      EXPECT_EQ(rec.GetData(), Picture(id));
      const int rc = first->GetByAssetID(id, rec);
      if (rc == kDbNotFound) continue;
      ASSERT_EQ(rc, kDbOk);
      EXPECT_EQ(rec.GetData(), Picture(id)) << "asset " << id;
      ++kept;
    }
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, kAssets);
    EXPECT_NE(cut.find("records " + std::to_string(kept) + "\n"), std::string::npos);
    CDBThumbnailRec again = ThumbnailOf(m.definitions[0], m.ids.back(), Picture(7), 160, 120);
    first->DeleteByAsset(m.ids.back());
    EXPECT_EQ(first->AddRecord(again), kDbOk);
  }
  EXPECT_TRUE(Open(m.folder).empty()) << "told once";
}

// A thumbnail table whose index must be rebuilt while another handle holds the table is
// busy, not damaged: it is never made again empty, and once free its index is rebuilt
// over every row.
TEST_F(StartupRepairTest, AThumbnailTableHeldElsewhereIsNeverReplaced) {
  const Made m = MakeCatalog("heldthumbs");
  fs::remove(ThumbFile(m, 1, ".cdx"));
  {
    xbase::Context holder;
    holder.settings.autoOpenIndex = false;
    ASSERT_NE(holder.Open(ThumbFile(m, 1, ".dbf")), nullptr);
    // Connected or refused as busy; either way no row goes.
    CDBConnectionCore core(nullptr);
    core.Connect(m.folder, kConnNormal, false);
    core.Disconnect(true);
    const std::string held = RunReader(ThumbFile(m, 1, ".dbf"));
    EXPECT_NE(held.find("records " + std::to_string(kAssets) + "\n"), std::string::npos);
  }
  AssetCatalog cat(m.folder);
  ASSERT_TRUE(cat.core.IsConnected());
  CDBThumbnailRec rec;
  EXPECT_EQ(cat.core.GetCatalog()->GetThumbTable(m.definitions[1])->GetByAssetID(m.ids[9], rec),
            kDbOk);
  EXPECT_EQ(rec.GetData(), Picture(m.ids[9]));
}

// Several processes starting on one data folder with no catalog yet: the lock file lets one
// create it; the others wait and open the catalog made, and every one of them writes to it.
TEST_F(StartupRepairTest, ProcessesCreatingOneCatalogTakeTurns) {
  const std::string folder = picora::test::MakeTempDir("crowd").string() + "/catalog/";
  std::vector<pid_t> children;
  for (int i = 0; i < 3; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      CConnectionManager own(FastOptions());
      CLocalDatabase db(folder);
      const int rc = RequestCreateCatalog(own, db);
      if (rc != kClientOk && rc != kClientCatalogExists) std::_Exit(1);
      AssetCatalog cat(folder);
      if (!cat.core.IsConnected()) std::_Exit(2);
      if (cat.AddAsset(1, "from" + std::to_string(i) + ".jpg") <= 0) std::_Exit(3);
      std::_Exit(rc == kClientOk ? 10 : 11);
    }
    children.push_back(pid);
  }
  int created = 0, opened = 0;
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 10 || code == 11) << "child failed with " << code;
    (code == 10 ? created : opened)++;
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(opened, 2);
  const std::string assets = RunReader(folder + "Asset.dbf");
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(assets.find("from" + std::to_string(i) + ".jpg"), std::string::npos) << assets;
}

// The disk of the catalog fills while assets are written (a child process whose file size
// limit, with SIGXFSZ ignored, refuses writes as a full disk does): the write is refused,
// cataloguing is stopped and the user told once; every asset reported written is in the
// table, which the next start opens with no repair and the independent reader reads.
TEST_F(StartupRepairTest, AFullDiskStopsCataloguingAndLeavesTheTableReadable) {
  const std::string folder = NewCatalog("fulldisk");
  std::uintmax_t largest = 0;
  for (const auto& e : fs::directory_iterator(folder)) largest = std::max(largest, e.file_size());
  const std::string countFile = folder + "../count";
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{largest + 48 * 1024, largest + 48 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(1);
    CDBConnectionCore core(nullptr);
    if (core.Connect(folder, kConnNormal, false) != kDbOk) std::_Exit(2);
    auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
    xbase::Table* h = assets->GetDataHandle();
    int written = 0, rc = kDbOk;
    for (int i = 0; i < 100000 && rc == kDbOk; ++i) {
      h->AppendStart();
      h->Blank();
      rc = assets->SetInt64("FOLDER_ID", 1);
      if (rc == kDbOk) rc = assets->SetString("NAME", "full" + std::to_string(i) + ".jpg");
      if (rc == kDbOk) rc = assets->MapResult(h->Append());
      assets->UnlockAll(kDbOk);
      if (rc == kDbOk) ++written;
    }
    if (!CatalogDiskFull()) std::_Exit(3);
    // Refused again: still one notice.
    h->AppendStart();
    assets->SetString("NAME", "again.jpg");
    assets->MapResult(h->Append());
    if (TakeCatalogNotices().size() != 1) std::_Exit(4);
    std::ofstream(countFile) << written;
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  int written = 0;
  std::ifstream(countFile) >> written;
  ASSERT_GT(written, 0);

  const std::size_t logBefore = ReadLog().size();
  EXPECT_TRUE(Open(folder).empty());
  EXPECT_EQ(ReadLog().substr(logBefore).find("was repaired"), std::string::npos);
  const std::string assets = RunReader(folder + "Asset.dbf");
  EXPECT_EQ(assets.find("Traceback"), std::string::npos) << assets.substr(0, 300);
  for (int i = 0; i < written; ++i)
    EXPECT_NE(assets.find("record NAME=full" + std::to_string(i) + ".jpg|"), std::string::npos)
        << i;
  AssetCatalog cat(folder);
  EXPECT_GT(cat.AddAsset(1, "room again.jpg"), 0);
}

// A catalog the user may not write to opens read-only: stored thumbnails are read, writes
// are refused, nothing changes on disk. Run by a user without write permission (a child
// that gives up root where the tests run as root).
TEST_F(StartupRepairTest, ACatalogWithoutWritePermissionOpensReadOnly) {
  const Made m = MakeCatalog("readonly");
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(m.folder)) {
    before[e.path().string()] = picora::test::ReadFile(e.path().string());
    fs::permissions(e.path(), fs::perms::owner_read | fs::perms::others_read);
  }
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                        fs::perms::others_exec;
  fs::permissions(m.folder, readOnly);
  // Its ancestors let the other user pass.
  std::vector<std::pair<fs::path, fs::perms>> opened;
  for (fs::path p = fs::path(m.folder).parent_path().parent_path(); p != p.root_path();
       p = p.parent_path()) {
    const fs::perms was = fs::status(p).permissions();
    if ((was & fs::perms::others_exec) == fs::perms::none) {
      opened.emplace_back(p, was);
      fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(1);
    CConnectionManager own(FastOptions());
    CLocalDatabase db(m.folder);
    if (RequestCreateCatalog(own, db) != kClientCatalogExists) std::_Exit(2);
    CDBConnectionCore core(nullptr);
    if (core.Connect(m.folder, kConnNormal, false) != kDbOk) std::_Exit(3);
    if (core.GetType() != kConnReadOnly) std::_Exit(4);
    CDBThumbnailRec rec;
    if (core.GetCatalog()->GetThumbTable(m.definitions[0])->GetByAssetID(m.ids[5], rec) != kDbOk ||
        rec.GetData() != Picture(m.ids[5]))
      std::_Exit(5);
    auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
    xbase::Table* h = assets->GetDataHandle();
    h->AppendStart();
    if (h->Append() != xbase::kErrReadOnly) std::_Exit(6);
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  for (const auto& [p, was] : opened) fs::permissions(p, was);
  fs::permissions(m.folder, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const auto& [path, bytes] : before) {
    EXPECT_EQ(picora::test::ReadFile(path), bytes) << path;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  }
}

// A "Config" table of garbage over an otherwise sound catalog is made again from the
// defaults (the damaged file kept beside it), the user is told once, and every asset stays.
TEST_F(StartupRepairTest, ADamagedConfigTableIsRebuiltFromTheDefaults) {
  const Made m = MakeCatalog("badconfig");
  {
    std::ofstream out(m.folder + "Config.dbf", std::ios::binary | std::ios::trunc);
    out << std::string(700, 'G');
  }
  const std::vector<std::string> notices = Open(m.folder);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(m.folder), std::string::npos) << notices[0];
  EXPECT_EQ(picora::test::ReadFile(m.folder + "Config.dbf.damaged"), std::string(700, 'G'));
  const std::string config = RunReader(m.folder + "Config.dbf");
  EXPECT_NE(config.find("MAJOR_VER=1"), std::string::npos) << config;
  const std::string assets = RunReader(m.folder + "Asset.dbf");
  EXPECT_NE(assets.find("records " + std::to_string(kAssets) + "\n"), std::string::npos);
  AssetCatalog cat(m.folder);
  EXPECT_TRUE(cat.core.IsConnected());
  EXPECT_TRUE(Open(m.folder).empty()) << "told once";
}

// A table whose repair failed stays read-only for the process: reads go on, writes are
// refused, other tables take writes.
TEST_F(StartupRepairTest, ATableHeldReadOnlyRefusesWritesOnly) {
  const Made m = MakeCatalog("heldro");
  HoldTableReadOnly(ThumbFile(m, 0, ".dbf"));
  AssetCatalog cat(m.folder);
  CDBThumbTable* held = cat.core.GetCatalog()->GetThumbTable(m.definitions[0]);
  CDBThumbTable* other = cat.core.GetCatalog()->GetThumbTable(m.definitions[1]);
  CDBThumbnailRec rec;
  ASSERT_EQ(held->GetByAssetID(m.ids[0], rec), kDbOk);
  EXPECT_EQ(rec.GetData(), Picture(m.ids[0]));
  CDBThumbnailRec added = ThumbnailOf(m.definitions[0], 9999, Picture(1), 160, 120);
  EXPECT_NE(held->AddRecord(added), kDbOk);
  added.thumbDefnId = m.definitions[1];
  EXPECT_EQ(other->AddRecord(added), kDbOk);
}

}  // namespace
