#include "xbase/relation.h"

#include <algorithm>

#include "xbase/table.h"

namespace xbase {

namespace {
constexpr int kLocRelation = 700;
// A stream's consumer asked to stop: unwinds the walk like an error, answered as success.
constexpr int kStopWalk = -0x7ffffff0;
}  // namespace

Relation::Relation(Table& master)
    : master_(master), masterHandle_(master.HandleLife()), masterLife_(master.ColumnsLife()) {}

int Relation::CheckTables() {
  if (masterHandle_.expired()) return kErrState;
  const bool changed = masterLife_.expired() ||
                       std::any_of(slaves_.begin(), slaves_.end(),
                                   [](const Slave& s) { return s.life.expired(); }) ||
                       (driver_ && driverLife_.expired());
  if (changed)
    return master_.context().Raise(kErrState, kLocRelation,
                                   "a table of the relation was closed or changed its columns");
  return kSuccess;
}
Relation::~Relation() = default;

int Relation::AddSlave(int parent, Table& slave, std::string_view parentExpression,
                       std::string_view tagName, RelationType type, RelationMissing missing) {
  if (const int rc = CheckTables(); rc != 0) return rc;
  if (parent < -1 || parent >= int(slaves_.size())) {
    return master_.context().Raise(kErrRelation, kLocRelation, "no such parent in the relation");
  }
  Table& parentTable = parent < 0 ? master_ : *slaves_[std::size_t(parent)].table;
  Tag* tag = slave.GetTag(tagName);
  if (!tag) {
    return master_.context().Raise(kErrTagName, kLocRelation, slave.Path(), std::string(tagName));
  }
  int rc = 0;
  auto expr = Expr::Compile(parentTable, parentExpression, &rc);
  if (!expr) return rc;
  slaves_.push_back(
      Slave{parent, &slave, slave.ColumnsLife(), std::move(expr), tag->Name(), tag, type, missing});
  built_ = false;
  return int(slaves_.size()) - 1;
}

void Relation::SetType(int slave, RelationType type) {
  if (slave >= 0 && slave < int(slaves_.size())) slaves_[std::size_t(slave)].type = type;
  built_ = false;
}

void Relation::SetMissing(int slave, RelationMissing missing) {
  if (slave >= 0 && slave < int(slaves_.size())) slaves_[std::size_t(slave)].missing = missing;
  built_ = false;
}

std::vector<std::uint64_t> Relation::StampsNow() const {
  std::vector<std::uint64_t> s;
  s.push_back(master_.ChangeStamp());
  s.push_back(std::uint64_t(master_.RecCount()));
  for (const Slave& sl : slaves_) {
    s.push_back(sl.table->ChangeStamp());
    s.push_back(std::uint64_t(sl.table->RecCount()));
  }
  if (driver_) {
    s.push_back(driver_->ChangeStamp());
    s.push_back(std::uint64_t(driver_->RecCount()));
  }
  return s;
}

bool Relation::Fresh() const {
  return built_ && stamps_ == StampsNow();
}

int Relation::SetMasterDriver(Table& driver, std::string_view driverExpression,
                              std::string_view masterTag) {
  if (const int rc = CheckTables()) return rc;
  Tag* tag = master_.GetTag(masterTag);
  if (!tag) {
    return master_.context().Raise(kErrTagName, kLocRelation, master_.Path(),
                                   std::string(masterTag));
  }
  int rc = 0;
  auto expr = Expr::Compile(driver, driverExpression, &rc);
  if (!expr) return rc;
  driver_ = &driver;
  drivenByKeys_ = false;
  driverKeys_.clear();
  drivenByRanges_ = false;
  driverRanges_.clear();
  driverLife_ = driver.ColumnsLife();
  driverExpr_ = std::move(expr);
  driverTag_ = tag->Name();
  built_ = false;
  return kSuccess;
}

int Relation::BeginListDriver(std::string_view masterTag) {
  if (const int rc = CheckTables()) return rc;
  Tag* tag = master_.GetTag(masterTag);
  if (!tag) {
    return master_.context().Raise(kErrTagName, kLocRelation, master_.Path(),
                                   std::string(masterTag));
  }
  driver_ = nullptr;
  driverLife_.reset();
  driverExpr_.reset();
  driverKeys_.clear();
  drivenByKeys_ = false;
  driverRanges_.clear();
  drivenByRanges_ = false;
  driverTag_ = tag->Name();
  built_ = false;
  return kSuccess;
}

int Relation::SetMasterDriver(std::vector<double> keys, std::string_view masterTag) {
  if (const int rc = BeginListDriver(masterTag)) return rc;
  driverKeys_ = std::move(keys);
  drivenByKeys_ = true;
  return kSuccess;
}

int Relation::SetMasterRanges(std::vector<KeyRange> ranges, std::string_view masterTag) {
  if (const int rc = BeginListDriver(masterTag)) return rc;
  driverRanges_ = std::move(ranges);
  drivenByRanges_ = true;
  return kSuccess;
}

void Relation::SetMasterFilter(std::function<bool()> accept) {
  masterFilter_ = std::move(accept);
  built_ = false;
}

int Relation::SetQuery(std::string_view expression) {
  if (const int rc = CheckTables()) return rc;
  built_ = false;
  query_.reset();
  if (expression.empty()) return kSuccess;
  int rc = 0;
  query_ = Expr::Compile(master_, expression, &rc);
  if (!query_) return rc;
  if (query_->Type() != ValueType::kLogical) {
    query_.reset();
    return master_.context().Raise(kErrExprType, kLocRelation, std::string(expression),
                                   "a query must be logical");
  }
  return kSuccess;
}

int Relation::SetSort(std::string_view expression) {
  if (const int rc = CheckTables()) return rc;
  built_ = false;
  sort_.reset();
  if (expression.empty()) return kSuccess;
  int rc = 0;
  sort_ = Expr::Compile(master_, expression, &rc);
  return sort_ ? kSuccess : rc;
}

// Seeks `v` in `tag` of `t`; `sk` receives the key as the tag stores it.
int Relation::SeekValue(Table& t, Tag& tag, const Value& v, std::string& sk) {
  if (t.SelectTag(tag.Name()) != 0) return kNoTag;
  switch (v.type) {
    case ValueType::kNumber:
      tag.SearchKey(v.number, sk);
      return t.Seek(v.number);
    case ValueType::kDateTime: {
      const std::string text = FormatDateTimeText(v.dateTime);
      tag.SearchKey(text, sk);
      return t.Seek(text);
    }
    case ValueType::kLogical:
      tag.SearchKey(v.logical ? "T" : "F", sk);
      return t.Seek(v.logical ? "T" : "F");
    case ValueType::kText: {
      const std::string text = v.text;
      tag.SearchKey(text, sk);
      return t.Seek(text);
    }
  }
  return kEof;
}

// `v` as `tag` stores its keys; false when the tag cannot hold it (a text that is no date).
bool Relation::StoredKey(const Tag& tag, const Value& v, std::string& key) {
  switch (v.type) {
    case ValueType::kNumber:
      tag.SearchKey(v.number, key);
      return true;
    case ValueType::kDateTime:
      return tag.SearchKey(FormatDateTimeText(v.dateTime), key);
    case ValueType::kLogical:
      return tag.SearchKey(v.logical ? "T" : "F", key);
    case ValueType::kText:
      return tag.SearchKey(v.text, key);
  }
  return false;
}

// Seeks the parent's value in the slave's tag; `sk` receives the key as the tag stores it.
int Relation::SeekSlave(Slave& s, std::string& sk) {
  return SeekValue(*s.table, *s.tag, s.expression->Evaluate(), sk);
}

// Positions slave `i` (and, through recursion, every later slave) for the current parent
// records, emitting a row for each complete combination.
int Relation::Expand(std::size_t i, std::vector<std::int64_t>& recnos) {
  if (i == slaves_.size()) return Emit(recnos);
  Slave& s = slaves_[i];
  // A parent showing a blank record relates to nothing.
  const bool parentBlank = s.parent >= 0 && recnos[std::size_t(s.parent) + 1] == 0;
  std::string sk;
  const int rc = parentBlank ? kEof : SeekSlave(s, sk);
  if (rc < 0) return rc;
  if (rc != kSuccess) {
    if (s.missing == RelationMissing::kSkip) return kSuccess;
    s.table->GoBlank();
    recnos[i + 1] = 0;
    return Expand(i + 1, recnos);
  }
  // Exact: the one record found. Scan: each record with the key in turn.
  std::string k;
  for (;;) {
    const std::int64_t here = s.table->RecNo();
    recnos[i + 1] = here;
    if (const int erc = Expand(i + 1, recnos); erc < 0) return erc;
    if (s.type == RelationType::kExact) break;
    // Later slaves may have moved this table (a slave of a slave of the same table).
    if (s.table->RecNo() != here || s.table->SelectedTag() != s.tag) {
      s.table->SelectTag(s.tag->Name());
      s.table->Go(here);
    }
    if (s.table->Skip(1) != 0) break;
    if (!s.tag->KeyOf(k) || k.compare(0, sk.size(), sk) != 0) break;
  }
  return kSuccess;
}

int Relation::Emit(std::vector<std::int64_t>& recnos) {
  // Every table stands on its record of the combination now.
  if (query_ && !query_->IsTrue()) return kSuccess;
  if (stream_) {
    if ((*stream_)()) return kSuccess;
    stopped_ = true;
    return kStopWalk;
  }
  Row row;
  row.recnos = recnos;
  if (sort_) sort_->Key(row.sortKey);
  rows_.push_back(std::move(row));
  return kSuccess;
}

int Relation::Build() {
  rows_.clear();
  for (Slave& s : slaves_) {
    s.tag = s.table->GetTag(s.tagName);
    if (!s.tag) {
      built_ = false;
      return master_.context().Raise(kErrTagName, kLocRelation, s.table->Path(), s.tagName);
    }
  }
  built_ = true;
  stamps_ = StampsNow();
  const int result = Walk();
  if (result < 0) return result;
  if (sort_)
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return a.sortKey < b.sortKey; });
  return kSuccess;
}

