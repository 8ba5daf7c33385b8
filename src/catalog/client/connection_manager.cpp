/*
 * Lends catalog connections to requests and takes them back, within one pool limit for all
 * catalogs. A normal request finds its catalog's entry, enters the entry's usage gate as a sharer,
 * and gets an idle, a new or a handed-over connection; releasing it serves the oldest waiter
 * first, then the idle list. An exclusive or optimized connection is the entry's special one,
 * reached by ticket and used by one request at a time. managerLock_ guards pool, idle list and
 * waiter queue, and an entry's lock guards its special state; the two are not held together. A
 * time-out thread closes what lies unused, and UnInit ends it all.
 */
#include "catalog/client/connection_manager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <shared_mutex>
#include <thread>
#include <utility>

#include "catalog/client/client_codes.h"
#include "catalog/client/client_trace.h"
#include "catalog/client/notifications.h"
#include "catalog/services/connection.h"
#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/result_codes.h"
#include "foundation/threads/thread_lib.h"

namespace catalog {
namespace fs = std::filesystem;

namespace {

// Tickets of every manager of the process: never 0, never handed out twice.
std::atomic<std::uint32_t> g_lastTicket{0};

std::int32_t NewTicket() {
  for (;;) {
    const std::uint32_t next = g_lastTicket.fetch_add(1) + 1;
    // Counter values that read as 0 or negative in a signed 32-bit number are passed over, because
    // ticket 0 means "no ticket" to ObtainConnection and CloseConnection.
    if (std::int32_t(next) > 0) return std::int32_t(next);
  }
}

// Takes the lock when it comes within `ms`; shut-down must not hang on a lock a stuck
// request keeps.
bool LockWithin(std::mutex& lock, int ms) {
  // The steady clock keeps the limit right when the system time is changed during the wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The mutex is now locked and nothing owns it yet: the caller must adopt it into a guard, as
  // UnInit does.
  return true;
}

// Returns a view into the caller's text, valid only as long as that text. A path made of blanks
// alone becomes empty, which CatalogKey answers with an empty key.
std::string_view TrimTrailingBlanks(std::string_view path) {
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  return path;
}

// Brings different spellings of one folder to one key that ends in exactly one slash.
// "/a/b/../c//", with no links in it, becomes "/a/c/", and the root stays "/". When the file
// system cannot resolve the path, it is tidied as text only.
std::string Canonical(std::string_view spelling) {
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(spelling), ec);
  if (ec) path = fs::path(spelling);
  fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec) canonical = path.lexically_normal();
  std::string key = canonical.string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (key.empty() || key.back() != '/') key += '/';
  return key;
}

const char* KindName(int kind) {
  return kind == CConnectionManager::kExclusive ? "Exclusive" : "Optimized";
}

}  // namespace

// ---------------------------------------------------------------- usage gate

// Sharers wait only for a holder alone, never for each other: normal requests of one
// catalog run side by side whatever the load.
void CConnectionManager::UsageGate::EnterShared() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return !alone_; });
  ++shared_;
}

void CConnectionManager::UsageGate::LeaveShared() {
  std::lock_guard guard(lock_);
  // Only the last sharer wakes anyone, since only EnterAlone waits for the count to reach 0.
  if (shared_ > 0 && --shared_ == 0) changed_.notify_all();
}

// Does not hold back new sharers while it waits. OpenConnection does that by setting kExclusive in
// the entry first, which stops ObtainConnection before the gate; without it a steady flow of
// requests could keep this waiting.
void CConnectionManager::UsageGate::EnterAlone() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return !alone_ && shared_ == 0; });
  alone_ = true;
}

void CConnectionManager::UsageGate::LeaveAlone() {
  std::lock_guard guard(lock_);
  alone_ = false;
  // Sharers and a next lone holder wait on the same condition, so all are woken and each tests its
  // own.
  changed_.notify_all();
}

// ---------------------------------------------------------------- life

CConnectionManager::CConnectionManager() : CConnectionManager(Options{}) {}

// The pool reads the stored options_, not the moved-from parameter, so options_ must be declared
// before pool_ in the class.
CConnectionManager::CConnectionManager(Options options)
    : options_(std::move(options)), pool_(options_.factory) {}

CConnectionManager::~CConnectionManager() {
  UnInit();
  // A time-out thread still ending must not outlive what it reads.
  if (thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);
}

namespace {

// Guards the list below, and so the decision which manager is the current one.
std::mutex g_instanceLock;
// Every manager the process made, the current one last. One that was shut down is kept to
// the end of the process: a late request may still hold it.
std::vector<std::unique_ptr<CConnectionManager>>& Managers() {
  // Allocated once and not deleted, so the managers are still there while the program's static
  // objects are destroyed.
  static auto* managers = new std::vector<std::unique_ptr<CConnectionManager>>;
  return *managers;
}

}  // namespace

