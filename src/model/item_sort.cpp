/*
 * Sorts a table of item handles by turning each item into a key and ordering indexes by those
 * keys. SortItems records its parameters, requests stored positions and missing catalog dates
 * together, and builds a NameSortKey for a sort by name or an ItemSortKey for the rest. Both kinds
 * pass through the stored order, folders first, the field's rule and the case-folded name. The
 * catalog request has to come before the keys are made, because they are filled from what the
 * items hold at that moment. The last parameters are shared between threads under their own lock.
 */
#include "model/item_sort.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <numeric>
#include <vector>

#include "model/dir_entry_internal.h"
#include "model/dir_ref_table.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/metadata_field.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "platform/text_case.h"

namespace mask = catalog;

namespace {

// The parameters of the last sort: the window's sorts and the view's sort on the browse
// thread both record theirs.
std::mutex& LastParamsLock() {
  static std::mutex lock;
  return lock;
}
// LastItemSortParams and SortItems hold LastParamsLock while they use this.
ItemSortParams& LastParams() {
  static ItemSortParams params;
  return params;
}

// Stands in for a missing date: such items come last in ascending order and first in descending
// order.
FILETIME Greatest() {
  FILETIME ft;
  ft.dwLowDateTime = 0xFFFFFFFFu;
  ft.dwHighDateTime = 0xFFFFFFFFu;
  return ft;
}
bool IsUnset(const FILETIME& ft) {
  return ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0;
}
// "a/b/c.jpg" gives "c.jpg"; a path without a slash comes back whole, and one ending in a slash
// gives an empty name.
std::string NamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Sign(long long v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The file-name rule: case-insensitive, descending swaps the operands.
template <class Key>
int CompareNames(const Key& a, const Key& b, bool descending) {
  const int r = a.folded.compare(b.folded);
  return Sign(descending ? -r : r);
}

// The rules every sort applies before its field: the stored order, then folders first; 0
// when they leave the two items level.
template <class Key>
int CompareOrderAndKind(const Key& a, const Key& b, const ItemSortParams& p) {
  if (p.useStoredOrder) {
    // Positions 3, none and 1 come out as 1, 3, none. Equal positions, or two items without one,
    // go on to the folder rule. `descending` turns neither rule round.
    const bool x = a.position >= 0, y = b.position >= 0;
    if (x != y) return x ? -1 : 1;
    if (x && a.position != b.position) return a.position < b.position ? -1 : 1;
  }
  if (p.foldersFirst && a.folder != b.folder) return a.folder ? -1 : 1;
  return 0;
}

// What a sort by name reads of an item: a quarter of a whole key, which counts for a
// folder of a million files.
struct NameSortKey {
  // The member names must match those of ItemSortKey: CompareOrderAndKind and CompareNames are
  // templates that read `folded`, `position` and `folder` from either key.
  std::string folded;
  std::int32_t position = -1;
  bool folder = false;
};

NameSortKey MakeNameSortKey(CDirEntry& item, const ItemSortParams& p) {
  NameSortKey key;
  key.folded = platform::FoldCase(NamePart(item.GetPath()));
  if (p.foldersFirst) key.folder = item.IsFolder(p.archivesAsFolders);
  if (p.useStoredOrder)
    item.ReadRecord([&](const catalog::CDBAssetRec& rec) {
      if (rec.columnMask & mask::kAssetMaskSortOrder) key.position = rec.sortOrder;
    });
  return key;
}

// Sorts `table` by the keys made of its items (an empty handle has the default key).
template <class Key, class Make, class Compare>
void SortByKeys(CDirRefTable& table, Make make, Compare compare) {
  // Keys are made in table order, so keys[i] belongs to table[i] and the sort can move plain
  // indexes instead of whole keys.
  std::vector<Key> keys;
  keys.reserve(table.size());
  for (const auto& handle : table) keys.push_back(handle ? make(*handle) : Key{});
  std::vector<std::size_t> order(table.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return compare(keys[x], keys[y]) < 0; });
  keys = {};
  CDirRefTable sorted;
  sorted.reserve(table.capacity());
  // Each index occurs once in `order`, so no handle is moved out twice.
  for (std::size_t i : order) sorted.push_back(std::move(table[i]));
  table.swap(sorted);
}

// "Has a value" comes first in both directions; -2 means neither has one.
int Presence(bool a, bool b) {
  // 0 tells the caller to compare the values, -2 to treat the items as level. The caller must not
  // multiply -1 or 1 by its direction, or items without a value would come first in a descending
  // sort.
  if (a == b) return a ? 0 : -2;
  return a ? -1 : 1;
}

// Called only when both items have a value. The cases must pair with those of ReadItemSortValue,
// which fills just the member of SortFieldValue that is compared here for the type.
int CompareValues(const ItemSortKey& a, const ItemSortKey& b, const ItemSortParams& p) {
  switch (p.valueType) {
    case kSortTypeInteger:
    case kSortTypeBool:
      return Order(a.value.integer, b.value.integer);
    case kSortTypeReal:
    case kSortTypeReal2:
      return Order(a.value.real, b.value.real);
    case kSortTypeDate: {
      // A value that is present but holds time 0 goes last ascending and first descending, unlike
      // an item with no value, which Presence puts last both ways.
      const FILETIME x = IsUnset(a.value.date) ? Greatest() : a.value.date;
      const FILETIME y = IsUnset(b.value.date) ? Greatest() : b.value.date;
      return int(platform::CompareFileTime(&x, &y));
    }
    case kSortTypeNone:
      return 0;
    default:
      return Sign(platform::FoldCase(a.value.text).compare(platform::FoldCase(b.value.text)));
  }
}

// The rule of the sort field; 0 goes on to the tie-break.
int CompareByField(const ItemSortKey& a, const ItemSortKey& b, const ItemSortParams& p) {
  const int dir = p.descending ? -1 : 1;
  switch (p.field) {
    case kSortFieldCatalogDate:
      return dir * int(platform::CompareFileTime(&a.date, &b.date));
    // An 8-bit image of 30000 by 20000 with one page makes 4,800,000,000, which wraps to
    // 505,032,704 and so ranks below one of 10000 by 10000 at 800,000,000.
    case kSortFieldUncompressedSize: {
      const int has = Presence(a.hasImageType, b.hasImageType);
      if (has != 0) return has == -2 ? 0 : has;
      // The products wrap at 32 bits as the stored columns do.
      const std::uint32_t x = a.width * a.height * a.depth * a.pages;
      const std::uint32_t y = b.width * b.height * b.depth * b.pages;
      return dir * Order(x, y);
    }
    case kSortFieldImageContent: {
      const int has = Presence(a.hasDepth, b.hasDepth);
      if (has != 0) return has == -2 ? 0 : has;
      // Depth decides first, then the pixel count, then the width: at equal depth, 300 by 400 and
      // 400 by 300 both have 120,000 pixels, so the narrower one comes first when ascending.
      if (int r = Order(a.depth, b.depth)) return dir * r;
      if (int r = Order(a.width * a.height, b.width * b.height)) return dir * r;
      return dir * Order(a.width, b.width);
    }
    case kSortFieldImageSize: {
      const int has = Presence(a.hasWidth, b.hasWidth);
      if (has != 0) return has == -2 ? 0 : has;
      return dir * Order(a.width * a.height, b.width * b.height);
    }
    default: {
      const int has = Presence(a.hasValue, b.hasValue);
      if (has != 0) return has == -2 ? 0 : has;
      return dir * CompareValues(a, b, p);
    }
  }
}

}  // namespace