int Relation::Stream(const std::function<bool()>& each) {
  if (const int rc = CheckTables()) return rc;
  rows_.clear();
  built_ = false;
  eof_ = true;
  pos_ = 0;
  for (Slave& s : slaves_) {
    s.tag = s.table->GetTag(s.tagName);
    if (!s.tag)
      return master_.context().Raise(kErrTagName, kLocRelation, s.table->Path(), s.tagName);
  }
  stream_ = &each;
  stopped_ = false;
  const int result = Walk();
  stream_ = nullptr;
  if (stopped_) return kSuccess;
  return result < 0 ? result : kSuccess;
}

double Relation::StreamProgress() {
  if (drivenByKeys_)
    return driverKeys_.empty() ? 1.0 : double(driverAt_) / double(driverKeys_.size());
  if (drivenByRanges_)
    return driverRanges_.empty() ? 1.0 : double(driverAt_) / double(driverRanges_.size());
  Table& walked = driver_ ? *driver_ : master_;
  const std::int64_t count = walked.RecCount();
  return count > 0 ? double(walked.RecNo()) / double(count) : 1.0;
}

// Finds the rows in the driver's or the master's order, each table back on its tag after.
int Relation::Walk() {
  // Seeking selects each slave's tag; the tables get back the tags they had.
  std::vector<std::pair<Table*, std::string>> selected;
  auto remember = [&](Table* t) {
    for (const auto& s : selected)
      if (s.first == t) return;
    selected.emplace_back(t, t->SelectedTag() ? t->SelectedTag()->Name() : std::string());
  };
  remember(&master_);
  for (Slave& s : slaves_) remember(s.table);
  if (driver_) remember(driver_);
  std::vector<std::int64_t> recnos(slaves_.size() + 1, 0);
  int result = kSuccess;
  if (drivenByKeys_) {
    result = BuildDrivenByKeys();
  } else if (drivenByRanges_) {
    result = BuildDrivenByRanges();
  } else if (driver_) {
    result = BuildDriven();
  } else {
    const std::string masterTag = selected.front().second;
    for (int rc = master_.Top(); rc == 0; rc = master_.Skip(1)) {
      result = ExpandMaster(recnos, masterTag);
      if (result < 0) break;
    }
  }
  for (const auto& [t, tag] : selected) t->SelectTag(tag);
  return result;
}

