#include "plugins/image/metadata.h"

#include <algorithm>
#include <cstring>

#include "platform/trace.h"

namespace plugins {

MetadataItem::MetadataItem(uint16_t tag, uint16_t type) {
  record_.tag = tag;
  record_.type = type;
}

MetadataItem::MetadataItem(const PI_MetadataItemS& source) {
  if (source.type == 0 || source.type > PI_TYPE_DOUBLE) {
    platform::OutputDebugString("Invalid meta data item typeID\n");
    return;
  }
  record_.tag = source.tag;
  record_.type = source.type;
  record_.count = source.count;
  const size_t size = DataSize();
  if (size <= 4) {
    std::memcpy(record_.value.bytes, source.value.bytes, size);
  } else if (source.value.pointer) {
    auto* copy = new uint8_t[size];
    std::memcpy(copy, source.value.pointer, size);
    record_.value.pointer = copy;
  } else {
    record_.count = 0;  // a decoder's item without its values carries none
  }
}

MetadataItem::~MetadataItem() {
  if (DataSize() > 4) delete[] static_cast<uint8_t*>(record_.value.pointer);
}

const uint8_t* MetadataItem::Data() const {
  return DataSize() <= 4 ? record_.value.bytes : static_cast<const uint8_t*>(record_.value.pointer);
}

bool MetadataItem::SetFirstInteger(uint32_t value) {
  if (record_.count == 0) return false;
  uint8_t* data =
      DataSize() <= 4 ? record_.value.bytes : static_cast<uint8_t*>(record_.value.pointer);
  if (record_.type == PI_TYPE_SHORT) {
    if (value > 0xFFFF) return false;
    const auto word = uint16_t(value);
    std::memcpy(data, &word, 2);
    return true;
  }
  if (record_.type != PI_TYPE_LONG) return false;
  std::memcpy(data, &value, 4);
  return true;
}

void MetadataItem::SetText(const std::string& text) {
  if (DataSize() > 4) delete[] static_cast<uint8_t*>(record_.value.pointer);
  record_.type = PI_TYPE_ASCII;
  record_.count = uint32_t(text.size() + 1);
  record_.value = {};
  if (DataSize() <= 4) {
    std::memcpy(record_.value.bytes, text.c_str(), text.size() + 1);
  } else {
    auto* copy = new uint8_t[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    record_.value.pointer = copy;
  }
}

Metadata::Metadata(const PI_MetadataItemS* chain) {
  for (; chain; chain = chain->next) items_.push_back(std::make_unique<MetadataItem>(*chain));
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
}

const MetadataItem* Metadata::Find(uint16_t tag) const {
  for (const auto& item : items_)
    if (item->tag() == tag) return item.get();
  return nullptr;
}

MetadataItem* Metadata::Find(uint16_t tag) {
  for (const auto& item : items_)
    if (item->tag() == tag) return item.get();
  return nullptr;
}

bool Metadata::SetInteger(uint16_t tag, uint32_t value) {
  MetadataItem* item = Find(tag);
  return item && item->SetFirstInteger(value);
}

void Metadata::SetText(uint16_t tag, const std::string& text) {
  if (MetadataItem* item = Find(tag)) {
    item->SetText(text);
    return;
  }
  auto item = std::make_unique<MetadataItem>(tag, uint16_t(PI_TYPE_ASCII));
  item->SetText(text);
  const auto at = std::upper_bound(items_.begin(), items_.end(), tag,
                                   [](uint16_t t, const auto& other) { return t < other->tag(); });
  items_.insert(at, std::move(item));
}

PI_MetadataItemS* Metadata::Chain() {
  for (size_t i = 0; i + 1 < items_.size(); ++i)
    items_[i]->Record()->next = items_[i + 1]->Record();
  if (!items_.empty()) items_.back()->Record()->next = nullptr;
  return items_.empty() ? nullptr : items_.front()->Record();
}

namespace {
bool OnHeap(const PI_MetadataBlockS& b) {
  return b.kind == PI_BLOCK_KIND_HEAP || b.kind == PI_BLOCK_KIND_HEAP2;
}
}  // namespace

MetadataBlockList::MetadataBlockList(const PI_MetadataBlockS* chain) {
  for (; chain; chain = chain->next) {
    auto copy = std::make_unique<PI_MetadataBlockS>(*chain);
    copy->next = nullptr;
    if (OnHeap(*chain)) {
      const size_t size = chain->size > 0 ? size_t(chain->size) : 0;
      auto* data = new uint8_t[size ? size : 1];
      if (size && chain->data.pointer) std::memcpy(data, chain->data.pointer, size);
      copy->data.pointer = data;
    }
    blocks_.push_back(std::move(copy));
  }
}

MetadataBlockList::~MetadataBlockList() {
  for (auto& b : blocks_)
    if (OnHeap(*b)) delete[] static_cast<uint8_t*>(b->data.pointer);
}

const PI_MetadataBlockS* MetadataBlockList::Find(const uint32_t id[4]) const {
  for (const auto& b : blocks_)
    if (std::memcmp(b->id, id, sizeof b->id) == 0) return b.get();
  return nullptr;
}

PI_MetadataBlockS* MetadataBlockList::Chain() {
  for (size_t i = 0; i + 1 < blocks_.size(); ++i) blocks_[i]->next = blocks_[i + 1].get();
  if (!blocks_.empty()) blocks_.back()->next = nullptr;
  return blocks_.empty() ? nullptr : blocks_.front().get();
}

}  // namespace plugins
