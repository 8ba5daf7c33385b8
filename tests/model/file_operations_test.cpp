// Copies, moves, links, deletes and renames through a file-system folder, on real folders
// in temporary locations (and /dev/shm for a second file system), with a real catalog
// following each change and a recording progress callback answering the questions.
#include "model/file_operations.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalog/client/db_entry_points.h"
#include "catalog_hub.h"
#include "foundation/util/shell_helpers.h"
#include "model/file_folder.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;

// Answers the engine's questions as the test says and records what it was asked.
struct Callback {
  // Gives the reply for kinds 1 (the target exists) and 2 (an error). In these tests 2 means go
  // on, which overwrites an existing target, and -1 skips the item. Left empty, each question is
  // answered with 2.
  std::function<int(int kind, FileOperationProgress&)> answer;
  std::vector<std::pair<int, std::string>> questions;  // kind 1 and 2: (kind, item name)
  int progressReports = 0;
  // Static, so that it can be passed as a plain function pointer; the object itself travels in
  // callbackData and comes back as data.
  static int Call(void* data, int kind, void* record) {
    auto* self = static_cast<Callback*>(data);
    auto& progress = *static_cast<FileOperationProgress*>(record);
    // Kind 0 only reports progress. It is counted apart and kept out of the questions, so tests
    // can compare the list of questions exactly.
    if (kind == 0) {
      ++self->progressReports;
      return 2;
    }
    // The question is noted before the answer runs, so the record holds even when the answer
    // changes a target name or the files themselves. The name is the source item's, not the
    // target's.
    self->questions.emplace_back(kind, fs::path(progress.item->GetPath()).filename().string());
    return self->answer ? self->answer(kind, progress) : 2;
  }
};

// Message boxes answered by the test; their texts in order.
struct Boxes {
  explicit Boxes(int reply = ui::IDYES) {
    // The hook captures this object, so it has to stay where it was built until the destructor
    // puts the previous hook back. Tests declare it as a local for just the stretch whose boxes
    // they want to see.
    previous = ui::SetMessageBoxHook([this, reply](const ui::MessageBoxRequest& r) {
      texts.push_back(r.text);
      return reply;
    });
  }
  ~Boxes() { ui::SetMessageBoxHook(previous); }
  std::vector<std::string> texts;
  ui::MessageBoxHook previous;
};

