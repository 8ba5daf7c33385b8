// How an item reads and writes one client field of the metadata model: the columns it
// carries itself through their own getters and setters, every other field as a field value
// of the record; and its catalog fields of the user (caption, author, notes, rating,
// categories, the categorised and annotated flags).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "catalog/storage/field_value.h"
#include "foundation/util/format_helpers.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/image_metadata_io.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "plugins/image/image.h"

using namespace model_detail;
namespace mask = catalog;

namespace {

// Client field codes the item carries as its own columns.
enum BuiltInCode : int {
  kDisplayName = 4,
  kBaseName = 5,
  kFolderPath = 6,
  kTypeName = 7,
  kFileSize = 8,
  kFileSizeText = 9,
  kModified = 10,
  kCreated = 11,
  kAccessed = 12,
  kReadOnly = 13,
  kHidden = 14,
  kHasAudio = 15,
  kAuthor = 17,
  kCatalogDate = 18,
  kCaption = 19,
  kNotes = 20,
  kRating = 21,
  // Not a column, although its number lies among them: IsBuiltInCode leaves it out and its value
  // lives in the record's field set. SetFieldValue uses the name to refresh the overlay mark.
  kKeywords = 22,
  kCategories = 23,
  kBitDepth = 24,
  kAttributes = 25,
  kHeight = 26,
  kPageCount = 27,
  kImageType = 28,
  kWidth = 29,
  kUncompressedSizeText = 30,
  kDimensionsText = 31,
  kOrientationText = 32,
  kPixelSizeText = 33,
  kExifDate = 61,
};

// Codes 142 to 165 are fields of media files; every other code from 34 up a field of formats
// that carry EXIF data.
constexpr int kFirstFileField = 34;
constexpr int kFirstMediaField = 142;
constexpr int kLastMediaField = 165;

// The codes the item answers itself: 4 to 33 but for two field-set fields, and the EXIF date.
bool IsBuiltInCode(int code) {
  // Codes 16 and 22 sit inside the range but are stored as field-set values. Answering true for
  // them would send GetFieldValue to GetColumnField, which has no case for either.
  return (code >= kDisplayName && code <= kPixelSizeText && code != 16 && code != kKeywords) ||
         code == kExifDate;
}

// Dates of these columns are kept in UTC; a value carries the wall-clock time people read.
bool IsUtcColumn(int code) {
  // The EXIF date is left out on purpose of the conversion: it is stored and shown as it stands.
  // The utc arguments in SetColumnField must agree with this list, or a date would shift each time
  // it is read and written back.
  return code == kModified || code == kCreated || code == kAccessed || code == kCatalogDate;
}

// Codes shown but never written: names, paths, texts worked out from other columns, and the
// categories (written through the category manager).
bool IsReadOnlyBuiltIn(int code) {
  // 4 to 7 are the names and the folder path, 9 the file size text, 23 the categories and 30 to 33
  // the four texts made from the dimensions.
  return (code >= 4 && code <= 7) || code == 9 || code == 23 || (code >= 30 && code <= 33);
}

// The writable columns. This list and the cases of SetColumnField go together: a code added here
// alone would end in that method's default and answer false.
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
  // Written as a difference because 2147483648 does not fit an int, so the lowest value cannot be
  // spelled as one negated int literal.
  if (d <= -2147483648.0) return -2147483647 - 1;
  // The fraction is cut off towards zero: 2.9 is stored as 2 and -2.9 as -2.
  return std::int32_t(d);
}

catalog::DBDateTime DateOf(const MetadataValue& value, bool utc) {
  FILETIME time{};
  value.GetDateTime(time);  // an unset date clears the column
  FILETIME stored = time;
  // A time of 0 means unset and must not be shifted by the time zone, or it would turn into a real
  // date. If the conversion fails, the time is stored unconverted rather than lost.
  if (utc && time.Value() != 0 && !platform::LocalFileTimeToFileTime(&time, &stored)) stored = time;
  return catalog::DBDateTime(stored);
}

// A value of the field's own kind: a field the catalog has not typed is text and takes the
// number or date as it is shown.
void PutNumber(MetadataValue& out, const MetadataField* field, double value) {
  // The field's type picks the form, so the same column can reach the caller as a real, an integer
  // or a text. Numbers are clamped before each integer conversion, because converting a double out
  // of range is undefined.
  switch (field->type) {
    case kMetaReal:
      out = MetadataValue(value, field);
      break;
    case kMetaInt:
    case kMetaBool:
      out = MetadataValue(std::int32_t(std::clamp(value, -2147483648.0, 2147483647.0)), field);
      break;
    default:
      // Text shows whole numbers only: 1234.9 becomes 1234, grouped as the locale does it.
      out = MetadataValue(
          foundation::FormatNumber64(std::int64_t(std::clamp(value, -9.2e18, 9.2e18))), field);
      break;
  }
}

