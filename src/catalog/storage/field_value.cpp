/*
 * Turns typed metadata values into little-endian bytes and back, and keeps them in a set with
 * unique field IDs. The set writes a 12-byte entry header and hands the rest to the value, whose
 * base class handles the flags and whose subclass handles the payload. Reading reverses this: the
 * kind picks the class, the new value reads itself, and its resulting size tells where the next
 * entry starts. The set owns its values through the insertion-order list; the sorted index only
 * points at them.
 */
#include "catalog/storage/field_value.h"

#include <algorithm>
#include <cstring>

namespace catalog {
namespace {

// Little-endian integers of the packed form, whatever the host's byte order.
template <class U>
void StoreLE(std::uint8_t* out, U v) {
  // Widening to 64 bits first keeps shifts of up to 56 defined for narrow types as well. A 16-bit
  // 0x1234 is stored as 34 12.
  for (std::size_t i = 0; i < sizeof(U); ++i) out[i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
}
template <class U>
U LoadLE(const std::uint8_t* in) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) v |= std::uint64_t(in[i]) << (8 * i);
  return U(v);
}

// Payload values through their unsigned bit patterns.
template <class T>
void StoreValue(std::uint8_t* out, T v) {
  if constexpr (sizeof(T) == 1) {
    std::uint8_t u;
    // memcpy carries the bit pattern over without a numeric conversion, so doubles and negative
    // integers come back exactly.
    std::memcpy(&u, &v, 1);
    out[0] = u;
  } else if constexpr (sizeof(T) == 4) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    StoreLE(out, u);
  } else {
    static_assert(sizeof(T) == 8);
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    StoreLE(out, u);
  }
}
template <class T>
T LoadValue(const std::uint8_t* in) {
  T v;
  if constexpr (sizeof(T) == 1) {
    std::memcpy(&v, in, 1);
  } else if constexpr (sizeof(T) == 4) {
    const auto u = LoadLE<std::uint32_t>(in);
    std::memcpy(&v, &u, 4);
  } else {
    const auto u = LoadLE<std::uint64_t>(in);
    std::memcpy(&v, &u, 8);
  }
  return v;
}

// The bytes of a length-prefixed block at `in`, or -1 when the announced length runs past
// `available` (64-bit arithmetic: a length near 2^32 cannot wrap into a small one).
std::int64_t BlockLength(const std::uint8_t* in, std::int64_t available) {
  if (available < 4) return -1;
  const std::int64_t length = LoadLE<std::uint32_t>(in);
  // With 10 bytes available, an announced length of 6 passes and 7 gives -1. Subtracting from the
  // available count avoids adding to the untrusted length.
  return length <= available - 4 ? length : -1;
}

// A block of bytes as its 32-bit length and the bytes.
void WriteBlock(std::uint8_t* out, const std::string& bytes) {
  StoreLE(out, std::uint32_t(bytes.size()));
  if (!bytes.empty()) std::memcpy(out + 4, bytes.data(), bytes.size());
}