struct FileOperations : model_test::CatalogHubTest<> {
  void SetUp() override {
    model_test::CatalogHubTest<>::SetUp();
    // Two mounts with different device numbers, 8:2 and 0:40, so that /dev/shm counts as a volume
    // of its own and not as part of the disk.
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n2 1 0:40 / /dev/shm rw - tmpfs tmpfs rw\n");
  }
  DirEntryRefCountPtr Item(const fs::path& p) { return hub->LookupItem(p.string()); }
  // Runs a request of the kind on the items into (or, for delete and rename, in) `folder`.
  int Run(FileOperationKind kind, const fs::path& folder, const std::vector<fs::path>& paths,
          Callback* callback = nullptr, FileOperationRequest* out = nullptr,
          const std::string& newName = {}, DWORD flags = 0) {
    // A caller who passes out can read afterwards what the run left in the request: the remaining
    // items, the created and replaced targets and those left behind. It is not cleared here, so a
    // request used again must be reset by the test.
    FileOperationRequest local;
    FileOperationRequest& request = out ? *out : local;
    request.operation = kind;
    request.flags = flags;
    request.newName = newName;
    request.targetFolder = Folder(folder);
    // Items are looked up afresh from their paths on each run, so after a move or rename the test
    // has to pass the new path.
    for (const fs::path& p : paths) request.items.push_back(Item(p));
    // Without a callback the request has nobody to ask, which is a case of its own: existing
    // targets are then neither overwritten nor queried.
    if (callback) {
      request.callback = &Callback::Call;
      request.callbackData = callback;
    }
    return request.targetFolder->DoFileOperation(&request, hub.get());
  }
  // The catalog row of a path, read by its folder's record and its name.
  std::optional<CDBAssetRec> Record(const fs::path& p) {
    FolderPtr folder = hub->GetFolder(p.parent_path().string(), nullptr, {});
    std::int64_t folderId = 0, assetId = 0;
    // A folder unknown to the catalog cannot hold a record, so this counts as "no row" rather than
    // as an error.
    if (!folder || !folder->GetFolderRecord(folderId, assetId, hub.get(), false) || folderId <= 0)
      return std::nullopt;
    CDBAssetRec rec;
    // No asset id is set: the folder's id and the name are the key, so the answer tells which
    // record now belongs to this path, whatever its id was before.
    rec.folderId = folderId;
    rec.name = p.filename().string();
    // The vector holds a pointer to the local record and the query fills that record in place, so
    // rec must outlive the call.
    RecordPtrVector<CDBAssetRec> records;
    records.Add(&rec);
    std::uint32_t mask = kAssetMaskName | kAssetMaskCaption | kAssetMaskRating | kAssetMaskFolderId;
    // A successful call alone does not mean that the row exists; found says whether this record
    // was matched.
    if (!hub->session.GetAssetInfo(records, mask, {}) || rec.found != 1) return std::nullopt;
    return rec;
  }
  // A catalogued file with a caption, a rating and a category; its asset id.
  std::int64_t Catalogue(const fs::path& p, const std::string& caption, int rating) {
    DirEntryRefCountPtr item = Item(p);
    const std::int64_t id = item ? item->GetAssetId(2) : 0;
    EXPECT_GT(id, 0) << p;
    CDBAssetRec rec;
    rec.id = id;
    rec.caption = caption;
    rec.rating = rating;
    // Only the columns named in the mask are written, so the rest of the row stays as cataloguing
    // made it.
    rec.columnMask = kAssetMaskCaption | kAssetMaskRating;
    EXPECT_EQ(hub->session.UpdateAsset(rec, false), kClientOk);
    EXPECT_EQ(DBAddAssetsToCategory(hub->session.GetHandle(), Category(), &id, 1), kClientOk);
    return id;
  }
  std::int64_t Category() {
    // The category is made on first use and then remembered, so items catalogued in one test share
    // it and expectations can call Category() again to get the same id.
    if (category_) return category_;
    CDBCategoryRootRec root;
    root.name = "Trips";
    std::int64_t top = 0;
    EXPECT_EQ(DBAddCategoryRoot(hub->session.GetHandle(), &root, &top, 1), kClientOk);
    CDBCategoryRec rec;
    // The root's id is filled in by the call above, so it can be read only after that call; rec.id
    // below works the same way.
    rec.rootId = root.id;
    rec.name = "Coast";
    EXPECT_EQ(DBAddCategory(hub->session.GetHandle(), top, 0, &rec), kClientOk);
    return category_ = rec.id;
  }
  std::vector<std::int64_t> Categories(std::int64_t assetId) {
    // The rows come back as an array that the caller must free. The pointer starts as null, so
    // delete[] is harmless when the call fails, and the result is then an empty list.
    CategoryStatusEntry* rows = nullptr;
    std::int32_t count = 0;
    std::vector<std::int64_t> ids;
    if (DBGetCategoryStatusList(hub->session.GetHandle(), 0, &assetId, 1, &rows, &count) ==
        kClientOk)
      for (std::int32_t i = 0; i < count; ++i) ids.push_back(rows[i].categoryId);
    delete[] rows;
    return ids;
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // A directory iterator has no fixed order, so the names are sorted before tests compare them.
    // Hidden and temporary files are listed too, which is how a leftover would be noticed.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // 0 means not created yet.
  std::int64_t category_ = 0;
};

// A copy into the folder it came from never asks and never overwrites. The first copy gets the
// prefix from the resources, the second and third get the numbered form with 2 and 3.
TEST_F(FileOperations, CopiesOntoTheirOwnFolderGetNamesOfTheirOwn) {
  const fs::path p = t / "p";
  picora::test::WriteFile(p / "a.jpg", "A");
  const std::string prefix = resources::LoadString(1245);
  const std::string numbered = resources::LoadString(1259);
  const auto nth = [&](int n) {
    // The resource text is itself the format, taking the number first and then the file name.
    char text[256];
    std::snprintf(text, sizeof text, numbered.c_str(), n, "a.jpg");
    return std::string(text);
  };
  for (const std::string& expected : {prefix + "a.jpg", nth(2), nth(3)}) {
    FileOperationRequest request;
    ASSERT_EQ(Run(FileOperationKind::Copy, p, {p / "a.jpg"}, nullptr, &request), 0) << expected;
    EXPECT_EQ(picora::test::ReadFile(p / expected), "A") << expected;
    EXPECT_EQ(request.createdTargets, std::vector<std::string>{(p / expected).string()});
  }
  // The original and its three copies, with nothing else left in the folder.
  EXPECT_EQ(Names(p).size(), 4u);
}

TEST_F(FileOperations, MovesOntoTheOwnFolderAndIntoThemselvesChangeNothing) {
  const fs::path p = t / "p";
  picora::test::WriteFile(p / "a.jpg", "A");
  picora::test::WriteFile(p / "sub/deeper/b.jpg", "B");
  FileOperationRequest onto;
  EXPECT_EQ(Run(FileOperationKind::Move, p, {p / "a.jpg"}, nullptr, &onto), 0);
  // The move counts as successful, but the item is taken out of the request, since nothing moved
  // and followers of the list must not treat it as moved.
  EXPECT_TRUE(onto.items.empty()) << "left out of the list";
  EXPECT_EQ(picora::test::ReadFile(p / "a.jpg"), "A");

  struct Case {
    FileOperationKind kind;
    fs::path target;
  };
  // Both the folder itself and a folder deeper inside it are refused, for copies as well as moves.
  // Copying into itself would otherwise keep finding its own new files.
  for (const Case& c :
       {Case{FileOperationKind::Copy, p / "sub"}, Case{FileOperationKind::Move, p / "sub"},
        Case{FileOperationKind::Copy, p / "sub/deeper"},
        Case{FileOperationKind::Move, p / "sub/deeper"}}) {
    EXPECT_EQ(Run(c.kind, c.target, {p / "sub"}), kFileOperationIntoItself) << c.target;
    // The refusal must come before a target folder is made, so the tree has exactly its old
    // entries.
    EXPECT_EQ(Names(p / "sub"), std::vector<std::string>{"deeper"});
    EXPECT_EQ(Names(p / "sub/deeper"), std::vector<std::string>{"b.jpg"});
  }
  // A link inside the folder leading above the target makes the copy walk into itself.
  const fs::path q = t / "q";
  fs::create_directories(q / "inner");
  // The link may be made before its target exists. Copying q to elsewhere/target follows
  // q/inner/link into elsewhere and from there into the copy being written, although the two paths
  // share no prefix.
  fs::create_directory_symlink(t / "elsewhere", q / "inner/link");
  fs::create_directories(t / "elsewhere/target");
  EXPECT_EQ(Run(FileOperationKind::Copy, t / "elsewhere/target", {q}), kFileOperationIntoItself);
  EXPECT_TRUE(fs::is_empty(t / "elsewhere/target"));
}

// A rename cannot cross file systems, so a move has to copy each file and delete its source. The
// first round has a free target; the second finds one file already there and skips it.
TEST_F(FileOperations, FolderMovedAcrossFileSystemsIsRebuiltFileByFile) {
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no second file system";
  struct stat tmp {
  }, shm{};
  ::stat(t.c_str(), &tmp);
  ::stat("/dev/shm", &shm);
  // On one file system the move could be a simple rename and would not go through the code meant
  // here.
  if (tmp.st_dev == shm.st_dev) GTEST_SKIP() << "one file system";
  const fs::path shmRoot = fs::path("/dev/shm") / ("picora-move-" + std::to_string(::getpid()));
  fs::remove_all(shmRoot);
  struct Case {
    bool skipOne;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    const fs::path src = t / (c.skipOne ? "src-skip" : "src");
    const fs::path dst = shmRoot / (c.skipOne ? "b" : "a");
    // 3 MiB, large enough to be copied in several chunks, so that more than one progress report
    // must arrive.
    picora::test::WriteFile(src / "1.jpg", std::string(3 << 20, 'x'));
    picora::test::WriteFile(src / "2.jpg", "two");
    picora::test::WriteFile(src / "sub/3.jpg", "three");
    fs::create_directories(dst);
    // The target folder exists already and holds a file of the same name, so the two folders are
    // merged and only 2.jpg is in conflict.
    if (c.skipOne) picora::test::WriteFile(dst / src.filename() / "2.jpg", "old");
    Callback callback;
    // Skips existing targets (kind 1) and goes on with everything else.
    callback.answer = [](int kind, FileOperationProgress&) { return kind == 1 ? -1 : 2; };
    FileOperationRequest request;
    const int result = Run(FileOperationKind::Move, dst, {src}, &callback, &request);
    EXPECT_EQ(result, 0);
    const fs::path moved = dst / src.filename();
    EXPECT_EQ(fs::file_size(moved / "1.jpg"), 3u << 20);
    EXPECT_EQ(picora::test::ReadFile(moved / "sub/3.jpg"), "three");
    EXPECT_GT(callback.progressReports, 1) << "the big file reports its chunks";
    if (c.skipOne) {
      EXPECT_EQ(picora::test::ReadFile(moved / "2.jpg"), "old");
      // Only what was really copied is deleted from the source. The folder survives because it
      // still holds the skipped file, while the emptied sub folder is gone.
      EXPECT_EQ(Names(src), std::vector<std::string>{"2.jpg"}) << "the skipped file stays";
      // One question for the file and none for the existing folder: merging folders is not asked
      // about.
      EXPECT_EQ(callback.questions, (std::vector<std::pair<int, std::string>>{{1, "2.jpg"}}));
    } else {
      EXPECT_EQ(picora::test::ReadFile(moved / "2.jpg"), "two");
      EXPECT_FALSE(fs::exists(src)) << "the emptied source folder goes";
      EXPECT_TRUE(callback.questions.empty());
    }
    // The list names the top item once, not each file below it. A folder that was already there
    // counts as replaced, a new one as created.
    EXPECT_EQ(c.skipOne ? request.replacedTargets : request.createdTargets,
              std::vector<std::string>{moved.string()});
  }
  fs::remove_all(shmRoot);
}

// One record is followed through four operations. A copy gets a new id with the same caption; move
// and rename keep the id, so the rating and the category links made with it stay attached.
TEST_F(FileOperations, TheCatalogFollowsCopyMoveRenameAndDelete) {
  const fs::path p = t / "p", q = t / "q";
  picora::test::WriteFile(p / "a.jpg", "A");
  fs::create_directories(q);
  const std::int64_t id = Catalogue(p / "a.jpg", "Harbour at dawn", 4);

  ASSERT_EQ(Run(FileOperationKind::Copy, q, {p / "a.jpg"}), 0);
  auto copy = Record(q / "a.jpg");
  ASSERT_TRUE(copy);
  // Were the ids the same, the copy would have taken over the original's row, and editing one
  // would change the other.
  EXPECT_NE(copy->id, id);
  EXPECT_EQ(copy->caption, "Harbour at dawn");
  ASSERT_TRUE(Record(p / "a.jpg"));

  fs::create_directories(t / "r");
  ASSERT_EQ(Run(FileOperationKind::Move, t / "r", {p / "a.jpg"}), 0);
  EXPECT_FALSE(fs::exists(p / "a.jpg"));
  // The old path must no longer find a row, otherwise the catalog would list one picture in two
  // places.
  EXPECT_FALSE(Record(p / "a.jpg"));
  auto moved = Record(t / "r/a.jpg");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->id, id) << "the record moved with the file";
  EXPECT_EQ(moved->rating, 4);
  // Categories are linked by asset id, so they survive only because the move did not make a new
  // record.
  EXPECT_EQ(Categories(id), std::vector<std::int64_t>{Category()});

