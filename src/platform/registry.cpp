#include "platform/registry.h"

#include <poll.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/folders.h"
#include "platform/small_mutex.h"
#include "platform/sync.h"
#include "platform/text_case.h"
#include "platform/thread.h"

namespace platform {
namespace {

using Id = std::int64_t;

constexpr const char* kRootNames[3] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                       "HKEY_LOCAL_MACHINE"};

int RootIndex(HKEY key) {
  const auto v = reinterpret_cast<std::uintptr_t>(key);
  return v >= 0x80000000u && v <= 0x80000002u ? int(v - 0x80000000u) : -1;
}

struct OpenKey {
  Id id;
  REGSAM access;
  int root;  // index into kRootNames
};

struct Watch {
  const OpenKey* key;
  bool subtree;
  DWORD filter;
  Event* event;
  Id serial;  // changes stamped after this serial fire the watch
};

// ---------------------------------------------------------------------------------------
// Thin SQLite helpers.

// The prepared statements of the store's connection, by their SQL text (a literal each):
// preparing costs more than running most of them. Used under the store's lock only.
struct CachedStatement {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  bool inUse = false;
};
std::unordered_map<const char*, CachedStatement>& StatementCache() {
  static auto* cache = new std::unordered_map<const char*, CachedStatement>;
  return *cache;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    CachedStatement& cached = StatementCache()[sql];
    if (cached.db == db && cached.st && !cached.inUse) {
      st_ = cached.st;
      ok_ = true;
      cache_ = &cached;
      cached.inUse = true;
      return;
    }
    ok_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) == SQLITE_OK;
    // The cached one is running (a statement inside another of the same text): this one is
    // its own. A parent's connection before a fork is left alone, its statements with it.
    if (!ok_ || (cached.st && cached.db == db)) return;
    cached = CachedStatement{db, st_, true};
    cache_ = &cached;
  }
  ~Statement() {
    if (!cache_) {
      sqlite3_finalize(st_);
      return;
    }
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    cache_->inUse = false;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int i, Id v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Statement& Bind(int i, std::string_view v) {
    sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const BYTE* data, DWORD size) {
    sqlite3_bind_blob(st_, i, size ? data : reinterpret_cast<const BYTE*>(""), int(size),
                      SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return ok_ ? sqlite3_step(st_) : SQLITE_ERROR; }
  bool Run() {
    const int rc = Step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  Id Int(int col) const { return sqlite3_column_int64(st_, col); }
  std::string Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(st_, col))) : std::string();
  }
  const BYTE* Blob(int col) const {
    return static_cast<const BYTE*>(sqlite3_column_blob(st_, col));
  }
  DWORD Bytes(int col) const { return DWORD(sqlite3_column_bytes(st_, col)); }

 private:
  sqlite3_stmt* st_ = nullptr;
  bool ok_ = false;
  CachedStatement* cache_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One transaction; rolled back unless committed. Writers begin IMMEDIATE so that two
// processes never both read and then fail to upgrade to writing.
// Inside a RegistryBatch every call's transaction is the batch's. Under the store's lock.
int g_batchDepth = 0;

// Where the last sub-key enumeration stood, and a count of this process's creations and
// deletions of keys that tells whether it still stands. Under the store's lock.
struct EnumCursor {
  Id parent = -1;
  DWORD index = 0;
  std::string fold;
  Id namesSerial = 0;
  Id dataVersion = -1;
};
EnumCursor g_enumCursor;
Id g_namesSerial = 0;

class Transaction {
 public:
  Transaction(sqlite3* db, bool write) : db_(db) {
    if (g_batchDepth > 0) {
      ok_ = done_ = inBatch_ = true;
      return;
    }
    ok_ = Exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  ~Transaction() {
    if (ok_ && !done_) Exec(db_, "ROLLBACK");
  }
  bool ok() const { return ok_; }
  bool Commit() {
    done_ = true;
    return ok_ && (inBatch_ || Exec(db_, "COMMIT"));
  }

 private:
  sqlite3* db_;
  bool ok_ = false;
  bool done_ = false;
  bool inBatch_ = false;
};

// ---------------------------------------------------------------------------------------
// The process's store: one connection, used under one lock.

class Store {
 public:
  // Its holder may take it again: a batch holds it while its thread makes its calls.
  SmallRecursiveMutex mutex;
  sqlite3* db = nullptr;
  Id rootIds[3] = {0, 0, 0};
  bool rootWritable[3] = {true, true, true};
  std::unordered_set<OpenKey*> handles;
  std::vector<Watch> watches;
  Id dataVersion = -1;
  bool notifierRunning = false;

