// The maintenance service's copies of the catalog itself: its table files copied into a
// backup folder, a restored catalog folder put in the catalog folder's place, and the
// relocated catalog copy of a disc (the catalog of the assets as they will lie on it).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/services/catalog_files.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/tables/backup_tables.h"
#include "catalog/storage/tables/temp_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "foundation/util/path_helpers.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;
// Written bytes are handed to the disk in pieces of this size while the copy goes on, so
// that the sync at the end of a file waits only for the last piece.
constexpr off_t kWriteBehind = 8 * 1024 * 1024;

bool HasExtension(const std::string& name, const char* extension) {
  const std::size_t n = std::char_traits<char>::length(extension);
  return name.size() > n && platform::EqualsNoCase(name.substr(name.size() - n), extension);
}

bool StartsWithNoCase(const std::string& name, const char* prefix) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  return name.size() >= n && platform::EqualsNoCase(name.substr(0, n), prefix);
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The whole percentage of copied / total, at most 100.
int PercentOf(double copied, double total) {
  if (!(total > 0)) return 100;
  const double percent = std::trunc(copied * (1 / total) * 100);
  return percent >= 100 ? 100 : percent <= 0 ? 0 : int(percent);
}

// Writes all `n` bytes, through interrupted and partial writes.
bool WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= std::size_t(w);
  }
  return true;
}

// The first free name of `base`, `base`1, `base`2, ... in `folder`.
std::string FreeName(const std::string& folder, const std::string& base,
                     const std::string& skip = {}) {
  std::string candidate = Join(folder, base);
  for (int n = 1; foundation::PathExists(candidate) || candidate == skip; ++n)
    candidate = Join(folder, base + std::to_string(n));
  return candidate;
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// A copy of the folder tree `from` at `to` (which must not exist), each file synced.
bool CopyTree(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!std::filesystem::create_directory(to, ec) || ec) return false;
  for (std::filesystem::recursive_directory_iterator it(from, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path target =
        std::filesystem::path(to) / std::filesystem::relative(it->path(), from, ec);
    if (ec) return false;
    // A link in a restored folder is left out: what it points at is no part of a backup.
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) {
      if (!std::filesystem::create_directory(target, ec)) return false;
    } else if (it->is_regular_file(ec)) {
      double copied = 0;
      if (!CopyFileWithProgress(it->path().string(), target.string(), 0, nullptr, copied))
        return false;
    }
  }
  return !ec;
}

// The final message of a run: 100 percent with kQueryStatusDone or the failure. A successful
// run of a queue that carries texts names the files it wrote, one per line: the backup packs
// exactly those and nothing else that lies in the folder.
void PostFinal(QueryResultQueue* queue, int code, const std::vector<std::string>& written = {}) {
  if (!queue) return;
  std::string* names = nullptr;
  if (code == kDbOk && IsTextDataType(queue->DataType())) {
    names = new std::string;
    for (const std::string& name : written) *names += name + "\n";
  }
  if (queue->Insert(names, code == kDbOk ? kQueryStatusDone : code, 100) == 0) delete names;
}

}  // namespace

// ---------------------------------------------------------------- table files

bool IsCatalogTableFile(const std::string& name) {
  for (const char* ext : {".cdx", ".dbf", ".fpt", ".bin"})
    if (HasExtension(name, ext)) return true;
  return false;
}

bool IsThumbnailTableFile(const std::string& name) {
  return StartsWithNoCase(name, "thumb") && !StartsWithNoCase(name, "thumbdefn");
}

int ListCatalogFiles(const std::string& folder, std::vector<CatalogFile>& out) {
  DIR* dir = platform::OpenFolderListing(folder);
  if (!dir) return kDbNotFound;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st {};
    if (!IsCatalogTableFile(name) || ::stat(Join(folder, name).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    out.push_back({name, double(st.st_size), IsThumbnailTableFile(name)});
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(),
            [](const CatalogFile& a, const CatalogFile& b) { return a.name < b.name; });
  return kDbOk;
}

bool CopyFileWithProgress(const std::string& source, const std::string& target, double total,
                          QueryResultQueue* queue, double& copied) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // A link standing at the target is never followed: the copy would land where it points.
  const int out =
      ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<char> block(kCopyBlock);
  int last = PercentOf(copied, total);
  off_t written = 0, flushed = 0;
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!WriteAll(out, block.data(), std::size_t(got))) {
      ok = false;
      break;
    }
    written += got;
    if (written - flushed >= kWriteBehind) {
      ::sync_file_range(out, flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
      flushed = written;
    }
    copied += double(got);
    const int percent = PercentOf(copied, total);
    if (queue && percent > last) {
      if (queue->Insert(nullptr, 0, percent) == 0) {
        ok = false;  // the reader closed the queue: a cancel
        break;
      }
      last = percent;
    }
  }
  ok = ok && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  return ok;
}

// ---------------------------------------------------------------- file backup