void PutDate(MetadataValue& out, const MetadataField* field, const catalog::DBDateTime& date,
             bool utc) {
  // The reverse of DateOf: a stored UTC time becomes local time. An unset date stays 0, and a
  // failed conversion shows the stored time as it is.
  FILETIME shown = date.ToFileTime();
  if (utc && shown.Value() != 0) {
    const FILETIME stored = shown;
    if (!platform::FileTimeToLocalFileTime(&stored, &shown)) shown = stored;
  }
  SYSTEMTIME time{};
  // A field that is not typed as a date gets the formatted text, or an empty string when the date
  // is unset or cannot be broken into its parts.
  if (field->type == kMetaDateTime)
    out = MetadataValue(shown, field);
  else if (shown.Value() != 0 && platform::FileTimeToSystemTime(&shown, &time))
    out = MetadataValue(foundation::FormatDateTime(time, true, true), field);
  else
    out = MetadataValue(std::string(), field);
}

std::string TextOf(const MetadataValue& value) {
  std::string text;
  // Values that are not strings are formatted as they would be shown. Whatever the formatter makes
  // of an unset value is thrown away on the next line.
  if (!value.GetString(text)) value.FormatExifValue(text);
  return value.IsSet() ? text : std::string();
}

// The format key an image-type item stands for (its key is the key in decimal).
bool FormatKeyOf(const catalog::CDBLookupListItemRec& item, std::uint32_t& key) {
  const char* first = item.key.data();
  const char* last = first + item.key.size();
  auto [end, error] = std::from_chars(first, last, key);
  // The whole key has to be digits: "12" is accepted, while "12a" stops early and fails, as does
  // an empty key. key may have been written even then, so it counts only when the answer is true.
  return error == std::errc() && end == last;
}

template <class T>
T* TypedValue(catalog::FieldValueSet& set, std::int64_t fieldId) {
  // Finds the value stored under the id or adds an empty one of kind T. The set owns the value;
  // the pointer returned is only borrowed and is used while recordLock_ is held.
  catalog::FieldValue* held = set.Lookup(fieldId);
  if (!held) {
    auto made = std::make_unique<T>(fieldId);
    // Taken before the unique_ptr is moved into the set, since made is null afterwards.
    T* raw = made.get();
    set.Add(std::move(made));
    return raw;
  }
  return dynamic_cast<T*>(held);  // null for a value of another kind under the same id
}

}  // namespace

ImageMetadataWriter& ImageMetadataWriterSlot() {
  // Created on first use, so code that installs a writer during start-up does not depend on the
  // order in which source files are initialised. Until one is installed the slot is empty, and
  // callers test it before calling.
  static ImageMetadataWriter writer;
  return writer;
}

ImageMetadataReader& ImageMetadataReaderSlot() {
  static ImageMetadataReader reader;
  return reader;
}