  ASSERT_EQ(Run(FileOperationKind::Rename, t / "r", {t / "r/a.jpg"}, nullptr, nullptr, "b.jpg"), 0);
  EXPECT_TRUE(fs::exists(t / "r/b.jpg"));
  auto renamed = Record(t / "r/b.jpg");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->id, id);
  EXPECT_FALSE(Record(t / "r/a.jpg"));
  // The same item renamed once more, under the name it has now.
  ASSERT_EQ(Run(FileOperationKind::Rename, t / "r", {t / "r/b.jpg"}, nullptr, nullptr, "c.jpg"), 0);
  // Checked first, because the next line reads through the optional and must not do so when it is
  // empty.
  ASSERT_TRUE(Record(t / "r/c.jpg"));
  EXPECT_EQ(Record(t / "r/c.jpg")->id, id);

  // Placed just before the delete, so an empty list proves that the flags alone kept this step
  // from asking.
  Boxes boxes;
  ASSERT_EQ(Run(FileOperationKind::Delete, t / "r", {t / "r/c.jpg"}, nullptr, nullptr, {},
                FileOperationFlags::DeletePermanently | FileOperationFlags::NoConfirmFiles),
            0);
  EXPECT_FALSE(fs::exists(t / "r/c.jpg"));
  EXPECT_FALSE(Record(t / "r/c.jpg"));
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(FileOperations, AFailedCopyKeepsTheTargetAndItsRecord) {
  const fs::path p = t / "p", q = t / "q";
  // 2 MiB against the 1 MiB limit set below, so the write starts well and fails halfway.
  picora::test::WriteFile(p / "a.jpg", std::string(2 << 20, 'n'));
  picora::test::WriteFile(q / "a.jpg", "old");
  const std::int64_t id = Catalogue(q / "a.jpg", "Keep me", 5);
  Callback callback;  // overwrite: yes; the failure: ignore
  callback.answer = [](int, FileOperationProgress&) { return 2; };
  // Files may not grow past 1 MiB for the length of the copy: the write fails as on a full
  // disk.
  struct rlimit before {};
  ::getrlimit(RLIMIT_FSIZE, &before);
  // Only the soft limit is lowered. The hard limit stays, which is what lets an ordinary process
  // raise it again afterwards.
  struct rlimit small = before;
  small.rlim_cur = 1 << 20;
  // Going past the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write returns an error and the engine can handle it.
  auto* previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FileOperationRequest request;
  // The result is kept and examined only after limit and signal handler are restored; an assertion
  // in between would leave the limit in force for the rest of the process.
  const int result = Run(FileOperationKind::Copy, q, {p / "a.jpg"}, &callback, &request);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, kFileOperationSystemError);
  // The user had agreed to overwrite, and still the old file is whole: the target is replaced only
  // once the new contents are complete.
  EXPECT_EQ(picora::test::ReadFile(q / "a.jpg"), "old");
  EXPECT_EQ(Names(q), std::vector<std::string>{"a.jpg"}) << "no temporary file left";
  auto kept = Record(q / "a.jpg");
  ASSERT_TRUE(kept);
  // The record must follow the file: since the old picture is still there, its id, caption and
  // category have to be there too.
  EXPECT_EQ(kept->id, id);
  EXPECT_EQ(kept->caption, "Keep me");
  EXPECT_EQ(Categories(id), std::vector<std::int64_t>{Category()});
  EXPECT_TRUE(request.replacedTargets.empty());
  // First the question about the existing target, then the report of the failed write, each asked
  // once.
  EXPECT_EQ(callback.questions,
            (std::vector<std::pair<int, std::string>>{{1, "a.jpg"}, {2, "a.jpg"}}));

  // The same copy with room replaces the file; the replaced target is listed as such.
  request = {};
  // The request was reset because the failed run had left its results in it. The same callback
  // answers again, and its questions are no longer looked at.
  ASSERT_EQ(Run(FileOperationKind::Copy, q, {p / "a.jpg"}, &callback, &request), 0);
  EXPECT_EQ(fs::file_size(q / "a.jpg"), 2u << 20);
  EXPECT_EQ(request.replacedTargets, std::vector<std::string>{(q / "a.jpg").string()});
}