// May return a manager that has been shut down; its requests then answer kClientShuttingDown. The
// reference stays valid after the lock is released, because the list holds pointers and its growth
// moves no manager.
CConnectionManager& CConnectionManager::Instance() {
  std::lock_guard lock(g_instanceLock);
  auto& managers = Managers();
  if (managers.empty()) managers.push_back(std::make_unique<CConnectionManager>());
  return *managers.back();
}

// The start-up's way to a usable manager: a running one is returned as it is, and only a missing
// or shut-down one is followed by a new one.
CConnectionManager& CConnectionManager::Renew() {
  std::lock_guard lock(g_instanceLock);
  auto& managers = Managers();
  if (managers.empty() || managers.back()->ShuttingDown())
    managers.push_back(std::make_unique<CConnectionManager>());
  return *managers.back();
}

int CConnectionManager::Init(int poolLimit) {
  {
    std::lock_guard guard(managerLock_);
    // 0 keeps the limit the pool has.
    if (poolLimit != 0) pool_.SetLimit(poolLimit);
  }
  // A repeated Init may change the limit but starts no second thread, and a manager that was shut
  // down is not revived.
  if (thread_ || shutdown_.load()) return kClientOk;
  thread_ = foundation::ThreadLib::CreateThread(&CConnectionManager::TimeoutThread, this, 1);
  if (thread_) {
    foundation::ThreadLib::SetThreadName(thread_, "CConnectionManager::TimeoutThreadFunc");
    // Resumed only after it has its name. Without a thread Init still succeeds: requests are
    // served, but nothing ages idle connections or times out special ones.
    foundation::ThreadLib::ResumeThread(thread_);
  }
  return kClientOk;
}

void CConnectionManager::UnInit() {
  // The first caller does the work, later ones return at once. The flag is set before any wake-up
  // below, so whoever wakes sees it and answers kClientShuttingDown.
  if (shutdown_.exchange(2) != 0) return;
  // One wake-up for each caller that ObtainConnection counted as blocked behind an exclusive
  // connection.
  for (int n = exclusiveWaiters_.load(); n > 0; --n) exclusiveWake_.Unlock();
  if (thread_) {
    // Ends the time-out thread's current pause, so it need not run its full interval.
    tick_.Unlock();
    // No thread can be killed safely: one that has not ended yet is left to end by itself.
    if (!done_.TryLock(1000))
      ClientTrace("CConnectionManager::UnInit time-out thread still running");
  }
  {
    std::unique_lock guard(managerLock_, std::defer_lock);
    // LockWithin returned with the mutex locked, hence adopt_lock; locking again here would block
    // on this thread's own lock.
    if (LockWithin(managerLock_, 1000)) guard = std::unique_lock(managerLock_, std::adopt_lock);
    if (guard.owns_lock() && !waiters_.empty()) {
      ClientTrace(
          "*********************CConnectionManager::UnInit-1 Shutting down but there are "
          "still waiters");
      while (!waiters_.empty()) WakeOneWaiter();
    }
  }
  // Requests still running get a little time to give their connections back; once every
  // connection is back there is nothing to wait for.
  for (int i = 0; i < options_.shutdownChecks; ++i) {
    {
      std::unique_lock guard(managerLock_, std::defer_lock);
      if (LockWithin(managerLock_, 1000)) guard = std::unique_lock(managerLock_, std::adopt_lock);
      // Equal counts mean no connection is lent out. With 5 connections of which 3 are idle, 2 are
      // still in use, and the loop checks again after a pause.
      if (guard.owns_lock() && pool_.GetCount() == idle_.GetCount()) break;
      ClientTrace(
          "*********************CConnectionManager::UnInit-2 Shutting down but not all "
          "connections have been returned");
    }
    // Sleeps after the guard's scope has ended, because ReleaseConnection needs managerLock_ to
    // bring a connection back.
    std::this_thread::sleep_for(std::chrono::milliseconds(options_.shutdownCheckMs));
  }
  {
    std::lock_guard guard(managerLock_);
    while (CDBConnection* connection = idle_.TakeOldest()) Destroy(connection);
  }
  for (CatalogConnections* entry : Entries()) {
    // A request still using the special connection finishes first; one that does not
    // within a second keeps it, since destroying it under the request would crash it.
    if (!entry->specialUse.TryLock(1000)) continue;
    CDBConnection* special = nullptr;
    {
      // Once the special connection and its ticket are gone from the entry, a request waiting on
      // specialUse fails its second ticket check and does not touch the connection destroyed
      // below.
      std::lock_guard entryGuard(entry->lock);
      special = std::exchange(entry->special, nullptr);
      entry->kinds = 0;
      entry->ticket = 0;
      entry->countdown = -1;
    }
    entry->specialUse.Unlock();
    if (special) {
      special->Disconnect();
      std::lock_guard guard(managerLock_);
      Destroy(special);
    }
  }
}