  Store() {
    pthread_atfork([] { Get().mutex.lock(); }, [] { Get().mutex.unlock(); },
                   [] { Get().AfterFork(); });
  }

  // Never destroyed: the notifier thread may still run while statics are torn down.
  static Store& Get() {
    static Store* store = new Store;
    return *store;
  }

  // A forked child must not use its parent's connection (nor close it, which would touch
  // the parent's locks): it is left alone and a new one is opened on first use.
  void AfterFork() {
    mutex.ReleaseInChild();
    g_batchDepth = 0;
    db = nullptr;
    dataVersion = -1;
    notifierRunning = false;
  }

  DWORD EnsureOpen();
  DWORD Resolve(HKEY key, OpenKey* out);
  DWORD Walk(Id from, const std::vector<std::string>& parts, Id* out);
  std::optional<Id> Child(Id parent, std::string_view name);
  bool KeyExists(Id id);
  Id NextSerial();
  Id CurrentSerial();
  // Marks the key's sub-key names (kNames) or values (kValues) changed at `serial`, which
  // fires the watches placed before it.
  enum class Stamp { kNames, kValues };
  void StampKey(Id key, Stamp what, Id serial);
  std::vector<Id> Subtree(Id id);
  bool WatchFired(const Watch& w);
  void CheckWatches();
  void StartNotifier();
  void NotifierLoop();
};

DWORD Store::EnsureOpen() {
  if (db) return ERROR_SUCCESS;
  const std::string path = RegistryStorePath();
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(handle);
    return ERROR_REGISTRY_IO_FAILED;
  }
  ::chmod(path.c_str(), 0600);
  sqlite3_busy_timeout(handle, 10000);
  bool ok = Exec(handle, "PRAGMA journal_mode=WAL") && Exec(handle, "PRAGMA synchronous=NORMAL");
  {
    Transaction tx(handle, true);
    ok =
        ok && tx.ok() &&
        Exec(handle,
             "CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v INTEGER NOT NULL);"
             "INSERT OR IGNORE INTO meta VALUES('serial', 0);"
             // name_stamp: serial of the last sub-key created or deleted below the key;
             // value_stamp: serial of the last value change in the key.
             "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL,"
             " name_stamp INTEGER NOT NULL DEFAULT 0, value_stamp INTEGER NOT NULL DEFAULT 0,"
             " UNIQUE(parent, fold));"
             "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name TEXT NOT NULL,"
             " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));");
    for (int r = 0; ok && r < 3; ++r) {
      ok = Statement(handle, "INSERT OR IGNORE INTO keys(parent, name, fold) VALUES(0, ?1, ?1)")
               .Bind(1, kRootNames[r])
               .Run();
      Statement q(handle, "SELECT id FROM keys WHERE parent = 0 AND fold = ?1");
      q.Bind(1, kRootNames[r]);
      ok = ok && q.Step() == SQLITE_ROW;
      if (ok) rootIds[r] = q.Int(0);
    }
    ok = ok && tx.Commit();
  }
  if (!ok) {
    sqlite3_close(handle);
    return ERROR_REGISTRY_IO_FAILED;
  }
  db = handle;
  return ERROR_SUCCESS;
}

DWORD Store::Resolve(HKEY key, OpenKey* out) {
  if (const DWORD rc = EnsureOpen(); rc != ERROR_SUCCESS) return rc;
  if (const int root = RootIndex(key); root >= 0) {
    *out = OpenKey{rootIds[root], KEY_ALL_ACCESS, root};
    return ERROR_SUCCESS;
  }
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!key || !handles.count(open)) return ERROR_INVALID_HANDLE;
  if (!KeyExists(open->id)) return ERROR_KEY_DELETED;
  *out = *open;
  return ERROR_SUCCESS;
}

bool Store::KeyExists(Id id) {
  Statement q(db, "SELECT 1 FROM keys WHERE id = ?1");
  q.Bind(1, id);
  return q.Step() == SQLITE_ROW;
}

