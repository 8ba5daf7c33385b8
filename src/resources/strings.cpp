/*
 * Serves the program's strings by id from a table compiled in, through a hash index built on first
 * use. Look-ups return views or copies, and one variant fills in placeholders.
 */
#include "resources/strings.h"

#include <algorithm>
#include <unordered_map>

namespace resources {
namespace {

struct Entry {
  UINT id;
  const char* text;
};

// Plain literals are UTF-8: the sources are UTF-8 and g++ keeps them as they stand.
constexpr Entry kTable[] = {
#include "resources/string_table.inc"
};

const std::unordered_map<UINT, std::string_view>& Index() {
  static const auto index = [] {
    std::unordered_map<UINT, std::string_view> m;
    m.reserve(std::size(kTable));
    for (const auto& e : kTable) m.emplace(e.id, e.text);  // the first entry of an id wins
    return m;
  }();
  return index;
}

}  // namespace

// The view points into a string literal, so it stays valid for the life of the program.
std::string_view StringView(UINT id) {
  const auto& index = Index();
  const auto it = index.find(id);
  return it == index.end() ? std::string_view() : it->second;
}

std::string LoadString(UINT id) {
  return std::string(StringView(id));
}

std::string LoadStringWith(UINT id, std::initializer_list<std::string_view> values) {
  std::string text = LoadString(id);
  std::size_t from = 0;
  for (const std::string_view value : values) {
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    // Searching resumes after the inserted value, so a "%s" inside a value is not filled. "%s of
    // %s" with "3" and "9" gives "3 of 9".
    from = at + value.size();
  }
  return text;
}

bool HasString(UINT id) {
  return Index().count(id) != 0;
}

std::vector<UINT> DuplicateStringIds() {
  std::vector<UINT> ids;
  ids.reserve(std::size(kTable));
  for (const auto& e : kTable) ids.push_back(e.id);
  std::sort(ids.begin(), ids.end());
  std::vector<UINT> dups;
  // Sorting puts equal ids side by side; 5, 5, 5, 7 reports 5 once.
  for (size_t i = 1; i < ids.size(); ++i)
    if (ids[i] == ids[i - 1] && (dups.empty() || dups.back() != ids[i])) dups.push_back(ids[i]);
  return dups;
}

}  // namespace resources
