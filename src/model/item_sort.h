#pragma once
// The order of an item list: by a stored hand-made order, folders first, and one field with
// its own rule (name, catalog date, image sizes, or any metadata field by its value type),
// the name breaking ties. Each item's values are read once, under its own lock, before the
// sort; the comparison then touches no item.
#include <cstdint>
#include <string>

#include "model/dir_entry.h"
#include "platform/wintypes.h"

class ItemHub;

// Field codes with a rule of their own.
inline constexpr int kSortFieldName = 4;
inline constexpr int kSortFieldSize = 8;
inline constexpr int kSortFieldSizeKb = 9;
inline constexpr int kSortFieldCatalogDate = 18;
inline constexpr int kSortFieldUncompressedSize = 30;
inline constexpr int kSortFieldImageContent = 31;
inline constexpr int kSortFieldImageSize = 33;
// Value types of a field.
inline constexpr int kSortTypeInteger = 0;
inline constexpr int kSortTypeNone = 1;  // never compared
inline constexpr int kSortTypeReal = 2;
inline constexpr int kSortTypeBool = 3;
inline constexpr int kSortTypeDate = 4;
inline constexpr int kSortTypeText = 5;
inline constexpr int kSortTypeReal2 = 10;

struct ItemSortParams {
  int group = 1;
  int field = kSortFieldName;
  int valueType = kSortTypeText;
  bool descending = false;
  bool useStoredOrder = false;
  bool archivesAsFolders = false;
  bool foldersFirst = false;
};

// One field's value as the sort compares it; `type` is the field's value type.
struct SortFieldValue {
  std::int64_t integer = 0;
  double real = 0;
  FILETIME date;  // unset (0) sorts as the greatest time
  std::string text;
};

// The value type of a field: text for the name, real for the size, otherwise the type of
// the hub's metadata field (1, never compared, without one).
int ItemSortFieldType(ItemHub* hub, int group, int field);
// An item's value of a metadata field as held in memory (GetFieldValue, read mode 3): false
// when the item has none.
bool ReadItemSortValue(CDirEntry& item, int group, int field, int valueType, SortFieldValue& out);

// What the comparison knows of one item.
struct ItemSortKey {
  std::string name;    // file-name part of the path
  std::string folded;  // the name case-folded, for the comparison
  bool folder = false;
  std::int32_t position = -1;  // stored order, -1 for none
  FILETIME date;               // catalog date, else last write, else the greatest time
  bool hasImageType = false, hasWidth = false, hasDepth = false;
  std::uint32_t width = 0, height = 0, depth = 0, pages = 1;
  bool hasValue = false;
  SortFieldValue value;
};

ItemSortKey MakeItemSortKey(CDirEntry& item, const ItemSortParams& params);
// Negative when `a` comes first.
int CompareItemSortKeys(const ItemSortKey& a, const ItemSortKey& b, const ItemSortParams& params);

// Reads every item's stored order from the catalog in one request.
bool LoadSortFields(const CDirRefTable& table, ItemHub* hub);
// Sorts the list in place; a negative group or field names no field and leaves the order
// as it is (unless the stored order is asked for). The window sorts on its thread and the
// view's sort runs on the browse thread; the parameters of the last sort of either stay
// readable through LastItemSortParams.
void SortItems(CDirRefTable& table, ItemHub* hub, int group, int field, bool descending,
               bool archivesAsFolders, bool foldersFirst, bool useStoredOrder);
ItemSortParams LastItemSortParams();