std::optional<Id> Store::Child(Id parent, std::string_view name) {
  Statement q(db, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
  q.Bind(1, parent).Bind(2, FoldCase(name));
  if (q.Step() == SQLITE_ROW) return q.Int(0);
  return std::nullopt;
}

DWORD Store::Walk(Id from, const std::vector<std::string>& parts, Id* out) {
  Id id = from;
  for (const std::string& part : parts) {
    const auto child = Child(id, part);
    if (!child) return ERROR_FILE_NOT_FOUND;
    id = *child;
  }
  *out = id;
  return ERROR_SUCCESS;
}

Id Store::NextSerial() {
  Statement(db, "UPDATE meta SET v = v + 1 WHERE k = 'serial'").Run();
  return CurrentSerial();
}

void Store::StampKey(Id key, Stamp what, Id serial) {
  Statement(db, what == Stamp::kNames ? "UPDATE keys SET name_stamp = ?2 WHERE id = ?1"
                                      : "UPDATE keys SET value_stamp = ?2 WHERE id = ?1")
      .Bind(1, key)
      .Bind(2, serial)
      .Run();
}

Id Store::CurrentSerial() {
  Statement q(db, "SELECT v FROM meta WHERE k = 'serial'");
  return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
}

std::vector<Id> Store::Subtree(Id id) {
  Statement q(db,
              "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL"
              " SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) SELECT id FROM sub");
  q.Bind(1, id);
  std::vector<Id> ids;
  while (q.Step() == SQLITE_ROW) ids.push_back(q.Int(0));
  return ids;
}

bool Store::WatchFired(const Watch& w) {
  if (!KeyExists(w.key->id)) return true;
  const char* sql =
      w.subtree
          ? "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON"
            " k.parent = sub.id) SELECT MAX(name_stamp), MAX(value_stamp) FROM keys WHERE id IN sub"
          : "SELECT name_stamp, value_stamp FROM keys WHERE id = ?1";
  Statement q(db, sql);
  q.Bind(1, w.key->id);
  if (q.Step() != SQLITE_ROW) return false;
  return ((w.filter & REG_NOTIFY_CHANGE_NAME) && q.Int(0) > w.serial) ||
         ((w.filter & REG_NOTIFY_CHANGE_LAST_SET) && q.Int(1) > w.serial);
}

void Store::CheckWatches() {
  if (!db) return;
  for (auto it = watches.begin(); it != watches.end();) {
    if (WatchFired(*it)) {
      it->event->Set();
      it = watches.erase(it);
    } else {
      ++it;
    }
  }
}

void Store::StartNotifier() {
  if (notifierRunning) return;
  notifierRunning = true;
  auto thread = Thread::Create([this]() -> DWORD {
    NotifierLoop();
    return 0;
  });
  if (thread)
    thread->SetName("registry-notify");
  else
    notifierRunning = false;
}

// Other processes' commits show as writes to the database's files; inotify on the folder
// wakes the loop at once, and a slow poll covers a file system without inotify.
void Store::NotifierLoop() {
  const std::string path = RegistryStorePath();
  const std::string folder = path.substr(0, path.rfind('/'));
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd >= 0)
    inotify_add_watch(fd, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
  char buffer[4096];
  for (;;) {
    if (fd >= 0) {
      pollfd pfd{fd, POLLIN, 0};
      ::poll(&pfd, 1, 500);
      while (::read(fd, buffer, sizeof buffer) > 0) {
      }
    } else {
      Sleep(200);
    }
    std::lock_guard lock(mutex);
    if (watches.empty() || !db) continue;
    Statement q(db, "PRAGMA data_version");
    const Id version = q.Step() == SQLITE_ROW ? q.Int(0) : -1;
    if (version != dataVersion) {
      dataVersion = version;
      CheckWatches();
    }
  }
}

// Splits a relative key path at '\'. A leading '\' or an empty component is an error; one
// trailing '\' is allowed.
DWORD SplitPath(const char* subKey, std::vector<std::string>* parts) {
  parts->clear();
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  std::string_view path(subKey);
  if (path.front() == '\\') return ERROR_BAD_PATHNAME;
  if (path.back() == '\\') path.remove_suffix(1);
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    parts->emplace_back(part);
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return ERROR_SUCCESS;
}

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

HKEY NewHandle(Store& s, Id id, REGSAM access, int root) {
  auto* open = new OpenKey{id, access, root};
  s.handles.insert(open);
  return reinterpret_cast<HKEY>(open);
}

std::string ValueFold(const char* name) {
  return FoldCase(name ? name : "");
}

// Copies `text` and its NUL into a caller buffer of `*size` bytes.
DWORD CopyName(const std::string& text, char* buffer, DWORD* size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  if (text.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *size = DWORD(text.size());
  return ERROR_SUCCESS;
}

// Copies value data under the ERROR_MORE_DATA rules.
DWORD CopyData(const BYTE* bytes, DWORD count, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  DWORD rc = ERROR_SUCCESS;
  if (data) {
    if (*size < count)
      rc = ERROR_MORE_DATA;
    else if (count)
      std::memcpy(data, bytes, count);
  }
  if (size) *size = count;
  return rc;
}

}  // namespace

std::string RegistryStorePath() {
  return ConfigFolder() + "/registry.db";
}

void SetRegistryRootWritable(HKEY root, bool writable) {
  const int r = RootIndex(root);
  if (r < 0) return;
  Store& s = Store::Get();
  std::lock_guard lock(s.mutex);
  s.rootWritable[r] = writable;
}

namespace {

// A key resolved under the store's lock, which the record holds while it lives; for a call
// on a subkey, also the subkey's path split into parts.
struct ResolvedKey {
  std::unique_lock<SmallRecursiveMutex> lock;
  OpenKey key;
  std::vector<std::string> parts;
};

// The start of opening or creating a subkey: `result` cleared, the path split and `key`
// resolved.
DWORD ResolveForSubKey(HKEY key, const char* subKey, HKEY* result, ResolvedKey& at) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (const DWORD rc = SplitPath(subKey, &at.parts); rc != ERROR_SUCCESS) return rc;
  Store& s = Store::Get();
  at.lock = std::unique_lock(s.mutex);
  return s.Resolve(key, &at.key);
}

// Resolves `key` and refuses it (ERROR_ACCESS_DENIED) when it was opened without `right`,
// or for a write (`writes`) in a root that cannot be written.
DWORD ResolveWithRight(HKEY key, REGSAM right, bool writes, ResolvedKey& at) {
  Store& s = Store::Get();
  at.lock = std::unique_lock(s.mutex);
  const OpenKey& k = at.key;
  if (const DWORD rc = s.Resolve(key, &at.key); rc != ERROR_SUCCESS) return rc;
  if (!(k.access & right) || (writes && !s.rootWritable[k.root])) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// A change of one key's values: the key resolved with the right to set them, `change` run in
// one write transaction, then the key stamped and its watchers told.
template <class Change>
DWORD ChangeValues(HKEY key, Change&& change) {
  ResolvedKey at;
  if (const DWORD rc = ResolveWithRight(key, KEY_SET_VALUE, true, at); rc != ERROR_SUCCESS)
    return rc;
  const OpenKey& k = at.key;
  Store& s = Store::Get();
  Transaction tx(s.db, true);
  if (!tx.ok()) return ERROR_REGISTRY_IO_FAILED;
  if (const DWORD rc = change(s, k.id); rc != ERROR_SUCCESS) return rc;
  const Id serial = s.NextSerial();
  s.StampKey(k.id, Store::Stamp::kValues, serial);
  if (!tx.Commit()) return ERROR_REGISTRY_IO_FAILED;
  s.CheckWatches();
  return ERROR_SUCCESS;
}

}  // namespace

DWORD RegCreateKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result,
                     DWORD* disposition) {
  ResolvedKey at;
  if (const DWORD rc = ResolveForSubKey(key, subKey, result, at); rc != ERROR_SUCCESS) return rc;
  const OpenKey& base = at.key;
  const std::vector<std::string>& parts = at.parts;
  Store& s = Store::Get();
  Transaction tx(s.db, true);
  if (!tx.ok()) return ERROR_REGISTRY_IO_FAILED;
  Id id = base.id;
  bool created = false;
  Id serial = 0;
  for (const std::string& part : parts) {
    if (const auto child = s.Child(id, part)) {
      id = *child;
      continue;
    }
    if (!s.rootWritable[base.root]) return ERROR_ACCESS_DENIED;
    if (!serial) serial = s.NextSerial();
    s.StampKey(id, Store::Stamp::kNames, serial);
    Statement ins(s.db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    ins.Bind(1, id).Bind(2, part).Bind(3, FoldCase(part));
    if (!ins.Run()) return ERROR_REGISTRY_IO_FAILED;
    id = sqlite3_last_insert_rowid(s.db);
    created = true;
    ++g_namesSerial;
  }
  if ((access & kWriteRights) && !s.rootWritable[base.root]) return ERROR_ACCESS_DENIED;
  if (!tx.Commit()) return ERROR_REGISTRY_IO_FAILED;
  *result = NewHandle(s, id, access, base.root);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  if (created) s.CheckWatches();
  return ERROR_SUCCESS;
}

DWORD RegOpenKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result) {
  ResolvedKey at;
  if (const DWORD rc = ResolveForSubKey(key, subKey, result, at); rc != ERROR_SUCCESS) return rc;
  const OpenKey& base = at.key;
  const std::vector<std::string>& parts = at.parts;
  Store& s = Store::Get();
  Id id;
  if (const DWORD rc = s.Walk(base.id, parts, &id); rc != ERROR_SUCCESS) return rc;
  if ((access & kWriteRights) && !s.rootWritable[base.root]) return ERROR_ACCESS_DENIED;
  *result = NewHandle(s, id, access, base.root);
  return ERROR_SUCCESS;
}