// The name given in an answer may be taken before the copy starts. The engine must then ask again
// instead of overwriting, and this is played through for copy and move alike.
TEST_F(FileOperations, ARenamedTargetNeverOverwritesANameTakenMeanwhile) {
  for (const FileOperationKind kind : {FileOperationKind::Copy, FileOperationKind::Move}) {
    SCOPED_TRACE(int(kind));
    // Each kind gets its own pair of folders, so the files of the first round cannot influence the
    // second.
    const fs::path p = t / "p" / std::to_string(int(kind)), q = t / "q" / std::to_string(int(kind));
    picora::test::WriteFile(p / "a.jpg", "new");
    picora::test::WriteFile(q / "a.jpg", "old");
    Callback callback;
    int round = 0;
    callback.answer = [&](int asked, FileOperationProgress& progress) {
      // Only the question about an existing target is answered with a new name; any other question
      // gets 0.
      if (asked != 1) return 0;
      // The first answer offers a_2.jpg and then creates that file itself, so the name is free
      // when chosen and taken when used. The second answer offers a_3.jpg, which stays free.
      if (round++ == 0) {
        *progress.targetName = "a_2.jpg";
        // Another program takes the free name between the answer and the copy.
        picora::test::WriteFile(q / "a_2.jpg", "another program's");
      } else {
        *progress.targetName = "a_3.jpg";
      }
      // The answer 2 means go on, here with the name just written into targetName instead of the
      // original one.
      return 2;
    };
    FileOperationRequest request;
    EXPECT_EQ(Run(kind, q, {p / "a.jpg"}, &callback, &request), 0);
    // Two questions for the same item: the clash with a_2.jpg leads to a new question and not to
    // an error.
    EXPECT_EQ(callback.questions,
              (std::vector<std::pair<int, std::string>>{{1, "a.jpg"}, {1, "a.jpg"}}));
    EXPECT_EQ(picora::test::ReadFile(q / "a_2.jpg"), "another program's");
    EXPECT_EQ(picora::test::ReadFile(q / "a_3.jpg"), "new");
    EXPECT_EQ(picora::test::ReadFile(q / "a.jpg"), "old");
    // Only the name finally used is listed; the attempt with a_2.jpg leaves no trace.
    EXPECT_EQ(request.createdTargets, std::vector<std::string>{(q / "a_3.jpg").string()});
    EXPECT_TRUE(request.replacedTargets.empty());
  }
}

