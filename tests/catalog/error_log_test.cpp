// "DBErrors.log" entries, the engine error hook, and engine answers turned into codes.
#include "catalog/storage/error_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>

#include "catalog/storage/catalog_repair.h"
#include "catalog/storage/engine_results.h"
#include "catalog_fixture.h"
#include "foundation/registry/reg_key.h"
#include "platform/last_error.h"
#include "platform/process_state.h"
#include "xbase/context.h"

using namespace catalog;

namespace {

std::string ReadLog() {
  const std::string path = ErrorLogPath();
  return std::filesystem::exists(path) ? picora::test::ReadFile(path) : std::string();
}

// The entries appended by `step`.
std::string LogOf(const std::function<void()>& step) {
  // The log counts the repeats of its last entry and writes the count before the next other
  // entry: an entry of its own, unlike any before, writes what an earlier test left to count
  // before the step's text is taken.
  static int marks = 0;
  LogDBError(nullptr, 1, 3, "mark " + std::to_string(++marks));
  const std::size_t before = ReadLog().size();
  step();
  return ReadLog().substr(before);
}

// "YYYY-MM-DD hh:mm:ss.fff" at the start of `text`.
bool StartsWithStamp(std::string_view text) {
  const std::string_view form = "dddd-dd-dd dd:dd:dd.ddd";
  if (text.size() < form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == 'd' ? !digit : text[i] != form[i]) return false;
  }
  return true;
}

// The entries of a stretch of the log, each without its closing blank line.
std::vector<std::string> Entries(const std::string& log) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = log.find("\r\n\r\n", at)) != std::string::npos; at = end + 4)
    out.push_back(log.substr(at, end - at));
  if (at != log.size()) out.push_back(log.substr(at));  // a cut-off entry
  return out;
}

DWORD RebuildRequest() {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kServerKey);
  return key.GetDWORD(kRebuildIndexesValue, 0);
}

void SetRebuildRequest(DWORD v) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kServerKey);
  key.SetDWORD(kRebuildIndexesValue, v);
}

}  // namespace

TEST(CatalogErrorLog, EntryFormat) {
  const struct {
    int code;
    int severity;
    const char* text;
    const char* head;
  } cases[] = {
      {kDbEngineError, kSeverityError, "engine said %s %d",
       "; Error Type: Codebase; Error Severity: Error"},
      {kDbSystemError, kSeverityError, "disk full", "; Error Type: 1014; Error Severity: Error"},
      {kDbMissing, kSeverityWarning, "Thumbnail Table x",
       "; Error Type: 1055; Error Severity: Warning"},
      {kDbOk, kSeverityInformation, "", "; Error Type: 1013; Error Severity: Information"},
  };
  for (const auto& c : cases) {
    const std::string entry = LogOf([&] { LogDBError(nullptr, c.code, c.severity, c.text); });
    ASSERT_TRUE(StartsWithStamp(entry)) << entry;
    EXPECT_EQ(entry.substr(23), std::string(c.head) + "\r\n\tDescription: " + c.text + "\r\n\r\n");
  }
  const std::string own = LogOf([] { LogDBError(nullptr, 1054, "Fatal", "x"); });
  EXPECT_NE(own.find("; Error Type: 1054; Error Severity: Fatal\r\n"), std::string::npos);
}

// Kept with the program's other logs, which survive a restart (the temporary folder does
// not), in a folder only the user reads.
TEST(CatalogErrorLog, LivesWithTheOtherLogs) {
  LogDBError(nullptr, 1014, 3, "x");
  const std::filesystem::path path = ErrorLogPath();
  EXPECT_EQ(path.filename(), "DBErrors.log");
  EXPECT_EQ(path.parent_path(), std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "picora");
  EXPECT_TRUE(std::filesystem::exists(path));
  const auto perms = std::filesystem::status(path.parent_path()).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

// One fault met in a loop is one entry and a count of its repeats, written before the next
// other entry and at every thousandth repeat; a log past 4 MB moves aside and starts anew.
TEST(CatalogErrorLog, RepeatsAreCountedAndTheLogIsBounded) {
  const std::string log = LogOf([] {
    for (int i = 0; i < 2500; ++i) LogDBError(nullptr, 1054, 3, "the same fault");
    LogDBError(nullptr, 1054, 3, "another fault");
  });
  const auto entries = Entries(log);
  ASSERT_EQ(entries.size(), 5u) << log;
  EXPECT_NE(entries[0].find("Description: the same fault"), std::string::npos);
  EXPECT_NE(entries[1].find("; The entry above was repeated 1000 more times"), std::string::npos);
  EXPECT_NE(entries[2].find("; The entry above was repeated 1000 more times"), std::string::npos);
  EXPECT_NE(entries[3].find("; The entry above was repeated 499 more times"), std::string::npos);
  EXPECT_NE(entries[4].find("Description: another fault"), std::string::npos);

  const std::string path = ErrorLogPath();
  const std::string big(5u << 20, 'x');
  LogDBError(nullptr, 1054, 3, big);
  LogDBError(nullptr, 1054, 3, "after the cut-over");
  EXPECT_TRUE(std::filesystem::exists(path + ".1"));
  EXPECT_LT(std::filesystem::file_size(path), 4096u);
  EXPECT_NE(ReadLog().find("after the cut-over"), std::string::npos);
}

TEST(CatalogErrorLog, ThreadsAppendWholeEntries) {
  const std::string log = LogOf([] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < 50; ++i)
          LogDBError(nullptr, 1014, 3,
                     "thread " + std::to_string(t) + " entry " + std::to_string(i));
      });
    for (auto& th : threads) th.join();
  });
  const auto entries = Entries(log);
  EXPECT_EQ(entries.size(), 200u);
  std::set<std::string> texts;
  for (const std::string& e : entries) {
    ASSERT_TRUE(StartsWithStamp(e)) << e;
    const std::string head = "; Error Type: 1014; Error Severity: Error\r\n\tDescription: thread ";
    ASSERT_EQ(e.substr(23, head.size()), head) << "no entry cut by another";
    texts.insert(e.substr(23 + head.size()));
  }
  EXPECT_EQ(texts.size(), 200u);
}

