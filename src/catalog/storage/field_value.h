#pragma once
// Typed metadata values of one asset: eleven kinds of FieldValue, gathered per asset in a
// FieldValueSet keyed by field-set-field ID, and the ID list CDBIDVector.
//
// A set travels between the services and their callers in a flat packed form: per value,
// kind (int32), field ID (int64) and the value record {changed int32, storage state int16,
// payload}, all little-endian, one after another with no count or terminator. Every length
// and count read from such bytes is checked against the bytes that are there.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/storage/db_datetime.h"

namespace catalog {

// A list of 64-bit row IDs with a read cursor; duplicates allowed, insertion order kept.
class CDBIDVector {
 public:
  void Add(std::int64_t id) { ids_.push_back(id); }
  void AddArray(const std::int64_t* ids, int count) {
    if (ids && count > 0) ids_.insert(ids_.end(), ids, ids + count);
  }
  void Append(const CDBIDVector& other) {
    ids_.insert(ids_.end(), other.ids_.begin(), other.ids_.end());
  }
  int GetCount() const { return int(ids_.size()); }
  // 0 when empty, else 1 with the first ID.
  int GetFirst(std::int64_t& id) {
    cursor_ = 0;
    if (ids_.empty()) return 0;
    id = ids_[0];
    return 1;
  }
  // 0 when the cursor was at or reaches the end, else 1 with the next ID.
  int GetNext(std::int64_t& id) {
    if (cursor_ < ids_.size()) ++cursor_;
    if (cursor_ >= ids_.size()) return 0;
    id = ids_[cursor_];
    return 1;
  }
  void Clear() {
    ids_.clear();
    cursor_ = 0;
  }
  const std::vector<std::int64_t>& Ids() const { return ids_; }

 private:
  std::vector<std::int64_t> ids_;
  std::size_t cursor_ = 0;
};

// Kinds of field values; also the data types of field-set fields.
enum FieldKind : int {
  kFieldInt = 0,
  kFieldInt64 = 1,
  kFieldDouble = 2,
  kFieldBool = 3,
  kFieldDateTime = 4,
  kFieldString = 5,
  kFieldMemo = 6,
  kFieldBinary = 7,
  kFieldID = 8,
  kFieldIDList = 9,
  kFieldRational = 10,
};

// Storage states a value carries.
inline constexpr std::int16_t kValueNotStored = 0;
inline constexpr std::int16_t kValueInStep = 1;  // read from or written to the catalog
inline constexpr std::int16_t kValueNoRow = 2;   // the catalog holds no value for the asset

class FieldValue {
 public:
  virtual ~FieldValue() = default;
  int GetKind() const { return kind_; }
  std::int64_t GetFieldID() const { return fieldId_; }
  bool IsChanged() const { return changed_ != 0; }
  void MarkChanged() { changed_ = 1; }
  void ClearChanged() { changed_ = 0; }
  std::int16_t GetStorageState() const { return stored_; }
  void SetStorageState(std::int16_t s) { stored_ = s; }

  // Bytes of the value record: the 6-byte header and the payload.
  std::int64_t GetSerializedSize() const { return kHeaderSize + PayloadSize(); }
  // 1 with the record written, 0 (nothing written) when `length` is too short.
  int Serialize(void* buffer, std::int64_t length) const;
  // Reads a value record into a new value: 1, or 0 when the record is short or announces
  // more bytes than `length` holds (nothing outside [buffer, buffer + length) is read).
  virtual int Deserialize(const void* buffer, std::int64_t length);

  // A value of the same kind, field ID, flags and payload.
  virtual std::unique_ptr<FieldValue> Clone() const = 0;

  // A new empty value of `kind` (0-10), or null for another kind.
  static std::unique_ptr<FieldValue> Create(int kind, std::int64_t fieldId);

  static constexpr std::int64_t kHeaderSize = 6;

 protected:
  FieldValue(int kind, std::int64_t fieldId) : kind_(kind), fieldId_(fieldId) {}
  FieldValue(const FieldValue&) = default;
  FieldValue& operator=(const FieldValue&) = default;
  int Changed() {
    changed_ = 1;
    return 1013;
  }

