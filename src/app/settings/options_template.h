#pragma once
// COptionsTemplate: the base of every option group. A group is a record of plain values read
// from one registry key by Load and written back by Save; every group is loaded when its
// construction ends and saved when it is destroyed.
//
// Several copies of one group live at once (each window has its own), and all of them meet in
// one key. So that a window closing late does not revert what another window saved, a group
// remembers the stored form of each value as it loaded or last saved it, and Save writes a
// value only when this copy changed it or the store lacks it: the last save wins only for a
// value that both copies changed.
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"

namespace app {

using platform::HKEY_CURRENT_USER;
using platform::REG_BINARY;
using platform::REG_DWORD;
using platform::REG_SZ;

// The key below HKEY_CURRENT_USER that holds every group's values.
inline constexpr const char* kRegistryRoot = "Software\\Zav Systems\\Picora\\70";

// A reset value that leaves the member as it is.
inline constexpr DWORD kKeepValue = 0xFFFFFFFFu;

// One stored number of a group (a switch, a count, an enumeration or a COLORREF): its value
// name, its member, what a load gives when the store has none and what SetDefaults sets.
template <class Group>
struct NumberValue {
  const char* name;
  int Group::*field;
  DWORD defaultValue;
  DWORD resetValue;
};

template <class Group>
const NumberValue<Group>* FindNumber(std::span<const NumberValue<Group>> values, const char* name) {
  for (const NumberValue<Group>& value : values)
    if (std::strcmp(value.name, name) == 0) return &value;
  return nullptr;
}

template <class Group>
void ResetNumbers(Group& group, std::span<const NumberValue<Group>> values) {
  for (const NumberValue<Group>& value : values)
    if (value.resetValue != kKeepValue) group.*value.field = static_cast<int>(value.resetValue);
}

class COptionsTemplate {
 public:
  COptionsTemplate(HKEY root, std::string keyPath) : root_(root), keyPath_(std::move(keyPath)) {}
  COptionsTemplate(const COptionsTemplate&) = delete;
  COptionsTemplate& operator=(const COptionsTemplate&) = delete;
  virtual ~COptionsTemplate() = default;

  virtual void Load() = 0;
  virtual void Save() = 0;
  HKEY GetRootKey() const { return root_; }
  std::string GetKeyPath() const { return keyPath_; }
  // The reset values, in memory only.
  virtual void SetDefaults() = 0;

 protected:
  // Readers: the value as the store holds it (or the default), remembered as loaded in the
  // stored form of what the group keeps. `slot` tells values of a sub-key apart ("Columns").
  DWORD LoadDWORD(const foundation::RegKey& key, const char* name, DWORD defaultValue,
                  const char* slot = "");
  // Absent: `defaultValue`.
  std::string LoadString(const foundation::RegKey& key, const char* name,
                         const std::string& defaultValue = {}, const char* slot = "");
  // Fills `field` only when the stored value has exactly `size` bytes; true then.
  bool LoadBinary(const foundation::RegKey& key, const char* name, void* field, DWORD size,
                  const char* slot = "");
  // Marks what a reader kept when it converted the stored bytes (a clamped or defaulted value):
  // the converted form counts as loaded, so an unchanged value is not rewritten.
  void Remember(const char* name, DWORD type, const void* data, DWORD size, const char* slot = "");

  // Writers: write when this copy changed the value since it was loaded or saved, or when the
  // store lacks it.
  void SaveDWORD(foundation::RegKey& key, const char* name, DWORD value, const char* slot = "");
  void SaveString(foundation::RegKey& key, const char* name, const std::string& text,
                  const char* slot = "");
  void SaveBinary(foundation::RegKey& key, const char* name, const void* data, DWORD size,
                  const char* slot = "");

  // The numbers of a table, in the order of `names`; a name not in the table goes to
  // `other`, which handles the group's values of other kinds.
  template <class Group, class Other>
  void LoadNumbers(const foundation::RegKey& key, Group& group,
                   std::span<const NumberValue<Group>> values, std::span<const char* const> names,
                   Other other) {
    for (const char* name : names) {
      if (const NumberValue<Group>* value = FindNumber(values, name))
        group.*value->field = static_cast<int>(LoadDWORD(key, name, value->defaultValue));
      else
        other(name);
    }
  }
  template <class Group, class Other>
  void SaveNumbers(foundation::RegKey& key, const Group& group,
                   std::span<const NumberValue<Group>> values, std::span<const char* const> names,
                   Other other) {
    for (const char* name : names) {
      if (const NumberValue<Group>* value = FindNumber(values, name))
        SaveDWORD(key, name, static_cast<DWORD>(group.*value->field));
      else
        other(name);
    }
  }

  // True when this copy's value differs from the one it loaded or last saved.
  bool Changed(const char* name, DWORD type, const void* data, DWORD size,
               const char* slot = "") const;

 private:
  struct Stored {
    DWORD type = 0;
    std::vector<BYTE> bytes;
  };
  static std::string SlotName(const char* slot, const char* name);
  void SaveValue(foundation::RegKey& key, const char* name, DWORD type, const void* data,
                 DWORD size, const char* slot);

  HKEY root_;
  std::string keyPath_;
  std::map<std::string, Stored> synced_;  // by lower-case slot\name
};

}  // namespace app
