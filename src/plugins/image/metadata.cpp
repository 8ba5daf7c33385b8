/*
 * Keeps deep copies of a decoder's tagged items and embedded-data blocks, edits and converts the
 * item values, and links the copies into chains again. An item stores values of up to four bytes
 * inside its record and larger ones in an array it owns; type and count alone tell which, so
 * setters that change them go through Reset. The getters read the same bytes back as integer,
 * real, date or lookup key. The items of a page are sorted by tag at construction, and inserting a
 * text relies on that order.
 */
#include "plugins/image/metadata.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/util/format_helpers.h"
#include "platform/trace.h"

namespace plugins {

// The count stays 0, so the item has no values until a setter runs; SetFromText picks its
// conversion by this type.
MetadataItem::MetadataItem(uint16_t tag, uint16_t type) {
  record_.tag = tag;
  record_.type = type;
}

MetadataItem::MetadataItem(uint16_t tag, const char* text, int32_t length) {
  record_.tag = tag;
  if (!text) text = "";
  const size_t textBytes = std::strlen(text) + 1;
  // A named length is taken as it is: 2 for "abc" stores 'a' and 'b' without a terminator, and 10
  // stores four bytes of text and six zeros.
  const size_t count = length < 0 ? textBytes : size_t(length);
  Reset(PI_TYPE_ASCII, uint32_t(count));
  // Never read past the text's terminator, whatever length the caller named.
  std::memcpy(MutableData(), text, std::min(count, textBytes));
}

MetadataItem::MetadataItem(uint16_t tag, uint16_t type, uint32_t count, const void* bytes) {
  record_.tag = tag;
  // A type without a size leaves the count at 0, so nothing is allocated or freed for it.
  if (MetadataTypeSize(type) == 0) {
    record_.type = type;
    return;
  }
  Reset(type, count);
  if (bytes && DataSize()) std::memcpy(MutableData(), bytes, DataSize());
}

MetadataItem::MetadataItem(const PI_MetadataItemS& source) {
  // Returning before the tag is taken leaves tag, type and count at 0, and Metadata sorts such an
  // item to the front.
  if (source.type == 0 || source.type > PI_TYPE_DOUBLE) {
    platform::OutputDebugString("Invalid meta data item typeID\n");
    return;
  }
  record_.tag = source.tag;
  record_.type = source.type;
  record_.count = source.count;
  // DataSize reads type and count from the record, so both are set first. The source's next link
  // is not taken over; Metadata::Chain sets it.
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
  // A size above 4 is the only sign of an owned array. Changing type or count without Reset would
  // free bytes that are no pointer, or leak the array.
  if (DataSize() > 4) delete[] static_cast<uint8_t*>(record_.value.pointer);
}

const uint8_t* MetadataItem::Data() const {
  // Two SHORTs take 4 bytes and sit in place, three take 6 and sit behind the pointer. The result
  // is valid until the next Reset.
  return DataSize() <= 4 ? record_.value.bytes : static_cast<const uint8_t*>(record_.value.pointer);
}

uint8_t* MetadataItem::MutableData() {
  return DataSize() <= 4 ? record_.value.bytes : static_cast<uint8_t*>(record_.value.pointer);
}

void MetadataItem::Reset(uint16_t type, uint32_t count) {
  // The old array goes first, while type and count still describe it.
  if (DataSize() > 4) delete[] static_cast<uint8_t*>(record_.value.pointer);
  record_.type = type;
  record_.count = count;
  record_.value = {};
  // Out-of-line values get at least five bytes, so a text of four characters keeps its end.
  if (DataSize() > 4) record_.value.pointer = new uint8_t[std::max<size_t>(DataSize(), 5)]();
}

// Overwrites the first value only and keeps type, count and the further values, unlike the setters
// built on Reset.
bool MetadataItem::SetFirstInteger(uint32_t value) {
  if (record_.count == 0) return false;
  uint8_t* data =
      DataSize() <= 4 ? record_.value.bytes : static_cast<uint8_t*>(record_.value.pointer);
  if (record_.type == PI_TYPE_SHORT) {
    // 70000 does not fit a SHORT and leaves the item unchanged.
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
  // The count includes the terminator: "abc" makes 4 and still fits in place, "abcd" makes 5 and
  // goes to the heap.
  Reset(PI_TYPE_ASCII, uint32_t(text.size() + 1));
  std::memcpy(MutableData(), text.c_str(), text.size() + 1);
}

void MetadataItem::SetByte(uint8_t value) {
  Reset(PI_TYPE_BYTE, 1);
  MutableData()[0] = value;
}

// sizeof(T) must equal the size of `type`, as Reset allots room by the type and memcpy fills it by
// T; the setters below pair the two.
template <class T>
void MetadataItem::SetOne(uint16_t type, T value) {
  Reset(type, 1);
  std::memcpy(MutableData(), &value, sizeof value);
}

void MetadataItem::SetShort(uint16_t value) {
  SetOne(PI_TYPE_SHORT, value);
}

void MetadataItem::SetLong(uint32_t value) {
  SetOne(PI_TYPE_LONG, value);
}

void MetadataItem::SetSShort(int16_t value) {
  SetOne(PI_TYPE_SSHORT, value);
}

void MetadataItem::SetSLong(int32_t value) {
  SetOne(PI_TYPE_SLONG, value);
}

void MetadataItem::SetDouble(double value) {
  SetOne(PI_TYPE_DOUBLE, value);
}

void MetadataItem::SetUndefined(const void* bytes, size_t length) {
  // `bytes` must not point into this item's own values, because Reset frees or clears them before
  // the copy.
  Reset(PI_TYPE_UNDEFINED, uint32_t(length));
  if (length) std::memcpy(MutableData(), bytes, length);
}

namespace {

// The decimal number at the start of a text, as atoi reads it (blanks, a sign, digits); the
// digits beyond 64 bits saturate rather than overflow.
int64_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // One sign is consumed, and only '-' sets the flag: "-12abc" gives -12, "abc" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // The cap of 2 to the power of 40 lies above any 32-bit value and keeps the next multiplication
  // by ten inside 64 bits.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(1) << 40);
  return negative ? -value : value;
}

// The decimal real at the start of a text, independent of the process locale; 0 when none.
double LeadingReal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  // from_chars takes neither leading blanks nor a plus sign, so both are stepped over by hand.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  // On failure from_chars leaves `value` alone, so text without a number gives 0. It also reads
  // "inf" and "nan", so the result may be non-finite.
  std::from_chars(text.data() + i, text.data() + text.size(), value);
  return value;
}

// The item's ASCII text up to its terminator, never past its values.
std::string_view AsciiText(const MetadataItem& item) {
  // The result is a view into the item and ends with the next change of its values. strnlen is
  // needed because an item may hold text without a terminator.
  const auto* data = reinterpret_cast<const char*>(item.Data());
  const size_t size = item.DataSize();
  return {data, strnlen(data, size)};
}

// The index counts units of T, not values: a rational is two 32-bit units, numerator at 0 and
// denominator at 1. The caller checks that the values exist.
template <typename T>
T Component(const MetadataItem& item, size_t index) {
  T value{};
  std::memcpy(&value, item.Data() + index * sizeof(T), sizeof(T));
  return value;
}

// Fractions are cut towards zero, so 2.9 gives 2. NaN fails both comparisons and has no integer
// value, so the caller sorts it out first.
int32_t Clamp32(double value) {
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

}  // namespace

// Dispatches on the type the item has now, which the setters may replace: SBYTE turns into BYTE
// and FLOAT into DOUBLE.
bool MetadataItem::SetFromText(const char* text, int32_t length) {
  if (!text) text = "";
  const std::string_view whole(text);
  if (tag() == kTagUserComment) {
    // Always stored as UTF-16 behind the "UNICODE" code, whatever the item held before.
    const std::u16string wide = foundation::Utf8ToUtf16(whole);
    // Eight bytes of code and two for each UTF-16 unit, with no terminator: "Hi" takes 12 bytes.
    std::vector<uint8_t> bytes(8 + 2 * wide.size());
    // The literal's own terminator is the eighth byte of the code.
    std::memcpy(bytes.data(), "UNICODE", 8);
    for (size_t i = 0; i < wide.size(); ++i) {
      // Low byte first whatever the machine, which is how Utf16Text reads a comment without a
      // byte-order mark: 'A' is stored as 41 00.
      bytes[8 + 2 * i] = uint8_t(wide[i] & 0xFF);
      bytes[9 + 2 * i] = uint8_t(wide[i] >> 8);
    }
    SetUndefined(bytes.data(), bytes.size());
    return true;
  }
  switch (type()) {
    case PI_TYPE_BYTE:
    case PI_TYPE_SBYTE:
      SetByte(uint8_t(whole.empty() ? 0 : whole[0]));
      return true;
    case PI_TYPE_ASCII:
      SetText(std::string(whole));
      return true;
    case PI_TYPE_SHORT:
      SetShort(uint16_t(LeadingInteger(whole)));
      return true;
    case PI_TYPE_LONG:
      SetLong(uint32_t(LeadingInteger(whole)));
      return true;
    case PI_TYPE_RATIONAL:
    case PI_TYPE_SRATIONAL:
      return true;
    case PI_TYPE_UNDEFINED: {
      // A length beyond the text is cut to the text, so nothing past its terminator is read.
      const size_t n = length < 0 ? whole.size() : std::min(size_t(length), whole.size());
      SetUndefined(text, n);
      return true;
    }
    case PI_TYPE_SSHORT:
      SetSShort(int16_t(LeadingInteger(whole)));
      return true;
    case PI_TYPE_SLONG:
      SetSLong(int32_t(LeadingInteger(whole)));
      return true;
    case PI_TYPE_FLOAT:
    case PI_TYPE_DOUBLE:
      SetDouble(LeadingReal(whole));
      return true;
    default:
      return false;
  }
}

// Reads six runs of digits in turn, each ended by a separator or the end of the text: "2024:01:15
// 10:30:00" fills 2024, 1, 15, 10, 30 and 0. A field that does not start with a digit fails the
// whole date.
bool MetadataItem::GetDateTime(SYSTEMTIME& time) const {
  // The date form has 19 characters, which the terminator brings to 20.
  if (type() != PI_TYPE_ASCII || count() < 20) return false;
  const std::string_view text = AsciiText(*this);
  if (text.size() >= 20) return false;
  // Filled apart from `time`, so a failed parse leaves the caller's value as it was.
  SYSTEMTIME result;
  WORD* out[6] = {&result.wYear, &result.wMonth,  &result.wDay,
                  &result.wHour, &result.wMinute, &result.wSecond};
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    int value = 0;
    // The bound keeps the value within six digits, well inside an int; the loop after it drops
    // what is left of the field.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000)
      value = value * 10 + (text[at++] - '0');
    *out[i] = WORD(value);
    while (at < text.size() && text[at] != ':' && text[at] != ' ') ++at;
    if (at < text.size()) ++at;  // the separator
  }
  time = result;  // day of week and milliseconds stay 0
  return true;
}

