#include "app/settings/file_list_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace app {
namespace {

using Self = CFileListOptions;
constexpr DWORD kKeep = Self::kKeep;
constexpr const char* kColumns = "Columns";

#define PICORA_FIELD(member) [](Self& s) -> int& { return s.member; }
constexpr Self::Value kValues[] = {
    {"HighlightSortColumn", "HighlightSortColumn", PICORA_FIELD(highlightSortColumn), 1, 1},
    {"SortReverse", "SortReverse", PICORA_FIELD(sortReverse), 0, kKeep},
    {"ShowInfoTips", "ShowInfoTips", PICORA_FIELD(showInfoTips), 1, 1},
    {"ShowGrid", "ShowGrid", PICORA_FIELD(showGrid), 0, 0},
    {"FullRowSelect", "FullRowSelect", PICORA_FIELD(fullRowSelect), 1, 1},
    {"FilmstripMode", "FilmStripMode", PICORA_FIELD(filmstripMode), 0, kKeep},
    {"PreviewVisible", "PreviewVisible", PICORA_FIELD(previewVisible), 1, kKeep},
    {"GroupArchives", "GroupArchives", PICORA_FIELD(groupArchives), 0, 0},
    {"AutoSelectNewFiles", "AutoSelectNewFiles", PICORA_FIELD(autoSelectNewFiles), 1, 1},
    {"AutoRefresh", "AutoRefresh", PICORA_FIELD(autoRefresh), 1, 0},
    {"FLStyle", "FLStyle", PICORA_FIELD(listStyle), 0, kKeep},
    {"ClickToRename", "ClickToRename", PICORA_FIELD(clickToRename), 1, 1},
    {"UseEmbeddedThumbnails", "UseEmbeddedThumbnails", PICORA_FIELD(useEmbeddedThumbnails), 1, 1},
    {"HighlightStyle", "HighlightStyle", PICORA_FIELD(highlightStyle), 2, 2},
    {"ColumnAutoWidth", "ColumnAutoWidth", PICORA_FIELD(columnAutoWidth), 0, 0},
    {"ShowAllFiles", "ShowAllFiles", PICORA_FIELD(showAllFiles), 1, 1},
    {"ShowImageFiles", "ShowImageFiles", PICORA_FIELD(showImageFiles), 1, 1},
    {"ShowMediaFiles", "ShowMediaFiles", PICORA_FIELD(showMediaFiles), 1, 1},
    {"ShowArchiveFiles", "ShowArchiveFiles", PICORA_FIELD(showArchiveFiles), 1, 1},
    {"ShowFolders", "ShowFolders", PICORA_FIELD(showFolders), 1, 1},
    {"ShowHiddenFiles", "ShowHiddenFiles", PICORA_FIELD(showHiddenFiles), 1, 1},
    {"ImportExifMetadata", "ImportExifMetadata", PICORA_FIELD(importExifMetadata), 1, 1},
    {"DateMode", "DateMode", PICORA_FIELD(dateMode), 0, 0},
    {"DateCatMode", "DateCatMode", PICORA_FIELD(dateCatMode), 0, 0},
};
#undef PICORA_FIELD

constexpr const char* kSpecificDate = "SpecificDateTime";
constexpr const char* kCatSpecificDate = "CatSpecificDateTime";

constexpr const char* kLoadOrder[] = {
    "SortReverse",
    "ShowInfoTips",
    "ShowGrid",
    "FullRowSelect",
    "ClickToRename",
    "GroupArchives",
    "AutoSelectNewFiles",
    "AutoRefresh",
    "FLStyle",
    "ColumnAutoWidth",
    "HighlightSortColumn",
    "HighlightStyle",
    "FilmstripMode",
    "PreviewVisible",
    "UseEmbeddedThumbnails",
    "ShowAllFiles",
    "ShowImageFiles",
    "ShowMediaFiles",
    "ShowArchiveFiles",
    "ShowFolders",
    "ShowHiddenFiles",
    "ImportExifMetadata",
    "DateMode",
    kSpecificDate,
    "DateCatMode",
    kCatSpecificDate,
};

constexpr const char* kSaveOrder[] = {
    "SortReverse",
    "ShowInfoTips",
    "ShowGrid",
    "FullRowSelect",
    "ClickToRename",
    "HighlightStyle",
    "FLStyle",
    "GroupArchives",
    "AutoSelectNewFiles",
    "AutoRefresh",
    "ColumnAutoWidth",
    "HighlightSortColumn",
    "FilmStripMode",
    "PreviewVisible",
    "UseEmbeddedThumbnails",
    "ShowAllFiles",
    "ShowImageFiles",
    "ShowMediaFiles",
    "ShowArchiveFiles",
    "ShowFolders",
    "ShowHiddenFiles",
    "ImportExifMetadata",
    "DateMode",
    kSpecificDate,
    "DateCatMode",
    kCatSpecificDate,
};

const Self::Value* FindValue(const char* name) {
  for (const Self::Value& value : kValues)
    if (std::strcmp(value.readName, name) == 0 || std::strcmp(value.writeName, name) == 0)
      return &value;
  return nullptr;
}

FILETIME LocalNow() {
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  FILETIME ft{};
  platform::SystemTimeToFileTime(&now, &ft);
  return ft;
}

std::string Indexed(const char* format, int i) {
  char name[64];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

// A stored count: negative stays as "never set", anything above the cap is cut to it.
int BoundedCount(DWORD stored) {
  return std::min(static_cast<int>(stored), CFileListOptions::kMaxStoredCount);
}

void CopyRecords(const browse::CTilesInfoTable& from, browse::CTilesInfoTable& to) {
  to.RemoveAll();
  to.ownsItems = 1;
  for (int i = 0; i < from.GetCount(); ++i)
    if (const browse::CTilesInfo* line = from.GetAt(i)) to.Add(new browse::CTilesInfo(*line));
}

}  // namespace

std::span<const Self::Value> CFileListOptions::Values() {
  return kValues;
}
std::span<const char* const> CFileListOptions::LoadOrder() {
  return kLoadOrder;
}
std::span<const char* const> CFileListOptions::SaveOrder() {
  return kSaveOrder;
}

CFileListOptions::CFileListOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  columns_.ownsItems = 1;
  tiles_.ownsItems = 1;
  thumbs_.ownsItems = 1;
  Load();
}