// With type 1 the values compare as level, so items that have one fall to the name order.
int ItemSortFieldType(ItemHub* hub, int group, int field) {
  if (field == kSortFieldName) return kSortTypeText;
  if (field == kSortFieldSize) return kSortTypeReal;
  ItemMetadata* metadata = hub ? hub->GetMetadataManager() : nullptr;
  const MetadataField* known = metadata ? metadata->GetField(group, field) : nullptr;
  return known ? known->type : kSortTypeNone;
}

bool ReadItemSortValue(CDirEntry& item, int group, int field, int valueType, SortFieldValue& out) {
  MetadataValue value;
  if (!item.GetFieldValue(group, field, value, model_detail::kModeHeld)) return false;
  switch (valueType) {
    case kSortTypeInteger:
    case kSortTypeBool: {
      std::int32_t number = 0;
      // A value that yields no number leaves the integer as it was, yet the item still counts as
      // having a value.
      if (value.GetInt(number)) out.integer = number;
      break;
    }
    case kSortTypeReal:
    case kSortTypeReal2:
      value.GetReal(out.real);
      break;
    case kSortTypeDate:
      value.GetDateTime(out.date);
      break;
    case kSortTypeNone:
      break;
    default:
      // Types without a case of their own are compared as formatted text, matching the default
      // case of CompareValues.
      value.FormatExifValue(out.text);
      break;
  }
  return true;
}

