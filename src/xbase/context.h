#pragma once
// The engine context: one per connection. It holds the settings every table opened through
// it follows, owns the table handles, keeps the last error with its text until cleared,
// reports each error to the program's hook, and carries the group of queued table locks.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/codes.h"
#include "xbase/field_info.h"

namespace xbase {

class Table;
class RawFile;
class Expr;

enum class Sharing {
  kShared,     // others may read and write
  kExclusive,  // others are denied reading and writing
};

enum class Buffering {
  kOff,
  kOn,
  kExclusiveOnly,  // only for tables opened exclusively
};

struct Settings {
  Sharing sharing = Sharing::kShared;
  bool readOnly = false;
  int lockAttempts = 3;        // tries before a lock is refused (at least 1)
  int lockRetryDelayMs = 100;  // pause between two tries
  bool lockEnforce = true;     // a change to a record not locked by us locks it for the write
  Buffering readBuffering = Buffering::kOff;
  Buffering writeBuffering = Buffering::kOff;
  std::size_t memoryLimit = 983040;  // bytes a table may hold back while write buffering
  // Bytes of leaf pages each open index file keeps in memory; the rest stay on disk. A
  // table sized for its hot tags (Table::SizeIndexCacheFor) may keep more.
  std::size_t indexCacheMemory = std::size_t(8) << 20;
  bool autoOpenIndex = true;  // the index file opens with its table
  bool safety = true;         // creating refuses to overwrite existing files
  int tableFormat = 30;       // FoxPro-compatible tables with double, integer, date-time
  std::string dateFormat = "YYYY/MM/DD";
  bool largeFiles = true;
  int memoBlockSize = 512;
  bool memoCompress = false;  // accepted for callers; memos are always stored plainly
};

// The most index cache a table sized for its hot tags gets: a share of the machine's memory,
// and never more than this.
inline constexpr std::size_t kIndexCacheCap = std::size_t(1) << 30;
inline constexpr std::size_t kIndexCacheMemoryShare = 8;  // at most 1/8 of the memory

// Bytes of index cache that hold `hotPages` leaf pages with a quarter more for the pages of
// other tags and of changes: at least `floorBytes` (the default), at most the smaller of
// `physicalBytes` / kIndexCacheMemoryShare and kIndexCacheCap (never below the floor).
std::size_t IndexCacheForHotPages(std::size_t hotPages, std::size_t floorBytes,
                                  std::size_t physicalBytes);

// Receives (context, error number, location number, up to three texts) for every error.
using ErrorHook = std::function<void(class Context&, int error, int location, std::string_view,
                                     std::string_view, std::string_view)>;

class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Settings settings;

  // Errors: the first error raised stays until ClearError.
  int Error() const { return error_; }
  const std::string& ErrorMessage() const { return errorText_; }
  void ClearError();
  void SetErrorHook(ErrorHook hook) { hook_ = std::move(hook); }
  ErrorHook SwapErrorHook(ErrorHook hook) {
    std::swap(hook, hook_);
    return hook;
  }
  // Records the error (unless one is stored), calls the hook, returns `error`.
  int Raise(int error, int location, std::string_view text1 = {}, std::string_view text2 = {},
            std::string_view text3 = {});

  // Opens a ".dbf" (the extension may be left off). Null on failure; `result` (when given)
  // receives 0, kNoOpen when the table's index could not be opened, kBusy when another
  // handle holds the table in a sharing that denies this one, kLocked when the index lock
  // stayed taken (none of these raised), or the error raised.
  Table* Open(const std::string& path, int* result = nullptr);
  // Creates a table from columns and tags and leaves it open. An empty path makes an
  // unnamed temporary table, opened exclusively and removed when closed.
  Table* Create(const std::string& path, const FieldList& fields, const TagList& tags,
                int* result = nullptr);
  int Close(Table* table);
  int CloseAll();
  const std::vector<std::unique_ptr<Table>>& Tables() const { return tables_; }

  // Whole-table locks taken together: queue, then lock the group at once.
  void QueueTableLock(Table* table);
  int LockGroup();  // 0, or kLocked with nothing of the group held
  void ClearLockQueue() { lockQueue_.clear(); }
  int UnlockGroup();

  // Buffering of the tables whose own buffering setting allows it.
  int StartBuffering();
  int SuspendBuffering();
  bool BufferingStarted() const { return bufferingStarted_; }

  // Named calculations: "NAME()" in expressions compiled later stands for the expression,
  // compiled against `table` now. 0 or the compile error.
  int AddCalculation(Table& table, const std::string& name, std::string_view source);
  // Null when unknown or when a table it reads has closed or changed its columns. The
  // expression is shared: those compiled with it keep it when the name is redefined.
  std::shared_ptr<Expr> Calculation(std::string_view name) const;
  void ResetCalculations();

  // The raw file layer: a file opened with this context's sharing. Null on failure, with
  // `result` kNoOpen (missing), kBusy (held by another handle that denies us), or a raised
  // error.
  std::unique_ptr<RawFile> OpenRaw(const std::string& path, int* result = nullptr);

 private:
  friend class Table;
  void Forget(Table* table);

  int error_ = 0;
  std::string errorText_;
  ErrorHook hook_;
  std::vector<std::unique_ptr<Table>> tables_;
  std::vector<Table*> lockQueue_;
  std::vector<Table*> groupLocked_;
  bool bufferingStarted_ = false;
  std::map<std::string, std::shared_ptr<Expr>, std::less<>> calculations_;
};

// Settings changed for one step and put back on every path out of it.
class SettingsScope {
 public:
  explicit SettingsScope(Context& ctx) : ctx_(ctx), saved_(ctx.settings) {}
  ~SettingsScope() { ctx_.settings = saved_; }
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;

 private:
  Context& ctx_;
  Settings saved_;
};

}  // namespace xbase