int CDBMaintenanceInterface::BackupCatalog(std::int64_t unitId, const char* target,
                                           std::int32_t skipThumbnails, QueryResultQueue* queue) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::BackupCatalog");
  int rc = CheckExclusive();
  if (rc == kDbOk) rc = CheckArgument(target && *target);
  CDBBackupUnitTable* units = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kBackupUnit, units);
  CDBBackupRec unit;
  if (rc == kDbOk) rc = units->ReadUnit(unitId, unit);
  if (rc == kDbNotFound) rc = kDbBackupState;
  if (rc != kDbOk) return FinishResult(core_, rc, "BackupCatalog");

  // The copy jobs: every catalog file, the thumbnail tables only when the set takes them all.
  const std::int32_t type = unit.setType;
  const bool copyThumbnails = (type & kBackupAllThumbnails) && !skipThumbnails;
  std::vector<CatalogFile> files;
  if (ListCatalogFiles(core_->GetFolder(), files) != kDbOk)
    return FinishResult(core_, kDbBackupState, "BackupCatalog");
  std::vector<std::pair<std::string, std::string>> jobs;
  std::vector<std::string> names;
  double catalogBytes = 0, thumbnailBytes = 0;
  for (const CatalogFile& f : files) {
    (f.thumbnail ? thumbnailBytes : catalogBytes) += f.size;
    if (!f.thumbnail || copyThumbnails) {
      jobs.emplace_back(Join(core_->GetFolder(), f.name), Join(target, f.name));
      names.push_back(f.name);
    }
  }
  if (jobs.empty()) return FinishResult(core_, kDbBackupState, "BackupCatalog");

  double amount = type & kBackupNoThumbnails ? 0 : thumbnailBytes;
  if ((type & kBackupDiscThumbnails) || skipThumbnails) {
    amount = 0;
    if (!skipThumbnails) {
      rc = CopyPhotoDiscThumbnails(target, catalogBytes, thumbnailBytes, amount, queue);
      if (rc == kDbCancelled) {
        PostFinal(queue, kDbOk);
        return FinishResult(core_, kDbCancelled, "BackupCatalog");
      }
      if (type & kBackupNoThumbnails) amount = 0;
    }
  }
  const double total = amount + catalogBytes;
  double copied = (type & kBackupDiscThumbnails) ? amount : 0;

  // The tables stay closed while their files are copied: the copy is of a catalog at rest.
  CDBCatalog* catalog = GetCatalog();
  if (!catalog) return FinishResult(core_, kDbNotOpen, "BackupCatalog");
  rc = catalog->CloseAllTables();
  bool copiedAll = true;
  if (rc == kDbOk) {
    for (const auto& [from, to] : jobs)
      if (!(copiedAll = CopyFileWithProgress(from, to, total, queue, copied))) break;
    // A backup is complete or not there at all.
    if (!copiedAll)
      for (const auto& job : jobs) ::unlink(job.second.c_str());
  }
  const int reopened = catalog->OpenAllTables(false);
  if (rc == kDbOk) rc = reopened;
  if (rc == kDbOk && !copiedAll) rc = kDbSystemError;
  PostFinal(queue, rc, names);
  return FinishResult(core_, rc, "BackupCatalog");
}

int CDBMaintenanceInterface::CopyPhotoDiscThumbnails(const char* target, double catalogBytes,
                                                     double thumbnailBytes, double& amount,
                                                     QueryResultQueue* queue) {
  CDBIDVector disc;
  int rc = PhotoDiscThumbnailBytes(thumbnailBytes, amount, &disc);
  if (rc != kDbOk || disc.GetCount() == 0 || !(amount > 0)) return rc;
  CDBCatalog* catalog = GetCatalog();
  const std::vector<CDBThumbDefnRec> definitions = catalog->ThumbDefinitions();
  const double share = amount / (amount + catalogBytes) * 100;
  const std::string folder = Join(target, "");
  int last = 0;
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    CDBThumbTable* table = catalog->GetThumbTable(definitions[i].id);
    if (!table) continue;
    if (const int copied = table->ExportForAssets(folder, disc, nullptr); copied != kDbOk)
      return copied;
    const int percent = int(double(i + 1) / double(definitions.size()) * share);
    if (queue && percent > last) {
      if (queue->Insert(nullptr, 0, percent) == 0) return kDbCancelled;
      last = percent;
    }
  }
  return kDbOk;
}

// ---------------------------------------------------------------- restore

