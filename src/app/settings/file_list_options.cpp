/*
 * Loads, saves and hands out the columns, caption lines and sort field of the file list. The
 * option table names the Load and Save methods; tiles and thumbnail lines share LoadLines and
 * SaveLines and live in the key they are given, while columns open a sub-key of their own. The
 * record tables own heap copies, so the setters duplicate what they are given. order_ and widths_
 * run parallel to columns_, and the index of the sort column is searched on first use and dropped
 * whenever the columns or the sort field change.
 */
#include "app/settings/file_list_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace app {
namespace {

// A stored count: negative stays as "never set", anything above the cap is cut to it.
int BoundedCount(DWORD stored) {
  // The cast comes before the comparison: a stored 0xFFFFFFFF becomes -1 and passes through, where
  // an unsigned comparison would cut it to 256. A stored 300 gives 256.
  return std::min(static_cast<int>(stored), CFileListOptions::kMaxStoredCount);
}

void CopyRecords(const browse::CTilesInfoTable& from, browse::CTilesInfoTable& to) {
  to.RemoveAll();
  to.ownsItems = 1;
  // Null entries are skipped, so the copy can be shorter than its source; callers take the count
  // from the copy.
  for (int i = 0; i < from.GetCount(); ++i)
    if (const browse::CTilesInfo* line = from.GetAt(i)) to.Add(new browse::CTilesInfo(*line));
}

// One field of a tiles or thumbnails text line into `out`; `out` is left alone for a line
// that does not exist.
void CopyLineField(const browse::CTilesInfoTable& lines, int i, int browse::CTilesInfo::*field,
                   int* out) {
  if (const browse::CTilesInfo* line = lines.GetAt(i)) *out = line->*field;
}

}  // namespace

void CFileListOptions::LoadTiles(const foundation::RegKey& key, const char* name) {
  LoadLines(key, name, tiles_, tilesCount_, nullptr);
}
void CFileListOptions::SaveTiles(foundation::RegKey& key, const char* name) {
  SaveLines(key, name, tiles_, tilesCount_);
}
void CFileListOptions::LoadThumbs(const foundation::RegKey& key, const char* name) {
  // LoadLines only adds to the total, so it must start from zero or a second load would count the
  // lines twice.
  thumbsTextLines_ = 0;
  LoadLines(key, name, thumbs_, thumbsCount_, &thumbsTextLines_);
}
void CFileListOptions::SaveThumbs(foundation::RegKey& key, const char* name) {
  SaveLines(key, name, thumbs_, thumbsCount_);
}

// With the prefix "Tiles" the count is read from "TilesModeItemCount" and the first line from
// "Tiles00Count", "Tiles00Tag" and "Tiles00Group". SaveLines must build the same names.
void CFileListOptions::LoadLines(const foundation::RegKey& key, const char* prefix,
                                 browse::CTilesInfoTable& lines, int& count, int* textLines) {
  lines.RemoveAll();
  lines.ownsItems = 1;
  const std::string countName = std::string(prefix) + "ModeItemCount";
  // A missing count reads as -1, which skips the loop and stays distinct from a stored 0, a list
  // that was set to be empty.
  count = BoundedCount(LoadDWORD(key, countName.c_str(), static_cast<DWORD>(-1)));
  for (int i = 0; i < count; ++i) {
    const std::string base = prefix + IndexedName("%02d", i);
    auto* line = new browse::CTilesInfo;
    line->lines = static_cast<int>(LoadDWORD(key, (base + "Count").c_str(), 1));
    line->tag = static_cast<int>(LoadDWORD(key, (base + "Tag").c_str(), 0));
    line->group = static_cast<int>(LoadDWORD(key, (base + "Group").c_str(), 0));
    if (textLines) *textLines += line->lines;
    lines.Add(line);
  }
}