// Rows of the master's current record; the master stands on it again afterwards, also when
// a slave on its own table moved it.
int Relation::ExpandMaster(std::vector<std::int64_t>& recnos, const std::string& masterTag) {
  recnos[0] = master_.RecNo();
  if (masterFilter_ && !masterFilter_()) return kSuccess;
  const int result = Expand(0, recnos);
  if (result < 0) return result;
  if (master_.RecNo() != recnos[0] ||
      (master_.SelectedTag() ? master_.SelectedTag()->Name() : std::string()) != masterTag) {
    master_.SelectTag(masterTag);
    master_.Go(recnos[0]);
  }
  return kSuccess;
}

// The master reached through its tag from each live driver record, in the driver's order.
int Relation::BuildDriven() {
  Tag* tag = master_.GetTag(driverTag_);
  if (!tag) return master_.context().Raise(kErrTagName, kLocRelation, master_.Path(), driverTag_);
  const std::string driverTag = driver_->SelectedTag() ? driver_->SelectedTag()->Name() : "";
  std::vector<std::int64_t> recnos(slaves_.size() + 1, 0);
  for (int rc = driver_->Top(); rc == 0; rc = driver_->Skip(1)) {
    if (driver_->Deleted()) continue;
    const std::int64_t driverRec = driver_->RecNo();
    if (const int r = ExpandDrivenKey(*tag, driverExpr_->Evaluate(), recnos); r < 0) return r;
    // The driver may be a slave of the set too: its walk goes on from its own record.
    if (driver_->RecNo() != driverRec ||
        (driver_->SelectedTag() ? driver_->SelectedTag()->Name() : std::string()) != driverTag) {
      driver_->SelectTag(driverTag);
      driver_->Go(driverRec);
    }
  }
  return kSuccess;
}

