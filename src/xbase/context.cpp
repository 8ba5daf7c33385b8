/*
 * Keeps the state that open tables share: the table list, the named calculations, the first
 * pending error, the group lock and the buffering switch. Tables are owned here from Open to
 * Close, and callers hold plain pointers that end with Close. Group locking takes two steps:
 * tables are queued first, then LockGroup takes them together and UnlockGroup gives them back. The
 * raw file methods at the end turn failed file operations into errors raised on the context that
 * opened the file.
 */
#include "xbase/context.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "xbase/expr.h"
#include "xbase/lock_bytes.h"
#include "xbase/raw_file.h"
#include "xbase/table.h"

namespace xbase {

enum Location { kLocOpenRaw = 1, kLocRawIo = 2, kLocCreate = 3, kLocOpen = 4 };

// Sizes the index cache for the hot pages plus a quarter: 1000 pages ask for 1250. The result is
// capped by a fixed limit and by a share of physical memory, where 0 bytes leaves only the fixed
// limit. The floor is applied last, so it wins even over the cap.
std::size_t IndexCacheForHotPages(std::size_t hotPages, std::size_t floorBytes,
                                  std::size_t physicalBytes) {
  // Halving the bound leaves room for the extra quarter, so the multiplication cannot overflow;
  // larger counts go straight to the cap.
  const std::size_t wanted = hotPages > SIZE_MAX / kIndexPageSize / 2
                                 ? SIZE_MAX
                                 : (hotPages + hotPages / 4) * kIndexPageSize;
  std::size_t cap = kIndexCacheCap;
  if (physicalBytes > 0) cap = std::min(cap, physicalBytes / kIndexCacheMemoryShare);
  return std::max(floorBytes, std::min(wanted, cap));
}

Context::Context() = default;

Context::~Context() {
  // Calculations refer to tables, so they go before the tables are destroyed.
  calculations_.clear();
  CloseAll();
}

int Context::AddCalculation(Table& table, const std::string& name, std::string_view source) {
  std::string key;
  for (char c : name) key += char(std::toupper(static_cast<unsigned char>(c)));
  int rc = 0;
  auto e = Expr::Compile(table, source, &rc);
  if (!e) return rc;
  // Stored only after a successful compile: a bad source leaves an earlier calculation of the same
  // name in place.
  calculations_[key] = std::move(e);
  return kSuccess;
}

std::shared_ptr<Expr> Context::Calculation(std::string_view name) const {
  auto it = calculations_.find(name);
  if (it == calculations_.end() || !it->second->Valid()) return nullptr;
  return it->second;
}

void Context::ResetCalculations() {
  calculations_.clear();
}

void Context::ClearError() {
  error_ = 0;
  errorText_.clear();
}

// Keeps only the first error until ClearError, so a follow-on failure does not hide its cause,
// while the hook hears of each one. Returning the error lets callers raise and return in one
// statement.
int Context::Raise(int error, int location, std::string_view text1, std::string_view text2,
                   std::string_view text3) {
  if (error_ == 0) {
    error_ = error;
    errorText_ = std::string(ErrorText(error));
  }
  if (hook_) hook_(*this, error, location, text1, text2, text3);
  return error;
}

Table* Context::Open(const std::string& path, int* result) {
  std::unique_ptr<Table> table(new Table(this));
  int rc = table->OpenFiles(path);
  if (result) *result = rc;
  // Positive outcomes such as kBusy also count as not opened; the unique_ptr then destroys the
  // table, and the list never sees it.
  if (rc != 0) return nullptr;
  tables_.push_back(std::move(table));
  return tables_.back().get();
}

int Context::Close(Table* table) {
  auto it = std::find_if(tables_.begin(), tables_.end(),
                         [&](const std::unique_ptr<Table>& t) { return t.get() == table; });
  if (it == tables_.end()) return Raise(kErrParameter, kLocOpen, "close of an unknown table");
  // A failed close is reported but does not keep the table: it is removed and destroyed either
  // way. CloseAll depends on this, as its loop ends only when the list is empty.
  const int rc = (*it)->CloseFiles();
  // Calculations reading the table go with it: nothing may read a closed table.
  std::erase_if(calculations_, [&](const auto& kv) { return kv.second->Uses(table); });
  Forget(table);
  tables_.erase(it);
  return rc;
}

// Drops the plain pointers in both lock lists, which would otherwise dangle once the table is
// destroyed.
void Context::Forget(Table* table) {
  std::erase(lockQueue_, table);
  std::erase(groupLocked_, table);
}

int Context::CloseAll() {
  int first = 0;
  while (!tables_.empty()) {
    const int rc = Close(tables_.back().get());
    if (first == 0) first = rc;
  }
  return first;
}

// Takes no lock yet. Queue order is the order in which LockGroup tries the tables, and a table
// queued twice is kept once.
void Context::QueueTableLock(Table* table) {
  if (std::find(lockQueue_.begin(), lockQueue_.end(), table) == lockQueue_.end())
    lockQueue_.push_back(table);
}

int Context::LockGroup() {
  // Every table of the group at once or none: a refused one releases those taken here,
  // so two processes locking overlapping groups never hold half of each other's.
  const int attempts = std::max(1, settings.lockAttempts);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::vector<Table*> taken;
    bool refused = false;
    for (Table* t : lockQueue_) {
      // A table locked beforehand is not added to taken, so a refusal further on leaves its lock
      // alone.
      if (t->tableLocked_) continue;
      const int saved = t->ctx_->settings.lockAttempts;
      // Each table gets a single try, because the retries belong to the outer loop, which waits
      // only after letting go of the locks it took. The setting is put back before the result is
      // looked at.
      t->ctx_->settings.lockAttempts = 1;
      const int rc = t->LockAll();
      t->ctx_->settings.lockAttempts = saved;
      if (rc != 0) {
        refused = true;
        if (rc < 0) {
          // A real error ends the attempts at once, whereas a refusal is retried. In both cases
          // the queue stays filled, so LockGroup can be called again.
          for (Table* u : taken) u->Unlock();
          return rc;
        }
        break;
      }
      taken.push_back(t);
    }
    if (!refused) {
      for (Table* t : lockQueue_)
        if (std::find(groupLocked_.begin(), groupLocked_.end(), t) == groupLocked_.end())
          groupLocked_.push_back(t);
      lockQueue_.clear();
      return kSuccess;
    }
    for (Table* u : taken) u->Unlock();
    // No wait follows the last attempt: three attempts sleep at most twice.
    if (attempt + 1 < attempts)
      std::this_thread::sleep_for(std::chrono::milliseconds(settings.lockRetryDelayMs));
  }
  return kLocked;
}