CFileListOptions::~CFileListOptions() {
  Save();
}

void CFileListOptions::LoadDate(const foundation::RegKey& key, const char* name, FILETIME& field) {
  field = LocalNow();
  LoadBinary(key, name, &field, sizeof field);
}

void CFileListOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  customSortActive = 0;
  for (const char* name : kLoadOrder) {
    if (std::strcmp(name, kSpecificDate) == 0) {
      LoadDate(key, name, specificDate);
    } else if (std::strcmp(name, kCatSpecificDate) == 0) {
      LoadDate(key, name, catSpecificDate);
    } else {
      const Value* value = FindValue(name);
      value->field(*this) = static_cast<int>(LoadDWORD(key, name, value->defaultValue));
    }
  }
  LoadLines(key, "Tiles", tiles_, tilesCount_, nullptr);
  thumbsTextLines_ = 0;
  LoadLines(key, "Thumbs", thumbs_, thumbsCount_, &thumbsTextLines_);
  key.Close();
  LoadColumns();
}

void CFileListOptions::LoadLines(const foundation::RegKey& key, const char* prefix,
                                 browse::CTilesInfoTable& lines, int& count, int* textLines) {
  lines.RemoveAll();
  lines.ownsItems = 1;
  const std::string countName = std::string(prefix) + "ModeItemCount";
  count = BoundedCount(LoadDWORD(key, countName.c_str(), static_cast<DWORD>(-1)));
  for (int i = 0; i < count; ++i) {
    const std::string base = prefix + Indexed("%02d", i);
    auto* line = new browse::CTilesInfo;
    line->lines = static_cast<int>(LoadDWORD(key, (base + "Count").c_str(), 1));
    line->tag = static_cast<int>(LoadDWORD(key, (base + "Tag").c_str(), 0));
    line->group = static_cast<int>(LoadDWORD(key, (base + "Group").c_str(), 0));
    if (textLines) *textLines += line->lines;
    lines.Add(line);
  }
}

