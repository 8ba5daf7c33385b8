// The catalog fields the plug-in hosts read and write by name: the same columns and keyword
// field the list and the Properties pane show, read from the catalog and written to it.
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/metadata_value.h"

using namespace model_detail;

namespace {

// The keyword list field of the catalog's group.
constexpr int kCatalogGroup = 2;
constexpr int kKeywordsCode = 22;

}  // namespace

std::string CDirEntry::GetCaption() {
  return GetCaption(kModeCatalogOnly);
}

std::string CDirEntry::GetAuthor() {
  return GetAuthor(kModeCatalogOnly);
}

std::string CDirEntry::GetNotes() {
  return GetNotes(kModeCatalogOnly);
}

int CDirEntry::GetRating() {
  return GetRating(kModeCatalogOnly);
}

bool CDirEntry::GetDatabaseTime(FILETIME& out) {
  catalog::DBDateTime time;
  const bool held = GetDatabaseTime(time, kModeCatalogOnly);
  out = time.ToFileTime();
  return held;
}

std::vector<std::string> CDirEntry::GetKeywords() {
  std::vector<std::string> texts;
  MetadataValue value;
  LookupListValue items;
  if (!GetFieldValue(kCatalogGroup, kKeywordsCode, value, kModeCatalogOnly) ||
      !value.GetList(items))
    return texts;
  for (const catalog::CDBLookupListItemRec& item : items)
    texts.push_back(item.value.empty() ? item.key : item.value);
  return texts;
}

// A text column is kept only by a catalogued item: the write took when the item has a row.
bool CDirEntry::SetCaption(const std::string& text) {
  SetCaption(text, kModeCatalogOnly);
  return GetAssetId(kModeCatalogOnly) > 0;
}

bool CDirEntry::SetAuthor(const std::string& text) {
  SetAuthor(text, kModeCatalogOnly);
  return GetAssetId(kModeCatalogOnly) > 0;
}

bool CDirEntry::SetNotes(const std::string& text) {
  SetNotes(text, kModeCatalogOnly);
  return GetAssetId(kModeCatalogOnly) > 0;
}

bool CDirEntry::SetRating(int rating) {
  if (rating < 0 || rating > 5) return false;
  SetRating(std::int32_t(rating), kModeCatalogOnly);
  return GetAssetId(kModeCatalogOnly) > 0;
}

bool CDirEntry::SetDatabaseTime(const FILETIME& time) {
  return GetAssetId(kModeCatalogOnly) > 0 &&
         SetDatabaseTime(catalog::DBDateTime(time), kModeCatalogOnly);
}

bool CDirEntry::SetKeywords(const std::vector<std::string>& keywords) {
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field =
      metadata ? metadata->GetField(kCatalogGroup, kKeywordsCode) : nullptr;
  if (!field || GetAssetId(kModeCatalogOnly) <= 0) return false;
  // Each text becomes the list's item of that key, or a new item the writer adds to the list.
  LookupListValue items;
  for (const std::string& keyword : keywords) {
    MetadataValue one;
    LookupListValue item;
    if (!one.SetListFromText(field, keyword) || !one.GetList(item)) return false;
    items.insert(items.end(), item.begin(), item.end());
  }
  MetadataValue value;
  return value.SetList(field, items) &&
         SetFieldValue(kCatalogGroup, kKeywordsCode, value, kModeCatalogOnly);
}
