#include "catalog/storage/catalog_repair.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "catalog/storage/connection_core.h"
#include "catalog/storage/error_log.h"
#include "catalog/storage/result_codes.h"
#include "platform/process_state.h"
#include "resources/strings.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/repair.h"
#include "xbase/table.h"

namespace catalog {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAssetTable = "Asset";
constexpr const char* kAssetIdColumn = "ASSET_ID";
constexpr unsigned kTextAssetsLost = 22900;
constexpr unsigned kTextMemoRepaired = 22901;
constexpr unsigned kTextMemoNotRepaired = 22902;
constexpr unsigned kTextDiskFull = 22903;
constexpr unsigned kTextConfigRebuilt = 22904;
constexpr unsigned kTextCountCorrected = 22906;

// What one start of the program learned about its catalogs: the tables held read-only, the
// notices not yet shown and whether the disk ran full. It belongs to the owner of the process
// state (the application object, a test's fixture), so a later owner starts with none of it.
struct Shared {
  std::mutex lock;
  std::set<std::string> readOnly;
  std::vector<std::string> notices;
  std::atomic<bool> diskFull{false};
};

Shared& State() {
  return platform::ProcessState::Current().Get<Shared>();
}

void Log(int severity, const std::string& text) {
  LogDBError(nullptr, kDbDamaged, severity, text);
}

// An engine context that has each table to itself and opens no index unless asked.
void SetAlone(xbase::Context& ctx, bool withIndex) {
  ctx.settings.sharing = xbase::Sharing::kExclusive;
  ctx.settings.lockAttempts = 1;
  ctx.settings.autoOpenIndex = withIndex;
}

std::vector<fs::path> TableFiles(const std::string& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".dbf") continue;
    if (it->path().filename().string().front() == '.') continue;
    out.emplace_back(folder + it->path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool IdOf(const xbase::Field* field, std::int64_t& id) {
  const double v = field->AsDouble();
  if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return false;
  id = std::int64_t(v);
  return true;
}

// What the header repair of a table found: the records counted but no longer in the file,
// and whether they were lost (cut away) or never there (the records end whole, with their
// end marker, and the count alone was wrong).
struct HeaderFindings {
  std::int64_t missing = 0;
  bool lost = false;
};

// The header repair of a cut or miscounted table: false when it could not mend the file.
bool RepairCutTable(xbase::Context& ctx, const std::string& path, HeaderFindings& found) {
  xbase::HeaderRepairReport report;
  ctx.ClearError();
  const int rc = xbase::RepairDbfHeader(ctx, path, &report);
  ctx.ClearError();
  found = {};
  if (rc != 0) {
    Log(kSeverityError, "The header of " + path + " could not be repaired (engine answer " +
                            std::to_string(rc) + ")");
    return false;
  }
  found.missing = std::max<std::int64_t>(0, report.storedCount - report.computedCount);
  found.lost = found.missing > 0 && !report.endIntact;
  std::string what = std::to_string(report.computedCount) + " whole records kept, ";
  if (found.missing == 0)
    what += "none lost";
  else if (found.lost)
    what += std::to_string(found.missing) + " counted records lost";
  else
    what += std::to_string(found.missing) +
            " records counted by the header were never in the file; no data was lost";
  Log(kSeverityWarning, std::string("The header of ") + path +
                            (report.headerWiped ? " was wiped and was made again from its "
                                                  "column descriptors: "
                                                : " was repaired: ") +
                            what);
  return true;
}

// A "Config" table that cannot be read is made again with its default row, the damaged
// file kept beside it ("Config.dbf.damaged").
void RebuildConfig(const std::string& folder) {
  std::error_code ec;
  fs::copy_file(folder + "Config.dbf", folder + "Config.dbf.damaged",
                fs::copy_options::overwrite_existing, ec);
  CDBConnectionCore core(nullptr);
  const int rc = core.RebuildConfigTable(folder);
  if (rc != kDbOk) {
    Log(kSeverityError,
        "The damaged " + folder + "Config.dbf could not be rebuilt (" + std::to_string(rc) + ")");
    return;
  }
  Log(kSeverityWarning, "The damaged " + folder +
                            "Config.dbf was rebuilt from the defaults; the damaged file is kept "
                            "as Config.dbf.damaged");
  PostCatalogNotice(FillText(kTextConfigRebuilt, {folder}));
}

void RepairMemoFile(xbase::Table& t, const std::string& folder, const std::string& path) {
  const std::string name = fs::path(path).stem().string();
  xbase::MemoRepairReport report;
  const int rc = t.RepairMemo(report);
  if (rc != 0) {
    Log(kSeverityError, "The memo file of " + path +
                            " is damaged and could not be repaired (engine answer " +
                            std::to_string(rc) + "); the table stays read-only");
    HoldTableReadOnly(path);
    PostCatalogNotice(FillText(kTextMemoNotRepaired, {folder, name + ".fpt"}));
    return;
  }
  Log(kSeverityWarning, "The memo file of " + path +
                            " was repaired: " + std::to_string(report.kept) + " memos kept, " +
                            std::to_string(report.emptied) + " that were cut off emptied");
  // A thumbnail row without its picture is dropped: the next scan makes the thumbnail again.
  if (name.rfind("Thumb", 0) == 0 && name != "ThumbDefn") {
    int removed = 0;
    for (std::int64_t r : report.emptiedRecords)
      if (t.Go(r) == 0 && !t.Deleted() && t.Delete() == 0) ++removed;
    if (removed > 0 && t.Pack() == 0)
      Log(kSeverityWarning, "Removed " + std::to_string(removed) + " thumbnails of " + path +
                                " whose pictures were lost; they are made again");
  }
  PostCatalogNotice(FillText(kTextMemoRepaired, {folder, name + ".fpt", std::to_string(report.kept),
                                                 std::to_string(report.emptied)}));
}

// The rows of other tables naming assets that the cut took away. The records lost are the
// last ones appended, so their numbers lie above every asset that survived.
void RemoveOrphans(const std::string& folder, const std::vector<fs::path>& tables) {
  std::set<std::int64_t> ids;
  std::int64_t highest = 0;
  {
    xbase::Context ctx;
    SetAlone(ctx, false);
    xbase::Table* assets = ctx.Open(folder + kAssetTable + ".dbf");
    const xbase::Field* id = assets ? assets->GetField(kAssetIdColumn) : nullptr;
    if (!id) return;
    const std::int64_t count = assets->RecCount();
    for (std::int64_t r = 1; r <= count; ++r) {
      std::int64_t v = 0;
      if (assets->Go(r) == 0 && IdOf(id, v)) {
        ids.insert(v);
        highest = std::max(highest, v);
      }
    }
  }
  for (const fs::path& file : tables) {
    if (file.stem() == kAssetTable) continue;
    xbase::Context ctx;
    SetAlone(ctx, true);
    int rc = 0;
    xbase::Table* t = ctx.Open(file.string(), &rc);
    if (!t && rc == xbase::kNoOpen) {
      // Without its index: the next open finds the count changed and rebuilds it.
      ctx.ClearError();
      ctx.settings.autoOpenIndex = false;
      t = ctx.Open(file.string(), &rc);
    }
    const xbase::Field* id = t ? t->GetField(kAssetIdColumn) : nullptr;
    if (!id) continue;
    int removed = 0;
    const std::int64_t count = t->RecCount();
    for (std::int64_t r = 1; r <= count; ++r) {
      std::int64_t v = 0;
      if (t->Go(r) != 0 || t->Deleted() || !IdOf(id, v)) continue;
      if (v <= highest || ids.count(v)) continue;
      if (t->Delete() == 0) ++removed;
    }
    if (removed == 0) continue;
    const int packed = t->Pack();
    Log(kSeverityWarning,
        "Removed " + std::to_string(removed) + " rows of " + file.string() +
            " whose assets were lost" +
            (packed == 0 ? std::string() : " (the pack failed; they stay marked)"));
  }
}

}  // namespace

CatalogStartLock::CatalogStartLock(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "Catalog.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

CatalogStartLock::~CatalogStartLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::string FillText(unsigned id, const std::vector<std::string>& args) {
  std::string text = resources::LoadString(id);
  std::size_t at = 0;
  for (const std::string& arg : args) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, arg);
    at += arg.size();
  }
  return text;
}

