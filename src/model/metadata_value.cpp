/*
 * Keeps one typed value next to a pointer to its field, and gives it back only when the field's
 * type code and the kind of value actually held agree. The constructors store whatever they are
 * given, so a mismatched pair shows up later as a getter that returns false. Setters named after a
 * type test the field first, while the two that look up a list item test it for null alone. The
 * field is pointed to and not copied, so it has to outlive the value.
 */
#include "model/metadata_value.h"

namespace {

// The EXIF rationals whose parts are signed: shutter speed, brightness and exposure bias.
constexpr int kSignedRationalCodes[] = {65, 67, 68};

}  // namespace

// A null field counts as signed, so a rational without a field keeps its sign when its parts are
// read.
bool IsSignedRationalField(const MetadataField* field) {
  if (!field) return true;
  for (int code : kSignedRationalCodes)
    if (field->code == code) return true;
  return false;
}

// The 64-bit outputs hold both readings of the same bits: a stored numerator of -1 comes out as -1
// for code 65 and as 4294967295 for a code outside the signed list.
void RationalParts(const MetadataField* field, const MetadataRational& r, std::int64_t& n,
                   std::int64_t& d) {
  if (IsSignedRationalField(field)) {
    n = r.numerator;
    d = r.denominator;
  } else {
    // The cast to 32 unsigned bits has to come before the widening; widening the signed part
    // directly would carry its sign into the 64-bit number.
    n = std::uint32_t(r.numerator);
    d = std::uint32_t(r.denominator);
  }
}

MetadataValue::MetadataValue(std::int32_t value, const MetadataField* field)
    : field_(field), value_(value), set_(true) {}

MetadataValue::MetadataValue(const FILETIME& value, const MetadataField* field)
    : field_(field), value_(value), set_(true) {}

MetadataValue::MetadataValue(const std::string& value, const MetadataField* field)
    : field_(field), value_(value), set_(true) {}

MetadataValue::MetadataValue(double value, const MetadataField* field)
    : field_(field), value_(value), set_(true) {}

MetadataValue::MetadataValue(const LookupListValue& list, const MetadataField* field)
    : field_(field), set_(true) {
  // An empty list leaves the monostate in place, so GetList returns false although IsSet is true.
  // SetList with an empty list does store it, and GetList then succeeds.
  if (!list.empty()) value_ = list;
}

void MetadataValue::Clear() {
  field_ = nullptr;
  value_ = std::monostate{};
  set_ = false;
}

bool MetadataValue::SetInt(const MetadataField* field, std::int32_t value) {
  if (!field || (field->type != kMetaInt && field->type != kMetaBool)) return false;
  field_ = field;
  value_ = value;
  set_ = true;
  return true;
}

bool MetadataValue::SetReal(const MetadataField* field, double value) {
  if (!field || field->type != kMetaReal) return false;
  field_ = field;
  value_ = value;
  set_ = true;
  return true;
}

bool MetadataValue::SetDateTime(const MetadataField* field, std::uint32_t low, std::uint32_t high) {
  if (!field || field->type != kMetaDateTime) return false;
  field_ = field;
  value_ = FILETIME{low, high};
  set_ = true;
  return true;
}

bool MetadataValue::SetList(const MetadataField* field, const LookupListValue& list) {
  if (!field || (field->type != kMetaCachedList && field->type != kMetaList)) return false;
  field_ = field;
  value_ = list;
  set_ = true;
  return true;
}

// The field's type is not tested here. With a field that is not of a list type the item is still
// stored, but GetList refuses to read it back.
bool MetadataValue::SetListFromText(const MetadataField* field, const std::string& text) {
  if (!field) return false;
  catalog::CDBLookupListItemRec item;
  if (!field->FindLookupItemByKey(text, item)) {
    // Not in the catalog yet: id 0 marks it as new, and it names the list it is to join.
    item = catalog::CDBLookupListItemRec();
    item.lookupListId = field->lookupListId;
    item.key = item.value = text;
  }
  field_ = field;
  value_ = LookupListValue{item};
  set_ = true;
  return true;
}

bool MetadataValue::SetListById(const MetadataField* field, std::int64_t id) {
  if (!field) return false;
  catalog::CDBLookupListItemRec item;
  if (!field->FindLookupItemById(id, item)) {
    // Starts from a fresh record, so nothing a failed lookup may have written stays beside the id.
    item = catalog::CDBLookupListItemRec();
    item.id = id;
  }
  field_ = field;
  value_ = LookupListValue{item};
  set_ = true;
  return true;
}

bool MetadataValue::SetString(const MetadataField* field, const std::string& value) {
  if (!field || (field->type != kMetaText && field->type != kMetaLongText)) return false;
  field_ = field;
  value_ = value;
  set_ = true;
  return true;
}

bool MetadataValue::SetRational(const MetadataField* field, const MetadataRational& value) {
  if (!field || field->type != kMetaRational) return false;
  field_ = field;
  value_ = value;
  set_ = true;
  return true;
}

bool MetadataValue::GetInt(std::int32_t& out) const {
  if (!set_ || !(IsType(kMetaInt) || IsType(kMetaBool))) return false;
  // After DestroyMetadataValue the field and the set flag remain but the variant is empty, so the
  // held kind must be tested as well as the type.
  const auto* held = std::get_if<std::int32_t>(&value_);
  if (!held) return false;
  out = *held;
  return true;
}

bool MetadataValue::GetReal(double& out) const {
  if (IsType(kMetaReal)) {
    const auto* held = std::get_if<double>(&value_);
    if (!held) return false;
    out = *held;
    return true;
  }
  if (IsType(kMetaRational)) {
    const auto* held = std::get_if<MetadataRational>(&value_);
    // A zero denominator has no quotient, so 5/0 returns false here, whereas GetRational and
    // HasRational still accept it.
    if (!held || held->denominator == 0) return false;
    std::int64_t n = 0, d = 0;
    RationalParts(field_, *held, n, d);
    // For example 1/250 gives 0.004, and parts -1 and 3 under code 68 give about -0.333.
    out = double(n) / double(d);
    return true;
  }
  return false;
}

bool MetadataValue::GetDateTime(FILETIME& out) const {
  const auto* held = IsType(kMetaDateTime) ? std::get_if<FILETIME>(&value_) : nullptr;
  if (!held) return false;
  out = *held;
  return true;
}

bool MetadataValue::GetList(LookupListValue& out) const {
  const auto* held = IsType(kMetaCachedList) || IsType(kMetaList)
                         ? std::get_if<LookupListValue>(&value_)
                         : nullptr;
  // Unlike the other getters, which leave the output alone on failure, this one empties it, so a
  // list from an earlier call cannot be taken for this value's.
  if (!held) {
    out.clear();
    return false;
  }
  out = *held;
  return true;
}

bool MetadataValue::GetString(std::string& out) const {
  const auto* held =
      IsType(kMetaText) || IsType(kMetaLongText) ? std::get_if<std::string>(&value_) : nullptr;
  if (!held) return false;
  out = *held;
  return true;
}

bool MetadataValue::GetRational(MetadataRational& out) const {
  const auto* held = IsType(kMetaRational) ? std::get_if<MetadataRational>(&value_) : nullptr;
  if (!held) return false;
  out = *held;
  return true;
}

bool MetadataValue::HasRational() const {
  return IsType(kMetaRational) && std::holds_alternative<MetadataRational>(value_);
}