int CDBMaintenanceInterface::RestoreCatalog(const char* restored) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::RestoreCatalog");
  int rc = CheckExclusive();
  if (rc == kDbOk) rc = CheckArgument(restored && *restored == '/');
  CDBCatalog* catalog = GetCatalog();
  if (rc == kDbOk && !catalog) rc = kDbNotOpen;
  if (rc == kDbOk) rc = catalog->CloseAllTables();
  if (rc != kDbOk) return FinishResult(core_, rc, "RestoreCatalog");

  const std::string live = WithoutSlash(core_->GetFolder());
  const std::string parent = live.substr(0, live.rfind('/') + 1);
  const std::string aside = FreeName(parent, "Temp");
  std::string incoming = WithoutSlash(restored);
  // A restored folder on another file system is first copied next to the catalog folder,
  // so that it can take the catalog's place in one rename.
  std::string staged;
  bool ok = foundation::PathExists(incoming);
  if (ok && !SameFileSystem(incoming, parent)) {
    staged = FreeName(parent, "Temp", aside);
    ok = CopyTree(incoming, staged);
    incoming = staged;
  }
  // The live catalog steps aside; it comes back when the restored one cannot take its place.
  ok = ok && ::rename(live.c_str(), aside.c_str()) == 0;
  bool swapped = false;
  if (ok) {
    swapped = ::rename(incoming.c_str(), live.c_str()) == 0;
    if (!swapped) ::rename(aside.c_str(), live.c_str());
  }
  if (!swapped) {
    if (!staged.empty()) RemoveTree(staged);
    rc = catalog->OpenAllTables(false);
    return FinishResult(core_, rc == kDbOk ? kDbSystemError : rc, "RestoreCatalog");
  }
  // The old catalog goes only once the restored one opens in its place.
  rc = catalog->OpenAllTables(false);
  if (rc != kDbOk) {
    // Not a catalog that opens: it goes back where it came from, the live one returns.
    catalog->CloseAllTables();
    const std::string back = staged.empty() ? WithoutSlash(restored) : staged;
    if (::rename(live.c_str(), back.c_str()) == 0 && ::rename(aside.c_str(), live.c_str()) == 0)
      catalog->OpenAllTables(false);
    if (!staged.empty()) RemoveTree(staged);
    return FinishResult(core_, rc, "RestoreCatalog");
  }
  RemoveTree(aside);
  return FinishResult(core_, rc, "RestoreCatalog");
}

int CDBMaintenanceInterface::RestoreCatalog(const char*, const char*, std::int32_t) {
  return kDbNotSupported;
}

// ---------------------------------------------------------------- relocated copies

int CDBMaintenanceInterface::BackupInit() {
  return OnTable<CDBRelocationTable>("CDBMaintenanceInterface::BackupInit", true, kWrites,
                                     TableSlot::kRelocation, [&](CDBRelocationTable& relocation) {
                                       // A list begun and not ended stays the caller's until
                                       // BackupUninit.
                                       return relocation.IsOpen() ? kDbBackupState
                                                                  : relocation.Create();
                                     });
}

int CDBMaintenanceInterface::BackupAddAssetBackupRecs(const CDBBackupAssetRec* entries,
                                                      std::int32_t count) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::BackupAddAssetBackupRecs");
  CDBRelocationTable* relocation = nullptr;
  int rc = GetTable(TableSlot::kRelocation, relocation);
  if (rc == kDbOk && !relocation->IsOpen()) rc = kDbNoRelocation;
  if (rc == kDbOk) rc = CheckArgument(count >= 0 && (entries || count == 0));
  if (rc == kDbOk) rc = relocation->AddRecords(entries, count);
  return FinishResult(core_, rc, "BackupAddAssetBackupRecs");
}

int CDBMaintenanceInterface::BackupCatalog(const char* target, std::int32_t flags,
                                           std::int64_t categoryId, QueryResultQueue* queue) {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::BackupCatalog");
  ResultQueueProgress report(queue);
  int rc = CheckArgument((flags & 1) && target && *target);
  if (rc == kDbOk) rc = CheckWritable();
  CDBRelocationTable* relocation = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kRelocation, relocation);
  if (rc == kDbOk && !relocation->IsOpen()) rc = kDbNoRelocation;
  if (rc == kDbOk && relocation->GetDataHandle()->RecCount() == 0) rc = kDbBackupState;
  if (rc == kDbOk) rc = GetCatalog()->BackupTables(target, flags & 0xFFFF, categoryId, &report);
  if (rc == kDbOk) rc = GetCatalog()->WriteVersionFile(target);
  report.SetFinalStatus(rc == kDbOk ? kQueryStatusDone : rc);
  return FinishResult(core_, rc, "BackupCatalog");
}

int CDBMaintenanceInterface::BackupUninit() {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::BackupUninit");
  CDBRelocationTable* relocation = nullptr;
  int rc = GetTable(TableSlot::kRelocation, relocation);
  if (rc == kDbOk) rc = relocation->Close();
  return FinishResult(core_, rc, "BackupUninit");
}

int CDBMaintenanceInterface::BackupGenerateBackupRecs(const char*, std::int32_t, std::int64_t,
                                                      CDBBackupAssetRec**, std::int32_t*,
                                                      QueryResultQueue*) {
  return kDbNotSupported;
}

int CDBMaintenanceInterface::RestoreGenerateRestoreRecs(const char*, CDBJoinBackupAssetRec**,
                                                        std::int32_t*, QueryResultQueue*) {
  return kDbNotSupported;
}

}  // namespace catalog