DWORD RegOpenKey(HKEY key, const char* subKey, HKEY* result) {
  const int root = RootIndex(key);
  bool writable = true;
  {
    Store& s = Store::Get();
    std::lock_guard lock(s.mutex);
    OpenKey base;
    if (root < 0 && s.Resolve(key, &base) == ERROR_SUCCESS)
      writable = s.rootWritable[base.root];
    else if (root >= 0)
      writable = s.rootWritable[root];
  }
  return RegOpenKeyEx(key, subKey, writable ? KEY_ALL_ACCESS : KEY_READ, result);
}

DWORD RegCloseKey(HKEY key) {
  if (RootIndex(key) >= 0) return ERROR_SUCCESS;
  Store& s = Store::Get();
  std::lock_guard lock(s.mutex);
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!key || !s.handles.erase(open)) return ERROR_INVALID_HANDLE;
  // Closing a watched key signals its requests, so nobody waits for a key no one watches.
  std::erase_if(s.watches, [&](const Watch& w) {
    if (w.key != open) return false;
    w.event->Set();
    return true;
  });
  delete open;
  return ERROR_SUCCESS;
}

DWORD RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  ResolvedKey at;
  if (const DWORD rc = ResolveWithRight(key, KEY_QUERY_VALUE, false, at); rc != ERROR_SUCCESS)
    return rc;
  const OpenKey& k = at.key;
  Store& s = Store::Get();
  Statement q(s.db, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
  q.Bind(1, k.id).Bind(2, ValueFold(valueName));
  if (q.Step() != SQLITE_ROW) return ERROR_FILE_NOT_FOUND;
  if (type) *type = DWORD(q.Int(0));
  return CopyData(q.Blob(1), q.Bytes(1), data, size);
}