// The key passed in is not used: columns live in the sub-key called name, opened here. The lists
// are cleared first, so an early return leaves no columns rather than the previous ones.
void CFileListOptions::LoadColumns(const foundation::RegKey&, const char* name) {
  customSortActive = 0;
  columns_.RemoveAll();
  columns_.ownsItems = 1;
  order_.clear();
  widths_.clear();
  userSortTag_ = userSortGroup_ = -1;
  userSortSet_ = false;
  sortColumnKnown_ = false;
  foundation::RegKey key;
  const std::string path = GetKeyPath() + "\\" + name;
  if (!IsDetached()) key.OpenRead(GetRootKey(), path.c_str());
  const int count = BoundedCount(LoadDWORD(key, "ColCount", 0, name));
  // Without columns the sort field keeps the value it had, while the user's sort field was already
  // cleared above.
  if (count <= 0) return;
  sortTag_ = static_cast<int>(LoadDWORD(key, "SortFieldTag", static_cast<DWORD>(-1), name));
  sortGroup_ = static_cast<int>(LoadDWORD(key, "SortFieldGroup", static_cast<DWORD>(-1), name));
  DWORD present = 0;
  // Asks only whether the value exists, since a default of 0 could not be told from a stored tag
  // 0. A stored tag of -1 counts as not set too.
  if (key.QueryValue("UserSortFieldTag", nullptr, nullptr, &present) == ERROR_SUCCESS) {
    userSortTag_ = static_cast<int>(LoadDWORD(key, "UserSortFieldTag", 0, name));
    userSortGroup_ = static_cast<int>(LoadDWORD(key, "UserSortFieldGroup", 0, name));
    userSortSet_ = userSortTag_ != -1;
  }
  order_.resize(count);
  widths_.resize(count);
  for (int c = 0; c < count; ++c) {
    order_[c] = static_cast<int>(LoadDWORD(key, IndexedName("Sort%02d", c).c_str(), c, name));
    widths_[c] =
        static_cast<int>(LoadDWORD(key, IndexedName("Column%02dWidth", c).c_str(), 100, name));
    auto* column = new browse::ColumnInfo;
    column->tag =
        static_cast<int>(LoadDWORD(key, IndexedName("Column%02dTag", c).c_str(), 0, name));
    column->group =
        static_cast<int>(LoadDWORD(key, IndexedName("Column%02dGroup", c).c_str(), 0, name));
    columns_.Add(column);
  }
  // The list view needs each display position once; a damaged order shows the columns as
  // they stand.
  std::vector<int> sorted = order_;
  // Sorting a copy tests for a permutation of 0 to count - 1: {2, 0, 1} sorts to {0, 1, 2} and is
  // kept, while {0, 2, 2} has 2 at position 1, so the whole order becomes {0, 1, 2}.
  std::sort(sorted.begin(), sorted.end());
  for (int c = 0; c < count; ++c) {
    if (sorted[c] == c) continue;
    for (int i = 0; i < count; ++i) order_[i] = i;
    break;
  }
}

void CFileListOptions::SaveColumns(foundation::RegKey&, const char* name) {
  foundation::RegKey key;
  const std::string path = GetKeyPath() + "\\" + name;
  key.Open(GetRootKey(), path.c_str());
  const int count = columns_.GetCount();
  SaveDWORD(key, "ColCount", static_cast<DWORD>(count), name);
  SaveDWORD(key, "SortFieldTag", static_cast<DWORD>(sortTag_), name);
  SaveDWORD(key, "SortFieldGroup", static_cast<DWORD>(sortGroup_), name);
  if (userSortSet_) {
    SaveDWORD(key, "UserSortFieldTag", static_cast<DWORD>(userSortTag_), name);
    SaveDWORD(key, "UserSortFieldGroup", static_cast<DWORD>(userSortGroup_), name);
  }
  // Values of a longer list saved earlier stay in the store past count; LoadColumns stops at
  // ColCount and does not read them.
  for (int c = 0; c < count; ++c) {
    const browse::ColumnInfo* column = columns_.GetAt(c);
    const int order = c < static_cast<int>(order_.size()) ? order_[c] : c;
    const int width = c < static_cast<int>(widths_.size()) ? widths_[c] : 100;
    SaveDWORD(key, IndexedName("Sort%02d", c).c_str(), static_cast<DWORD>(order), name);
    SaveDWORD(key, IndexedName("Column%02dTag", c).c_str(), static_cast<DWORD>(column->tag), name);
    SaveDWORD(key, IndexedName("Column%02dGroup", c).c_str(), static_cast<DWORD>(column->group),
              name);
    SaveDWORD(key, IndexedName("Column%02dWidth", c).c_str(), static_cast<DWORD>(width), name);
  }
}

void CFileListOptions::SaveLines(foundation::RegKey& key, const char* prefix,
                                 const browse::CTilesInfoTable& lines, int count) {
  // Writes the count member rather than the table's size: -1 goes out as 0xFFFFFFFF and comes back
  // as -1, so "never set" survives a save.
  SaveDWORD(key, (std::string(prefix) + "ModeItemCount").c_str(), static_cast<DWORD>(count));
  for (int i = 0; i < lines.GetCount(); ++i) {
    const browse::CTilesInfo* line = lines.GetAt(i);
    const std::string base = prefix + IndexedName("%02d", i);
    SaveDWORD(key, (base + "Count").c_str(), static_cast<DWORD>(line->lines));
    SaveDWORD(key, (base + "Tag").c_str(), static_cast<DWORD>(line->tag));
    SaveDWORD(key, (base + "Group").c_str(), static_cast<DWORD>(line->group));
  }
}

void CFileListOptions::GetSortField(int* group, int* tag) const {
  *group = sortGroup_;
  *tag = sortTag_;
}

