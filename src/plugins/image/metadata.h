#pragma once
// The host's copies of a decoded page's metadata: the tagged items a decoder hands out (a
// chain in TIFF/EXIF manner) and its embedded-data blocks. The copies own their data; the
// decoder's chains go back to the decoder right after copying.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "plugins/image/exif_tags.h"
#include "plugins/metadata_types.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class MetadataItem {
 public:
  MetadataItem(uint16_t tag, uint16_t type);
  // An ASCII item holding `length` bytes of the text; -1 means the text and its terminator.
  // Bytes past the text's terminator are zero.
  MetadataItem(uint16_t tag, const char* text, int32_t length);
  // An item of `count` values of `type` taken from `bytes` (count x type size bytes, in the
  // machine's order); an item of an unknown type keeps no values.
  MetadataItem(uint16_t tag, uint16_t type, uint32_t count, const void* bytes);
  // A copy of a decoder's item: an item of type 0 or above 12 becomes an all-zero item (and
  // "Invalid meta data item typeID\n" is traced).
  explicit MetadataItem(const PI_MetadataItemS& source);
  MetadataItem(const MetadataItem&) = delete;
  MetadataItem& operator=(const MetadataItem&) = delete;
  ~MetadataItem();

  uint16_t tag() const { return record_.tag; }
  uint16_t type() const { return record_.type; }
  uint32_t count() const { return record_.count; }
  // The values: in place when they fit in four bytes, else the owned copy.
  const uint8_t* Data() const;
  size_t DataSize() const { return size_t(record_.count) * MetadataTypeSize(record_.type); }
  // The record in the interface layout, for chains handed to encoders.
  PI_MetadataItemS* Record() { return &record_; }
  // The first value of a SHORT or LONG item becomes `value` (a SHORT only when it fits);
  // false for an item of another type or without values.
  bool SetFirstInteger(uint32_t value);
  // The item becomes one ASCII text, NUL included.
  void SetText(const std::string& text);
  // The item becomes one value of the setter's type (DOUBLE always sits behind the pointer).
  void SetByte(uint8_t value);
  void SetShort(uint16_t value);
  void SetLong(uint32_t value);
  void SetSShort(int16_t value);
  void SetSLong(int32_t value);
  void SetDouble(double value);
  // The item becomes UNDEFINED holding a copy of the bytes.
  void SetUndefined(const void* bytes, size_t length);
  // Sets the item from a typed-in text by its current type: a UserComment becomes
  // "UNICODE\0" and the text in UTF-16; rationals stay as they are; false for a type the
  // text cannot set. `length` counts the bytes an UNDEFINED item takes (-1: the whole text).
  bool SetFromText(const char* text, int32_t length);

  // Conversions of the first value. False when the item holds no value of a convertible type.
  // An EXIF date "YYYY:MM:DD hh:mm:ss" (day of week and milliseconds 0).
  bool GetDateTime(SYSTEMTIME& time) const;
  bool GetInt(int32_t& value) const;
  bool GetReal(double& value) const;
  // The text an enumerated tag's value is stored under as a lookup-list key; false for a tag
  // that is not enumerated. A value that fails the tag's type test gives an empty key.
  bool GetEnumKey(std::string& key) const;

  // The text a user reads for the item, written with its terminator into `buffer`; its
  // length, or 0 when the item has no text or the text does not fit into `size` bytes.
  size_t FormatText(char* buffer, size_t size) const;
  // The same text as a string; empty when it is longer than `limit` bytes.
  std::string FormatText(size_t limit = 1024) const;

 private:
  uint8_t* MutableData();
  // Frees out-of-line values and leaves the item of `type` with `count` zeroed values.
  void Reset(uint16_t type, uint32_t count);
  // The item made one value of `type`.
  template <class T>
  void SetOne(uint16_t type, T value);

  PI_MetadataItemS record_{};
};

// The items of one page, sorted by tag.
class Metadata {
 public:
  Metadata() = default;
  explicit Metadata(const PI_MetadataItemS* chain);
  const MetadataItem* Find(uint16_t tag) const;
  MetadataItem* Find(uint16_t tag);
  // Sets the first value of an existing SHORT or LONG item; false when there is none.
  bool SetInteger(uint16_t tag, uint32_t value);
  // Replaces the item's values by the text, adding an ASCII item in tag order when missing.
  void SetText(uint16_t tag, const std::string& text);
  // Links the items in order through their next fields; the first, or null when empty.
  PI_MetadataItemS* Chain();
  size_t size() const { return items_.size(); }
  const std::vector<std::unique_ptr<MetadataItem>>& items() const { return items_; }
  void Add(std::unique_ptr<MetadataItem> item) { items_.push_back(std::move(item)); }

 private:
  std::vector<std::unique_ptr<MetadataItem>> items_;
};

// The embedded-data blocks of a page (kinds 4 and 5 point to their data; others hold it in place).
class MetadataBlockList {
 public:
  explicit MetadataBlockList(const PI_MetadataBlockS* chain);
  ~MetadataBlockList();
  MetadataBlockList(const MetadataBlockList&) = delete;
  MetadataBlockList& operator=(const MetadataBlockList&) = delete;

  // The first block whose id equals `id`; null when none.
  const PI_MetadataBlockS* Find(const uint32_t id[4]) const;
  PI_MetadataBlockS* Chain();
  size_t size() const { return blocks_.size(); }

 private:
  std::vector<std::unique_ptr<PI_MetadataBlockS>> blocks_;
};

}  // namespace plugins