bool CDirEntry::SetFieldValue(int group, int code, const MetadataValue& value, int mode) {
  if (mode < 0 || mode > kModeReload) return false;
  // Writing a read-only code is accepted and ignored, so a caller that stores a whole set of
  // fields is not stopped by it.
  if (IsReadOnlyBuiltIn(code)) return true;
  // Columns leave before the shortcut test below; setters such as SetExifTime and SetWidth pass a
  // shortcut on by themselves.
  if (IsBuiltInColumn(code)) return SetColumnField(code, value, mode);

  if (IsShortcut()) {
    // The counted pointer keeps the target alive during the call. A shortcut without a target
    // answers false.
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->SetFieldValue(group, code, value, mode);
  }
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field = manager ? manager->GetField(group, code) : nullptr;
  // An id of 0 means that the field has no place in the field set, so there is nothing to store
  // the value under.
  if (!field || field->fieldSetFieldId == 0) return false;

  // A value of a group kept in the image file goes into the file first; a file that cannot
  // be written keeps the record as it was, so catalog and file never disagree.
  if (mode == kModeCatalogOrFile && ItemMetadata::IsFixedField(group)) {
    if (const ImageMetadataWriter& writer = ImageMetadataWriterSlot()) {
      // Runs before recordLock_ is taken; the lock is needed only to drop the cached image
      // afterwards.
      if (!writer(GetPath(), code, value, manager)) return false;
      // The file changed under the image the item keeps: its metadata is read afresh.
      std::lock_guard lock(recordLock_);
      cachedImage_.reset();
    }
  }

  // Items typed as text are not in their list yet: they join it first, so the record stores
  // the ids the catalog gave them and never an id of 0 or of the list itself.
  LookupListValue items;
  const bool isList = field->type == kMetaCachedList || field->type == kMetaList;
  // If the value holds no list, items stays empty and the field is cleared further down. New items
  // must get their ids here, before the switch copies those ids into the record.
  if (isList && value.GetList(items) && !manager->AddNewListItems(items)) return false;

  std::lock_guard lock(recordLock_);
  if (!asset_->fieldValues) asset_->fieldValues = std::make_unique<catalog::FieldValueSet>();
  catalog::FieldValueSet& set = *asset_->fieldValues;
  const std::int64_t id = field->fieldSetFieldId;
  // Each case asks for the value class that fits the field's type. If another kind is already
  // stored under the id, TypedValue gives null and the call fails without changing that value.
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
      // Any number other than 0 is stored as 1, so 0.5 counts as true as well.
      held->SetValue(NumberOf(value) != 0 ? 1 : 0);
      break;
    }
    case kMetaDateTime: {
      auto* held = TypedValue<catalog::FieldValueDateTime>(set, id);
      if (!held) return false;
      // Dates in the field set are stored as given, without the UTC conversion that the file time
      // columns get.
      held->SetValue(DateOf(value, false));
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
      // This type holds a single item: the first of the list is kept and the others are dropped.
      // An id of 0 stands for no item, and AnswerFieldSetValue reads it back as an empty list.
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
  // The catalog is updated only for an item that already has a row and is not excluded. Otherwise
  // the value stays in the record in memory, and the call still succeeds.
  if (mode != kModeReload && !IsExcluded() && asset_->id != 0) {
    UpdateAssetRecord(false);
    // Keywords feed the metadata overlay's mark.
    if (code == kKeywords) RefreshAnnotatedForOverlay();
  }
  return true;
}

// Turns the general value into the type each setter takes. Only the EXIF date passes its setter's
// own answer on; the other handled codes answer true once the setter has been called.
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
      // A value without an item leaves the image type as it is and is not treated as an error.
      if (!value.GetList(items) || items.empty()) return true;
      // The list's item stands for a format; the item record keeps the format's own item.
      ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
      catalog::CDBLookupListItemRec item = items.front();
      if (manager) manager->FindImageTypeItem(item.id, item);
      std::uint32_t key = 0;
      // An item whose key is not a plain decimal number names no format, so the type stays
      // unchanged.
      if (FormatKeyOf(item, key)) SetImageType(key, mode);
      return true;
    }
    case kFileSize:
      SetFileSize(NumberOf(value), mode);
      return true;
    case kModified:
      SetModifiedTime(DateOf(value, true), mode);
      return true;
    case kCreated:
      SetCreatedTime(DateOf(value, true), mode);
      return true;
    case kAccessed:
      SetAccessedTime(DateOf(value, true), mode);
      return true;
    case kCatalogDate:
      SetDatabaseTime(DateOf(value, true), mode);
      return true;
    case kExifDate:
      return SetExifTime(DateOf(value, false), mode);
    case kAuthor:
      SetAuthor(TextOf(value), mode);
      return true;
    case kCaption:
      SetCaption(TextOf(value), mode);
      return true;
    case kNotes:
      SetNotes(TextOf(value), mode);
      return true;
    case kRating:
      SetRating(IntOf(value), mode);
      return true;
    case kBitDepth:
      SetBitDepth(IntOf(value), mode);
      return true;
    case kAttributes:
      SetAttributes(IntOf(value), mode);
      return true;
    case kHeight:
      SetHeight(IntOf(value), mode);
      return true;
    case kPageCount:
      SetPageCount(IntOf(value), mode);
      return true;
    case kWidth:
      SetWidth(IntOf(value), mode);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- reading fields

bool CDirEntry::GetFieldValue(int group, int code, MetadataValue& out, int mode) {
  // An empty result means that the code is not a built-in one. A result of false means that it is,
  // but could not be read, and that ends the search here.
  if (auto builtIn = GetColumnField(group, code, out, mode)) return *builtIn;
  if (auto r = OnShortcutTarget(
          *this, [&](CDirEntry& t) { return t.GetFieldValue(group, code, out, mode); }))
    return *r;
  // Codes below this limit that reach this point, such as 16 and 22, do not depend on the file
  // format and skip the check.
  if (code >= kFirstFileField) {
    // Only formats that carry such fields have them: media fields the media decoder's,
    // every other one the formats with EXIF data and the file types given its groups.
    bool carries = false;
    if (code >= kFirstMediaField && code <= kLastMediaField) {
      if (!IsMediaPluginFormat(carries, mode) || !carries) return false;
    } else if (!(IsExifFormat(carries, mode) && carries) && !IsMetadataType()) {
      return false;
    }
  }
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field = manager ? manager->GetField(group, code) : nullptr;
  if (!field || field->fieldSetFieldId == 0) return false;
  // From here the mode decides between the held value, the catalog and the file.
  return GetFieldSetValue(out, group, code, field->fieldSetFieldId, mode);
}