void CFileListOptions::SetSortField(const int& group, int tag) {
  sortGroup_ = group;
  sortTag_ = tag;
  sortColumnKnown_ = false;
}

bool CFileListOptions::GetUserSortField(int* group, int* tag) const {
  if (!userSortSet_) return false;
  *group = userSortGroup_;
  *tag = userSortTag_;
  return true;
}

void CFileListOptions::SetUserSortField(const int& group, int tag) {
  userSortGroup_ = group;
  userSortTag_ = tag;
  userSortSet_ = true;
}

void CFileListOptions::SetColumns(const browse::ColumnInfoTable& columns) {
  sortColumnKnown_ = false;
  columns_.RemoveAll();
  columns_.ownsItems = 1;
  for (int i = 0; i < columns.GetCount(); ++i)
    if (const browse::ColumnInfo* column = columns.GetAt(i))
      columns_.Add(new browse::ColumnInfo(*column));
  // Counted from the copies, because null entries of the caller's table were skipped.
  const int count = columns_.GetCount();
  order_.resize(count);
  for (int i = 0; i < count; ++i) order_[i] = i;
  widths_.assign(count, 100);
}

void CFileListOptions::GetColumnTag(int i, int* tag) const {
  if (const browse::ColumnInfo* column = columns_.GetAt(i)) *tag = column->tag;
}

void CFileListOptions::GetColumnGroup(int i, int* group) const {
  if (const browse::ColumnInfo* column = columns_.GetAt(i)) *group = column->group;
}

int CFileListOptions::GetColumnWidth(int i) const {
  if (i < 0 || i >= columns_.GetCount() || i >= static_cast<int>(widths_.size())) return 100;
  return widths_[i];
}

void CFileListOptions::SetColumnWidth(int i, int width) {
  if (i < 0 || i >= columns_.GetCount() || i >= static_cast<int>(widths_.size())) return;
  widths_[i] = width;
}

// order must point to at least as many numbers as there are columns. They are not checked for
// repeats here; LoadColumns does that when they are next read.
void CFileListOptions::SetColumnOrder(const int* order) {
  order_.assign(order, order + columns_.GetCount());
}

bool CFileListOptions::GetSortColumnIndex(int* index) {
  // A failed search is cached as well: -1 with sortColumnKnown_ set means that the field has no
  // column, and the loop does not run again until something clears the flag.
  if (!sortColumnKnown_) {
    sortColumnIndex_ = -1;
    for (int c = 0; c < columns_.GetCount(); ++c) {
      const browse::ColumnInfo* column = columns_.GetAt(c);
      if (column->tag == sortTag_ && column->group == sortGroup_) {
        sortColumnIndex_ = c;
        break;
      }
    }
    sortColumnKnown_ = true;
  }
  // customSortActive is tested outside the cache, as it is a public field that can change without
  // clearing the flag. index is left alone when the answer is false.
  if (sortColumnIndex_ == -1 || customSortActive) return false;
  *index = sortColumnIndex_;
  return true;
}

void CFileListOptions::SetTilesLines(const browse::CTilesInfoTable& lines) {
  CopyRecords(lines, tiles_);
  tilesCount_ = tiles_.GetCount();
}

void CFileListOptions::SetThumbsLines(const browse::CTilesInfoTable& lines) {
  CopyRecords(lines, thumbs_);
  thumbsCount_ = thumbs_.GetCount();
  thumbsTextLines_ = 0;
  // CopyRecords adds no null entries, so each record can be read without a test.
  for (int i = 0; i < thumbs_.GetCount(); ++i) thumbsTextLines_ += thumbs_.GetAt(i)->lines;
}

void CFileListOptions::GetTilesLineTag(int i, int* tag) const {
  CopyLineField(tiles_, i, &browse::CTilesInfo::tag, tag);
}
void CFileListOptions::GetTilesLineGroup(int i, int* group) const {
  CopyLineField(tiles_, i, &browse::CTilesInfo::group, group);
}
int CFileListOptions::GetTilesLineCount(int i) const {
  int lines = 0;
  CopyLineField(tiles_, i, &browse::CTilesInfo::lines, &lines);
  return lines;
}
void CFileListOptions::GetThumbsLineTag(int i, int* tag) const {
  CopyLineField(thumbs_, i, &browse::CTilesInfo::tag, tag);
}
void CFileListOptions::GetThumbsLineGroup(int i, int* group) const {
  CopyLineField(thumbs_, i, &browse::CTilesInfo::group, group);
}
int CFileListOptions::GetThumbsLineCount(int i) const {
  int lines = 0;
  CopyLineField(thumbs_, i, &browse::CTilesInfo::lines, &lines);
  return lines;
}

}  // namespace app
