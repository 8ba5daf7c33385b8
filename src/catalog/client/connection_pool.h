#pragma once
// The two structures beside the connection manager's catalog entries: CConnectionPool makes
// and destroys catalog connections and bounds how many are alive; CIdleConnectionPool keeps
// the normal connections nobody uses, per catalog (a request reuses its catalog's oldest)
// and across catalogs (a full pool evicts the oldest idle one of any catalog). Both are used
// only under the manager's lock, except MakeConnection: connecting opens every table of a
// catalog, so the manager reserves a place under its lock and connects outside it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace catalog {

class CDBConnection;

class CConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<CDBConnection>()>;
  static constexpr int kDefaultLimit = 10;

  // Connections come from `factory` (tests inject theirs); the default makes plain ones.
  explicit CConnectionPool(Factory factory = {});

  // 616 with no connection at the limit; else a connected one and 513, or 1019 when the
  // folder holds no catalog (that connection is handed out and counted too); another
  // catalog code from connecting with no connection; 614 without memory.
  int GetNewConnection(CDBConnection*& out, const std::string& path, int mode);
  // The two halves of GetNewConnection. Reserve counts a place (false at the limit);
  // MakeConnection connects without touching the count and may run on several threads at
  // once; a failed one gives its place back through CancelReservation.
  bool Reserve();
  int MakeConnection(CDBConnection*& out, const std::string& path, int mode);
  void CancelReservation();
  // Destroys the connection and counts it off; 0 for null or when nothing is counted.
  int ReleaseConnection(CDBConnection* connection);

  int GetLimit() const { return limit_; }
  void SetLimit(int limit) { limit_ = limit; }
  int GetCount() const { return count_; }
  // Every Connect made so far (the count only grows).
  std::int64_t ConnectCount() const { return connects_.load(); }

 private:
  Factory factory_;
  int limit_ = kDefaultLimit;
  int count_ = 0;
  std::atomic<std::int64_t> connects_{0};
};

class CIdleConnectionPool {
 public:
  // A node of both lists. A catalog entry holds a sentinel node: its catalog list is
  // circular, the sentinel pointing at itself when empty. A node owns its connection.
  struct Node {
    Node* poolPrev = nullptr;  // toward the oldest
    Node* poolNext = nullptr;  // toward the newest
    Node* catalogPrev = this;
    Node* catalogNext = this;
    CDBConnection* connection = nullptr;
    std::int64_t since = 0;  // the manager's tick count when the connection went idle
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
  };

  CIdleConnectionPool() = default;
  ~CIdleConnectionPool();
  CIdleConnectionPool(const CIdleConnectionPool&) = delete;
  CIdleConnectionPool& operator=(const CIdleConnectionPool&) = delete;

  // Appends to the catalog's list and to the pool, idle since `since`; 0 for null or without
  // memory.
  int Add(Node& catalog, CDBConnection* connection, std::int64_t since = 0);
  // How many idle connections the catalog has.
  static int CountOfCatalog(const Node& catalog);
  // The catalog's oldest idle connection, or null.
  CDBConnection* TakeOldestOfCatalog(Node& catalog);
  // The catalog's most recently idle connection, or null.
  CDBConnection* TakeNewestOfCatalog(Node& catalog);
  // An idle connection idle since before `before` that is not the newest of its catalog,
  // or null: a catalog keeps one connection ready, the others of a past burst go.
  CDBConnection* TakeStale(std::int64_t before);
  // The oldest idle connection of any catalog, or null.
  CDBConnection* TakeOldest();
  // Unlinks every node of the catalog and answers them in catalog order (linked through
  // catalogNext, null-terminated); the caller destroys their connections and the nodes.
  Node* DetachCatalog(Node& catalog);
  // Destroys every node with its connection, oldest first.
  void Clear();
  // "idle queue size %d" and the catalog path of every idle connection.
  void Dump() const;

  int GetCount() const { return count_; }

 private:
  void Unlink(Node* node);

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
};

}  // namespace catalog
