// How an item writes one client field of the metadata model into its record: the columns it
// carries itself through their own rules, every other field as a field value of the record.
#include <charconv>
#include <memory>

#include "catalog/storage/field_value.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/image_metadata_writer.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/metadata_value.h"

using namespace model_detail;
namespace mask = catalog;

namespace {

// Client field codes the item carries as its own columns.
enum BuiltInCode : int {
  kFileSize = 8,
  kModified = 10,
  kCreated = 11,
  kAccessed = 12,
  kReadOnly = 13,
  kHidden = 14,
  kAuthor = 17,
  kCatalogDate = 18,
  kCaption = 19,
  kNotes = 20,
  kRating = 21,
  kBitDepth = 24,
  kAttributes = 25,
  kHeight = 26,
  kPageCount = 27,
  kImageType = 28,
  kWidth = 29,
  kExifDate = 61,
};

// Codes shown but never written: names, paths, texts worked out from other columns, and the
// categories (written through the category manager).
bool IsReadOnlyBuiltIn(int code) {
  return (code >= 4 && code <= 7) || code == 9 || code == 23 || (code >= 30 && code <= 33);
}

bool IsBuiltInColumn(int code) {
  switch (code) {
    case kFileSize:
    case kModified:
    case kCreated:
    case kAccessed:
    case kReadOnly:
    case kHidden:
    case kAuthor:
    case kCatalogDate:
    case kCaption:
    case kNotes:
    case kRating:
    case kBitDepth:
    case kAttributes:
    case kHeight:
    case kPageCount:
    case kImageType:
    case kWidth:
    case kExifDate:
      return true;
    default:
      return false;
  }
}

// The value as a number, whichever numeric kind it holds; 0 when unset.
double NumberOf(const MetadataValue& value) {
  std::int32_t i = 0;
  if (value.GetInt(i)) return i;
  double d = 0;
  if (value.GetReal(d)) return d;
  return 0;
}

std::int32_t IntOf(const MetadataValue& value) {
  const double d = NumberOf(value);
  // A number outside the column's range is held at its edge rather than wrapped.
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return -2147483647 - 1;
  return std::int32_t(d);
}

catalog::DBDateTime DateOf(const MetadataValue& value) {
  FILETIME time{};
  value.GetDateTime(time);  // an unset date clears the column
  return catalog::DBDateTime(time);
}

std::string TextOf(const MetadataValue& value) {
  std::string text;
  if (!value.GetString(text)) value.FormatExifValue(text);
  return value.IsSet() ? text : std::string();
}

// The format key an image-type item stands for (its key is the key in decimal).
bool FormatKeyOf(const catalog::CDBLookupListItemRec& item, std::uint32_t& key) {
  const char* first = item.key.data();
  const char* last = first + item.key.size();
  auto [end, error] = std::from_chars(first, last, key);
  return error == std::errc() && end == last;
}

template <class T>
T* TypedValue(catalog::FieldValueSet& set, std::int64_t fieldId) {
  catalog::FieldValue* held = set.Lookup(fieldId);
  if (!held) {
    auto made = std::make_unique<T>(fieldId);
    T* raw = made.get();
    set.Add(std::move(made));
    return raw;
  }
  return dynamic_cast<T*>(held);  // null for a value of another kind under the same id
}

}  // namespace

ImageMetadataWriter& ImageMetadataWriterSlot() {
  static ImageMetadataWriter writer;
  return writer;
}

bool CDirEntry::SetFieldValue(int group, int code, const MetadataValue& value, int mode) {
  if (mode < 0 || mode > kModeReload) return false;
  if (IsReadOnlyBuiltIn(code)) return true;
  if (IsBuiltInColumn(code)) return SetColumnField(code, value, mode);

  if (IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->SetFieldValue(group, code, value, mode);
  }
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field = manager ? manager->GetField(group, code) : nullptr;
  if (!field || field->fieldSetFieldId == 0) return false;

  // A value of a group kept in the image file goes into the file first; a file that cannot
  // be written keeps the record as it was, so catalog and file never disagree.
  if (mode == kModeCatalogOrFile && ItemMetadata::IsFixedField(group)) {
    if (const ImageMetadataWriter& writer = ImageMetadataWriterSlot())
      if (!writer(GetPath(), code, value, manager)) return false;
  }

  // Items typed as text are not in their list yet: they join it first, so the record stores
  // the ids the catalog gave them and never an id of 0 or of the list itself.
  LookupListValue items;
  const bool isList = field->type == kMetaCachedList || field->type == kMetaList;
  if (isList && value.GetList(items) && !manager->AddNewListItems(items)) return false;

  std::lock_guard lock(recordLock_);
  if (!asset_->fieldValues) asset_->fieldValues = std::make_unique<catalog::FieldValueSet>();
  catalog::FieldValueSet& set = *asset_->fieldValues;
  const std::int64_t id = field->fieldSetFieldId;
  switch (field->type) {
    case kMetaInt: {
      auto* held = TypedValue<catalog::FieldValueInt>(set, id);
      if (!held) return false;
      held->SetValue(IntOf(value));
      break;
    }
    case kMetaReal: {
      auto* held = TypedValue<catalog::FieldValueDouble>(set, id);
      if (!held) return false;
      held->SetValue(NumberOf(value));
      break;
    }
    case kMetaBool: {
      auto* held = TypedValue<catalog::FieldValueBool>(set, id);
      if (!held) return false;
      held->SetValue(NumberOf(value) != 0 ? 1 : 0);
      break;
    }
    case kMetaDateTime: {
      auto* held = TypedValue<catalog::FieldValueDateTime>(set, id);
      if (!held) return false;
      held->SetValue(DateOf(value));
      break;
    }
    case kMetaText: {
      auto* held = TypedValue<catalog::FieldValueString>(set, id);
      if (!held) return false;
      held->SetValue(std::string_view(TextOf(value)));
      break;
    }
    case kMetaLongText: {
      auto* held = TypedValue<catalog::FieldValueMemo>(set, id);
      if (!held) return false;
      held->SetValue(std::string_view(TextOf(value)));
      break;
    }
    case kMetaCachedList: {
      auto* held = TypedValue<catalog::FieldValueID>(set, id);
      if (!held) return false;
      held->SetValue(items.empty() ? 0 : items.front().id);
      break;
    }
    case kMetaList: {
      auto* held = TypedValue<catalog::FieldValueIDList>(set, id);
      if (!held) return false;
      catalog::CDBIDVector ids;
      for (const auto& item : items) ids.Add(item.id);
      held->SetValue(ids);
      break;
    }
    case kMetaRational: {
      auto* held = TypedValue<catalog::FieldValueRational>(set, id);
      if (!held) return false;
      MetadataRational r;
      value.GetRational(r);
      held->SetNumerator(r.numerator);
      held->SetDenominator(r.denominator);  // a zero denominator keeps the one held
      break;
    }
    default:
      return true;  // kinds the record does not store
  }
  if (mode != kModeReload && !IsExcluded() && asset_->id != 0) UpdateAssetRecord(false);
  return true;
}

