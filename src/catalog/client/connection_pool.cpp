/*
 * Counts live catalog connections against a limit and keeps idle ones for reuse. A slot is
 * reserved before a connection is made and given back if none results, so the count also covers
 * connects still in progress. Each idle node sits in two lists at once: a ring per catalog, closed
 * by the caller's sentinel node, and one pool-wide list ordered by arrival. Taking a node unlinks
 * it from both and hands its connection to the caller. Nothing here locks, so callers must
 * serialise access to the counts and lists.
 */
#include "catalog/client/connection_pool.h"

#include <new>
#include <string>

#include "catalog/client/client_codes.h"
#include "catalog/client/client_trace.h"
#include "catalog/services/connection.h"
#include "catalog/storage/result_codes.h"

namespace catalog {

CConnectionPool::CConnectionPool(Factory factory) : factory_(std::move(factory)) {
  if (!factory_) factory_ = [] { return std::make_unique<CDBConnection>(); };
}

int CConnectionPool::GetNewConnection(CDBConnection*& out, const std::string& path, int mode) {
  out = nullptr;
  if (!Reserve()) return kClientPoolFull;
  const int rc = MakeConnection(out, path, mode);
  if (!out) CancelReservation();
  return rc;
}

// With a limit of 10 and a count of 9, one call succeeds and the next fails until a slot is
// cancelled or released.
bool CConnectionPool::Reserve() {
  if (count_ >= limit_) return false;
  ++count_;
  return true;
}

void CConnectionPool::CancelReservation() {
  if (count_ > 0) --count_;
}

// Expects a slot already reserved and leaves the count alone; when out stays null, the caller must
// cancel the reservation.
int CConnectionPool::MakeConnection(CDBConnection*& out, const std::string& path, int mode) {
  out = nullptr;
  std::unique_ptr<CDBConnection> connection;
  try {
    connection = factory_();
  } catch (const std::bad_alloc&) {
  }
  if (!connection) {
    ClientTrace("CConnectionPool GetNewConnection fail 3");
    return kClientNoCatalogEntry;
  }
  ++connects_;
  const int rc = connection->Connect(path, mode);
  // A folder without a catalog still yields a usable connection; on other failures the unique_ptr
  // destroys it on return.
  if (rc != kDbOk && rc != kDbNoCatalog) return rc;
  out = connection.release();
  return rc == kDbOk ? kClientOk : kDbNoCatalog;
}

int CConnectionPool::ReleaseConnection(CDBConnection* connection) {
  if (!connection || count_ == 0) {
    ClientTrace("CConnectionPool ReleaseConnection fail 1");
    return 0;
  }
  delete connection;
  --count_;
  return 1;
}

CIdleConnectionPool::~CIdleConnectionPool() {
  Clear();
}

// Takes ownership only when it returns 1; after 0 the caller still holds the connection.
int CIdleConnectionPool::Add(Node& catalog, CDBConnection* connection, std::int64_t since) {
  if (!connection) return 0;
  Node* node = new (std::nothrow) Node;
  if (!node) return 0;
  node->connection = connection;
  node->since = since;
  // Inserting just before the sentinel keeps the ring oldest first: catalogNext of the sentinel is
  // the oldest, catalogPrev the newest.
  node->catalogPrev = catalog.catalogPrev;
  node->catalogNext = &catalog;
  catalog.catalogPrev->catalogNext = node;
  catalog.catalogPrev = node;
  node->poolPrev = tail_;
  if (tail_)
    tail_->poolNext = node;
  else
    head_ = node;
  tail_ = node;
  ++count_;
  return 1;
}

void CIdleConnectionPool::Unlink(Node* node) {
  node->catalogPrev->catalogNext = node->catalogNext;
  node->catalogNext->catalogPrev = node->catalogPrev;
  node->catalogPrev = node->catalogNext = node;
  if (node->poolPrev)
    node->poolPrev->poolNext = node->poolNext;
  else
    head_ = node->poolNext;
  if (node->poolNext)
    node->poolNext->poolPrev = node->poolPrev;
  else
    tail_ = node->poolPrev;
  node->poolPrev = node->poolNext = nullptr;
  --count_;
}

int CIdleConnectionPool::CountOfCatalog(const Node& catalog) {
  int count = 0;
  for (const Node* node = catalog.catalogNext; node && node != &catalog; node = node->catalogNext)
    ++count;
  return count;
}

CDBConnection* CIdleConnectionPool::TakeOldestOfCatalog(Node& catalog) {
  Node* first = catalog.catalogNext;
  if (first == &catalog) return nullptr;
  if (!first) {
    ClientTrace("***************CIdleConnectionPool::DelCollectionQHead-1");
    return nullptr;
  }
  Unlink(first);
  CDBConnection* connection = first->connection;
  delete first;
  return connection;
}

CDBConnection* CIdleConnectionPool::TakeNewestOfCatalog(Node& catalog) {
  Node* last = catalog.catalogPrev;
  if (last == &catalog || !last) return nullptr;
  Unlink(last);
  CDBConnection* connection = last->connection;
  delete last;
  return connection;
}

// Returns one connection per call, null when none is left. With A idle since 5 and 9, B since 6
// and before = 8, the first call takes A's 5; the second skips B's only node, stops at 9 and
// returns null.
CDBConnection* CIdleConnectionPool::TakeStale(std::int64_t before) {
  // The pool runs oldest first, so the stale ones are all at its front.
  for (Node* node = head_; node && node->since < before; node = node->poolNext) {
    // Only a catalog's sentinel has no connection: a node followed by another is not the
    // catalog's newest.
    if (!node->catalogNext->connection) continue;
    Unlink(node);
    CDBConnection* connection = node->connection;
    delete node;
    return connection;
  }
  return nullptr;
}

CDBConnection* CIdleConnectionPool::TakeOldest() {
  Node* first = head_;
  if (!first) return nullptr;
  Unlink(first);
  CDBConnection* connection = first->connection;
  delete first;
  return connection;
}

CIdleConnectionPool::Node* CIdleConnectionPool::DetachCatalog(Node& catalog) {
  Node* chain = nullptr;
  Node** end = &chain;
  while (catalog.catalogNext != &catalog) {
    Node* node = catalog.catalogNext;
    Unlink(node);
    // Unlink leaves the node pointing at itself, so the link must be cleared or the detached chain
    // would never end. The caller then owns the nodes and their connections, oldest first.
    node->catalogNext = nullptr;
    node->catalogPrev = nullptr;
    *end = node;
    end = &node->catalogNext;
  }
  return chain;
}

void CIdleConnectionPool::Clear() {
  while (head_) {
    Node* node = head_;
    Unlink(node);
    delete node->connection;
    delete node;
  }
}

void CIdleConnectionPool::Dump() const {
  ClientTrace("idle queue size %d", count_);
  if (!head_) return;
  std::string line = "idle queue entries: ";
  for (const Node* node = head_; node; node = node->poolNext) {
    line += node->connection->GetDBPath();
    line += ", ";
  }
  ClientTrace("%s", line.c_str());
}

}  // namespace catalog