std::optional<bool> CDirEntry::GetColumnField(int group, int code, MetadataValue& out, int mode) {
  // nullopt tells GetFieldValue to go on with the field set; from here on the answer is always a
  // definite true or false.
  if (!IsBuiltInCode(code)) return std::nullopt;
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field = manager ? manager->GetField(group, code) : nullptr;
  if (!field) return false;
  // This helper and the ones after it write out only on success, so a failed read leaves the
  // caller's value untouched.
  auto text = [&](bool ok, const std::string& value) {
    if (ok) out = MetadataValue(value, field);
    return ok;
  };
  auto number = [&](bool ok, double value) {
    if (ok) PutNumber(out, field, value);
    return ok;
  };
  auto date = [&](bool (CDirEntry::*get)(catalog::DBDateTime&, int)) {
    catalog::DBDateTime value;
    const bool ok = (this->*get)(value, mode);
    // The column getters return dates as stored; IsUtcColumn decides which of them are turned into
    // local time here.
    if (ok) PutDate(out, field, value, IsUtcColumn(code));
    return ok;
  };
  auto dimension = [&](bool (CDirEntry::*get)(std::int32_t&, int)) {
    std::int32_t value = 0;
    // Takes a pointer to the getter, so the five picture numbers share one path and a shortcut is
    // still resolved inside the getter.
    const bool ok = (this->*get)(value, mode);
    return number(ok, value);
  };
  auto shownText = [&](bool (CDirEntry::*get)(std::string&, int)) {
    std::string value;
    const bool ok = (this->*get)(value, mode);
    return text(ok, value);
  };
  switch (code) {
    case kDisplayName:
      return text(true, GetDisplayName());
    case kBaseName: {
      const std::string name = GetName();
      const std::size_t dot = name.rfind('.');
      // Cuts at the last dot: "a.tar.gz" gives "a.tar". A name whose only dot comes first, such as
      // ".profile", stays whole instead of becoming empty.
      return text(true, dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
    }
    case kFolderPath:
      return text(true, GetFolderPath());
    case kTypeName:
      return text(true, GetTypeName());
    case kFileSize: {
      double size = 0;
      const bool ok = GetFileSize(size, mode);
      return number(ok, size);
    }
    case kFileSizeText:
      return shownText(&CDirEntry::GetFileSizeText);
    case kModified:
      return date(&CDirEntry::GetModifiedTime);
    case kCreated:
      return date(&CDirEntry::GetCreatedTime);
    case kAccessed:
      return date(&CDirEntry::GetAccessedTime);
    case kReadOnly:
      return number(true, IsReadOnly() ? 1 : 0);
    case kHidden:
      return number(true, IsHidden() ? 1 : 0);
    case kHasAudio:
      return number(true, HasAudio(false) ? 1 : 0);
    case kAuthor:
      // The getters of the user's texts report no failure, so a missing author arrives as an empty
      // text with the answer true. Caption, notes and rating behave alike.
      return text(true, GetAuthor(mode));
    case kCatalogDate:
      return date(&CDirEntry::GetDatabaseTime);
    case kCaption:
      return text(true, GetCaption(mode));
    case kNotes:
      return text(true, GetNotes(mode));
    case kRating:
      return number(true, GetRating(mode));
    case kCategories:
      return shownText(&CDirEntry::GetCategoriesText);
    case kBitDepth:
      return dimension(&CDirEntry::GetBitDepth);
    case kAttributes:
      return dimension(&CDirEntry::GetImageAttributes);
    case kHeight:
      return dimension(&CDirEntry::GetHeight);
    case kPageCount:
      return dimension(&CDirEntry::GetPageCount);
    case kImageType: {
      catalog::CDBLookupListItemRec item;
      // One call settles the type and fills the list item that describes it; without a type there
      // is no item to show.
      if (!EnsureImageType(mode, &item)) return false;
      out = MetadataValue(LookupListValue{item}, field);
      return true;
    }
    case kWidth:
      return dimension(&CDirEntry::GetWidth);
    case kUncompressedSizeText:
      return shownText(&CDirEntry::GetUncompressedSizeText);
    case kDimensionsText:
      return shownText(&CDirEntry::GetDimensionsText);
    case kOrientationText:
      return shownText(&CDirEntry::GetOrientationText);
    case kPixelSizeText:
      return shownText(&CDirEntry::GetPixelSizeText);
    case kExifDate:
      return date(&CDirEntry::GetExifTime);
    default:
      return false;
  }
}

// Gives a field as a plain number from what is already held, without loading from the catalog or
// the file. An answer of 0 can therefore also mean that the value is not known.
std::int32_t CDirEntry::GetFieldInt(int field) {
  // The hidden fields 0 to 3 name record columns: folder, file type, stored order, CRC.
  if (field >= 0 && field <= 3) {
    std::int64_t value = 0;
    ReadRecord([&](const catalog::CDBAssetRec& rec) {
      static constexpr std::uint32_t kColumns[] = {mask::kAssetMaskFolderId,
                                                   mask::kAssetMaskFileTypeId,
                                                   mask::kAssetMaskSortOrder, mask::kAssetMaskCrc};
      // A column that was not loaded leaves the result at 0 instead of handing out a meaningless
      // default.
      if (!(rec.columnMask & kColumns[field])) return;
      // The same order as kColumns, because field indexes both arrays. A new entry has to go into
      // the same place in each.
      const std::int64_t values[] = {rec.folderId, rec.fileTypeId, rec.sortOrder, rec.crc};
      value = values[field];
    });
    // Values wider than 32 bits are held at the edge: an id of 3000000000 comes back as
    // 2147483647.
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  }
  MetadataValue value;
  if (!GetFieldValue(1, field, value, kModeHeld)) return 0;
  std::int32_t number = 0;
  if (value.GetInt(number)) return number;
  double real = 0;
  // Infinity and NaN answer 0. Clamping does not remove a NaN, and converting one to an integer is
  // undefined.
  if (value.GetReal(real) && std::isfinite(real))
    return std::int32_t(std::clamp(real, double(INT32_MIN), double(INT32_MAX)));
  return 0;
}

// Takes no lock itself, so the caller must hold recordLock_. It creates the set when missing, but
// a new value only with add. The set owns what is returned.
catalog::FieldValue* CDirEntry::FieldSetSlot(std::int64_t fieldId, int kind, bool add) {
  if (!asset_->fieldValues) asset_->fieldValues = std::make_unique<catalog::FieldValueSet>();
  catalog::FieldValue* value = asset_->fieldValues->Lookup(fieldId);
  if (!value && add) {
    std::unique_ptr<catalog::FieldValue> made = catalog::FieldValue::Create(kind, fieldId);
    // No value can be made for this kind, so nothing is added and the caller sees null.
    if (!made) return nullptr;
    value = made.get();
    asset_->fieldValues->Add(std::move(made));
  }
  return value;
}

bool CDirEntry::GetFieldSetValue(MetadataValue& out, int group, int code, std::int64_t fieldId,
                                 int mode) {
  // The range is checked here as well, because the default branch below treats any mode it does
  // not name as a request to read the file.
  if (mode < 0 || mode > kModeFileOnly) return false;
  if (auto r = OnShortcutTarget(
          *this, [&](CDirEntry& t) { return t.GetFieldSetValue(out, group, code, fieldId, mode); }))
    return *r;
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field = manager ? manager->GetField(group, code) : nullptr;
  if (!field) return false;
  std::lock_guard lock(recordLock_);
  // Noted before anything is fetched, because fetch adds an empty slot. Afterwards a slot alone
  // would no longer show that the item had a value.
  const bool existed = FieldSetSlot(fieldId, field->type, false) != nullptr;
  // The slot is looked up again on each use instead of being kept as a pointer, so one added by
  // fetch or by the file read is found.
  auto held = [&] { return FieldSetSlot(fieldId, field->type, false); };
  auto inStep = [&] {
    const catalog::FieldValue* v = held();
    return v && v->GetStorageState() == catalog::kValueInStep;
  };
  // Adds the value when it is missing and asks the catalog for it.
  auto fetch = [&] {
    if (!FieldSetSlot(fieldId, field->type, true)) return false;
    // For an excluded item the slot is added but the catalog is not asked.
    if (!IsExcluded()) LoadFieldValue(fieldId);
    return true;
  };
  auto answer = [&] {
    const catalog::FieldValue* v = held();
    return v && AnswerFieldSetValue(*v, out, group, code, field);
  };
  bool readFile = false;
  switch (mode) {
    case kModeCatalogOrFile:
      if (!existed) fetch();
      // Only a value whose state says that it matches the catalog settles the question here; an
      // empty slot that fetch has just added does not.
      if (inStep()) return answer();
      if (code >= kFirstFileField) {
        // A file whose metadata was scanned once is not opened again for a field it lacks.
        if (!(asset_->columnMask & catalog::kAssetMaskHasExifScan) && !IsExcluded())
          LoadColumns(catalog::kAssetMaskHasExifScan);
        // After a recorded scan the file is not opened. The answer is the value held before this
        // call, or false if there was none.
        if (asset_->hasExifScan != 0) return existed && answer();
      }
      readFile = true;
      break;
    case kModeCatalogOnly:
      // A value already in the record is answered whatever its storage state, so a change not yet
      // written is seen too.
      if (existed) return answer();
      if (IsExcluded()) return false;
      fetch();
      // The state has to be tested, since the slot exists after fetch even when the catalog had
      // nothing to put in it.
      return inStep() && answer();
    case kModeReload:
      if (IsExcluded()) return false;
      fetch();
      return inStep() && answer();
    case kModeHeld:
      return existed && answer();
    default:
      readFile = true;
      break;
  }
  // The reader has to leave the value in this item's record, because answer() below takes it from
  // there and not from the read.
  if (!readFile || !ReadFieldFromFile(group, code)) return false;
  const bool answered = answer();
  if (mode == kModeFileAndWrite && !IsExcluded()) UpdateAssetRecord(false);
  return answered;
}

bool CDirEntry::AnswerFieldSetValue(const catalog::FieldValue& value, MetadataValue& out, int group,
                                    int code, const MetadataField* field) {
  // The value's own kind, not the field's declared type, picks the branch. That is what makes the
  // static casts valid: the kind fixes the class.
  switch (value.GetKind()) {
    case catalog::kFieldInt:
      out = MetadataValue(static_cast<const catalog::FieldValueInt&>(value).GetValue(), field);
      return true;
    case catalog::kFieldBool:
      out = MetadataValue(
          std::int32_t(static_cast<const catalog::FieldValueBool&>(value).GetValue()), field);
      return true;
    case catalog::kFieldDouble:
      out = MetadataValue(static_cast<const catalog::FieldValueDouble&>(value).GetValue(), field);
      return true;
    case catalog::kFieldRational: {
      const auto& r = static_cast<const catalog::FieldValueRational&>(value);
      MetadataValue made;
      // If the fraction is refused the answer is false. It is built in a separate value first, so
      // out stays unchanged in that case.
      if (!made.SetRational(field, {r.GetNumerator(), r.GetDenominator()})) return false;
      out = made;
      return true;
    }
    case catalog::kFieldDateTime:
      out = MetadataValue(
          static_cast<const catalog::FieldValueDateTime&>(value).Value().ToFileTime(), field);
      return true;
    case catalog::kFieldString:
    case catalog::kFieldMemo:
      out = MetadataValue(static_cast<const catalog::FieldValueText&>(value).GetValue(), field);
      return true;
    case catalog::kFieldID: {
      const std::int64_t id = static_cast<const catalog::FieldValueID&>(value).GetValue();
      catalog::CDBIDVector ids;
      if (id != 0) ids.Add(id);
      // An id of 0 means that no item is chosen. The field then answers with an empty list, which
      // counts as a valid value.
      if (ids.GetCount() == 0) {
        out = MetadataValue(LookupListValue{}, field);
        return true;
      }
      return FillListValue(ids, out, group, code);
    }
    case catalog::kFieldIDList:
      return FillListValue(static_cast<const catalog::FieldValueIDList&>(value).Ids(), out, group,
                           code);
    default:
      return false;
  }
}

bool CDirEntry::FillListValue(const catalog::CDBIDVector& ids, MetadataValue& out, int group,
                              int code) {
  // No ids still means success, but out is left just as the caller passed it.
  if (ids.GetCount() == 0) return true;
  ItemMetadata* manager = hub_ ? hub_->GetMetadataManager() : nullptr;
  const MetadataField* field = manager ? manager->GetField(group, code) : nullptr;
  if (!field) return false;
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  LookupListValue items;
  // Ids that neither the field nor the catalog knows are left out, and the rest keep their order:
  // 5, 9, 12 with 9 unknown gives the items 5 and 12.
  for (std::int64_t id : ids.Ids()) {
    catalog::CDBLookupListItemRec item;
    // A list the field caches answers without the catalog.
    if (field->FindLookupItemById(id, item) || (session && session->GetLookupListItem(id, item)))
      items.push_back(std::move(item));
  }
  out = MetadataValue(items, field);
  return true;
}

bool CDirEntry::ReadFieldFromFile(int group, int code) {
  const ImageMetadataReader& reader = ImageMetadataReaderSlot();
  if (!reader || !hub_ || !IsImage()) return false;
  DirEntryRefCountPtr self;
  // The reader needs a counted pointer to this very item. If the hub returns another object for
  // the path, the value would land in that one, so the call fails instead.
  if (!hub_->GetItem(self, GetPath(), nullptr, nullptr, false, nullptr) || self.get() != this)
    return false;
  std::lock_guard lock(recordLock_);
  plugins::Image* image = OpenCachedImage();
  if (!image) return false;
  // The image is shared and may have been left on another page; fields are read from the first
  // one.
  image->SetCurrentPage(0);
  return reader(image, self, group, code, hub_->GetMetadataManager());
}

// ---------------------------------------------------------------- catalog fields of the user

std::string CDirEntry::GetUserText(std::uint32_t column,
                                   std::string catalog::CDBAssetFields::*member, int mode) {
  std::lock_guard lock(recordLock_);
  const bool loaded = asset_->columnMask & column;
  // The same rule as in GetDatabaseTime: a reload always asks, modes 0 and 1 ask for a column not
  // yet loaded, and the others use the held text.
  const bool fetch = mode == kModeReload || ((mode == 0 || mode == 1) && !loaded);
  if (fetch && !IsExcluded()) {
    std::uint32_t m = column;
    LoadDatabaseFields(nullptr, 0, m);
  }
  // The copy is made while the lock is still held, so another thread cannot change the string
  // during it.
  return asset_.get()->*member;
}

std::string CDirEntry::GetCaption(int mode) {
  std::string text;
  // The text travels through the captured variable. The comma expression only supplies the true
  // that marks the target as having answered, so an empty caption on the target is returned as
  // well.
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return text = t.GetCaption(mode), true; }))
    return text;
  return GetUserText(mask::kAssetMaskCaption, &catalog::CDBAssetFields::caption, mode);
}