DWORD RegSetValueEx(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  return ChangeValues(key, [&](Store& s, Id keyId) -> DWORD {
    if (!s.KeyExists(keyId)) return ERROR_KEY_DELETED;  // deleted by another process meanwhile
    const std::string name = valueName ? valueName : "";
    // An existing value keeps its place in the enumeration order and its name's case.
    Statement upd(s.db, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2");
    upd.Bind(1, keyId).Bind(2, FoldCase(name)).Bind(3, Id(type)).BindBlob(4, data, size);
    if (!upd.Run()) return ERROR_REGISTRY_IO_FAILED;
    if (sqlite3_changes(s.db) != 0) return ERROR_SUCCESS;
    Statement ins(s.db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
    ins.Bind(1, keyId)
        .Bind(2, name)
        .Bind(3, FoldCase(name))
        .Bind(4, Id(type))
        .BindBlob(5, data, size);
    return ins.Run() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
  });
}

DWORD RegDeleteValue(HKEY key, const char* valueName) {
  return ChangeValues(key, [&](Store& s, Id keyId) -> DWORD {
    Statement del(s.db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    del.Bind(1, keyId).Bind(2, ValueFold(valueName));
    if (!del.Run()) return ERROR_REGISTRY_IO_FAILED;
    return sqlite3_changes(s.db) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
  });
}

namespace {

// Deletes root\subKey (with its subtree when `tree`), or, for a tree deletion with no
// sub-key, everything below the key.
DWORD DeleteKey(HKEY key, const char* subKey, bool tree) {
  std::vector<std::string> parts;
  if (const DWORD rc = SplitPath(subKey, &parts); rc != ERROR_SUCCESS) return rc;
  if (parts.empty() && !tree) return ERROR_INVALID_PARAMETER;
  Store& s = Store::Get();
  std::lock_guard lock(s.mutex);
  OpenKey base;
  if (const DWORD rc = s.Resolve(key, &base); rc != ERROR_SUCCESS) return rc;
  Transaction tx(s.db, true);
  if (!tx.ok()) return ERROR_REGISTRY_IO_FAILED;
  Id target;
  if (const DWORD rc = s.Walk(base.id, parts, &target); rc != ERROR_SUCCESS) return rc;
  if (!s.rootWritable[base.root]) return ERROR_ACCESS_DENIED;
  const bool keepTarget = parts.empty();
  std::vector<Id> ids = s.Subtree(target);
  if (!tree && ids.size() > 1) return ERROR_ACCESS_DENIED;  // has sub-keys
  if (!keepTarget &&
      std::find(std::begin(s.rootIds), std::end(s.rootIds), target) != std::end(s.rootIds))
    return ERROR_ACCESS_DENIED;
  Id parent = target;
  if (!keepTarget) {
    Statement q(s.db, "SELECT parent FROM keys WHERE id = ?1");
    q.Bind(1, target);
    if (q.Step() == SQLITE_ROW) parent = q.Int(0);
  }
  bool valuesOfTargetDeleted = false;
  ++g_namesSerial;
  for (const Id id : ids) {
    Statement(s.db, "DELETE FROM vals WHERE key = ?1").Bind(1, id).Run();
    if (id == target) valuesOfTargetDeleted = sqlite3_changes(s.db) > 0;
    if (!(keepTarget && id == target))
      Statement(s.db, "DELETE FROM keys WHERE id = ?1").Bind(1, id).Run();
  }
  // Stamp what changed: the names below the parent (or below the emptied key), and the
  // values of a key that stays.
  const Id serial = s.NextSerial();
  if (!keepTarget || ids.size() > 1) s.StampKey(parent, Store::Stamp::kNames, serial);
  if (keepTarget && valuesOfTargetDeleted) s.StampKey(target, Store::Stamp::kValues, serial);
  if (!tx.Commit()) return ERROR_REGISTRY_IO_FAILED;
  s.CheckWatches();
  return ERROR_SUCCESS;
}

}  // namespace

RegistryBatch::RegistryBatch() {
  Store& s = Store::Get();
  s.mutex.lock();
  if (g_batchDepth == 0) {
    if (s.EnsureOpen() != ERROR_SUCCESS || !Exec(s.db, "BEGIN IMMEDIATE")) return;
    began_ = true;
  }
  ++g_batchDepth;
  active_ = true;
}

RegistryBatch::~RegistryBatch() {
  Store& s = Store::Get();
  if (active_ && --g_batchDepth == 0 && began_) {
    if (!Exec(s.db, "COMMIT")) Exec(s.db, "ROLLBACK");
    s.CheckWatches();
  }
  s.mutex.unlock();
}

DWORD RegDeleteKey(HKEY key, const char* subKey) {
  return DeleteKey(key, subKey, false);
}
DWORD RegDeleteTree(HKEY key, const char* subKey) {
  return DeleteKey(key, subKey, true);
}

DWORD RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize) {
  ResolvedKey at;
  if (const DWORD rc = ResolveWithRight(key, KEY_ENUMERATE_SUB_KEYS, false, at);
      rc != ERROR_SUCCESS)
    return rc;
  const OpenKey& k = at.key;
  Store& s = Store::Get();
  // A walk through the sub-keys asks for index 0, 1, 2, ...: each next one is found from the
  // last one's name, not by counting past all before it, unless names changed meanwhile
  // (in this process, or committed by another).
  Id version = -1;
  {
    Statement v(s.db, "PRAGMA data_version");
    if (v.Step() == SQLITE_ROW) version = v.Int(0);
  }
  EnumCursor& cursor = g_enumCursor;
  const bool next = index > 0 && cursor.parent == k.id && cursor.index + 1 == index &&
                    cursor.namesSerial == g_namesSerial && cursor.dataVersion == version;
  Statement q(s.db, next ? "SELECT name, fold FROM keys WHERE parent = ?1 AND fold > ?2"
                           " ORDER BY fold LIMIT 1"
                         : "SELECT name, fold FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1"
                           " OFFSET ?2");
  q.Bind(1, k.id);
  if (next)
    q.Bind(2, std::string_view(cursor.fold));
  else
    q.Bind(2, Id(index));
  if (q.Step() != SQLITE_ROW) {
    cursor.parent = -1;
    return ERROR_NO_MORE_ITEMS;
  }
  cursor = EnumCursor{k.id, index, q.Text(1), g_namesSerial, version};
  return CopyName(q.Text(0), name, nameSize);
}

DWORD RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
  ResolvedKey at;
  if (const DWORD rc = ResolveWithRight(key, KEY_QUERY_VALUE, false, at); rc != ERROR_SUCCESS)
    return rc;
  const OpenKey& k = at.key;
  Store& s = Store::Get();
  Statement q(s.db,
              "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
  q.Bind(1, k.id).Bind(2, Id(index));
  if (q.Step() != SQLITE_ROW) return ERROR_NO_MORE_ITEMS;
  if (const DWORD rc = CopyName(q.Text(0), name, nameSize); rc != ERROR_SUCCESS) return rc;
  if (type) *type = DWORD(q.Int(1));
  return CopyData(q.Blob(2), q.Bytes(2), data, dataSize);
}

DWORD RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values,
                      DWORD* maxValueNameLen, DWORD* maxValueLen) {
  Store& s = Store::Get();
  std::lock_guard lock(s.mutex);
  OpenKey k;
  if (const DWORD rc = s.Resolve(key, &k); rc != ERROR_SUCCESS) return rc;
  Statement keys(
      s.db,
      "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0) FROM keys WHERE parent = ?1");
  keys.Bind(1, k.id);
  Statement vals(
      s.db,
      "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0), IFNULL(MAX(LENGTH(data)), 0)"
      " FROM vals WHERE key = ?1");
  vals.Bind(1, k.id);
  if (keys.Step() != SQLITE_ROW || vals.Step() != SQLITE_ROW) return ERROR_REGISTRY_IO_FAILED;
  if (subKeys) *subKeys = DWORD(keys.Int(0));
  if (maxSubKeyLen) *maxSubKeyLen = DWORD(keys.Int(1));
  if (values) *values = DWORD(vals.Int(0));
  if (maxValueNameLen) *maxValueNameLen = DWORD(vals.Int(1));
  if (maxValueLen) *maxValueLen = DWORD(vals.Int(2));
  return ERROR_SUCCESS;
}

DWORD RegNotifyChangeKeyValue(HKEY key, bool watchSubtree, DWORD filter, Event* event,
                              bool asynchronous) {
  if (asynchronous && !event) return ERROR_INVALID_PARAMETER;
  Event local(true);
  Store& s = Store::Get();
  {
    std::lock_guard lock(s.mutex);
    if (RootIndex(key) >= 0) return ERROR_INVALID_HANDLE;  // watch an opened key, not a root
    OpenKey k;
    if (const DWORD rc = s.Resolve(key, &k); rc != ERROR_SUCCESS) return rc;
    if (!(k.access & KEY_NOTIFY)) return ERROR_ACCESS_DENIED;
    const auto* open = reinterpret_cast<const OpenKey*>(key);
    s.watches.push_back(
        Watch{open, watchSubtree, filter, asynchronous ? event : &local, s.CurrentSerial()});
    if (s.dataVersion < 0) {
      Statement q(s.db, "PRAGMA data_version");
      if (q.Step() == SQLITE_ROW) s.dataVersion = q.Int(0);
    }
    s.StartNotifier();
  }
  if (!asynchronous) local.Wait(INFINITE);
  return ERROR_SUCCESS;
}

}  // namespace platform