bool MetadataItem::GetInt(int32_t& value) const {
  if (count() == 0) return false;
  switch (type()) {
    case PI_TYPE_BYTE:
    case PI_TYPE_UNDEFINED:
      value = Data()[0];
      return true;
    case PI_TYPE_ASCII:
      // LeadingInteger can return up to 2 to the power of 40, so the result is clamped before it
      // is narrowed.
      value = int32_t(std::clamp<int64_t>(LeadingInteger(AsciiText(*this)), INT32_MIN, INT32_MAX));
      return true;
    case PI_TYPE_SHORT:
      value = Component<uint16_t>(*this, 0);
      return true;
    case PI_TYPE_LONG:
    case PI_TYPE_SLONG:
      value = Component<int32_t>(*this, 0);
      return true;
    case PI_TYPE_SBYTE:
      // The cast brings back the sign: byte 0xFF gives -1.
      value = int8_t(Data()[0]);
      return true;
    case PI_TYPE_SSHORT:
      value = Component<int16_t>(*this, 0);
      return true;
    case PI_TYPE_RATIONAL: {
      const uint32_t numerator = Component<uint32_t>(*this, 0);
      const uint32_t denominator = Component<uint32_t>(*this, 1);
      if (denominator == 0) return false;
      // Integer division cuts the fraction: 7/2 gives 3, where GetReal gives 3.5.
      value = int32_t(numerator / denominator);
      return true;
    }
    case PI_TYPE_SRATIONAL: {
      // In 64 bits: INT_MIN / -1 has no 32-bit result and would trap.
      const int64_t numerator = Component<int32_t>(*this, 0);
      const int64_t denominator = Component<int32_t>(*this, 1);
      if (denominator == 0) return false;
      value = int32_t(std::clamp<int64_t>(numerator / denominator, INT32_MIN, INT32_MAX));
      return true;
    }
    case PI_TYPE_FLOAT:
    case PI_TYPE_DOUBLE: {
      const double real = type() == PI_TYPE_FLOAT ? double(Component<float>(*this, 0))
                                                  : Component<double>(*this, 0);
      // NaN has no integer counterpart, and Clamp32 would not catch it.
      if (std::isnan(real)) return false;
      value = Clamp32(real);
      return true;
    }
    default:
      return false;
  }
}