std::string CDirEntry::GetAuthor(int mode) {
  std::string text;
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return text = t.GetAuthor(mode), true; }))
    return text;
  return GetUserText(mask::kAssetMaskAuthor, &catalog::CDBAssetFields::author, mode);
}

std::string CDirEntry::GetNotes(int mode) {
  std::string text;
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return text = t.GetNotes(mode), true; }))
    return text;
  return GetUserText(mask::kAssetMaskNotes, &catalog::CDBAssetFields::notes, mode);
}

std::int32_t CDirEntry::GetRating(int mode) {
  std::int32_t rating = 0;
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return rating = t.GetRating(mode), true; }))
    return rating;
  std::lock_guard lock(recordLock_);
  const bool loaded = asset_->columnMask & mask::kAssetMaskRating;
  const bool fetch = mode == kModeReload || ((mode == 0 || mode == 1) && !loaded);
  // For an excluded item nothing is loaded, and the rating held in the record is returned.
  if (fetch && !IsExcluded()) LoadColumns(mask::kAssetMaskRating);
  return asset_->rating;
}

bool CDirEntry::HasRating() {
  // Asks the catalog at most; a rating of 0 or less counts as none.
  return GetRating(kModeCatalogOnly) > 0;
}

void CDirEntry::SetUserColumn(std::uint32_t column,
                              const std::function<void(catalog::CDBAssetRec&)>& store, int mode,
                              bool create) {
  // An excluded item or a mode out of range leaves the record alone, and since nothing is returned
  // the caller is not told.
  if (mode < 0 || mode > kModeReload || IsExcluded()) return;
  std::lock_guard lock(recordLock_);
  // The new value and its mark have to be in the record before WriteAssetRecord runs. With
  // kModeReload the change ends there, in memory.
  store(*asset_);
  MarkColumns(column);
  if (mode == kModeReload) return;
  WriteAssetRecord(create);
  // Comes after the write, so the reloaded mark reflects the text or rating just stored.
  RefreshAnnotatedForOverlay();
}