// With no callback an existing target is neither overwritten nor fatal: the other items are still
// done and the result says that something was skipped, with separate codes for copy and move.
TEST_F(FileOperations, AnExistingTargetWithNobodyToAskIsReportedNotDone) {
  const fs::path p = t / "p", q = t / "q";
  picora::test::WriteFile(p / "a.jpg", "new");
  picora::test::WriteFile(p / "b.jpg", "B");
  picora::test::WriteFile(q / "a.jpg", "old");
  struct Case {
    FileOperationKind kind;
    int result;
  };
  for (const Case c : {Case{FileOperationKind::Copy, kFileOperationCopySkipped},
                       Case{FileOperationKind::Move, kFileOperationMoveSkipped}}) {
    FileOperationRequest request;
    EXPECT_EQ(Run(c.kind, q, {p / "a.jpg", p / "b.jpg"}, nullptr, &request), c.result);
    // Code that follows up on the request works from this list, so the item that was not done must
    // not be in it.
    ASSERT_EQ(request.items.size(), 1u) << "only b was done";
    EXPECT_EQ(fs::path(request.items[0]->GetPath()).filename(), "b.jpg");
    EXPECT_EQ(picora::test::ReadFile(q / "a.jpg"), "old");
    EXPECT_EQ(picora::test::ReadFile(p / "a.jpg"), "new");
    // Puts both folders back for the next kind: the copy of b is removed from q, and b is written
    // again in p because a move takes it away.
    fs::remove(q / "b.jpg");
    picora::test::WriteFile(p / "b.jpg", "B");
  }
  // Asked, a skip of every existing target: the copy says so and keeps the items; the move
  // leaves them out.
  Callback skip;
  // Skips every existing target, as a user would by choice; compare this with the runs above,
  // where nobody could be asked.
  skip.answer = [](int kind, FileOperationProgress&) { return kind == 1 ? -1 : 2; };
  FileOperationRequest copy;
  // A copy whose only item was skipped by choice still reports the skip and keeps the item, while
  // the move below returns 0 with an empty list. Callers cannot treat the two alike.
  EXPECT_EQ(Run(FileOperationKind::Copy, q, {p / "a.jpg"}, &skip, &copy),
            kFileOperationCopySkipped);
  EXPECT_EQ(copy.items.size(), 1u);
  FileOperationRequest move;
  EXPECT_EQ(Run(FileOperationKind::Move, q, {p / "a.jpg"}, &skip, &move), 0);
  EXPECT_TRUE(move.items.empty());
  EXPECT_EQ(picora::test::ReadFile(q / "a.jpg"), "old");
}

TEST_F(FileOperations, AFolderThatCannotBeListedIsNotCopiedAsAnEmptyOne) {
  const fs::path p = t / "p", q = t / "q";
  fs::create_directories(q);
  // Taken from under the item after it was seen, and (not for root) one without permission.
  picora::test::WriteFile(p / "gone/a.jpg", "A");
  // Looked up while the folder still exists, so the hub already knows it as a folder when Run asks
  // for the same path after the removal.
  DirEntryRefCountPtr gone = Item(p / "gone");
  ASSERT_TRUE(gone && gone->IsFolder());
  fs::remove_all(p / "gone");
  EXPECT_EQ(Run(FileOperationKind::Copy, q, {p / "gone"}), kFileOperationSystemError);
  // Making the empty target folder first and listing the source afterwards would leave a copy that
  // looks complete but holds nothing.
  EXPECT_FALSE(fs::exists(q / "gone"));
  // Root can read a folder whatever its permission bits say, so the second half would prove
  // nothing.
  if (::geteuid() == 0) return;
  picora::test::WriteFile(p / "locked/a.jpg", "A");
  ASSERT_TRUE(Item(p / "locked")->IsFolder());
  fs::permissions(p / "locked", fs::perms::none);
  const int result = Run(FileOperationKind::Copy, q, {p / "locked"});
  // The rights are given back before anything is checked, so the folder can be removed at the end
  // whatever the outcome.
  fs::permissions(p / "locked", fs::perms::owner_all);
  EXPECT_EQ(result, kFileOperationSystemError);
  EXPECT_FALSE(fs::exists(q / "locked"));
}

TEST_F(FileOperations, NamesTooLongForTheFileSystemFailTheRun) {
  const fs::path p = t / "p", q = t / "q";
  picora::test::WriteFile(p / "a.jpg", "A");
  fs::create_directories(q);
  // The usual limit of Linux file systems is 255 bytes for one name: 255 must work and 256 must
  // fail with the code for a too long path.
  for (const std::size_t length : {std::size_t(255), std::size_t(256)}) {
    // The extension takes 4 bytes, so 251 or 252 letters come before it.
    const std::string name = std::string(length - 4, 'n') + ".jpg";
    FileOperationRequest request;
    const int result = Run(FileOperationKind::Copy, q, {p / "a.jpg"}, nullptr, &request, name);
    EXPECT_EQ(result, length == 255 ? 0 : kFileOperationPathTooLong) << length;
    // Asking for the 256-byte name is itself an error for the system. The overload with an error
    // code answers false here, where the other one would throw.
    std::error_code error;
    EXPECT_EQ(fs::exists(q / name, error), length == 255);
  }
}

TEST_F(FileOperations, TheHubRunsTheRequestAndExplainsATooLongName) {
  const fs::path p = t / "p", q = t / "q";
  picora::test::WriteFile(p / "a.jpg", "A");
  fs::create_directories(q);
  Boxes boxes(ui::IDOK);
  // One name that works and one of 300 bytes that cannot, run through the hub instead of directly
  // through the folder.
  for (const std::string& name : {std::string("b.jpg"), std::string(300, 'n')}) {
    FileOperationRequest request;
    request.operation = FileOperationKind::Copy;
    request.targetFolder = Folder(q);
    request.items = {Item(p / "a.jpg")};
    request.newName = name;
    // Starts at 1, so the 0 expected for the good name must have been written by the call.
    int result = 1;
    EXPECT_EQ(hub->ExecuteFileOperation(&request, nullptr, true, &result), name == "b.jpg");
    EXPECT_EQ(result, name == "b.jpg" ? 0 : kFileOperationPathTooLong);
  }
  EXPECT_EQ(picora::test::ReadFile(q / "b.jpg"), "A");
  // One text for two runs: the success shows nothing, and the failure is explained exactly once.
  EXPECT_EQ(boxes.texts, std::vector<std::string>{resources::LoadString(1372)});
}

