#pragma once
// Counts of assets per date unit (the calendar's figures): an ordered map from the first date
// of each group to its count, with the dates also kept in the order they were added.
#include <cstdint>
#include <map>
#include <vector>

#include "catalog/storage/db_datetime.h"

namespace catalog {

class DateCountMap {
 public:
  virtual ~DateCountMap() = default;

  // Adds the pair; false (and nothing changed) when `date` is already a key.
  bool Add(const DBDateTime& date, std::int32_t count) {
    if (!counts_.emplace(Key(date), count).second) return false;
    order_.push_back(date);
    return true;
  }
  // The count of `date`, 0 when it is no key.
  std::int32_t Count(const DBDateTime& date) const {
    auto it = counts_.find(Key(date));
    return it == counts_.end() ? 0 : it->second;
  }
  std::size_t Size() const { return order_.size(); }
  const std::vector<DBDateTime>& Dates() const { return order_; }
  void Clear() {
    counts_.clear();
    order_.clear();
  }

 private:
  // Dates are told apart at millisecond precision, as everywhere in the catalog.
  static std::uint64_t Key(const DBDateTime& d) { return d.Value() / 10000; }

  std::map<std::uint64_t, std::int32_t> counts_;
  std::vector<DBDateTime> order_;
};

}  // namespace catalog
