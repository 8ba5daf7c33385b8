/*
 * Implements the parts of the catalog records that need more than plain fields: copying a backup
 * unit, ordering backup data, editing query phrases and copying date ranges. The comparison
 * functions are predicates for std::sort, so two records that tie must give false in both
 * directions. A phrase keeps all its values in one string joined by a separator character;
 * AddValue builds that string, and GetValueCount and GetValue scan it afresh on each call.
 */
#include "catalog/storage/records.h"

#include <algorithm>
#include <string_view>

#include "catalog/storage/catalog_text.h"

namespace catalog {

// ---------------------------------------------------------------- backup records

CDBBackupRec& CDBBackupRec::operator=(const CDBBackupRec& other) {
  if (this == &other) return *this;
  setName = other.setName;
  unitDate = other.unitDate;
  setId = other.setId;
  unitId = other.unitId;
  span = other.span;
  rootFolderId = other.rootFolderId;
  setType = other.setType;
  setFolder = other.setFolder;
  location = other.location;
  words[0] = other.words[0];
  words[1] = other.words[1];
  serial = other.serial;
  label = other.label;
  // Indexes 1 to 3 are skipped on purpose. The copy constructor starts with them empty, while an
  // assignment onto an existing record leaves that record's own three texts in place.
  texts[0] = other.texts[0];
  texts[4] = other.texts[4];
  flag = other.flag;
  for (int i = 0; i < 3; ++i) moreWords[i] = other.moreWords[i];
  return *this;
}

namespace {

// A location's folder chain: the components before its last '/', or none when the
// location is not an absolute path (it names no folder to sort by).
bool FolderChain(std::string_view path, std::vector<std::string>& chain) {
  // The leading slash yields an empty first component, so "/a/b/c.jpg" gives "", "A", "B" and
  // "/c.jpg" gives just "".
  if (path.empty() || path[0] != '/') return false;
  const std::string_view folder = path.substr(0, path.rfind('/'));
  std::size_t start = 0;
  while (start <= folder.size()) {
    const std::size_t slash = folder.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? folder.size() : slash;
    chain.push_back(CatalogUpper(folder.substr(start, end - start)));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace

// Comparing component by component keeps a folder's files together: as whole strings "/a b/x"
// would sort before "/a/x", because a blank is lower than a slash. Absolute paths come first, then
// folderless ones, which all tie, then empty ones.
bool CompareBackupRecs(const CDBJoinBackupAssetRec& a, const CDBJoinBackupAssetRec& b) {
  if (a.location.empty()) return false;
  if (b.location.empty()) return true;
  std::vector<std::string> ca, cb;
  if (!FolderChain(a.location, ca)) return false;
  if (!FolderChain(b.location, cb)) return true;
  const std::size_t common = std::min(ca.size(), cb.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (ca[i] != cb[i]) return ca[i] < cb[i];
  }
  // A file directly in a folder comes before the files of its subfolders.
  if (ca.size() != cb.size()) return ca.size() < cb.size();
  return CatalogUpper(a.location) < CatalogUpper(b.location);
}

bool CompareBackupRecsByDate(const CDBBackupRec& a, const CDBBackupRec& b) {
  return a.unitDate.Value() > b.unitDate.Value();
}

bool CompareBackupRecsByIDs(const CDBBackupRec& a, const CDBBackupRec& b) {
  if (a.setId != b.setId) return a.setId < b.setId;
  return a.unitId < b.unitId;
}

bool CompareBackupAssetsByID(const CDBJoinBackupAssetRec& a, const CDBJoinBackupAssetRec& b) {
  return a.assetId > b.assetId;
}

// ---------------------------------------------------------------- query phrases

namespace {
std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Without this test a text of blanks only would make substr throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

CDBQueryPhraseRec::CDBQueryPhraseRec(const std::string& field, std::int32_t op,
                                     const std::string& values, const DBDateTime& first,
                                     const DBDateTime& second)
    : fieldName(TrimBlanks(field)), oper(op), value(values), date1(first), date2(second) {}

void CDBQueryPhraseRec::Set(const std::string& field, std::int32_t op, const std::string& values,
                            const DBDateTime& first, const DBDateTime& second) {
  // Stored untrimmed, unlike in the constructor.
  fieldName = field;
  oper = op;
  value = values;
  date1 = first;
  date2 = second;
}

void CDBQueryPhraseRec::AddValue(const std::string& text) {
  // Adding an empty text to an empty value leaves no trace, so the next text still becomes the
  // first value.
  if (value.empty()) {
    value = text;
  } else {
    value += kValueSeparator;
    value += text;
  }
}

int CDBQueryPhraseRec::GetValueCount() const {
  // Empty tokens count here but GetValue skips them: with two separators between "a" and "b" the
  // count is 3, GetValue(2) is "b" and GetValue(3) is empty.
  int count = 1;
  for (char c : value)
    if (c == kValueSeparator) ++count;
  return count;
}

std::string CDBQueryPhraseRec::GetValue(int n) const {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(kValueSeparator, start);
    if (end == std::string::npos) end = value.size();
    // Only a non-empty token decrements n, so zero finds nothing.
    if (end > start && --n == 0) return value.substr(start, end - start);
    start = end + 1;
  }
  return {};
}

void CDBQueryPhraseRec::MakeValueUpper() {
  value = CatalogUpper(value);
}

// ---------------------------------------------------------------- date ranges

void CollectDateRanges(const CDBDateRangeRec* ranges, int count,
                       foundation::CollectionClass<CDBDateRangeRec>& out) {
  // Null ranges add nothing, and entries already in the collection are not cleared first.
  for (int i = 0; ranges && i < count; ++i) {
    auto* copy = new CDBDateRangeRec(ranges[i]);
    // A refused copy still belongs to this function.
    if (!out.Add(i + 1, copy)) delete copy;
  }
}

}  // namespace catalog