// ---------------------------------------------------------------- catalog entries

std::string CConnectionManager::CatalogKey(std::string_view path) {
  path = TrimTrailingBlanks(path);
  if (path.empty()) return {};
  std::string spelling(path);
  // Keys are remembered by spelling, so the file system is asked once for each. A spelling keeps
  // its first key for the manager's life, even if a link in the path changes later.
  std::lock_guard guard(keysLock_);
  auto found = keys_.find(spelling);
  if (found != keys_.end()) return found->second;
  std::string key = Canonical(spelling);
  keys_.emplace(std::move(spelling), key);
  return key;
}

CConnectionManager::CatalogConnections* CConnectionManager::FindCatalog(std::string_view path) {
  // Every request passes here: a spelling seen before is found under a shared lock, so
  // requests never wait for each other on the way to their catalog.
  const std::string_view spelling = TrimTrailingBlanks(path);
  {
    std::shared_lock guard(spellingsLock_);
    auto found = spellings_.find(spelling);
    if (found != spellings_.end()) return found->second;
  }
  CatalogConnections* entry = FindCatalogByKey(path);
  if (entry) {
    std::unique_lock guard(spellingsLock_);
    // Two threads may get here with the same new spelling. Both found the same entry by key, so it
    // does not matter whose insert wins. Entries stay at their address and are not removed, which
    // keeps the remembered pointers valid.
    spellings_.emplace(std::string(spelling), entry);
  }
  return entry;
}

CConnectionManager::CatalogConnections* CConnectionManager::FindCatalogByKey(
    std::string_view path) {
  const std::string key = CatalogKey(path);
  if (key.empty()) return nullptr;
  // The blob includes the text's closing zero byte: "/a/" is stored as 4 bytes. Lookup and
  // insertion share this blob, so they agree.
  const foundation::ByteBlob keyBlob(key.data(), unsigned(key.size() + 1));
  std::lock_guard guard(catalogsLock_);
  foundation::ByteBlobArray row = table_.GetRow(0, keyBlob);
  // A found row has two columns, the key and the entry's address; any other count means the
  // catalog is not registered yet.
  if (row.GetCount() == 2) return reinterpret_cast<CatalogConnections*>(row.GetAt(1).AsPtr());
  auto entry = std::make_unique<CatalogConnections>();
  entry->path = key;
  foundation::ByteBlobArray newRow(2);
  newRow.SetAt(0, keyBlob);
  newRow.SetAt(1, foundation::ByteBlob::FromPtr(std::uintptr_t(entry.get())));
  // On failure the unique_ptr frees the entry, and the caller reports kClientNoCatalogEntry.
  if (!table_.AddRow(newRow)) return nullptr;
  // A log the storage engine left from an earlier run of this catalog.
  std::error_code ignored;
  // The key ends in a slash, so the name lands inside the catalog's folder. This runs only when
  // the catalog is first registered here, before a connection to it is made; a missing file is no
  // error.
  fs::remove(fs::path(key + "C4.log"), ignored);
  catalogs_.push_back(std::move(entry));
  return catalogs_.back().get();
}

// A snapshot of the pointers, so callers can lock the entries one by one, even for long, without
// blocking the registration of catalogs.
std::vector<CConnectionManager::CatalogConnections*> CConnectionManager::Entries() const {
  std::lock_guard guard(catalogsLock_);
  std::vector<CatalogConnections*> out;
  out.reserve(catalogs_.size());
  for (const auto& entry : catalogs_) out.push_back(entry.get());
  return out;
}