bool ReadBlock(const std::uint8_t* in, std::int64_t available, std::string& bytes) {
  const std::int64_t length = BlockLength(in, available);
  if (length < 0) return false;
  bytes.assign(reinterpret_cast<const char*>(in + 4), std::size_t(length));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- value records

int FieldValue::Serialize(void* buffer, std::int64_t length) const {
  // The size is checked before the first store, so a refused call leaves the buffer untouched.
  if (!buffer || length < GetSerializedSize()) return 0;
  auto* out = static_cast<std::uint8_t*>(buffer);
  StoreLE(out, std::uint32_t(changed_));
  StoreLE(out + 4, std::uint16_t(stored_));
  WritePayload(out + kHeaderSize);
  return 1;
}

int FieldValue::Deserialize(const void* buffer, std::int64_t length) {
  // The size here is that of the value's present payload, which is why a new value is expected: an
  // empty text needs only 6 + 4 = 10 bytes, while one already holding 100 bytes would demand 110.
  // The real length is checked later, in ReadPayload.
  if (!buffer || length < GetSerializedSize()) return 0;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  // The flags are taken before the payload is checked, so a failed read can leave them changed.
  changed_ = std::int32_t(LoadLE<std::uint32_t>(in));
  stored_ = std::int16_t(LoadLE<std::uint16_t>(in + 4));
  return ReadPayload(in + kHeaderSize, length - kHeaderSize) ? 1 : 0;
}

template <class T, int Kind>
void FieldValueOf<T, Kind>::WritePayload(std::uint8_t* out) const {
  StoreValue(out, value_);
}

template <class T, int Kind>
bool FieldValueOf<T, Kind>::ReadPayload(const std::uint8_t* in, std::int64_t available) {
  if (available < std::int64_t(sizeof(T))) return false;
  value_ = LoadValue<T>(in);
  return true;
}

// The template bodies live in this file, so each kind used elsewhere must be instantiated here,
// matching the extern declarations in the header.
template class FieldValueOf<std::int32_t, kFieldInt>;
template class FieldValueOf<std::int64_t, kFieldInt64>;
template class FieldValueOf<double, kFieldDouble>;
template class FieldValueOf<std::uint8_t, kFieldBool>;
template class FieldValueOf<std::int64_t, kFieldID>;

void FieldValueDateTime::WritePayload(std::uint8_t* out) const {
  StoreLE(out, value_.Value());
}

bool FieldValueDateTime::ReadPayload(const std::uint8_t* in, std::int64_t available) {
  if (available < 8) return false;
  value_ = DBDateTime::FromValue(LoadLE<std::uint64_t>(in));
  return true;
}

void FieldValueText::WritePayload(std::uint8_t* out) const {
  WriteBlock(out, value_);
}

bool FieldValueText::ReadPayload(const std::uint8_t* in, std::int64_t available) {
  return ReadBlock(in, available, value_);
}

void FieldValueBinary::WritePayload(std::uint8_t* out) const {
  WriteBlock(out, bytes_);
}

bool FieldValueBinary::ReadPayload(const std::uint8_t* in, std::int64_t available) {
  return ReadBlock(in, available, bytes_);
}

int FieldValueBinary::Deserialize(const void* buffer, std::int64_t length) {
  if (!FieldValue::Deserialize(buffer, length)) return 0;
  // Comes after the base call, which has just overwritten the flag with the one from the record.
  MarkChanged();
  return 1;
}

void FieldValueIDList::WritePayload(std::uint8_t* out) const {
  const auto& ids = ids_.Ids();
  StoreLE(out, std::uint32_t(ids.size()));
  for (std::size_t i = 0; i < ids.size(); ++i) StoreValue(out + 4 + 8 * i, ids[i]);
}

bool FieldValueIDList::ReadPayload(const std::uint8_t* in, std::int64_t available) {
  if (available < 4) return false;
  const std::int64_t count = LoadLE<std::uint32_t>(in);
  // Dividing the space rather than multiplying the count bounds the loop: 20 available bytes allow
  // (20 - 4) / 8 = 2 IDs. The old list is cleared only after this check passes.
  if (count > (available - 4) / 8) return false;
  ids_.Clear();
  for (std::int64_t i = 0; i < count; ++i) ids_.Add(LoadValue<std::int64_t>(in + 4 + 8 * i));
  return true;
}

void FieldValueRational::WritePayload(std::uint8_t* out) const {
  StoreValue(out, num_);
  StoreValue(out + 4, den_);
}

bool FieldValueRational::ReadPayload(const std::uint8_t* in, std::int64_t available) {
  if (available < 8) return false;
  num_ = LoadValue<std::int32_t>(in);
  den_ = LoadValue<std::int32_t>(in + 4);
  return true;
}

// The numbers in these cases are written into packed data, so a kind must keep its number, and a
// new kind needs a case here before Unpack can read it.
std::unique_ptr<FieldValue> FieldValue::Create(int kind, std::int64_t fieldId) {
  switch (kind) {
    case kFieldInt:
      return std::make_unique<FieldValueInt>(fieldId);
    case kFieldInt64:
      return std::make_unique<FieldValueInt64>(fieldId);
    case kFieldDouble:
      return std::make_unique<FieldValueDouble>(fieldId);
    case kFieldBool:
      return std::make_unique<FieldValueBool>(fieldId);
    case kFieldDateTime:
      return std::make_unique<FieldValueDateTime>(fieldId);
    case kFieldString:
      return std::make_unique<FieldValueString>(fieldId);
    case kFieldMemo:
      return std::make_unique<FieldValueMemo>(fieldId);
    case kFieldBinary:
      return std::make_unique<FieldValueBinary>(fieldId);
    case kFieldID:
      return std::make_unique<FieldValueID>(fieldId);
    case kFieldIDList:
      return std::make_unique<FieldValueIDList>(fieldId);
    case kFieldRational:
      return std::make_unique<FieldValueRational>(fieldId);
    default:
      return nullptr;
  }
}

namespace {
constexpr auto kIdBelow = [](const std::pair<std::int64_t, FieldValue*>& entry, std::int64_t id) {
  return entry.first < id;
};
}  // namespace

bool FieldValueSet::Add(std::unique_ptr<FieldValue> value) {
  if (!value) return false;
  const std::int64_t id = value->GetFieldID();
  if (order_.empty()) {
    constexpr std::size_t kTypical = 32;
    order_.reserve(kTypical);
    byId_.reserve(kTypical);
  }
  // Values mostly come in field order: the place at the end is looked at first.
  auto at = byId_.end();
  // When this holds, some ID is not below the new one, so lower_bound cannot return end() and
  // at->first may be read. With IDs 3 and 7 present, adding 5 finds 7 and inserts before it;
  // adding 9 skips the search.
  if (!byId_.empty() && byId_.back().first >= id) {
    at = std::lower_bound(byId_.begin(), byId_.end(), id, kIdBelow);
    if (at->first == id) return false;
  }
  FieldValue* const v = value.release();
  byId_.insert(at, {id, v});
  // Ownership now rests with order_, which Clear walks to delete; byId_ must hold the same
  // pointers and be emptied along with it.
  order_.push_back(v);
  return true;
}

FieldValue* FieldValueSet::Lookup(std::int64_t fieldId) const {
  const auto at = std::lower_bound(byId_.begin(), byId_.end(), fieldId, kIdBelow);
  return at != byId_.end() && at->first == fieldId ? at->second : nullptr;
}

void FieldValueSet::Clear() {
  for (FieldValue* v : order_) delete v;
  order_.clear();
  byId_.clear();
}

void FieldValueSet::CopyFrom(const FieldValueSet& other) {
  // Deletes the present values first, so `other` must not be this set; operator= checks for that.
  Clear();
  for (const FieldValue* v : other.order_) Add(v->Clone());
}

// ---------------------------------------------------------------- packed form

namespace {
constexpr std::int64_t kEntryHeader = 12;  // kind, field ID
// No entry is shorter than 12 + 7 bytes (a Bool), so a tail of 16 or fewer is malformed.
constexpr std::int64_t kShortestTail = 16;
}  // namespace

std::int64_t FieldValueSet::GetPackedSize() const {
  std::int64_t size = 0;
  for (const FieldValue* v : order_) size += kEntryHeader + v->GetSerializedSize();
  return size;
}

int FieldValueSet::Pack(void* buffer, std::int64_t length) const {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t remaining = length;
  // An empty set skips the loop and succeeds even with a null buffer. On failure, the entries
  // before the one that did not fit are already written.
  for (const FieldValue* v : order_) {
    // The entry header is checked too: a buffer shorter than 12 bytes is never written past.
    if (!out || remaining < kEntryHeader) return 0;
    StoreLE(out, std::uint32_t(v->GetKind()));
    StoreValue(out + 4, v->GetFieldID());
    if (!v->Serialize(out + kEntryHeader, remaining - kEntryHeader)) return 0;
    // An Int takes 12 + 6 + 4 = 22 bytes, so a set of one Int and one Bool (19) packs into 41.
    const std::int64_t step = kEntryHeader + v->GetSerializedSize();
    out += step;
    remaining -= step;
  }
  return 1;
}

int FieldValueSet::Unpack(const void* buffer, std::int64_t length) {
  if (!order_.empty()) Clear();
  // No bytes means an empty set, which matches what Pack writes for one.
  if (length <= 0) return 1;
  if (!buffer) return 0;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::int64_t remaining = length;
  // A longer tail may still be short for its kind; Deserialize catches that. A tail of 17 bytes
  // leaves 5 after the entry header, below the 7 a Bool needs.
  while (remaining > kShortestTail) {
    const int kind = int(LoadValue<std::int32_t>(in));
    const std::int64_t fieldId = LoadValue<std::int64_t>(in + 4);
    in += kEntryHeader;
    remaining -= kEntryHeader;
    std::unique_ptr<FieldValue> value = FieldValue::Create(kind, fieldId);
    if (!value || !value->Deserialize(in, remaining)) return 0;
    // Asked only after Deserialize, when the size covers the payload just read; before that, a
    // text would count as empty and the next entry would be sought too early.
    const std::int64_t size = value->GetSerializedSize();
    in += size;
    remaining -= size;
    // Checked here because Add would drop the second value and its false result is not looked at.
    if (Lookup(fieldId)) return 0;
    Add(std::move(value));
    if (remaining <= 0) return 1;
  }
  // Reached when 1 to 16 bytes are left: a Bool followed by 3 stray bytes ends here, with the Bool
  // kept in the set.
  return 0;
}

}  // namespace catalog