ItemSortParams LastItemSortParams() {
  std::lock_guard lock(LastParamsLock());
  return LastParams();
}

ItemSortKey MakeItemSortKey(CDirEntry& item, const ItemSortParams& p) {
  ItemSortKey key;
  key.name = NamePart(item.GetPath());
  key.folded = platform::FoldCase(key.name);
  if (p.foldersFirst) key.folder = item.IsFolder(p.archivesAsFolders);
  // Only loaded columns are read: the folder ID the record may lack is no sort key.
  item.ReadRecord([&](const catalog::CDBAssetRec& record) {
    const catalog::CDBAssetRec* rec = &record;
    auto loaded = [&](std::uint32_t bit) { return (rec->columnMask & bit) != 0; };
    if (p.useStoredOrder && loaded(mask::kAssetMaskSortOrder)) key.position = rec->sortOrder;
    if (p.field == kSortFieldCatalogDate) {
      key.date = Greatest();
      if (loaded(mask::kAssetMaskZavDate) && !rec->zavDate.IsEmpty())
        key.date = FILETIME::From(rec->zavDate.Value());
      else if (loaded(mask::kAssetMaskFtModified) && !rec->ftModified.IsEmpty())
        key.date = FILETIME::From(rec->ftModified.Value());
    }
    // Each flag needs its column loaded and above zero; a 0 counts as no value, so the item goes
    // behind those that have one.
    key.hasImageType = loaded(mask::kAssetMaskImageType) && rec->imageType != 0;
    key.hasWidth = loaded(mask::kAssetMaskWidth) && rec->width > 0;
    key.hasDepth = loaded(mask::kAssetMaskBpp) && rec->bpp > 0;
    // Negative sizes become 0 before the cast, as -1 would turn into 4,294,967,295.
    key.width = std::uint32_t(std::max(rec->width, 0));
    key.height = loaded(mask::kAssetMaskHeight) ? std::uint32_t(std::max(rec->height, 0)) : 0;
    key.depth = std::uint32_t(std::max(rec->bpp, 0));
    // An unknown page count is taken as 1, because 0 would make the whole size product 0.
    key.pages =
        loaded(mask::kAssetMaskNumPages) && rec->numPages > 0 ? std::uint32_t(rec->numPages) : 1;
    if (p.field == kSortFieldSize && loaded(mask::kAssetMaskSize)) {
      key.hasValue = true;
      key.value.real = rec->size;
    }
  });
  // A listed file always holds its size, even when a catalog write has left its column
  // unmarked since; read mode 3 answers what the item holds (a folder has none).
  if (p.field == kSortFieldSize && !key.hasValue) {
    double size = 0;
    key.hasValue = item.GetFileSize(size, 3);
    key.value.real = size;
  }
  const bool ownRule = p.field == kSortFieldName || p.field == kSortFieldSize ||
                       p.field == kSortFieldCatalogDate || p.field == kSortFieldUncompressedSize ||
                       p.field == kSortFieldImageContent || p.field == kSortFieldImageSize;
  // The fields with their own rule skip this read, since their comparison uses only what was
  // filled in above.
  if (!ownRule) key.hasValue = ReadItemSortValue(item, p.group, p.field, p.valueType, key.value);
  return key;
}