bool MetadataItem::GetReal(double& value) const {
  if (count() == 0) return false;
  switch (type()) {
    case PI_TYPE_ASCII:
      value = LeadingReal(AsciiText(*this));
      return true;
    case PI_TYPE_RATIONAL: {
      const uint32_t denominator = Component<uint32_t>(*this, 1);
      if (denominator == 0) return false;
      value = double(Component<uint32_t>(*this, 0)) / denominator;
      return true;
    }
    case PI_TYPE_SRATIONAL: {
      const int32_t denominator = Component<int32_t>(*this, 1);
      if (denominator == 0) return false;
      value = double(Component<int32_t>(*this, 0)) / denominator;
      return true;
    }
    case PI_TYPE_FLOAT:
      value = Component<float>(*this, 0);
      return true;
    case PI_TYPE_DOUBLE:
      value = Component<double>(*this, 0);
      return true;
    default: {
      // The integer types, and UNDEFINED by its first byte, go through GetInt and share its rules.
      int32_t integer = 0;
      if (!GetInt(integer)) return false;
      value = integer;
      return true;
    }
  }
}

namespace {

bool IsShortEnumTag(uint16_t tag) {
  switch (tag) {
    case kTagOrientation:
    case kTagResolutionUnit:
    case kTagYCbCrPositioning:
    case kTagExposureProgram:
    case kTagMeteringMode:
    case kTagLightSource:
    case kTagFlash:
    case kTagColorSpace:
    case kTagFocalPlaneResolutionUnit:
    case kTagSensingMethod:
    case kTagCustomRendered:
    case kTagExposureMode:
    case kTagWhiteBalance:
    case kTagSceneCaptureType:
    case kTagGainControl:
    case kTagContrast:
    case kTagSaturation:
    case kTagSharpness:
    case kTagSubjectDistanceRange:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MetadataItem::GetEnumKey(std::string& key) const {
  key.clear();
  const uint16_t t = tag();
  const bool one = count() == 1;
  uint32_t word = 0;
  // Means a value only where the data sits in place. A one-byte item leaves the other bytes zero,
  // which on a little-endian machine makes byte 3 the word 3.
  std::memcpy(&word, record_.value.bytes, 4);
  if (IsShortEnumTag(t)) {
    // Read as signed, so 65535 gives the key "-1".
    if (type() == PI_TYPE_SHORT && one) key = std::to_string(Component<int16_t>(*this, 0));
    return true;
  }
  switch (t) {
    case kTagFileSource:
    case kTagSceneType:
      if (type() == PI_TYPE_UNDEFINED && one) key = std::to_string(word);
      return true;
    case kTagMediaType:
      // Only values that sit in place are a word; out-of-line values are pointer bits.
      if (DataSize() <= 4) key = std::to_string(word);
      return true;
    case kTagGpsLatitudeRef:
    case kTagGpsLongitudeRef:
    case kTagGpsDestLatitudeRef:
    case kTagGpsDestLongitudeRef:
    case kTagGpsDestDistanceRef:
      if (type() == PI_TYPE_ASCII) key = std::string(AsciiText(*this));
      return true;
    case kTagGpsAltitudeRef:
      if (type() == PI_TYPE_BYTE && one) key = std::to_string(Data()[0]);
      return true;
    case kTagGpsStatus:
    case kTagGpsMeasureMode:
    case kTagGpsSpeedRef:
    case kTagGpsTrackRef:
    case kTagGpsImgDirectionRef:
    case kTagGpsDestBearingRef: {
      const std::string_view text = AsciiText(*this);
      // Only the first character counts: "K" and "Km" both give "K".
      if (type() == PI_TYPE_ASCII && !text.empty()) key = std::string(1, text[0]);
      return true;
    }
    default:
      return false;
  }
}

Metadata::Metadata(const PI_MetadataItemS* chain) {
  // Each item is allocated apart, because records are linked by address and must not move when the
  // vector grows.
  for (; chain; chain = chain->next) items_.push_back(std::make_unique<MetadataItem>(*chain));
  // Stable, so items sharing a tag keep the decoder's order and Find returns the earlier one.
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
  // The binary search needs items_ in tag order; Add appends without sorting, so its callers have
  // to keep that order.
  const auto at = std::upper_bound(items_.begin(), items_.end(), tag,
                                   [](uint16_t t, const auto& other) { return t < other->tag(); });
  items_.insert(at, std::move(item));
}

PI_MetadataItemS* Metadata::Chain() {
  // The links are written anew on each call, since an insertion leaves old ones out of date. The
  // records stay owned by this object, so the chain lives no longer than it does.
  for (size_t i = 0; i + 1 < items_.size(); ++i)
    items_[i]->Record()->next = items_[i + 1]->Record();
  if (!items_.empty()) items_.back()->Record()->next = nullptr;
  return items_.empty() ? nullptr : items_.front()->Record();
}

namespace {
// Decides both the allocation in the constructor and the delete[] in the destructor, so a block's
// kind must not change in between.
bool OnHeap(const PI_MetadataBlockS& b) {
  return b.kind == PI_BLOCK_KIND_HEAP || b.kind == PI_BLOCK_KIND_HEAP2;
}
}  // namespace

MetadataBlockList::MetadataBlockList(const PI_MetadataBlockS* chain) {
  for (; chain; chain = chain->next) {
    // The struct copy already carries data held in place; only the heap kinds need their pointer
    // replaced.
    auto copy = std::make_unique<PI_MetadataBlockS>(*chain);
    // The copied link still points into the decoder's chain.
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

// The comparison takes sizeof of the block's field, because the parameter `id` is only a pointer
// here.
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