void CDirEntry::RefreshAnnotatedForOverlay() {
  // The reload is spared while no overlay shows the mark, and an item without a catalog row has
  // nothing to reload.
  if (hub_ && hub_->IsMetadataOverlayShown() && asset_->id != 0)
    LoadColumns(mask::kAssetMaskAnnotated);
}

void CDirEntry::SetCaption(const std::string& text, int mode) {
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SetCaption(text, mode), true; })) return;
  // Passes false for create, as the author and the notes do. SetRating is the one that passes
  // true.
  SetUserColumn(
      mask::kAssetMaskCaption, [&](catalog::CDBAssetRec& r) { r.caption = text; }, mode, false);
}

void CDirEntry::SetAuthor(const std::string& text, int mode) {
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SetAuthor(text, mode), true; })) return;
  SetUserColumn(
      mask::kAssetMaskAuthor, [&](catalog::CDBAssetRec& r) { r.author = text; }, mode, false);
}

void CDirEntry::SetNotes(const std::string& text, int mode) {
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SetNotes(text, mode), true; })) return;
  SetUserColumn(
      mask::kAssetMaskNotes, [&](catalog::CDBAssetRec& r) { r.notes = text; }, mode, false);
}

void CDirEntry::SetRating(std::int32_t value, int mode) {
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SetRating(value, mode), true; })) return;
  // Rating a file catalogues it.
  SetUserColumn(
      mask::kAssetMaskRating, [&](catalog::CDBAssetRec& r) { r.rating = value; }, mode, true);
}