// Every master record whose `tag` key is `key`, in the tag's order.
int Relation::ExpandDrivenKey(Tag& tag, const Value& key, std::vector<std::int64_t>& recnos) {
  std::string sk, k;
  int seek = SeekValue(master_, tag, key, sk);
  if (seek < 0) return seek;
  for (; seek == kSuccess;) {
    if (const int r = ExpandMaster(recnos, driverTag_); r < 0) return r;
    // A unique tag holds one entry per key: the next record is not read only to learn that.
    if (tag.Info().unique) break;
    if (master_.Skip(1) != 0) break;
    if (!tag.KeyOf(k) || k.compare(0, sk.size(), sk) != 0) break;
  }
  return kSuccess;
}

int Relation::BuildDrivenByKeys() {
  Tag* tag = master_.GetTag(driverTag_);
  if (!tag) return master_.context().Raise(kErrTagName, kLocRelation, master_.Path(), driverTag_);
  std::vector<std::int64_t> recnos(slaves_.size() + 1, 0);
  Value key;
  key.type = ValueType::kNumber;
  for (driverAt_ = 0; driverAt_ < driverKeys_.size(); ++driverAt_) {
    key.number = driverKeys_[driverAt_];
    if (const int r = ExpandDrivenKey(*tag, key, recnos); r < 0) return r;
  }
  return kSuccess;
}

namespace {

// Whether stored key `key` lies past the high end `high` (a text end compared over its own
// length: a prefix).
bool Past(std::string_view key, std::string_view high) {
  return key.compare(0, high.size(), high) > 0;
}

}  // namespace

