#include "browse/metadata_import.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "browse/maker_note.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_tables.h"
#include "model/media_formats.h"
#include "platform/datetime.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"

namespace {

// The longest text a text field takes from one item, and an enumeration key.
constexpr size_t kTextBuffer = 10240;

void Write(const DirEntryRefCountPtr& item, int group, int code, const MetadataValue& value,
           int mode) {
  if (item) item->SetFieldValue(group, code, value, mode);
}

// The maker notes' values go into the maker's own group, found by the names the maker-note
// decoder gives them. True when the requested field was among them.
bool ImportMakerNote(plugins::Image& image, const plugins::Metadata& table,
                     const DirEntryRefCountPtr& item, CMetadataManager* manager, int group,
                     int code, int mode) {
  const plugins::MetadataBlockList* blocks = image.GetEmbeddedData(-1);
  const plugins::MetadataBlockList none(nullptr);
  std::vector<std::string> names, values;
  int kind = 0;
  if (!browse::DecodeMakerNote(table, blocks ? *blocks : none, names, values, &kind)) return false;
  if (kind < browse::kMakerCanon || kind > browse::kMakerFujifilm) return false;
  const auto rows = MakerNoteRows(Maker(kind - browse::kMakerCanon));
  bool answered = false;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    int fieldCode = 0;
    if (!CMetadataManager::FindMakerNoteField(rows.data(), int(rows.size()), names[i], fieldCode))
      continue;
    const MetadataField* field = manager ? manager->GetField(kind, fieldCode) : nullptr;
    if (!field) continue;
    Write(item, kind, fieldCode, MetadataValue(values[i], field), mode);
    if (kind == group && fieldCode == code) answered = true;
  }
  return answered;
}

// The text an edited value is written into the file as, by its field's type.
std::string TextForFile(const MetadataValue& value) {
  std::string text;
  switch (value.GetType()) {
    case kMetaDateTime: {
      FILETIME time{};
      SYSTEMTIME st{};
      if (value.GetDateTime(time) && (time.dwLowDateTime || time.dwHighDateTime) &&
          platform::FileTimeToSystemTime(&time, &st)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04hd:%02hd:%02hd %02hd:%02hd:%02hd", short(st.wYear),
                      short(st.wMonth), short(st.wDay), short(st.wHour), short(st.wMinute),
                      short(st.wSecond));
        text = buffer;
      }
      break;
    }
    case kMetaInt:
    case kMetaReal:
    case kMetaText:
    case kMetaLongText:
      value.FormatExifValue(text);
      break;
    default:
      break;
  }
  return text;
}

// The type a tag the file does not hold yet is written as; 0 for tags written only over an
// item the file already has.
std::uint16_t TypeOfNewItem(std::uint16_t tag) {
  switch (tag) {
    case 270:    // image description
    case 271:    // make
    case 272:    // model
    case 306:    // date and time
    case 315:    // artist
    case 33432:  // copyright
    case 36867:  // date taken
    case 36868:  // date digitised
      return PI_TYPE_ASCII;
    case plugins::kTagUserComment:
      return PI_TYPE_UNDEFINED;
    case 40962:  // pixel width
    case 40963:  // pixel height
      return PI_TYPE_LONG;
    default:
      return 0;
  }
}

// The file's item whose tag stands for the client code, or null.
const plugins::MetadataItem* ItemForCode(const plugins::Metadata* table, int code) {
  if (!table) return nullptr;
  for (const auto& item : table->items()) {
    int itemCode = 0;
    if (CMetadataManager::LookupExifTag(item->tag(), itemCode) && itemCode == code)
      return item.get();
  }
  return nullptr;
}

}  // namespace