bool CDirEntry::GetCategoriesText(std::string& out, int mode) {
  out.clear();
  if (auto r =
          OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetCategoriesText(out, mode); }))
    return *r;
  if (IsExcluded()) return false;
  std::vector<std::int64_t> ids;
  {
    std::lock_guard lock(recordLock_);
    std::optional<std::vector<std::int64_t>>& categoryIds = Held().categoryIds;
    const bool fetch = mode == kModeReload || ((mode == 0 || mode == 1) && !categoryIds);
    if (fetch) {
      // The old list is dropped before the catalog is asked. If that fails, the ids count as
      // unknown and the next call in mode 0 or 1 tries again.
      categoryIds.reset();
      const std::int64_t assetId = GetAssetId(kModeCatalogOnly);
      CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
      std::vector<std::int64_t> fetched;
      // An item without a catalog id, or a hub without a database, has no categories to look up
      // and answers false.
      if (assetId <= 0 || !session || !session->GetAssetCategoryIds(assetId, fetched)) return false;
      categoryIds = std::move(fetched);
    }
    // Reached in the modes that do not fetch. A list that is present but empty is different: it is
    // known to have no categories and gives an empty text with true.
    if (!categoryIds) return false;
    // Copied so that the lock can be released before the category tree is built and searched.
    ids = *categoryIds;
  }
  CCategoryManager* categories = hub_ ? hub_->GetCategoryManager() : nullptr;
  // The tree is built only when there are ids to name.
  CCategoryTree* tree = categories && !ids.empty() ? categories->BuildCategoryTree() : nullptr;
  for (std::int64_t id : ids) {
    // A category deleted from the tree meanwhile is left out, separator and all.
    const CCategoryTreeNode* node = tree ? tree->FindNode(tree->GetRootNode(), id, true) : nullptr;
    if (!node) continue;
    if (!out.empty()) out += ", ";
    out += CCategoryTree::GetNodeName(node);
  }
  return true;
}