void RepairCatalogAtStart(const std::string& folder) {
  const std::vector<fs::path> tables = TableFiles(folder);
  std::int64_t assetsLost = 0, assetsNeverThere = 0;
  bool configDamaged = false, othersSound = true;
  for (const fs::path& file : tables) {
    const std::string path = file.string();
    const bool config = file.stem() == "Config";
    xbase::Context ctx;
    SetAlone(ctx, false);
    int rc = 0;
    xbase::Table* t = ctx.Open(path, &rc);
    if (!t && rc == xbase::kErrData) {
      HeaderFindings found;
      if (RepairCutTable(ctx, path, found)) t = ctx.Open(path, &rc);
      if (file.stem() == kAssetTable) (found.lost ? assetsLost : assetsNeverThere) += found.missing;
    }
    if (!t) {
      // Held by another process (which checked it when it started): its own open answers.
      if (rc == xbase::kBusy) continue;
      if (config)
        configDamaged = true;
      else
        othersSound = false;
      continue;
    }
    ctx.ClearError();
    if (t->MemoNeedsRepair()) RepairMemoFile(*t, folder, path);
  }
  if (assetsLost > 0) {
    RemoveOrphans(folder, tables);
    PostCatalogNotice(FillText(kTextAssetsLost, {folder, std::to_string(assetsLost)}));
  }
  if (assetsNeverThere > 0)
    PostCatalogNotice(FillText(kTextCountCorrected, {folder, std::to_string(assetsNeverThere)}));
  // Only over a catalog that is otherwise sound: rows of other tables the defaults would
  // not fit are never guessed at.
  if (configDamaged && othersSound) RebuildConfig(folder);
}

bool TableHeldReadOnly(const std::string& dbfPath) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  return s.readOnly.count(dbfPath) != 0;
}

void HoldTableReadOnly(const std::string& dbfPath) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  s.readOnly.insert(dbfPath);
}

void NoteDiskFull(const std::string& folder) {
  if (State().diskFull.exchange(true)) return;
  Log(kSeverityError, "No room left on the disk of the catalog " + folder +
                          "; cataloguing stops and the catalog is only read from now on");
  PostCatalogNotice(FillText(kTextDiskFull, {folder}));
}

bool CatalogDiskFull() {
  return State().diskFull.load();
}

void PostCatalogNotice(std::string text) {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  s.notices.push_back(std::move(text));
}

std::vector<std::string> TakeCatalogNotices() {
  Shared& s = State();
  std::lock_guard guard(s.lock);
  return std::exchange(s.notices, {});
}

}  // namespace catalog