bool CDirEntry::SetColumnField(int code, const MetadataValue& value, int mode) {
  switch (code) {
    case kReadOnly:
      SetReadOnly(NumberOf(value) != 0, mode);
      return true;
    case kHidden:
      SetHidden(NumberOf(value) != 0, mode);
      return true;
    case kImageType: {
      LookupListValue items;
      if (!value.GetList(items) || items.empty()) return true;
      // The list's item stands for a format; the item record keeps the format's own item.
      ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
      catalog::CDBLookupListItemRec item = items.front();
      if (manager) manager->FindImageTypeItem(item.id, item);
      std::uint32_t key = 0;
      if (FormatKeyOf(item, key)) SetImageType(key, mode);
      return true;
    }
    default:
      break;
  }
  // Catalog fields of the user: an item left out of the catalog keeps none of them.
  const bool userField = code == kAuthor || code == kCaption || code == kNotes || code == kRating;
  if (userField && IsExcluded()) return true;

  std::lock_guard lock(recordLock_);
  catalog::CDBAssetRec& rec = *asset_;
  std::uint32_t column = 0;
  switch (code) {
    case kFileSize:
      rec.size = NumberOf(value);
      column = mask::kAssetMaskSize;
      fileSizeText_.clear();
      break;
    case kModified:
      rec.ftModified = DateOf(value);
      column = mask::kAssetMaskFtModified;
      break;
    case kCreated:
      rec.ftCreated = DateOf(value);
      column = mask::kAssetMaskFtCreated;
      break;
    case kAccessed:
      rec.ftAccessed = DateOf(value);
      column = mask::kAssetMaskFtAccessed;
      break;
    case kCatalogDate:
      rec.zavDate = DateOf(value);
      column = mask::kAssetMaskZavDate;
      break;
    case kExifDate:
      rec.exifDate = DateOf(value);
      column = mask::kAssetMaskExifDate;
      break;
    case kAuthor:
      rec.author = TextOf(value);
      column = mask::kAssetMaskAuthor;
      break;
    case kCaption:
      rec.caption = TextOf(value);
      column = mask::kAssetMaskCaption;
      break;
    case kNotes:
      rec.notes = TextOf(value);
      column = mask::kAssetMaskNotes;
      break;
    case kRating:
      rec.rating = IntOf(value);
      column = mask::kAssetMaskRating;
      break;
    case kBitDepth:
      rec.bpp = IntOf(value);
      column = mask::kAssetMaskBpp;
      break;
    case kAttributes:
      rec.attrs = IntOf(value);
      column = mask::kAssetMaskAttrs;
      break;
    case kHeight:
      rec.height = IntOf(value);
      column = mask::kAssetMaskHeight;
      break;
    case kPageCount:
      rec.numPages = IntOf(value);
      column = mask::kAssetMaskNumPages;
      break;
    case kWidth:
      rec.width = IntOf(value);
      column = mask::kAssetMaskWidth;
      break;
    default:
      return false;
  }
  if (column & (mask::kAssetMaskWidth | mask::kAssetMaskHeight | mask::kAssetMaskBpp |
                mask::kAssetMaskNumPages)) {
    dimensionsText_.clear();
    pixelSizeText_.clear();
    uncompressedSizeText_.clear();
  }
  MarkColumns(column);
  if (mode == kModeReload || IsExcluded()) return true;
  // Rating a file catalogues it; the other columns are written only for a catalogued file.
  WriteAssetRecord(code == kRating);
  return true;
}