TEST(CatalogErrorLog, EngineHookLogsAndAsksForRebuild) {
  // The no-room error below stops cataloguing for whoever owns the process state: the test's
  // own, which takes that with it.
  std::optional<platform::OwnedProcessState> state(std::in_place);
  xbase::Context ctx;
  ctx.SetErrorHook(OnEngineError);

  SetRebuildRequest(0);
  const std::string data =
      LogOf([&] { ctx.Raise(xbase::kErrData, 7, "/x/Asset.dbf", "header unreadable"); });
  EXPECT_NE(data.find("Codebase Error=-200 (7), file=/x/Asset.dbf, desc="), std::string::npos)
      << data;
  EXPECT_NE(data.find("\r\n\t\tdesc2 = header unreadable\r\n"), std::string::npos) << data;
  EXPECT_EQ(RebuildRequest(), 0u) << "a header the repair mends asks for no rebuild";
  // Nor does what an index rebuild cannot mend or what changed nothing: a damaged memo
  // file (repaired at start-up), a write refused as read-only or for want of room.
  for (int error : {xbase::kErrMemo, xbase::kErrReadOnly, xbase::kErrNoRoom}) {
    ctx.ClearError();
    ctx.Raise(error, 7, "/x/Thumb1.fpt");
    EXPECT_EQ(RebuildRequest(), 0u) << error;
  }
  EXPECT_TRUE(CatalogDiskFull()) << "a write refused for want of room stops cataloguing";
  EXPECT_EQ(TakeCatalogNotices().size(), 1u);

  const std::string index =
      LogOf([&] { ctx.Raise(xbase::kErrIndex, 3, "/x/Asset.cdx", "", "%s%n"); });
  EXPECT_NE(index.find("Codebase Error=-300 (3)"), std::string::npos);
  EXPECT_NE(index.find("\t\tdesc3 = %s%n"), std::string::npos) << "texts are written literally";
  EXPECT_EQ(index.find("desc2"), std::string::npos);
  EXPECT_EQ(RebuildRequest(), 1u);
  SetRebuildRequest(0);
  state.reset();
  EXPECT_FALSE(CatalogDiskFull()) << "the next owner of the process state catalogues again";
}

TEST(CatalogErrorLog, EngineAnswersBecomeCodes) {
  const std::string folder = catalog::test::NewCatalog();
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  const struct {
    int engine;
    int code;
  } cases[] = {
      {xbase::kSuccess, kDbOk},
      {xbase::kBusy, kDbLocked},
      {xbase::kAfter, kDbOk},
      {xbase::kEof, kDbOk},
      {xbase::kBof, kDbOk},
      {xbase::kUnique, kDbUniqueViolation},
      {xbase::kLocked, kDbLocked},
      {xbase::kNoTag, kDbNoTag},
      {xbase::kNoOpen, kDbBusy},
      {xbase::kErrOpen, kDbEngineError},
      {xbase::kErrIndex, kDbEngineError},
  };
  for (const auto& c : cases) EXPECT_EQ(core.MapResult(c.engine), c.code) << c.engine;

  // The context's error is stored in the core and cleared from the context.
  core.GetCodeBase()->Raise(xbase::kErrOpen, 1, "f");
  EXPECT_EQ(core.MapResult(xbase::kErrOpen), kDbEngineError);
  EXPECT_EQ(core.EngineErrorNumber(), xbase::kErrOpen);
  EXPECT_FALSE(core.EngineErrorText().empty());
  EXPECT_EQ(core.GetCodeBase()->Error(), 0);
  EXPECT_EQ(core.CheckError(0), kDbOk);
  EXPECT_EQ(core.EngineErrorNumber(), 0);
  SetRebuildRequest(0);
}