int CompareItemSortKeys(const ItemSortKey& a, const ItemSortKey& b, const ItemSortParams& p) {
  if (const int r = CompareOrderAndKind(a, b, p)) return r;
  if (p.field == kSortFieldName) return CompareNames(a, b, p.descending);
  // The field's rule has already applied the direction. Only a level result reaches the name,
  // which follows `descending` as well.
  if (const int r = CompareByField(a, b, p)) return r;
  return CompareNames(a, b, p.descending);
}

bool LoadSortFields(const CDirRefTable& table, ItemHub* hub) {
  // Plain pointers are enough here because `table` keeps the items alive during the call.
  std::vector<CDirEntry*> items;
  items.reserve(table.size());
  for (const auto& handle : table)
    if (handle) items.push_back(handle.get());
  return LoadAssetColumns(hub, items, mask::kAssetMaskSortOrder);
}

void SortItems(CDirRefTable& table, ItemHub* hub, int group, int field, bool descending,
               bool archivesAsFolders, bool foldersFirst, bool useStoredOrder) {
  ItemSortParams p;
  p.group = group;
  p.field = field;
  p.descending = descending;
  p.archivesAsFolders = archivesAsFolders;
  p.foldersFirst = foldersFirst;
  p.useStoredOrder = useStoredOrder;
  // Field 9 of group 1 becomes field 8, so both size columns share one rule, and
  // LastItemSortParams reports 8.
  if (group == 1 && field == kSortFieldSizeKb) p.field = kSortFieldSize;
  p.valueType = ItemSortFieldType(hub, group, p.field);
  {
    // Recorded before the early return below, so a call that leaves the list alone is reported
    // too.
    std::lock_guard lock(LastParamsLock());
    LastParams() = p;
  }
  // No field (a sort column that names none): the list keeps the order it has.
  if ((group < 0 || field < 0) && !useStoredOrder) return;
  // The stored positions, and the catalog dates the items do not hold yet, come in one
  // request for all items.
  bool datesMissing = false;
  // One item without the date column is enough to ask for it, so the search stops there.
  if (p.field == kSortFieldCatalogDate) {
    for (const auto& handle : table) {
      if (!handle) continue;
      handle->ReadRecord([&](const catalog::CDBAssetRec& rec) {
        datesMissing = !(rec.columnMask & mask::kAssetMaskZavDate);
      });
      if (datesMissing) break;
    }
  }
  const std::uint32_t wanted = (useStoredOrder ? mask::kAssetMaskSortOrder : 0) |
                               (datesMissing ? mask::kAssetMaskZavDate : 0);
  if (wanted != 0) {
    std::vector<CDirEntry*> items;
    items.reserve(table.size());
    for (const auto& handle : table)
      if (handle) items.push_back(handle.get());
    // The result is not needed: an item whose columns did not arrive sorts without a position, or
    // by its last write time.
    LoadAssetColumns(hub, items, wanted);
  }
  // Must give the same order as CompareItemSortKeys does for the name field; only the key is
  // smaller.
  if (p.field == kSortFieldName) {
    SortByKeys<NameSortKey>(
        table, [&](CDirEntry& item) { return MakeNameSortKey(item, p); },
        [&](const NameSortKey& a, const NameSortKey& b) {
          if (const int r = CompareOrderAndKind(a, b, p)) return r;
          return CompareNames(a, b, p.descending);
        });
    return;
  }
  SortByKeys<ItemSortKey>(
      table, [&](CDirEntry& item) { return MakeItemSortKey(item, p); },
      [&](const ItemSortKey& a, const ItemSortKey& b) { return CompareItemSortKeys(a, b, p); });
}