// A shortcut takes the name without its extension plus .lnk, so a.jpg and a.png both ask for
// a.lnk. The first one gets it, and the second neither replaces it nor stays in the request.
TEST_F(FileOperations, ShortcutsOfNamesDifferingInTheirExtensionMakeOneLink) {
  const fs::path p = t / "p", q = t / "q";
  picora::test::WriteFile(p / "a.jpg", "A");
  picora::test::WriteFile(p / "a.png", "B");
  fs::create_directories(q);
  FileOperationRequest request;
  EXPECT_EQ(
      Run(FileOperationKind::CreateShortcut, q, {p / "a.jpg", p / "a.png"}, nullptr, &request), 0);
  EXPECT_EQ(Names(q), std::vector<std::string>{"a.lnk"});
  EXPECT_EQ(request.items.size(), 1u) << "the second was left out";
  std::string target;
  // Results from 0 upwards mean success, in the manner of an HRESULT.
  ASSERT_GE(foundation::ResolveShortcut(nullptr, (q / "a.lnk").string(), &target, 0, true, false),
            0);
  EXPECT_EQ(target, (p / "a.jpg").string());
}

// ---------------------------------------------------------------- delete

TEST_F(FileOperations, DeleteAsksOnceAsTheFlagsSayAndPrunesToWhatWentAway) {
  using namespace FileOperationFlags;
  // The three flags are independent, each silencing the question for one sort of item; the cases
  // below combine them to show which one still asks.
  const DWORD all = NoConfirmFiles | NoConfirmFolders | NoConfirmReadOnly;
  struct Case {
    const char* what;
    int files;
    bool folder, readOnly;
    DWORD flags;
    bool asked;
  };
  // A folder still asks when only files are unasked, and a read-only item asks although both files
  // and folders are unasked. Ten files still bring a single question, as nine do.
  const Case cases[] = {
      {"nine files", 9, false, false, 0, true},
      {"ten files", 10, false, false, 0, true},
      {"a folder", 0, true, false, NoConfirmFiles, true},
      {"a folder, folders unasked", 0, true, false, NoConfirmFolders, false},
      {"all flags", 2, true, true, all, false},
      {"read-only asks again", 2, false, true, NoConfirmFiles | NoConfirmFolders, true},
      {"no read-only item", 2, false, false, NoConfirmFiles | NoConfirmFolders, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has a folder of its own, so the later check for an empty folder is not disturbed
    // by files of another case.
    const fs::path p = t / ("del" + std::to_string(n++));
    std::vector<fs::path> paths;
    for (int i = 0; i < c.files; ++i) {
      paths.push_back(p / ("f" + std::to_string(i) + ".jpg"));
      picora::test::WriteFile(paths.back(), "x");
    }
    if (c.folder) {
      picora::test::WriteFile(p / "folder/inside.jpg", "x");
      paths.push_back(p / "folder");
    }
    // Only the first file is made read-only, which is why the check of the box text looks for that
    // path.
    if (c.readOnly) fs::permissions(paths.front(), fs::perms::owner_read);
    // "No" comes first because it must leave everything in place; the same files then serve for
    // the run with "Yes".
    for (const int reply : {ui::IDNO, ui::IDYES}) {
      Boxes boxes(reply);
      FileOperationRequest request;
      const int result = Run(FileOperationKind::Delete, p, paths, nullptr, &request, {},
                             c.flags | DeletePermanently);
      EXPECT_EQ(boxes.texts.size(), c.asked ? 1u : 0u) << c.what;
      if (c.asked && reply == ui::IDNO) {
        EXPECT_EQ(result, kFileOperationCancelled) << c.what;
        // A cancelled delete empties the list, so the request never names items that are still
        // there.
        EXPECT_TRUE(request.items.empty()) << c.what;
        EXPECT_TRUE(fs::exists(paths.front())) << c.what;
        continue;
      }
      EXPECT_EQ(result, 0) << c.what;
      EXPECT_EQ(request.items.size(), paths.size()) << c.what;
      EXPECT_TRUE(fs::is_empty(p)) << c.what;
      if (c.readOnly && c.asked) {
        // The full path must appear in the text, so that the user can tell which of several items
        // is the protected one.
        EXPECT_NE(boxes.texts[0].find(paths.front().string()), std::string::npos)
            << "the read-only item is named";
      }
      // In a case that asks nothing the first run has already deleted the files, so there is
      // nothing left for a second reply.
      if (!c.asked || reply == ui::IDYES) break;
    }
  }
}

// The user's trash is the test process's own data folder (GIO reads the account's folders
// once per process, so it is never changed here): names of their own keep other tests' items
// apart.
TEST_F(FileOperations, DeleteToTheTrashKeepsTheFilesWithTheirInfo) {
  const fs::path p = t / "p";
  picora::test::WriteFile(p / "kept-a.jpg", "A");
  picora::test::WriteFile(p / "kept-b.jpg", "B");
  picora::test::WriteFile(p / "kept-c.jpg", "C");
  const char* data = std::getenv("XDG_DATA_HOME");
  // A null value must end the test here, before a path is built from it.
  ASSERT_TRUE(data);
  FileOperationRequest request;
  // Leaving out DeletePermanently is what sends the files to the trash; NoConfirmFiles keeps the
  // question away.
  const int result = Run(FileOperationKind::Delete, p, {p / "kept-a.jpg", p / "kept-b.jpg"},
                         nullptr, &request, {}, FileOperationFlags::NoConfirmFiles);
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(request.leftBehind.empty());
  EXPECT_EQ(Names(p), std::vector<std::string>{"kept-c.jpg"});
  // The layout is that of the freedesktop trash: the file itself under files, and a .trashinfo
  // file with the same name under info.
  const fs::path trash = fs::path(data) / "Trash";
  for (const char* name : {"kept-a.jpg", "kept-b.jpg"}) {
    // The character at index 5 of "kept-a.jpg" is the a, so it tells which contents to expect.
    EXPECT_EQ(picora::test::ReadFile(trash / "files" / name), name[5] == 'a' ? "A" : "B");
    // The Path line is what allows a file to be put back where it came from. The closing newline
    // is part of the search, so a longer path that merely begins the same does not match.
    EXPECT_NE(picora::test::ReadFile(trash / "info" / (std::string(name) + ".trashinfo"))
                  .find("Path=" + (p / name).string() + "\n"),
              std::string::npos);
  }
}

// Items the trash refuses (here: on a file system that keeps no trash) stay where they were,
// and the request says which and why; a delete of which nothing went fails, one of which
// something went lists only what went.
TEST_F(FileOperations, ItemsTheTrashRefusesAreToldAndStay) {
  const fs::path p = t / "p", disk = t / "disk";
  fs::create_directories(disk);
  // Mounting needs privileges that an ordinary account lacks, so the test is skipped there instead
  // of failing.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << ")";
  // Unmounts when the test is left by any way, failed assertions included. The detaching form
  // works even while something still holds the file system, and it runs before the fixture's own
  // teardown.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  picora::test::WriteFile(p / "goes.jpg", "G");
  // Besides a plain name there is one with a line break and one with a byte that is not valid
  // UTF-8. Both are legal file names and must come back in the report byte for byte.
  const std::vector<fs::path> refused = {disk / "stays.jpg", disk / "line\nbreak.jpg",
                                         disk / std::string("bad \xFF.jpg")};
  for (const fs::path& path : refused) picora::test::WriteFile(path, "S");

  FileOperationRequest none;
  EXPECT_EQ(Run(FileOperationKind::Delete, disk, refused, nullptr, &none, {},
                FileOperationFlags::NoConfirmFiles),
            kFileOperationFailed);
  EXPECT_TRUE(none.items.empty());
  // Stops the test when the sizes differ, because the loop indexes both lists with the same
  // number.
  ASSERT_EQ(none.leftBehind.size(), refused.size());
  for (std::size_t i = 0; i < refused.size(); ++i) {
    // The refused items are told in the order of the request.
    EXPECT_EQ(none.leftBehind[i].path, refused[i].string());
    EXPECT_FALSE(none.leftBehind[i].reason.empty());
    EXPECT_EQ(picora::test::ReadFile(refused[i]), "S");
  }

  // One item that can go and one that cannot: the result is now the one for a partial delete, not
  // the one for a failed delete, and each item appears in exactly one of the two lists.
  FileOperationRequest some;
  EXPECT_EQ(Run(FileOperationKind::Delete, p, {p / "goes.jpg", refused[0]}, nullptr, &some, {},
                FileOperationFlags::NoConfirmFiles),
            kFileOperationPartly);
  ASSERT_EQ(some.items.size(), 1u);
  EXPECT_EQ(some.items[0]->GetPath(), (p / "goes.jpg").string());
  ASSERT_EQ(some.leftBehind.size(), 1u);
  EXPECT_EQ(some.leftBehind[0].path, refused[0].string());
  EXPECT_FALSE(fs::exists(p / "goes.jpg"));
  EXPECT_TRUE(fs::exists(refused[0]));
}

// A move onto a file system with little room (a tmpfs of 64 KiB): what fits moves, what does
// not stays, skipped after its error or with nobody to ask. The request lists only what moved
// and tells every item that did not, with the system's reason.
TEST_F(FileOperations, AMoveListsOnlyWhatMovedAndTellsWhatDidNot) {
  const fs::path p = t / "p", disk = t / "small";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno) << ")";
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  // 200 KiB against a file system of 64 KiB, so not one of these files can fit, whatever order
  // they are moved in.
  const std::string big(200 * 1024, 'b');
  for (const bool withCallback : {true, false}) {
    SCOPED_TRACE(withCallback ? "skipped after each error" : "nobody to ask");
    std::vector<fs::path> all, small;
    for (int i = 0; i < 30; ++i) {
      // True for 3, 13 and 23, so three small files stand scattered among 27 big ones. Items after
      // a failure must therefore still be tried.
      const bool fits = i % 10 == 3;
      all.push_back(p / ((fits ? "small" : "big") + std::to_string(i) + ".jpg"));
      picora::test::WriteFile(all.back(), fits ? "s" : big);
      if (fits) small.push_back(all.back());
    }
    Callback skip;
    // Skips the item after an error (kind 2); no target exists here, so no other question is
    // expected.
    skip.answer = [](int kind, FileOperationProgress&) { return kind == 2 ? -1 : 2; };
    FileOperationRequest request;
    const int result =
        Run(FileOperationKind::Move, disk, all, withCallback ? &skip : nullptr, &request, {}, 0);
    EXPECT_NE(result, 0) << "the move failed in part";
    std::vector<std::string> moved;
    for (const DirEntryRefCountPtr& item : request.items) moved.push_back(item->GetPath());
    std::vector<std::string> expected;
    for (const fs::path& path : small) expected.push_back(path.string());
    // The order counts too: the moved items stay in the order in which they were requested.
    EXPECT_EQ(moved, expected);
    ASSERT_EQ(request.leftBehind.size(), all.size() - small.size());
    // Walks through leftBehind on its own, moving on only for files that did not fit, so the
    // comparison also proves the order of that list.
    std::size_t f = 0;
    for (const fs::path& path : all) {
      const bool fits = std::find(small.begin(), small.end(), path) != small.end();
      EXPECT_EQ(fs::exists(path), !fits) << path;
      EXPECT_EQ(fs::exists(disk / path.filename()), fits) << path;
      if (fits) continue;
      // The source of a failed move must be complete, so it may be deleted only after the whole
      // copy has been written.
      EXPECT_EQ(picora::test::ReadFile(path), big) << "left whole where it was";
      EXPECT_EQ(request.leftBehind[f].path, path.string());
      // The reason is the system's own text for a full device, not a general message.
      EXPECT_EQ(request.leftBehind[f].reason, std::strerror(ENOSPC));
      ++f;
    }
    if (withCallback) {
      // 27 questions, one for each failed file, so no error is asked about twice.
      EXPECT_EQ(skip.questions.size(), all.size() - small.size());
    }
    // Clears the small disk and the source folder, so the round without a callback starts with the
    // same room and the same files.
    for (const fs::path& path : small) fs::remove(disk / path.filename());
    fs::remove_all(p);
  }

  // Every item failing: nothing is listed as moved.
  const fs::path only = p / "only-big.jpg";
  picora::test::WriteFile(only, big);
  FileOperationRequest none;
  EXPECT_NE(Run(FileOperationKind::Move, disk, {only}, nullptr, &none, {}, 0), 0);
  EXPECT_TRUE(none.items.empty());
  ASSERT_EQ(none.leftBehind.size(), 1u);
  // A target that was begun and then given up must not be listed as created.
  EXPECT_TRUE(none.createdTargets.empty());
  EXPECT_EQ(picora::test::ReadFile(only), big);
}