std::int32_t CDirEntry::IsCategorized(bool refresh) {
  std::int32_t flag = 0;
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return flag = t.IsCategorized(refresh), true; }))
    return flag;
  std::lock_guard lock(recordLock_);
  // The flag is loaded once and then answered from the record; refresh forces another look at the
  // catalog.
  if (!(asset_->columnMask & mask::kAssetMaskCategorised) || refresh) {
    std::uint32_t m = mask::kAssetMaskCategorised;
    if (IsExcluded() || !LoadDatabaseFields(nullptr, 0, m)) {
      // No row to ask: not categorised, and not asked again until refreshed.
      asset_->categorised = false;
      asset_->MarkLoaded(mask::kAssetMaskCategorised);
    }
  }
  return asset_->categorised ? 1 : 0;
}

CDirEntry::OverlayMarks CDirEntry::GetHeldOverlayMarks() {
  // Collects the marks as they stand in the record and loads nothing, so columns not fetched yet
  // show their current defaults.
  OverlayMarks marks;
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return marks = t.GetHeldOverlayMarks(), true; }))
    return marks;
  // The embedded-audio bit of the image attribute word, read of images alone as the
  // attribute getter does.
  constexpr std::int32_t kEmbeddedAudio = 4;
  // Asked before the lock is taken, and used below to ignore the attribute word of items that are
  // not images.
  const bool image = IsImage();
  std::lock_guard lock(recordLock_);
  marks.categorised = asset_->categorised;
  marks.annotated = asset_->hasAnnotation;
  marks.rating = asset_->rating;
  marks.embeddedAudio = image && (asset_->attrs & kEmbeddedAudio) != 0;
  return marks;
}

std::int32_t CDirEntry::IsAnnotated() {
  std::int32_t flag = 0;
  if (OnShortcutTarget(*this, [&](CDirEntry& t) { return flag = t.IsAnnotated(), true; }))
    return flag;
  // An excluded item answers 0 at once, even if its record holds the flag. Unlike IsCategorized,
  // this leaves the column unmarked.
  if (IsExcluded()) return 0;
  std::lock_guard lock(recordLock_);
  if (!(asset_->columnMask & mask::kAssetMaskAnnotated)) LoadColumns(mask::kAssetMaskAnnotated);
  return asset_->hasAnnotation ? 1 : 0;
}
