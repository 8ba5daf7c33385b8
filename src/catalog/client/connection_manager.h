#pragma once
// The owner of every catalog connection of the process. Normal requests get pooled
// connections (at most the pool's limit alive, idle ones kept per catalog for reuse); one
// caller may open an exclusive connection (other use of that catalog waits) or an optimized
// one (kept in optimisation mode for bulk work), both named by a ticket that the caller's
// later requests present. Callers queue, first come first served, when the pool is
// exhausted; a time-out thread closes special connections nobody used for a long time, and
// the idle normal connections of a past burst but one per catalog.
//
// Catalog folders are keyed by one canonical spelling (absolute, symbolic links resolved,
// one trailing '/'), so every spelling of a folder shares its pool, gates and exclusive
// connection. Tickets come from a counter that never repeats within the process, so a kept
// ticket can never name a later connection.
//
// A request's way through the manager takes only short locks: connecting and destroying a
// connection happen outside the manager lock, so readers of a catalog never wait for
// another request's connect.
//
// Lock order: an entry's lock is never held while taking the manager lock or waiting for a
// gate; the usage gate is entered shared under the entry lock only after the exclusive bit
// was seen clear, and entered alone without it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/client/connection_pool.h"
#include "foundation/containers/blob_hash_table.h"
#include "foundation/threads/semaphore.h"
#include "platform/wintypes.h"

namespace catalog {

class CDBConnection;
class ChangeNotificationQueue;

class CConnectionManager {
 public:
  // Special kinds of a catalog entry, also the kinds GetConnection serves.
  static constexpr int kNormal = 0;
  static constexpr int kOptimized = 1;
  static constexpr int kExclusive = 2;

  struct Options {
    int tickMs = 1000;     // the time-out thread's tick
    int idleTicks = 9000;  // ticks before an unused special connection closes
    // How long a normal connection may stay idle beside a newer idle one of its catalog:
    // a burst's connections hold many open files each, and a quiet window keeps one.
    int idleCloseMs = 30000;
    // How many idle normal connections a catalog keeps at most: one given back beyond them
    // is closed at once, so a burst of requests leaves a window a few connections' files
    // open, not the pool's worth (ten connections hold about 900 files, near the usual
    // limit of 1,024 open files a process has).
    int idleKeep = 2;
    int exclusiveWaitMs = 500;  // one step of waiting for an exclusive connection to go
    int maxWaiters = 20;
    int shutdownChecks = 3;     // UnInit's looks for connections not given back ...
    int shutdownCheckMs = 500;  // ... and the pause after each
    CConnectionPool::Factory factory;
    ChangeNotificationQueue* queue = nullptr;  // drained by the tick; null: the process's
  };

  CConnectionManager();
  explicit CConnectionManager(Options options);
  ~CConnectionManager();
  CConnectionManager(const CConnectionManager&) = delete;
  CConnectionManager& operator=(const CConnectionManager&) = delete;

  // The current manager of the process.
  static CConnectionManager& Instance();
  // A client started again after a shut-down gets a new current manager; the old one
  // stays allocated.
  static CConnectionManager& Renew();

  // Sets the pool limit (0 keeps it) and starts the time-out thread; always 513.
  int Init(int poolLimit);
  // Shuts down for good: every later call answers 619, queued callers wake with 619.
  void UnInit();

  // 513 with a connection, 1019 with a connection to a folder without a catalog; else 613,
  // 614, 617, 618, 619 or the catalog's code from connecting, and no connection.
  int ObtainConnection(std::string_view path, CDBConnection*& out, std::int32_t ticket);
  // How many connections the calling thread has asked for so far: every catalog request asks
  // for one, so a window can tell that its interface thread never waits on the catalog.
  static std::uint64_t RequestsOnThisThread();
  // Gives a connection from ObtainConnection back; 0 when the manager never handed it out.
  int ReleaseConnection(CDBConnection* connection);
  int OpenExclusiveConnection(std::string_view path, std::int32_t& ticket, int mode);
  int OpenOptimizedConnection(std::string_view path, std::uint32_t flags, std::int32_t& ticket);
  int CloseExclusiveConnection(std::string_view path, std::int32_t ticket);
  int CloseOptimizedConnection(std::string_view path, std::int32_t ticket);
  int CloseIdleConnections(std::string_view path);
  void DumpState();