  virtual std::int64_t PayloadSize() const = 0;
  // Writes exactly PayloadSize() bytes.
  virtual void WritePayload(std::uint8_t* out) const = 0;
  // Reads the payload from `available` bytes; false when they do not hold it.
  virtual bool ReadPayload(const std::uint8_t* in, std::int64_t available) = 0;

 private:
  int kind_;
  std::int64_t fieldId_;
  std::int32_t changed_ = 0;
  std::int16_t stored_ = kValueNotStored;
};

// Fixed-size kinds share one shape.
template <class T, int Kind>
class FieldValueOf : public FieldValue {
 public:
  explicit FieldValueOf(std::int64_t fieldId) : FieldValue(Kind, fieldId) {}
  T GetValue() const { return value_; }
  int SetValue(T v) {
    value_ = v;
    return Changed();
  }
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueOf>(*this);
  }

 protected:
  std::int64_t PayloadSize() const override { return sizeof(T); }
  void WritePayload(std::uint8_t* out) const override;
  bool ReadPayload(const std::uint8_t* in, std::int64_t available) override;

 private:
  T value_{};
};

extern template class FieldValueOf<std::int32_t, kFieldInt>;
extern template class FieldValueOf<std::int64_t, kFieldInt64>;
extern template class FieldValueOf<double, kFieldDouble>;
extern template class FieldValueOf<std::uint8_t, kFieldBool>;
extern template class FieldValueOf<std::int64_t, kFieldID>;

using FieldValueInt = FieldValueOf<std::int32_t, kFieldInt>;
using FieldValueInt64 = FieldValueOf<std::int64_t, kFieldInt64>;
using FieldValueDouble = FieldValueOf<double, kFieldDouble>;
using FieldValueBool = FieldValueOf<std::uint8_t, kFieldBool>;
using FieldValueID = FieldValueOf<std::int64_t, kFieldID>;

class FieldValueDateTime : public FieldValue {
 public:
  explicit FieldValueDateTime(std::int64_t fieldId) : FieldValue(kFieldDateTime, fieldId) {}
  void GetValue(DBDateTime& out) const { out = value_; }
  const DBDateTime& Value() const { return value_; }
  int SetValue(const DBDateTime& v) {
    value_ = v;
    return Changed();
  }
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueDateTime>(*this);
  }

 protected:
  std::int64_t PayloadSize() const override { return 8; }
  void WritePayload(std::uint8_t* out) const override;
  bool ReadPayload(const std::uint8_t* in, std::int64_t available) override;

 private:
  DBDateTime value_;
};

// Texts (kind 5) and memo texts (kind 6).
class FieldValueText : public FieldValue {
 public:
  const std::string& GetValue() const { return value_; }
  // A null text changes nothing, not even the changed flag.
  int SetValue(const char* text) {
    if (!text) return 1013;
    value_ = text;
    return Changed();
  }
  int SetValue(std::string_view text) {
    value_ = std::string(text);
    return Changed();
  }
  int SetValueTrimmed(const char* text) {
    if (!text) return 1013;
    value_ = text;
    while (!value_.empty() && value_.back() == ' ') value_.pop_back();
    return Changed();
  }

 protected:
  FieldValueText(int kind, std::int64_t fieldId) : FieldValue(kind, fieldId) {}
  // A uint32 length, then the bytes.
  std::int64_t PayloadSize() const override { return 4 + std::int64_t(value_.size()); }
  void WritePayload(std::uint8_t* out) const override;
  bool ReadPayload(const std::uint8_t* in, std::int64_t available) override;

 private:
  std::string value_;
};

class FieldValueString : public FieldValueText {
 public:
  explicit FieldValueString(std::int64_t fieldId) : FieldValueText(kFieldString, fieldId) {}
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueString>(*this);
  }
};

class FieldValueMemo : public FieldValueText {
 public:
  explicit FieldValueMemo(std::int64_t fieldId) : FieldValueText(kFieldMemo, fieldId) {}
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueMemo>(*this);
  }
};

