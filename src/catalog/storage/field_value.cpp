#include "catalog/storage/field_value.h"

namespace catalog {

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

bool FieldValueSet::Add(std::unique_ptr<FieldValue> value) {
  if (!value) return false;
  const std::int64_t id = value->GetFieldID();
  if (byId_.count(id)) return false;
  order_.push_back(value.get());
  byId_.emplace(id, std::move(value));
  return true;
}

FieldValue* FieldValueSet::Lookup(std::int64_t fieldId) const {
  auto it = byId_.find(fieldId);
  return it == byId_.end() ? nullptr : it->second.get();
}

void FieldValueSet::Clear() {
  order_.clear();
  byId_.clear();
}

}  // namespace catalog