void ImportItemValue(const plugins::MetadataItem& source, int group, int code,
                     const DirEntryRefCountPtr& item, const MetadataField* field, int mode) {
  if (!field) return;
  switch (field->type) {
    case kMetaInt:
    case kMetaBool: {
      std::int32_t v = 0;
      if (source.GetInt(v)) Write(item, group, code, MetadataValue(v, field), mode);
      break;
    }
    case kMetaReal: {
      double v = 0;
      if (source.GetReal(v)) Write(item, group, code, MetadataValue(v, field), mode);
      break;
    }
    case kMetaDateTime: {
      SYSTEMTIME st{};
      FILETIME time{};
      // The file's local time is kept as it is: no time-zone change.
      if (source.GetDateTime(st) && platform::SystemTimeToFileTime(&st, &time))
        Write(item, group, code, MetadataValue(time, field), mode);
      break;
    }
    case kMetaText:
    case kMetaLongText: {
      std::vector<char> buffer(kTextBuffer);
      if (source.FormatText(buffer.data(), buffer.size()) > 0)
        Write(item, group, code, MetadataValue(std::string(buffer.data()), field), mode);
      break;
    }
    case kMetaCachedList: {
      std::string key;
      source.GetEnumKey(key);
      MetadataValue value;
      if (value.SetListFromText(field, key)) Write(item, group, code, value, mode);
      break;
    }
    case kMetaRational: {
      // Only a fraction the item really holds: a rational field may meet an item of any type
      // from a file, and a rational item without values has no bytes to read.
      const bool rational = source.type() == PI_TYPE_RATIONAL || source.type() == PI_TYPE_SRATIONAL;
      if (!rational || source.count() == 0 || !source.Data()) break;
      std::uint32_t parts[2];
      std::memcpy(parts, source.Data(), sizeof parts);
      MetadataRational r;
      r.numerator = std::int32_t(parts[0]);
      r.denominator = std::int32_t(parts[1]);
      MetadataValue value;
      if (value.SetRational(field, r)) Write(item, group, code, value, mode);
      break;
    }
    default:
      break;
  }
}

bool ReadImageMetadataIntoItem(plugins::Image* image, DirEntryRefCountPtr item, int group, int code,
                               CMetadataManager* manager, int reason, int mode) {
  if (!image || image->GetFormatId() == 0) return false;
  const plugins::Metadata* table = image->GetMetadata(-1);
  if (!table) return false;
  const bool requested = group != -1 && code != -1;
  bool answered = false;
  for (const auto& entry : table->items()) {
    if (entry->tag() == plugins::kTagMakerNote) continue;
    int fieldCode = 0;
    ExifTagRow row{};
    if (!CMetadataManager::LookupExifTag(entry->tag(), fieldCode) ||
        !CMetadataManager::GetExifTagRow(entry->tag(), row))
      continue;
    const int fieldGroup = GroupOfExifClass(row.tagClass);
    if (fieldCode == code) answered = true;
    ImportItemValue(*entry, fieldGroup, fieldCode, item,
                    manager ? manager->GetField(fieldGroup, fieldCode) : nullptr, mode);
  }
  // The bundled decoder hands a maker note over as its parsed entries in an embedded block
  // rather than as the raw item, so the note is looked for either way.
  if (table->Find(plugins::kTagMakerNote) || image->GetEmbeddedData(-1))
    answered |= ImportMakerNote(*image, *table, item, manager, group, code, mode);
  if ((reason == 0 || reason == 4) && requested && !answered) Write(item, group, code, {}, mode);
  return true;
}

bool WriteMetadataToImage(const std::string& path, const int* codes, const MetadataValue* values,
                          int count, CMetadataManager* /*manager*/) {
  plugins::Image image(path.c_str());
  const std::uint32_t format = image.GetFormatId();
  if (format == 0) return false;
  const plugins::Metadata* table = image.GetMetadata(-1);
  // A file without metadata yet gets its first items when its format can hold them.
  if (!table && !CMetadataManager::IsExifFormat(format) && !plugins::CanWriteMetadata(path.c_str()))
    return false;
  // Only what is set here goes to the encoder; it merges the items into the file.
  plugins::Metadata changes;
  for (int i = 0; i < count && codes && values; ++i) {
    const MetadataValue& value = values[i];
    const MetadataField* field = value.GetField();
    std::unique_ptr<plugins::MetadataItem> changed;
    if (const plugins::MetadataItem* existing = ItemForCode(table, codes[i])) {
      changed = std::make_unique<plugins::MetadataItem>(existing->tag(), existing->type());
    } else {
      if (!field || field->tag == 0) continue;
      const std::uint16_t type = TypeOfNewItem(field->tag);
      if (type == 0) continue;
      changed = std::make_unique<plugins::MetadataItem>(field->tag, type);
    }
    if (!changed->SetFromText(TextForFile(value).c_str(), -1)) return false;
    changes.Add(std::move(changed));
  }
  if (changes.size() == 0) return false;
  image.Close();
  return plugins::WriteMetadataToFile(path.c_str(), 0, &changes, nullptr, nullptr) == 0;
}

bool IsMediaDecoderFormat(std::uint32_t formatKey) {
  return IsMediaPluginFormat(formatKey);
}