// Every answer the engine gives, read once as an operation's answer and once as an open's:
// the two differ only where an open's failure is a file that cannot be opened.
TEST(CatalogErrorLog, EveryEngineAnswerHasOneCode) {
  const struct {
    int engine;
    int operation;
    int open;
  } cases[] = {
      {xbase::kSuccess, kDbOk, kDbOk},
      {xbase::kAfter, kDbOk, kDbBusy},
      {xbase::kEof, kDbOk, kDbBusy},
      {xbase::kBof, kDbOk, kDbBusy},
      {xbase::kUnique, kDbUniqueViolation, kDbUniqueViolation},
      {xbase::kLocked, kDbLocked, kDbLocked},
      {xbase::kBusy, kDbLocked, kDbBusy},
      {xbase::kNoOpen, kDbBusy, kDbBusy},
      {xbase::kNoTag, kDbNoTag, kDbNoTag},
      {1, kDbOk, kDbBusy},
      {99, kDbOk, kDbBusy},
      {xbase::kErrClose, kDbEngineError, kDbEngineError},
      {xbase::kErrCreate, kDbEngineError, kDbEngineError},
      {xbase::kErrLength, kDbEngineError, kDbEngineError},
      {xbase::kErrExists, kDbEngineError, kDbEngineError},
      {xbase::kErrOpen, kDbEngineError, kDbEngineError},
      {xbase::kErrRead, kDbEngineError, kDbEngineError},
      {xbase::kErrRemove, kDbEngineError, kDbEngineError},
      {xbase::kErrRename, kDbEngineError, kDbEngineError},
      {xbase::kErrUnlock, kDbEngineError, kDbEngineError},
      {xbase::kErrWrite, kDbEngineError, kDbEngineError},
      {xbase::kErrData, kDbEngineError, kDbEngineError},
      {xbase::kErrFieldName, kDbEngineError, kDbEngineError},
      {xbase::kErrFieldType, kDbEngineError, kDbEngineError},
      {xbase::kErrRecord, kDbEngineError, kDbEngineError},
      {xbase::kErrMemo, kDbEngineError, kDbEngineError},
      {xbase::kErrIndex, kDbEngineError, kDbEngineError},
      {xbase::kErrTagName, kDbEngineError, kDbEngineError},
      {xbase::kErrExpression, kDbEngineError, kDbEngineError},
      {xbase::kErrExprType, kDbEngineError, kDbEngineError},
      {xbase::kErrExprName, kDbEngineError, kDbEngineError},
      {xbase::kErrRelation, kDbEngineError, kDbEngineError},
      {xbase::kErrLock, kDbEngineError, kDbEngineError},
      {xbase::kErrReadOnly, kDbEngineError, kDbEngineError},
      {xbase::kErrMemory, kDbEngineError, kDbEngineError},
      {xbase::kErrParameter, kDbEngineError, kDbEngineError},
      {xbase::kErrState, kDbEngineError, kDbEngineError},
  };
  const std::string folder = catalog::test::NewCatalog();
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  for (const auto& c : cases) {
    EXPECT_EQ(EngineResultCode(c.engine), c.operation) << c.engine;
    EXPECT_EQ(EngineResultCode(c.engine, EngineCall::kOpen), c.open) << c.engine;
    EXPECT_EQ(core.MapResult(c.engine), c.operation) << c.engine;
    EXPECT_EQ(core.MapResult(c.engine, EngineCall::kOpen), c.open) << c.engine;
    // Only an error is stored in the core.
    EXPECT_EQ(core.EngineErrorNumber(), c.engine < 0 ? c.engine : 0) << c.engine;
    core.CheckError(0);
  }
  SetRebuildRequest(0);
}

TEST(CatalogErrorLog, SystemErrorIsStoredAndLogged) {
  CDBConnectionCore core(nullptr);
  errno = EACCES;
  platform::SetLastErrorFromErrno();
  const std::string entry = LogOf([&] { EXPECT_EQ(core.ReportSystemError(), kDbSystemError); });
  EXPECT_NE(core.SystemErrorNumber(), 0u);
  EXPECT_FALSE(core.SystemErrorText().empty());
  EXPECT_NE(entry.find("Error Type: 1014; Error Severity: Error\r\n\tDescription: " +
                       core.SystemErrorText()),
            std::string::npos)
      << entry;
}