int Context::UnlockGroup() {
  int first = 0;
  // One failed unlock does not stop the others; the first failure is what the caller gets.
  for (Table* t : groupLocked_) {
    const int rc = t->Unlock();
    if (first == 0) first = rc;
  }
  groupLocked_.clear();
  return first;
}

int Context::StartBuffering() {
  bufferingStarted_ = true;
  for (auto& t : tables_) t->UpdateMemoBuffering();
  return kSuccess;
}

int Context::SuspendBuffering() {
  int first = 0;
  for (auto& t : tables_) {
    // Tables are flushed while buffering is still on, and the switch goes off even when a flush
    // failed.
    const int rc = t->Flush();
    if (first == 0) first = rc;
  }
  bufferingStarted_ = false;
  for (auto& t : tables_) t->UpdateMemoBuffering();
  return first;
}

std::unique_ptr<RawFile> Context::OpenRaw(const std::string& path, int* result) {
  std::unique_ptr<RawFile> raw(new RawFile(this, path));
  const bool ro = settings.readOnly;
  int rc = kSuccess;
  if (raw->file_.Open(path, ro ? O_RDONLY : O_RDWR) != 0) {
    rc = kNoOpen;
  } else {
    // A read-only open does not ask for the exclusive lock, even when sharing is set to exclusive.
    const bool exclusive = settings.sharing == Sharing::kExclusive && !ro;
    if (TryLockRange(raw->file_.fd(), kOpenLockByte, 1, exclusive) != LockResult::kLocked)
      rc = kBusy;  // held by another handle that denies us
  }
  if (result) *result = rc;
  if (rc != kSuccess) return nullptr;
  return raw;
}

// Answers the number of bytes read or a negative error, so callers must test the sign before using
// it as a count.
std::int64_t RawFile::Read(std::int64_t offset, void* buf, std::size_t n) {
  const std::int64_t got = file_.ReadSome(buf, n, offset);
  if (got < 0) return ctx_->Raise(kErrRead, kLocRawIo, path_, std::strerror(errno));
  return got;
}

int RawFile::Write(std::int64_t offset, const void* buf, std::size_t n) {
  if (!file_.WriteAt(buf, n, offset))
    return ctx_->Raise(kErrWrite, kLocRawIo, path_, std::strerror(errno));
  return kSuccess;
}

std::int64_t RawFile::Length() {
  const std::int64_t len = file_.Length();
  if (len < 0) return ctx_->Raise(kErrLength, kLocRawIo, path_, std::strerror(errno));
  return len;
}

int RawFile::SetLength(std::int64_t length) {
  if (!file_.SetLength(length))
    return ctx_->Raise(kErrLength, kLocRawIo, path_, std::strerror(errno));
  return kSuccess;
}

int RawFile::Close() {
  // Closing a file that is not open succeeds, so a repeated Close does no harm.
  if (!file_.IsOpen()) return kSuccess;
  if (file_.Close() != 0) return ctx_->Raise(kErrClose, kLocRawIo, path_);
  return kSuccess;
}

}  // namespace xbase