class FieldValueBinary : public FieldValue {
 public:
  explicit FieldValueBinary(std::int64_t fieldId) : FieldValue(kFieldBinary, fieldId) {}
  const std::string& GetValue() const { return bytes_; }
  const void* GetData() const { return bytes_.data(); }
  std::uint32_t GetLength() const { return std::uint32_t(bytes_.size()); }
  // Null data leaves the value empty without marking it changed.
  int SetValue(const void* data, std::uint32_t length) {
    bytes_.clear();
    if (!data) return 1013;
    bytes_.assign(static_cast<const char*>(data), length);
    return Changed();
  }
  // A block read back is always to be written again, whatever its record said.
  int Deserialize(const void* buffer, std::int64_t length) override;
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueBinary>(*this);
  }

 protected:
  std::int64_t PayloadSize() const override { return 4 + std::int64_t(bytes_.size()); }
  void WritePayload(std::uint8_t* out) const override;
  bool ReadPayload(const std::uint8_t* in, std::int64_t available) override;

 private:
  std::string bytes_;
};

class FieldValueIDList : public FieldValue {
 public:
  explicit FieldValueIDList(std::int64_t fieldId) : FieldValue(kFieldIDList, fieldId) {}
  // Copies the IDs out; reading a list marks it changed (its callers rewrite it).
  void GetValue(CDBIDVector& out) {
    out.Clear();
    out.Append(ids_);
    MarkChanged();
  }
  int SetValue(const CDBIDVector& ids) {
    ids_.Clear();
    ids_.Append(ids);
    return Changed();
  }
  const CDBIDVector& Ids() const { return ids_; }
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueIDList>(*this);
  }

 protected:
  // A uint32 count, then the IDs.
  std::int64_t PayloadSize() const override { return 4 + 8 * std::int64_t(ids_.GetCount()); }
  void WritePayload(std::uint8_t* out) const override;
  bool ReadPayload(const std::uint8_t* in, std::int64_t available) override;

 private:
  CDBIDVector ids_;
};

class FieldValueRational : public FieldValue {
 public:
  explicit FieldValueRational(std::int64_t fieldId) : FieldValue(kFieldRational, fieldId) {}
  // The quotient; 0.0 when the denominator is 0.
  double GetValue() const { return den_ == 0 ? 0.0 : double(num_) / double(den_); }
  std::int32_t GetNumerator() const { return num_; }
  std::int32_t GetDenominator() const { return den_; }
  int SetNumerator(std::int32_t n) {
    num_ = n;
    return Changed();
  }
  // 0 is refused with 1030 and changes nothing.
  int SetDenominator(std::int32_t d) {
    if (d == 0) return 1030;
    den_ = d;
    return Changed();
  }
  std::unique_ptr<FieldValue> Clone() const override {
    return std::make_unique<FieldValueRational>(*this);
  }

 protected:
  std::int64_t PayloadSize() const override { return 8; }
  void WritePayload(std::uint8_t* out) const override;
  bool ReadPayload(const std::uint8_t* in, std::int64_t available) override;

 private:
  std::int32_t num_ = 0, den_ = 0;
};

// The field values of one asset: one value per field-set-field ID, owned, insertion order.
class FieldValueSet {
 public:
  FieldValueSet() = default;
  // Copies hold copies of every value, in the same order.
  FieldValueSet(const FieldValueSet& other) { CopyFrom(other); }
  FieldValueSet& operator=(const FieldValueSet& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~FieldValueSet() { Clear(); }

  // Takes the value; false (value deleted) when one of its field ID is present.
  bool Add(std::unique_ptr<FieldValue> value);
  FieldValue* Lookup(std::int64_t fieldId) const;
  int GetCount() const { return int(order_.size()); }
  const std::vector<FieldValue*>& Values() const { return order_; }
  void Clear();

  // Bytes Pack writes: per value 12 for kind and field ID, then its value record.
  std::int64_t GetPackedSize() const;
  // 1 with every value written in insertion order; 0 when one does not fit in `length`.
  int Pack(void* buffer, std::int64_t length) const;
  // Rebuilds the set from packed bytes: 1, or 0 on malformed input (an unknown kind, a
  // short record, a field ID seen twice, 1 to 16 bytes left over). The values read before
  // the fault stay in the set.
  int Unpack(const void* buffer, std::int64_t length);

 private:
  void CopyFrom(const FieldValueSet& other);

 private:
  // The values in insertion order, owned (freed by Clear), and beside them their field IDs
  // in order with each value: a scan fills a set of some thirty values for every file,
  // which a tree would cost an allocation per value.
  std::vector<FieldValue*> order_;
  std::vector<std::pair<std::int64_t, FieldValue*>> byId_;  // sorted by field ID
};

}  // namespace catalog