// ---------------------------------------------------------------- rename

TEST_F(FileOperations, RenameNeverReplacesAndAsksBeforeAnExtensionChange) {
  const fs::path p = t / "p";
  picora::test::WriteFile(p / "a.jpg", "A");
  picora::test::WriteFile(p / "b.jpg", "B");
  // Only a non-null handle, so that the request has an owner; the boxes are answered by the hook.
  const HWND owner = reinterpret_cast<HWND>(std::uintptr_t(1));
  struct Case {
    const char* what;
    std::string name;
    DWORD flags;
    int reply;
    int result;
    std::vector<std::string> boxes;
    std::vector<std::string> names;
  };
  const std::string cannot = resources::LoadString(1260);
  const std::string extension = resources::LoadString(875);
  const DWORD warn = FileOperationFlags::WarnOnExtensionChange;
  // The cases run in order on the same two files. The first three leave both names as they were,
  // and the last one changes a.jpg to a.JPG, which the check after the loop relies on.
  const Case cases[] = {
      {"onto an existing name",
       "b.jpg",
       0,
       ui::IDOK,
       kFileOperationUnsupported,
       {cannot},
       {"a.jpg", "b.jpg"}},
      {"the same name", "a.jpg", warn, ui::IDOK, 0, {}, {"a.jpg", "b.jpg"}},
      {"extension refused",
       "a.png",
       warn | FileOperationFlags::NoConfirmReadOnly,
       ui::IDNO,
       kFileOperationCancelled,
       {extension},
       {"a.jpg", "b.jpg"}},
      {"case of the extension", "a.JPG", warn, ui::IDNO, 0, {}, {"a.JPG", "b.jpg"}},
  };
  for (const Case& c : cases) {
    // The reply is part of the case: changing jpg to JPG is run with "No" as the answer, and its
    // success without a box shows that a change of case is not treated as a new extension.
    Boxes boxes(c.reply);
    FileOperationRequest request;
    request.ownerWindow = owner;
    request.operation = FileOperationKind::Rename;
    request.flags = c.flags;
    request.newName = c.name;
    request.targetFolder = Folder(p);
    // The last case renames the file, so the item is looked up under whichever of the two
    // spellings exists.
    const DirEntryRefCountPtr item = Item(fs::exists(p / "a.jpg") ? p / "a.jpg" : p / "a.JPG");
    request.items = {item};
    EXPECT_EQ(request.targetFolder->DoFileOperation(&request, hub.get()), c.result) << c.what;
    EXPECT_EQ(boxes.texts, c.boxes) << c.what;
    EXPECT_EQ(Names(p), c.names) << c.what;
    // The contents are compared as well as the names, since an overwritten b.jpg would still be
    // listed under its name.
    EXPECT_EQ(picora::test::ReadFile(p / "b.jpg"), "B") << c.what;
  }
  // One new name cannot serve two items, so the whole request fails before either is renamed.
  EXPECT_EQ(
      Run(FileOperationKind::Rename, p, {p / "a.JPG", p / "b.jpg"}, nullptr, nullptr, "c.jpg"),
      kFileOperationFailed)
      << "two items";
}