// Null for a connection this manager did not make or has already destroyed.
CConnectionManager::CatalogConnections* CConnectionManager::OwnerOf(
    const CDBConnection* connection) {
  std::shared_lock guard(ownersLock_);
  auto found = owners_.find(connection);
  return found == owners_.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- obtaining

namespace {
// One counter per thread, shared by all managers. ObtainConnection raises it first, so refused
// requests count too.
thread_local std::uint64_t requestsOnThisThread = 0;
}  // namespace

std::uint64_t CConnectionManager::RequestsOnThisThread() {
  return requestsOnThisThread;
}

int CConnectionManager::ObtainConnection(std::string_view path, CDBConnection*& out,
                                         std::int32_t ticket) {
  ++requestsOnThisThread;
  out = nullptr;
  if (shutdown_.load()) return kClientShuttingDown;
  CatalogConnections* entry = FindCatalog(path);
  if (!entry) {
    ClientTrace("CConnectionManager::ObtainConnection-1");
    return kClientNoCatalogEntry;
  }
  // Ticket 0 asks for a normal connection; any other value must match the entry's special one.
  if (ticket != 0) return ObtainSpecial(*entry, out, ticket);

  std::unique_lock entryGuard(entry->lock);
  while (entry->kinds & kExclusive) {
    // The lock must be free during the wait, or CloseConnection could not clear the exclusive bit
    // this loop waits for.
    entryGuard.unlock();
    ClientTrace(
        "CConnectionManager::ObtainConnection-2 Exclusive connection created so no normal "
        "connections are allowed");
    // The count changes inside the trace's arguments. ClientTrace is a function, so they are
    // evaluated with tracing off too; dropping this trace would drop the count UnInit goes by.
    ClientTrace("number of waiting connections in ObtainExclusiveConnection: %d",
                ++exclusiveWaiters_);
    // Within this code only UnInit signals this wake-up. The end of an exclusive connection is
    // noticed when the wait runs out, at most exclusiveWaitMs later, and the loop then looks
    // again.
    exclusiveWake_.TryLock(options_.exclusiveWaitMs);
    ClientTrace("decrementing number of waiting connections in ObtainExclusiveConnection: %d",
                --exclusiveWaiters_);
    if (shutdown_.load()) return kClientShuttingDown;
    entryGuard.lock();
  }
  // Entered under the entry's lock so that no exclusive open slips in between: it sets its bit
  // under the same lock, then waits for this sharer. An exclusive close that has just cleared its
  // bit needs no entry lock to leave the gate, so waiting here does not block it.
  entry->usage.EnterShared();
  entryGuard.unlock();
  return GetConnection(kNormal, *entry, 0, out, 0);
}

int CConnectionManager::ObtainSpecial(CatalogConnections& entry, CDBConnection*& out,
                                      std::int32_t ticket) {
  std::unique_lock entryGuard(entry.lock);
  if (entry.special && entry.ticket == ticket && entry.kinds == 0) {
    ClientTrace(
        "CConnectionManager::ObtainConnection-4 Trying to use a ticket (%d) on a DB with no "
        "exclusive or optimized connections",
        ticket);
    return kClientBadConnection;
  }
  if (!entry.special || entry.ticket != ticket) {
    ClientTrace("CConnectionManager::ObtainConnection-3 invalid ticket %d", ticket);
    return kClientBadTicket;
  }
  // ReleaseConnection takes the entry's lock before it gives specialUse back, so waiting for
  // specialUse with that lock held would deadlock.
  entryGuard.unlock();
  entry.specialUse.Lock();
  entryGuard.lock();
  // While this request waited, the connection may have been closed or timed out, or replaced under
  // a new ticket.
  if (!entry.special || entry.ticket != ticket) {
    entryGuard.unlock();
    entry.specialUse.Unlock();
    ClientTrace("CConnectionManager::ObtainConnection-5 invalid ticket %d", ticket);
    return kClientBadTicket;
  }
  // -1 stops the countdown, so Tick cannot close the connection under the request. specialUse
  // stays locked until ReleaseConnection, which starts the countdown again.
  entry.countdown = -1;
  out = entry.special;
  return kClientOk;
}

// Takes back what the caller of GetConnection did before the call: the gate entry and, for a
// special kind, its bit in the entry. It takes the entry's lock, so managerLock_ must have been
// released.
void CConnectionManager::Undo(int kind, CatalogConnections& entry) {
  if (kind == kNormal) {
    entry.usage.LeaveShared();
    return;
  }
  {
    std::lock_guard guard(entry.lock);
    entry.kinds &= ~kind;
  }
  if (kind == kOptimized)
    entry.usage.LeaveShared();
  else
    entry.usage.LeaveAlone();
}

// The caller has already entered the gate. When `out` comes back null for a valid kind, Undo has
// left the gate again. When it is set, the caller holds connection and gate, even if the status is
// an error, as for a folder without a catalog.
int CConnectionManager::GetConnection(int kind, CatalogConnections& entry, std::uint32_t flags,
                                      CDBConnection*& out, int mode) {
  out = nullptr;
  if (kind != kNormal && kind != kOptimized && kind != kExclusive) {
    ClientTrace("CConnectionManager::GetConnection-1");
    return kClientBadConnection;
  }
  std::unique_lock managerGuard(managerLock_);
  // Tested again under managerLock_: UnInit sets the flag before it takes this lock to empty the
  // queue, so a late caller is turned away here instead of falling asleep after the wake-ups.
  if (shutdown_.load()) {
    managerGuard.unlock();
    Undo(kind, entry);
    return kClientShuttingDown;
  }
  if (int(waiters_.size()) >= options_.maxWaiters) {
    managerGuard.unlock();
    ClientTrace("CConnectionManager::GetConnection-2 Max waiters reached");
    Undo(kind, entry);
    return kClientBusy;
  }
  // Lives on this stack while the queue holds its address. Whoever wakes it removes it from the
  // queue first, so no pointer to it is left when this call returns.
  ConnectionWaiter waiter;
  waiter.entry = &entry;
  bool waitedBefore = false;
  bool queueNow = !waiters_.empty();  // nobody overtakes a queued caller
  if (!queueNow) {
    if (kind != kExclusive) {
      // The newest: under light use the same connection serves, and the rest of a past
      // burst age out (Tick).
      if (CDBConnection* idle = idle_.TakeNewestOfCatalog(entry.idle)) {
        managerGuard.unlock();
        // HandOut may take the entry's lock, so managerLock_ is released before it.
        return HandOut(kind, entry, idle, flags, out, kClientOk);
      }
    } else {
      // An exclusive caller gets a newly made connection, opened with its own mode, so the
      // catalog's idle ones are closed rather than reused.
      CloseIdleOf(entry);
    }
  }
  // Each round either queues, or gets a place in the pool and opens a connection, or queues for
  // lack of a place. A woken caller that was handed nothing usable comes round again and tries for
  // a place itself.
  for (;;) {
    if (queueNow) {
      waiters_.push_back(&waiter);
      queueNow = false;
    } else {
      // A full pool lets the oldest idle connection of any catalog give its place up.
      CDBConnection* evicted = nullptr;
      bool reserved = pool_.Reserve();
      if (!reserved && (evicted = idle_.TakeOldest()) != nullptr) {
        // The evicted connection's place passes to the new one: with a limit of 10 and 10
        // connections, one is deleted and one made. Destroy would give the place up instead, so
        // only the owner record is removed here.
        ForgetOwner(evicted);
        reserved = true;
      }
      if (reserved) {
        // Closing and opening a catalog's tables take long: other requests, on this catalog
        // or another, go on meanwhile; the reserved place keeps the pool within its limit.
        managerGuard.unlock();
        delete evicted;
        CDBConnection* made = nullptr;
        const int rc = pool_.MakeConnection(made, entry.path, kind == kExclusive ? mode : 0);
        // A connection can come back together with an error status; both are passed on, and
        // OpenConnection or the caller of ObtainConnection has to return it.
        if (made) {
          {
            std::unique_lock guard(ownersLock_);
            owners_[made] = &entry;
          }
          return HandOut(kind, entry, made, flags, out, rc);
        }
        managerGuard.lock();
        pool_.CancelReservation();
        WakeOneWaiter();  // the place is free for a queued caller again
        managerGuard.unlock();
        ClientTrace("CConnectionManager::GetNewConnection-1");
        ClientTrace("CConnectionManager::GetConnection-4");
        Undo(kind, entry);
        return rc;
      }
      // A caller that was woken in vain goes back to the head, so it does not lose its turn to
      // later ones.
      if (waitedBefore)
        waiters_.push_front(&waiter);
      else
        waiters_.push_back(&waiter);
    }
    managerGuard.unlock();
    // Sleeps with managerLock_ released, since a release needs that lock to wake it.
    waiter.wake.Lock();
    waitedBefore = true;
    // Null means "a place may be free, try again"; otherwise it is a connection to this very
    // catalog.
    CDBConnection* handed = std::exchange(waiter.handed, nullptr);
    if (shutdown_.load()) {
      if (handed) {
        managerGuard.lock();
        Destroy(handed);
        managerGuard.unlock();
      }
      Undo(kind, entry);
      return kClientShuttingDown;
    }
    // An exclusive caller never takes over a used connection; it is destroyed below to make room
    // for a new one.
    if (handed && kind != kExclusive && handed->IsConnected())
      return HandOut(kind, entry, handed, flags, out, kClientOk);
    managerGuard.lock();
    // managerLock_ is kept from here to the reservation at the top of the loop, so no other caller
    // can take the freed place.
    if (handed) Destroy(handed);
  }
}

int CConnectionManager::HandOut(int kind, CatalogConnections& entry, CDBConnection* connection,
                                std::uint32_t flags, CDBConnection*& out, int rc) {
  if (kind != kNormal) {
    std::lock_guard guard(entry.lock);
    entry.special = connection;
    entry.ticket = NewTicket();
    // The countdown starts at once, so a ticket that is never used times out as well.
    entry.countdown = options_.idleTicks;
    if (kind == kOptimized) connection->StartOptimization(flags);
  }
  out = connection;
  return rc;
}

// The caller holds managerLock_. Detaching leaves the nodes to this method, which reads each link
// before deleting its node. Every closed connection frees a place, so each wakes one waiter.
void CConnectionManager::CloseIdleOf(CatalogConnections& entry) {
  CIdleConnectionPool::Node* chain = idle_.DetachCatalog(entry.idle);
  while (chain) {
    CIdleConnectionPool::Node* next = chain->catalogNext;
    Destroy(chain->connection);
    delete chain;
    WakeOneWaiter();
    chain = next;
  }
}

// ---------------------------------------------------------------- giving back

int CConnectionManager::ReleaseConnection(CDBConnection* connection) {
  CatalogConnections* entry = connection ? OwnerOf(connection) : nullptr;
  if (!entry) {
    ClientTrace("CConnectionManager::ReleaseConnection-1");
    return 0;
  }
  std::unique_lock entryGuard(entry->lock);
  // The second half of ObtainSpecial: the special connection stays with its entry, and only its
  // use ends. The countdown is set before specialUse opens for the next request.
  if (entry->kinds != 0 && connection == entry->special) {
    entry->countdown = options_.idleTicks;
    entryGuard.unlock();
    entry->specialUse.Unlock();
    return kClientOk;
  }
  if (entry->kinds == kExclusive)
    ClientTrace(
        "CConnectionManager::ReleaseConnection-2 Exclusive flag set but not returning a "
        "different connection");
  entryGuard.unlock();
  {
    std::lock_guard guard(managerLock_);
    if (shutdown_.load())
      Destroy(connection);
    else
      ReturnNormalConnection(*entry, connection);
  }
  // Left last: an exclusive open waiting at the gate then finds this connection already idle and
  // can close it with the others.
  entry->usage.LeaveShared();
  return kClientOk;
}

// The caller holds managerLock_ and gives the connection away: it ends with a waiter, in the idle
// list or destroyed.
void CConnectionManager::ReturnNormalConnection(CatalogConnections& entry,
                                                CDBConnection* connection) {
  if (!waiters_.empty()) {
    ConnectionWaiter* waiter = waiters_.front();
    waiters_.pop_front();
    // A waiter for another catalog cannot use this connection. Destroying it frees a place, and
    // the waiter wakes with null to open its own.
    if (waiter->entry != &entry || !connection->IsConnected()) {
      Destroy(connection);
      connection = nullptr;
    }
    waiter->handed = connection;
    waiter->wake.Unlock();
    return;
  }
  // Each catalog keeps at most idleKeep idle connections: with 3, a fourth one returned is
  // destroyed. The tick stored with it is what Tick measures its age by.
  if (!connection->IsConnected() || idle_.CountOfCatalog(entry.idle) >= options_.idleKeep ||
      !idle_.Add(entry.idle, connection, ticks_))
    Destroy(connection);
}

void CConnectionManager::Destroy(CDBConnection* connection) {
  if (!connection) return;
  // Forgotten first: once the connection is gone, another thread may make one at the same address,
  // and erasing afterwards would remove the new one's owner.
  ForgetOwner(connection);
  pool_.ReleaseConnection(connection);
}

void CConnectionManager::ForgetOwner(const CDBConnection* connection) {
  std::unique_lock guard(ownersLock_);
  owners_.erase(connection);
}

// Needs managerLock_. The waiter leaves the queue here and rejoins at its head if it still finds
// no place.
void CConnectionManager::WakeOneWaiter() {
  if (waiters_.empty()) return;
  ConnectionWaiter* waiter = waiters_.front();
  waiters_.pop_front();
  waiter->handed = nullptr;
  waiter->wake.Unlock();
}

// ---------------------------------------------------------------- special connections

int CConnectionManager::OpenExclusiveConnection(std::string_view path, std::int32_t& ticket,
                                                int mode) {
  ticket = 0;
  if (mode == 0) return kClientExclusiveMode0;
  return OpenConnection(kExclusive, path, 0, ticket, mode);
}

int CConnectionManager::OpenOptimizedConnection(std::string_view path, std::uint32_t flags,
                                                std::int32_t& ticket) {
  return OpenConnection(kOptimized, path, flags, ticket, 0);
}

int CConnectionManager::OpenConnection(int kind, std::string_view path, std::uint32_t flags,
                                       std::int32_t& ticket, int mode) {
  ticket = 0;
  if (shutdown_.load()) return kClientShuttingDown;
  CatalogConnections* entry = FindCatalog(path);
  if (!entry) {
    ClientTrace("CConnectionManager::OpenConnection-1");
    return kClientNoCatalogEntry;
  }
  std::unique_lock entryGuard(entry->lock);
  // An exclusive open is refused only by another exclusive one. With an optimized connection open
  // it goes on: both bits are set, new normal requests hold back, and the gate below waits until
  // the optimized connection is closed.
  if (kind == kExclusive && (entry->kinds & kExclusive)) {
    ClientTrace(
        "CConnectionManager::OpenConnection-2 Trying to create a second exclusive connection");
    return kClientBusy;
  }
  if (kind == kOptimized && entry->kinds != 0) {
    ClientTrace(
        "CConnectionManager::OpenConnection-3 Trying to create an optimiezd connection when an "
        "optimized or exclusive already exists");
    return kClientBusy;
  }
  entry->kinds |= kind;
  if (kind == kExclusive) {
    // The users this waits for need the entry's lock to return their connections, so it is
    // released first. The bit set above already keeps new requests out.
    entryGuard.unlock();
    entry->usage.EnterAlone();
  } else {
    // Entered under the lock, as in ObtainConnection, so an exclusive open cannot get ahead
    // between the bit and the gate.
    entry->usage.EnterShared();
    entryGuard.unlock();
  }
  CDBConnection* connection = nullptr;
  const int rc = GetConnection(kind, *entry, kind == kExclusive ? 0 : flags, connection,
                               kind == kExclusive ? mode : 0);
  if (rc == kClientOk) {
    {
      std::lock_guard guard(entry->lock);
      ticket = entry->ticket;
    }
    ClientTrace("exclusive or optimized connection created, ticket = %d", ticket);
    return rc;
  }
  // An error status with a connection: HandOut has already stored it as the special one, so that
  // is cleared first.
  if (connection) {
    // A folder without a catalog: nobody gets a ticket, so nobody could close the special
    // connection and the catalog would stay blocked; it goes again at once.
    {
      std::lock_guard guard(entry->lock);
      entry->special = nullptr;
      entry->ticket = 0;
      entry->countdown = -1;
      entry->kinds &= ~kind;
    }
    if (kind == kExclusive) connection->Disconnect();
    FinishSpecial(*entry, connection, kind);
  }
  return rc;
}

int CConnectionManager::CloseExclusiveConnection(std::string_view path, std::int32_t ticket) {
  return CloseConnection(path, kExclusive, ticket);
}

int CConnectionManager::CloseOptimizedConnection(std::string_view path, std::int32_t ticket) {
  return CloseConnection(path, kOptimized, ticket);
}

int CConnectionManager::CloseConnection(std::string_view path, int kind, std::int32_t ticket) {
  if (ticket == 0) {
    ClientTrace("CConnectionManager::CloseConnection-1 no ticket");
    return kClientBadTicket;
  }
  if (shutdown_.load()) return kClientShuttingDown;
  CatalogConnections* entry = FindCatalog(path);
  if (!entry) {
    ClientTrace("CConnectionManager::CloseConnection-2");
    return kClientNoCatalogEntry;
  }
  // The ticket must name this catalog's special connection of the kind being closed: ending
  // the other kind would leave the gate the way the other kind did not enter it.
  auto matches = [&] {
    // While an exclusive open waits for an optimized connection to end, both bits are set and the
    // special connection is the optimized one. Closing as exclusive therefore needs kExclusive to
    // be the only bit.
    return entry->special && entry->ticket == ticket && (entry->kinds & kind) &&
           (kind == kOptimized || entry->kinds == kExclusive);
  };
  std::unique_lock entryGuard(entry->lock);
  if (!matches()) {
    ClientTrace("CConnectionManager::ClearFlagAndData-1 closing connection invalid ticket %d",
                ticket);
    ClientTrace("CConnectionManager::CloseConnection-3");
    return kClientBadConnection;
  }
  entryGuard.unlock();
  entry->specialUse.Lock();  // a request using the connection finishes first
  entryGuard.lock();
  // Another close or a shut-down may have ended the connection during the wait for specialUse.
  if (!matches()) {
    entryGuard.unlock();
    entry->specialUse.Unlock();
    ClientTrace("CConnectionManager::ClearFlagAndData-2 closing connection invalid ticket %d",
                ticket);
    ClientTrace("CConnectionManager::CloseConnection-3");
    return kClientBadConnection;
  }
  CDBConnection* connection = TakeSpecial(*entry, kind);
  entryGuard.unlock();
  // Released before the slower finish: a request waiting for it fails its second ticket check and
  // leaves.
  entry->specialUse.Unlock();
  FinishSpecial(*entry, connection, kind);
  ClientTrace("returning exclusive or optimized connection, ticket = %d", ticket);
  return kClientOk;
}

// The caller holds the entry's lock, has made sure a special connection is set, and that no
// request is using it. FinishSpecial must follow without that lock, because the gate is still
// held.
CDBConnection* CConnectionManager::TakeSpecial(CatalogConnections& entry, int kind) {
  CDBConnection* connection = std::exchange(entry.special, nullptr);
  if (kind == kExclusive)
    connection->Disconnect();
  else
    connection->EndOptimization();
  entry.kinds &= ~kind;
  entry.ticket = 0;
  entry.countdown = -1;
  return connection;
}

// An exclusive connection is destroyed and its place offered to a waiter; an optimized one goes on
// as a normal connection. The gate is left the way the kind entered it, once the connection is
// dealt with.
void CConnectionManager::FinishSpecial(CatalogConnections& entry, CDBConnection* connection,
                                       int kind) {
  {
    std::lock_guard guard(managerLock_);
    if (kind == kExclusive || shutdown_.load()) {
      Destroy(connection);
      WakeOneWaiter();
    } else {
      ReturnNormalConnection(entry, connection);
    }
  }
  if (kind == kExclusive)
    entry.usage.LeaveAlone();
  else
    entry.usage.LeaveShared();
}

// Closes only what lies idle; connections in use and the special one stay.
int CConnectionManager::CloseIdleConnections(std::string_view path) {
  if (shutdown_.load()) return kClientShuttingDown;
  CatalogConnections* entry = FindCatalog(path);
  if (!entry) return kClientNoCatalogEntry;
  std::lock_guard guard(managerLock_);
  CloseIdleOf(*entry);
  return kClientOk;
}

// ---------------------------------------------------------------- time-out thread

int CConnectionManager::TimeoutThread(void* self) {
  auto* manager = static_cast<CConnectionManager*>(self);
  for (;;) {
    // Serves as a pause of tickMs that UnInit can cut short by unlocking tick_.
    manager->tick_.TryLock(manager->options_.tickMs);
    if (manager->shutdown_.load()) break;
    manager->Tick();
  }
  // Tells UnInit that no further tick will come.
  manager->done_.Unlock();
  return 0;
}

void CConnectionManager::Tick() {
  {
    std::lock_guard guard(managerLock_);
    ++ticks_;
    // The idle time in ticks, at least 1: 60000 ms at 1000 ms a tick gives 60. The inner max
    // prevents a division by zero.
    const std::int64_t idleTicks = std::max(1, options_.idleCloseMs / std::max(1, options_.tickMs));
    // The argument is the cut-off stamp: at tick 100 with 60 idle ticks it is 40.
    while (CDBConnection* stale = idle_.TakeStale(ticks_ - idleTicks)) {
      Destroy(stale);
      WakeOneWaiter();
    }
  }
  for (CatalogConnections* entry : Entries()) {
    // From here on UnInit takes care of the special connections.
    if (shutdown_.load()) return;
    std::unique_lock entryGuard(entry->lock);
    // The order matters: the countdown drops only for a special connection not in use, as -1 marks
    // one a request holds. Starting at 3 it goes to 2, then 1, and the third tick closes the
    // connection.
    if (entry->kinds == 0 || entry->countdown == -1 || --entry->countdown > 0) continue;
    // With both bits set the special connection is still the optimized one; the exclusive open is
    // waiting for it.
    const int kind = entry->kinds == kExclusive ? kExclusive : kOptimized;
    ClientTrace("%s Connection Time out for %s Database", KindName(kind), entry->path.c_str());
    CDBConnection* connection = TakeSpecial(*entry, kind);
    entryGuard.unlock();
    FinishSpecial(*entry, connection, kind);
  }
  // A change held back by the half-second rule would otherwise wait for the next request,
  // and after the last change of a scan there may be none.
  DrainNotifications(GetNotificationHandlers(),
                     options_.queue ? *options_.queue : ChangeNotificationQueue::Instance());
}

// ---------------------------------------------------------------- state

void CConnectionManager::DumpState() {
  std::lock_guard guard(managerLock_);
  ClientTrace("~~~~~~ConnectionManager state~~~~~~");
  ClientTrace("hashtable size %d", CatalogCount());
  // Asks the pool directly: LiveCount would lock managerLock_ a second time on this thread, and
  // the mutex is not recursive.
  ClientTrace("current total number of connections %d", pool_.GetCount());
  idle_.Dump();
  ClientTrace("waiter queue size %d", int(waiters_.size()));
  if (waiters_.empty()) return;
  std::string line = "waiter queue entries: ";
  // The waiters live on the stacks of sleeping callers; managerLock_ keeps them queued, and so
  // alive, during the walk.
  for (const ConnectionWaiter* waiter : waiters_) line += waiter->entry->path + ", ";
  ClientTrace("%s", line.c_str());
}

int CConnectionManager::CatalogCount() const {
  return int(table_.GetCount());
}

// A snapshot: the number may have changed by the time the caller reads it.
int CConnectionManager::LiveCount() {
  std::lock_guard guard(managerLock_);
  return pool_.GetCount();
}

int CConnectionManager::IdleCount() {
  std::lock_guard guard(managerLock_);
  return idle_.GetCount();
}

int CConnectionManager::WaiterCount() {
  std::lock_guard guard(managerLock_);
  return int(waiters_.size());
}

std::int64_t CConnectionManager::ConnectCount() {
  std::lock_guard guard(managerLock_);
  return pool_.ConnectCount();
}

}  // namespace catalog