int Relation::BuildDrivenByRanges() {
  Tag* tag = master_.GetTag(driverTag_);
  if (!tag) return master_.context().Raise(kErrTagName, kLocRelation, master_.Path(), driverTag_);
  // Each range in the tag's stored keys: where the walk is sought from (null: the first key)
  // and where it stops (none: the last key). An end the tag cannot hold leaves that side
  // open; a descending tag stores the high end first.
  struct Span {
    const Value* from = nullptr;
    std::string low, high;
    bool toEnd = false;
  };
  const bool descending = tag->Info().descending;
  std::vector<Span> spans;
  for (const KeyRange& r : driverRanges_) {
    Span s;
    const std::optional<Value>& first = descending ? r.high : r.low;
    const std::optional<Value>& last = descending ? r.low : r.high;
    if (first && StoredKey(*tag, *first, s.low)) s.from = &*first;
    s.toEnd = !last || !StoredKey(*tag, *last, s.high);
    if (!s.from) s.low.clear();
    if (s.from && !s.toEnd && Past(s.low, s.high)) continue;  // an empty range
    spans.push_back(std::move(s));
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    if (!a.from || !b.from) return !a.from && b.from;
    return a.low < b.low;
  });
  std::vector<Span> merged;
  for (Span& s : spans) {
    if (!merged.empty()) {
      Span& m = merged.back();
      if (m.toEnd || !s.from || !Past(s.low, m.high)) {
        m.toEnd = m.toEnd || s.toEnd;
        if (!m.toEnd && Past(s.high, m.high)) m.high = s.high;
        continue;
      }
    }
    merged.push_back(std::move(s));
  }
  std::vector<std::int64_t> recnos(slaves_.size() + 1, 0);
  std::string sk, k;
  for (driverAt_ = 0; driverAt_ < merged.size(); ++driverAt_) {
    const Span& s = merged[driverAt_];
    int rc = 0;
    if (s.from) {
      rc = SeekValue(master_, *tag, *s.from, sk);
    } else {
      rc = master_.SelectTag(driverTag_);
      if (rc == 0) rc = master_.Top();
    }
    if (rc < 0) return rc;
    for (; rc == kSuccess || rc == kAfter; rc = master_.Skip(1)) {
      if (!s.toEnd && tag->KeyOf(k) && Past(k, s.high)) break;
      if (const int r = ExpandMaster(recnos, driverTag_); r < 0) return r;
    }
    if (rc < 0) return rc;
  }
  return kSuccess;
}

int Relation::PositionRow(std::int64_t row) {
  if (row < 0 || row >= std::int64_t(rows_.size())) {
    eof_ = true;
    pos_ = std::int64_t(rows_.size());
    master_.GoBlank();
    for (Slave& s : slaves_) s.table->GoBlank();
    return kEof;
  }
  eof_ = false;
  pos_ = row;
  const Row& r = rows_[std::size_t(row)];
  if (const int rc = master_.Go(r.recnos[0])) return rc;
  for (std::size_t i = 0; i < slaves_.size(); ++i) {
    if (r.recnos[i + 1] == 0) {
      slaves_[i].table->GoBlank();
    } else if (const int rc = slaves_[i].table->Go(r.recnos[i + 1])) {
      return rc;
    }
  }
  return kSuccess;
}

int Relation::Top() {
  if (const int rc = CheckTables()) return rc;
  if (!Fresh())
    if (const int rc = Build()) return rc;
  return PositionRow(0);
}

int Relation::Bottom() {
  if (const int rc = CheckTables()) return rc;
  if (!Fresh())
    if (const int rc = Build()) return rc;
  return PositionRow(std::int64_t(rows_.size()) - 1);
}

int Relation::Skip(std::int64_t n) {
  if (const int rc = CheckTables()) return rc;
  if (!built_) {
    if (const int rc = Build()) return rc;
    return PositionRow(n > 0 ? n - 1 : 0);
  }
  const std::int64_t target = (eof_ && n < 0 ? std::int64_t(rows_.size()) : pos_) + n;
  if (target < 0) {
    PositionRow(0);
    return kBof;
  }
  return PositionRow(target);
}

std::int64_t Relation::Count() {
  if (CheckTables() != 0 || (!Fresh() && Build() != 0)) return 0;
  return std::int64_t(rows_.size());
}

}  // namespace xbase
