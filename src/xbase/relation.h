#pragma once
// A relation set: a master table with slave tables related to it (or to another slave)
// through a tag, a query over all of them and a sort order. Walking the set yields one
// row per master record and combination of related records that passes the query; every
// table stands on its record of the row (a missing slave record reads as blank).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr.h"

namespace xbase {

class Table;
class Tag;

enum class RelationType {
  kExact,  // one related record with exactly the key
  kScan,   // every related record with the key is a row of its own
};

enum class RelationMissing {
  kSkip,   // the master record is left out
  kBlank,  // the slave shows a blank record
};

// A relation reads its tables through their handles: once one of them closes or changes its
// columns, every move answers kErrState (raised on the master's context while the master's
// handle is open; unraised when the master was closed, as its context may be gone too).
class Relation {
 public:
  explicit Relation(Table& master);
  ~Relation();

  // Relates `slave` to `parent` (null for the master): `parentExpression` evaluated on the
  // parent's record is sought in the slave's tag. Returns the slave's handle in the set
  // (0 or more), or the negative error raised on the context (unknown tag or parent,
  // expression error).
  int AddSlave(int parent, Table& slave, std::string_view parentExpression,
               std::string_view tagName, RelationType type = RelationType::kExact,
               RelationMissing missing = RelationMissing::kSkip);
  void SetType(int slave, RelationType type);
  void SetMissing(int slave, RelationMissing missing);
  // Narrows the master to the records whose `masterTag` key is the value of
  // `driverExpression` on a record of `driver`: the set walks the driver's live records in
  // its order and reaches the master through the tag, instead of walking every master
  // record. A small ID table so drives a large table. 0, or the error raised.
  int SetMasterDriver(Table& driver, std::string_view driverExpression, std::string_view masterTag);
  // As above, from numeric keys held in memory (IDs, say), sought in this order: a set of IDs
  // drives the master without a table of its own being written.
  int SetMasterDriver(std::vector<double> keys, std::string_view masterTag);
  // A test of the master's current record, made before any slave is sought: a record it
  // refuses yields no row (membership in an ID set held in memory, say). Null for none.
  // Narrows the master to the records whose `masterTag` key lies in one of `ranges`: the
  // tag is sought at each range's first key and walked until past its last, instead of
  // walking every master record. A range without a low end starts at the tag's first key,
  // one without a high end runs to its last; a text end is a prefix (a high "SEA" takes
  // every key that begins with it). Ranges that overlap are walked once, in the tag's order,
  // so that each record comes once. 0, or the error raised.
  struct KeyRange {
    std::optional<Value> low, high;
  };
  int SetMasterRanges(std::vector<KeyRange> ranges, std::string_view masterTag);
  void SetMasterFilter(std::function<bool()> accept);
  int SetQuery(std::string_view expression);  // "" for none; 0 or the compile error
  int SetSort(std::string_view expression);   // "" for master order

  // Hands each row to `each` the moment it is found, every table standing on its record of
  // the row, instead of finding them all first: a consumer has the first rows at once.
  // `each` may move the tables (the walk stands on its records again) and answers false to
  // stop. Rows come in the driver's or the master's order: a sort set on the set is not
  // applied. 0, or the error raised. The set is left unpositioned.
  int Stream(const std::function<bool()>& each);
  // How far the walk in progress got through its driver (or its master), 0 to 1.
  double StreamProgress();

  int Top();  // 0, or kEof when no row qualifies
  int Bottom();
  int Skip(std::int64_t n = 1);  // 0, kEof or kBof
  std::int64_t Count();          // rows of the set
  bool Eof() const { return eof_; }
  std::int64_t Position() const { return pos_; }  // 0-based row, while not at the end

  // The rows are found when the set is first moved, and again on Top or Bottom whenever a
  // table of the set changed through its handle since (an ID table emptied and filled
  // anew, say). Invalidate forces that for changes made elsewhere.
  void Invalidate() { built_ = false; }

 private:
  struct Slave {
    int parent;  // -1: the master
    Table* table;
    std::weak_ptr<const void> life;  // the table's ColumnsLife
    std::unique_ptr<Expr> expression;
    std::string tagName;
    Tag* tag;  // found again by name at each build: a reindex replaces the tags
    RelationType type;
    RelationMissing missing;
  };
  struct Row {
    std::vector<std::int64_t> recnos;  // master, then each slave (0: blank)
    std::string sortKey;
  };

  int CheckTables();
  // Drops every earlier driver and takes the master's tag a list of keys or ranges walks;
  // an error (tables or tag) leaves the relation as it was.
  int BeginListDriver(std::string_view masterTag);
  int Build();
  bool Fresh() const;
  std::vector<std::uint64_t> StampsNow() const;
  int Expand(std::size_t slave, std::vector<std::int64_t>& recnos);
  int Emit(std::vector<std::int64_t>& recnos);
  int PositionRow(std::int64_t row);
  int SeekSlave(Slave& s, std::string& key);
  static int SeekValue(Table& t, Tag& tag, const Value& v, std::string& key);
  static bool StoredKey(const Tag& tag, const Value& v, std::string& key);
  int BuildDriven();
  int BuildDrivenByKeys();
  int BuildDrivenByRanges();
  int Walk();
  int ExpandDrivenKey(Tag& tag, const Value& key, std::vector<std::int64_t>& recnos);
  int ExpandMaster(std::vector<std::int64_t>& recnos, const std::string& masterTag);

  Table& master_;
  std::weak_ptr<const void> masterHandle_, masterLife_;
  std::vector<Slave> slaves_;
  std::unique_ptr<Expr> query_, sort_;
  Table* driver_ = nullptr;
  std::weak_ptr<const void> driverLife_;
  std::unique_ptr<Expr> driverExpr_;
  std::string driverTag_;  // the master's tag the driver's values are sought in
  std::vector<double> driverKeys_;
  bool drivenByKeys_ = false;
  std::vector<KeyRange> driverRanges_;
  bool drivenByRanges_ = false;
  std::function<bool()> masterFilter_;
  const std::function<bool()>* stream_ = nullptr;  // set while Stream walks
  bool stopped_ = false;
  std::size_t driverAt_ = 0;
  std::vector<Row> rows_;
  std::vector<std::uint64_t> stamps_;  // the tables' change stamps and counts at the build
  bool built_ = false;
  bool eof_ = true;
  std::int64_t pos_ = 0;
  int error_ = 0;
};

}  // namespace xbase