void CFileListOptions::LoadColumns() {
  columns_.RemoveAll();
  columns_.ownsItems = 1;
  order_.clear();
  widths_.clear();
  userSortTag_ = userSortGroup_ = -1;
  userSortSet_ = false;
  sortColumnKnown_ = false;
  foundation::RegKey key;
  const std::string path = GetKeyPath() + "\\" + kColumns;
  key.OpenRead(GetRootKey(), path.c_str());
  const int count = BoundedCount(LoadDWORD(key, "ColCount", 0, kColumns));
  if (count <= 0) return;
  sortTag_ = static_cast<int>(LoadDWORD(key, "SortFieldTag", static_cast<DWORD>(-1), kColumns));
  sortGroup_ = static_cast<int>(LoadDWORD(key, "SortFieldGroup", static_cast<DWORD>(-1), kColumns));
  DWORD present = 0;
  if (key.QueryValue("UserSortFieldTag", nullptr, nullptr, &present) == ERROR_SUCCESS) {
    userSortTag_ = static_cast<int>(LoadDWORD(key, "UserSortFieldTag", 0, kColumns));
    userSortGroup_ = static_cast<int>(LoadDWORD(key, "UserSortFieldGroup", 0, kColumns));
    userSortSet_ = userSortTag_ != -1;
  }
  order_.resize(count);
  widths_.resize(count);
  for (int c = 0; c < count; ++c) {
    order_[c] = static_cast<int>(LoadDWORD(key, Indexed("Sort%02d", c).c_str(), c, kColumns));
    widths_[c] =
        static_cast<int>(LoadDWORD(key, Indexed("Column%02dWidth", c).c_str(), 100, kColumns));
    auto* column = new browse::ColumnInfo;
    column->tag =
        static_cast<int>(LoadDWORD(key, Indexed("Column%02dTag", c).c_str(), 0, kColumns));
    column->group =
        static_cast<int>(LoadDWORD(key, Indexed("Column%02dGroup", c).c_str(), 0, kColumns));
    columns_.Add(column);
  }
  // The list view needs each display position once; a damaged order shows the columns as
  // they stand.
  std::vector<int> sorted = order_;
  std::sort(sorted.begin(), sorted.end());
  for (int c = 0; c < count; ++c) {
    if (sorted[c] == c) continue;
    for (int i = 0; i < count; ++i) order_[i] = i;
    break;
  }
}

void CFileListOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  for (const char* name : kSaveOrder) {
    if (std::strcmp(name, kSpecificDate) == 0) {
      SaveBinary(key, name, &specificDate, sizeof specificDate);
    } else if (std::strcmp(name, kCatSpecificDate) == 0) {
      SaveBinary(key, name, &catSpecificDate, sizeof catSpecificDate);
    } else {
      SaveDWORD(key, name, static_cast<DWORD>(FindValue(name)->field(*this)));
    }
  }
  SaveColumns();
  SaveLines(key, "Tiles", tiles_, tilesCount_);
  SaveLines(key, "Thumbs", thumbs_, thumbsCount_);
}