  // The key a path spelling maps to ("" for an empty path): the folder connections use.
  std::string CatalogKey(std::string_view path);

  // Inspection.
  int CatalogCount() const;
  int LiveCount();
  int IdleCount();
  int WaiterCount();
  std::int64_t ConnectCount();
  bool ShuttingDown() const { return shutdown_.load() != 0; }

 private:
  class UsageGate {
   public:
    void EnterShared();
    void LeaveShared();
    void EnterAlone();
    void LeaveAlone();

   private:
    std::mutex lock_;
    std::condition_variable changed_;
    int shared_ = 0;
    bool alone_ = false;
  };

  struct CatalogConnections {
    std::string path;  // the canonical key
    int kinds = 0;
    int countdown = -1;
    CDBConnection* special = nullptr;
    std::int32_t ticket = 0;
    std::mutex lock;                         // guards the four fields above
    foundation::Semaphore specialUse{1, 1};  // held by the request using the special one
    UsageGate usage;
    CIdleConnectionPool::Node idle;
  };

  struct ConnectionWaiter {
    CatalogConnections* entry = nullptr;
    foundation::Semaphore wake{0, 1};
    CDBConnection* handed = nullptr;
  };

  CatalogConnections* FindCatalog(std::string_view path);
  CatalogConnections* FindCatalogByKey(std::string_view path);
  int ObtainSpecial(CatalogConnections& entry, CDBConnection*& out, std::int32_t ticket);
  int GetConnection(int kind, CatalogConnections& entry, std::uint32_t flags, CDBConnection*& out,
                    int mode);
  int HandOut(int kind, CatalogConnections& entry, CDBConnection* connection, std::uint32_t flags,
              CDBConnection*& out, int rc);
  void Undo(int kind, CatalogConnections& entry);
  int OpenConnection(int kind, std::string_view path, std::uint32_t flags, std::int32_t& ticket,
                     int mode);
  int CloseConnection(std::string_view path, int kind, std::int32_t ticket);
  // Ends the entry's special connection of `kind` (the entry's lock held) and takes it out.
  CDBConnection* TakeSpecial(CatalogConnections& entry, int kind);
  // The manager-lock half of ending a special connection taken out of its entry, and the
  // gate it held.
  void FinishSpecial(CatalogConnections& entry, CDBConnection* connection, int kind);
  // Under the manager lock.
  void ReturnNormalConnection(CatalogConnections& entry, CDBConnection* connection);
  void Destroy(CDBConnection* connection);
  void ForgetOwner(const CDBConnection* connection);
  void WakeOneWaiter();
  CatalogConnections* OwnerOf(const CDBConnection* connection);
  void CloseIdleOf(CatalogConnections& entry);
  std::vector<CatalogConnections*> Entries() const;

  static int TimeoutThread(void* self);
  void Tick();

  Options options_;
  std::atomic<int> shutdown_{0};

  // The catalog entries: the key table and their owner.
  foundation::BlobHashTable table_{2, 23};
  mutable std::mutex catalogsLock_;
  std::vector<std::unique_ptr<CatalogConnections>> catalogs_;
  std::mutex keysLock_;
  std::unordered_map<std::string, std::string> keys_;  // spelling -> canonical key
  // Spellings already looked up and their entries (entries live as long as the manager).
  struct SpellingHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::shared_mutex spellingsLock_;
  std::unordered_map<std::string, CatalogConnections*, SpellingHash, std::equal_to<>> spellings_;

  std::mutex managerLock_;  // the pool, the idle pool, the waiters, the owners
  CConnectionPool pool_;
  CIdleConnectionPool idle_;
  std::int64_t ticks_ = 0;  // the time-out thread's ticks so far
  std::deque<ConnectionWaiter*> waiters_;
  // The entry each handed-out connection belongs to, kept for its whole life so that
  // giving it back never depends on the connection's own state.
  std::unordered_map<const CDBConnection*, CatalogConnections*> owners_;
  std::shared_mutex ownersLock_;

  std::atomic<int> exclusiveWaiters_{0};
  foundation::Semaphore exclusiveWake_{0, 1 << 20};

  DWORD thread_ = 0;
  foundation::Semaphore tick_{0, 1};
  foundation::Semaphore done_{0, 1};
};

}  // namespace catalog