// ---------------------------------------------------------------- new folders and shortcuts

TEST_F(FileOperations, NewFoldersAreNumberedAndNewShortcutsResolve) {
  const fs::path p = t / "p";
  const std::string base = resources::LoadString(1129);
  // The plain name and number 2 are taken, so the first free one is number 3. Numbering begins at
  // 2 because the plain name counts as the first.
  fs::create_directories(p / base);
  fs::create_directories(p / (base + " (2)"));
  std::string made;
  ASSERT_TRUE(CreateNewFolder(Folder(p), made));
  EXPECT_EQ(made, (p / (base + " (3)")).string());
  EXPECT_TRUE(fs::is_directory(made));

  picora::test::WriteFile(t / "photos/beach.jpg", "B");
  std::string offeredName;
  // The prompt takes the place of the dialog and returns a target and a name as if the user had
  // typed them. It captures locals of this test, so the previous prompt has to be put back before
  // the test ends.
  auto previous = SetNewShortcutPrompt([&](HWND, const std::string&, const std::string& name) {
    offeredName = name;
    return std::optional<NewShortcutChoice>(
        NewShortcutChoice{(t / "photos/beach.jpg").string(), "Beach"});
  });
  EXPECT_TRUE(CreateNewShortcut(nullptr, Folder(p)));
  SetNewShortcutPrompt(previous);
  // The prompt is given a suggested name from the resources, but the link below is called
  // Beach.lnk: the name that was returned wins over the one offered.
  EXPECT_EQ(offeredName, resources::LoadString(1262));
  std::string target;
  ASSERT_GE(
      foundation::ResolveShortcut(nullptr, (p / "Beach.lnk").string(), &target, 0, true, false), 0);
  EXPECT_EQ(target, (t / "photos/beach.jpg").string());
}

}  // namespace