void CFileListOptions::SaveColumns() {
  foundation::RegKey key;
  const std::string path = GetKeyPath() + "\\" + kColumns;
  key.Open(GetRootKey(), path.c_str());
  const int count = columns_.GetCount();
  SaveDWORD(key, "ColCount", static_cast<DWORD>(count), kColumns);
  SaveDWORD(key, "SortFieldTag", static_cast<DWORD>(sortTag_), kColumns);
  SaveDWORD(key, "SortFieldGroup", static_cast<DWORD>(sortGroup_), kColumns);
  if (userSortSet_) {
    SaveDWORD(key, "UserSortFieldTag", static_cast<DWORD>(userSortTag_), kColumns);
    SaveDWORD(key, "UserSortFieldGroup", static_cast<DWORD>(userSortGroup_), kColumns);
  }
  for (int c = 0; c < count; ++c) {
    const browse::ColumnInfo* column = columns_.GetAt(c);
    const int order = c < static_cast<int>(order_.size()) ? order_[c] : c;
    const int width = c < static_cast<int>(widths_.size()) ? widths_[c] : 100;
    SaveDWORD(key, Indexed("Sort%02d", c).c_str(), static_cast<DWORD>(order), kColumns);
    SaveDWORD(key, Indexed("Column%02dTag", c).c_str(), static_cast<DWORD>(column->tag), kColumns);
    SaveDWORD(key, Indexed("Column%02dGroup", c).c_str(), static_cast<DWORD>(column->group),
              kColumns);
    SaveDWORD(key, Indexed("Column%02dWidth", c).c_str(), static_cast<DWORD>(width), kColumns);
  }
}

void CFileListOptions::SaveLines(foundation::RegKey& key, const char* prefix,
                                 const browse::CTilesInfoTable& lines, int count) {
  SaveDWORD(key, (std::string(prefix) + "ModeItemCount").c_str(), static_cast<DWORD>(count));
  for (int i = 0; i < lines.GetCount(); ++i) {
    const browse::CTilesInfo* line = lines.GetAt(i);
    const std::string base = prefix + Indexed("%02d", i);
    SaveDWORD(key, (base + "Count").c_str(), static_cast<DWORD>(line->lines));
    SaveDWORD(key, (base + "Tag").c_str(), static_cast<DWORD>(line->tag));
    SaveDWORD(key, (base + "Group").c_str(), static_cast<DWORD>(line->group));
  }
}

void CFileListOptions::SetDefaults() {
  for (const Value& value : kValues)
    if (value.resetValue != kKeep) value.field(*this) = static_cast<int>(value.resetValue);
  specificDate = catSpecificDate = LocalNow();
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

void CFileListOptions::SetColumnOrder(const int* order) {
  order_.assign(order, order + columns_.GetCount());
}

bool CFileListOptions::GetSortColumnIndex(int* index) {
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
  for (int i = 0; i < thumbs_.GetCount(); ++i) thumbsTextLines_ += thumbs_.GetAt(i)->lines;
}

void CFileListOptions::GetTilesLineTag(int i, int* tag) const {
  if (const browse::CTilesInfo* line = tiles_.GetAt(i)) *tag = line->tag;
}
void CFileListOptions::GetTilesLineGroup(int i, int* group) const {
  if (const browse::CTilesInfo* line = tiles_.GetAt(i)) *group = line->group;
}
int CFileListOptions::GetTilesLineCount(int i) const {
  const browse::CTilesInfo* line = tiles_.GetAt(i);
  return line ? line->lines : 0;
}
void CFileListOptions::GetThumbsLineTag(int i, int* tag) const {
  if (const browse::CTilesInfo* line = thumbs_.GetAt(i)) *tag = line->tag;
}
void CFileListOptions::GetThumbsLineGroup(int i, int* group) const {
  if (const browse::CTilesInfo* line = thumbs_.GetAt(i)) *group = line->group;
}
int CFileListOptions::GetThumbsLineCount(int i) const {
  const browse::CTilesInfo* line = thumbs_.GetAt(i);
  return line ? line->lines : 0;
}

}  // namespace app
