#pragma once
// The host's copies of a decoded page's metadata: the tagged items a decoder hands out (a
// chain in TIFF/EXIF manner) and its embedded-data blocks. The copies own their data; the
// decoder's chains go back to the decoder right after copying.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/metadata_types.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class MetadataItem {
 public:
  MetadataItem(uint16_t tag, uint16_t type);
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

 private:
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

  const PI_MetadataBlockS* Find(const uint32_t id[4]) const;
  PI_MetadataBlockS* Chain();
  size_t size() const { return blocks_.size(); }

 private:
  std::vector<std::unique_ptr<PI_MetadataBlockS>> blocks_;
};

}  // namespace plugins
