#pragma once
// One value of one client field, carried between the item record, the properties pane, the
// batch tools and the display. The field's type code decides which kind of value is read;
// a value of another kind reads as nothing. Copies are deep.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "catalog/storage/records.h"
#include "model/metadata_field.h"
#include "platform/wintypes.h"

// A fraction as EXIF stores it. The parts are signed only for the three signed EXIF
// rationals (shutter speed, brightness and exposure bias); elsewhere they are unsigned 32-bit
// numbers held in the same bits.
struct MetadataRational {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  friend bool operator==(const MetadataRational&, const MetadataRational&) = default;
};

using LookupListValue = std::vector<catalog::CDBLookupListItemRec>;

// Whether the field's rational parts are signed.
bool IsSignedRationalField(const MetadataField* field);
// The two parts as the field reads them.
void RationalParts(const MetadataField* field, const MetadataRational& r, std::int64_t& n,
                   std::int64_t& d);

class MetadataValue {
 public:
  MetadataValue() = default;
  // Each stores the value for the field without a type test.
  MetadataValue(std::int32_t value, const MetadataField* field);
  MetadataValue(const FILETIME& value, const MetadataField* field);
  MetadataValue(const std::string& value, const MetadataField* field);
  MetadataValue(const char* value, const MetadataField* field)
      : MetadataValue(std::string(value ? value : ""), field) {}
  MetadataValue(double value, const MetadataField* field);
  // A list without items stores no value but still counts as set.
  MetadataValue(const LookupListValue& list, const MetadataField* field);

  // Forgets field and value.
  void Clear();

  // Setters refuse (false, value kept) a null field or a field of another type.
  bool SetInt(const MetadataField* field, std::int32_t value);
  bool SetReal(const MetadataField* field, double value);
  bool SetDateTime(const MetadataField* field, std::uint32_t low, std::uint32_t high);
  bool SetList(const MetadataField* field, const LookupListValue& list);
  // A one-item list: the field's cached item with the text as key, or else a new item (id 0,
  // the field's lookup list, key and value the text) that the record's writer adds to the
  // catalog before it stores item ids.
  bool SetListFromText(const MetadataField* field, const std::string& text);
  // A one-item list: the cached item of the id, or an item with only that id.
  bool SetListById(const MetadataField* field, std::int64_t id);
  bool SetString(const MetadataField* field, const std::string& value);
  bool SetRational(const MetadataField* field, const MetadataRational& value);

  bool GetInt(std::int32_t& out) const;
  // A real, or a rational's quotient (false for a zero denominator).
  bool GetReal(double& out) const;
  bool GetDateTime(FILETIME& out) const;
  // A copy of the list; otherwise `out` is emptied and false returned.
  bool GetList(LookupListValue& out) const;
  bool GetString(std::string& out) const;
  bool GetRational(MetadataRational& out) const;
  bool HasRational() const;
  bool IsSet() const { return set_; }
  // The field's type; 1 (nothing) without a field.
  int GetType() const { return field_ ? field_->type : kMetaReserved; }
  const MetadataField* GetField() const { return field_; }

  // The text shown for the value; false when there is nothing to show.
  bool FormatExifValue(std::string& out) const;

  // Frees the held value; the field stays.
  void DestroyMetadataValue() { value_ = std::monostate{}; }

 private:
  bool IsType(int type) const { return field_ && field_->type == type; }

  using Held = std::variant<std::monostate, std::int32_t, double, FILETIME, std::string,
                            LookupListValue, MetadataRational>;
  const MetadataField* field_ = nullptr;
  Held value_;
  bool set_ = false;
};
