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

// The name of a numbered value: `format` with its one "%d" (or "%02d") given `n`.
std::string IndexedName(const char* format, int n);

// A reset value that leaves the member as it is.
inline constexpr DWORD kKeepValue = 0xFFFFFFFFu;

class COptionsTemplate;

// How a value of a group is stored, read and reset.
enum class OptionType {
  kNumber,         // REG_DWORD into an int member
  kReadOnly,       // a number read, never written
  kWriteOnly,      // a number written, never read: every load gives the default
  kText,           // REG_SZ into a std::string member; absent: the default
  kTextOrDefault,  // the same, but an empty text counts as absent too
  kBytes,          // REG_BINARY of a fixed size; another size leaves what `fill` set
  kCustom,         // the group's own functions
};

// One stored value of a group: its name, its type, its member, the default a load gives when
// the store has none, the reset SetDefaults sets (kKeepValue: left as it is) and the range a
// stored number is brought into. The table of a group lists its values in the order they are
// written.
template <class Group>
struct OptionValue {
  const char* name;
  OptionType type;
  int Group::*number = nullptr;
  DWORD defaultValue = 0;
  DWORD resetValue = kKeepValue;
  // A stored number outside the range becomes what this answers (null: any number).
  int (*range)(DWORD stored) = nullptr;
  std::string Group::*text = nullptr;
  std::string (*defaultText)() = nullptr;  // null: empty
  bool resetText = false;                  // SetDefaults sets the default text
  // kBytes: the member's bytes and their size; `fill` gives the default and the reset.
  void* (*bytes)(Group&) = nullptr;
  DWORD size = 0;
  void (*fill)(Group&) = nullptr;
  // kCustom: read and write by name; reset (null: left as it is).
  void (Group::*load)(const foundation::RegKey&, const char*) = nullptr;
  void (Group::*save)(foundation::RegKey&, const char*) = nullptr;
  void (Group::*reset)() = nullptr;
  // kNumber of a member a pointer cannot name (an element of an array).
  int& (*numberAt)(Group&) = nullptr;
};

// The rows of the tables, by type.
template <class Group>
constexpr OptionValue<Group> NumberOption(const char* name, int Group::*member, DWORD defaultValue,
                                          DWORD resetValue = kKeepValue) {
  return {.name = name,
          .type = OptionType::kNumber,
          .number = member,
          .defaultValue = defaultValue,
          .resetValue = resetValue};
}
template <class Group>
constexpr OptionValue<Group> NumberOption(const char* name, int& (*member)(Group&),
                                          DWORD defaultValue, DWORD resetValue = kKeepValue) {
  return {.name = name,
          .type = OptionType::kNumber,
          .defaultValue = defaultValue,
          .resetValue = resetValue,
          .numberAt = member};
}
template <class Group>
constexpr OptionValue<Group> TextOption(const char* name, std::string Group::*member,
                                        std::string (*defaultText)() = nullptr, bool reset = false,
                                        OptionType type = OptionType::kText) {
  return {
      .name = name, .type = type, .text = member, .defaultText = defaultText, .resetText = reset};
}
template <class Group>
constexpr OptionValue<Group> CustomOption(
    const char* name, void (Group::*load)(const foundation::RegKey&, const char*),
    void (Group::*save)(foundation::RegKey&, const char*), void (Group::*reset)() = nullptr) {
  return {.name = name, .type = OptionType::kCustom, .load = load, .save = save, .reset = reset};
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

  // One value of a group's table.
  template <class Group>
  void LoadValue(const foundation::RegKey& key, Group& group, const OptionValue<Group>& value);
  template <class Group>
  void SaveValue(foundation::RegKey& key, Group& group, const OptionValue<Group>& value);
  template <class Group>
  static void ResetValue(Group& group, const OptionValue<Group>& value);

  // A group made with an empty key path has no store: it loads its defaults and saves
  // nothing.
  bool IsDetached() const { return keyPath_.empty(); }

  // True when this copy's value differs from the one it loaded or last saved.
  bool Changed(const char* name, DWORD type, const void* data, DWORD size,
               const char* slot = "") const;

 private:
  struct Stored {
    DWORD type = 0;
    std::vector<BYTE> bytes;
  };
  static std::string SlotName(const char* slot, const char* name);
  void SaveData(foundation::RegKey& key, const char* name, DWORD type, const void* data, DWORD size,
                const char* slot);
  template <class Group>
  static int& NumberOf(Group& group, const OptionValue<Group>& value) {
    return value.number ? group.*value.number : value.numberAt(group);
  }

  HKEY root_;
  std::string keyPath_;
  std::map<std::string, Stored> synced_;  // by lower-case slot\name
};

// The base of a group described by its table `Group::Values()`: one Load, Save and
// SetDefaults walk the table. The group's constructor loads and its destructor saves: a group
// declares both, and its table, with PICORA_OPTION_GROUP.
template <class Group>
class COptionsGroup : public COptionsTemplate {
 public:
  explicit COptionsGroup(std::string keyPath)
      : COptionsTemplate(HKEY_CURRENT_USER, std::move(keyPath)) {}

  void Load() override {
    foundation::RegKey key;
    if (!IsDetached()) key.Open(GetRootKey(), GetKeyPath().c_str());
    for (const OptionValue<Group>& value : Group::Values()) LoadValue(key, Self(), value);
  }
  void Save() override {
    if (IsDetached()) return;
    foundation::RegKey key;
    key.Open(GetRootKey(), GetKeyPath().c_str());
    for (const OptionValue<Group>& value : Group::Values()) SaveValue(key, Self(), value);
  }
  void SetDefaults() override {
    for (const OptionValue<Group>& value : Group::Values()) ResetValue(Self(), value);
  }

  // The values a group holds where nothing is stored, for readers without a window's
  // options; made once, never saved.
  static const Group& Defaults() {
    static const Group* const defaults = new Group(std::string());
    return *defaults;
  }

 private:
  Group& Self() { return static_cast<Group&>(*this); }
};

#define PICORA_OPTION_GROUP(Group)                                                      \
  explicit Group(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) { \
    Load();                                                                             \
  }                                                                                     \
  ~Group() override {                                                                   \
    Save();                                                                             \
  }                                                                                     \
  static std::span<const OptionValue<Group>> Values()

template <class Group>
void COptionsTemplate::LoadValue(const foundation::RegKey& key, Group& group,
                                 const OptionValue<Group>& value) {
  switch (value.type) {
    case OptionType::kNumber:
    case OptionType::kReadOnly: {
      const DWORD stored = LoadDWORD(key, value.name, value.defaultValue);
      NumberOf(group, value) = value.range ? value.range(stored) : static_cast<int>(stored);
      break;
    }
    case OptionType::kWriteOnly:
      NumberOf(group, value) = static_cast<int>(value.defaultValue);
      Remember(value.name, REG_DWORD, &value.defaultValue, sizeof value.defaultValue);
      break;
    case OptionType::kText:
      group.*value.text =
          LoadString(key, value.name, value.defaultText ? value.defaultText() : std::string());
      break;
    case OptionType::kTextOrDefault:
      group.*value.text = LoadString(key, value.name);
      if ((group.*value.text).empty() && value.defaultText) group.*value.text = value.defaultText();
      break;
    case OptionType::kBytes:
      if (value.fill) value.fill(group);
      LoadBinary(key, value.name, value.bytes(group), value.size);
      break;
    case OptionType::kCustom:
      (group.*value.load)(key, value.name);
      break;
  }
}

template <class Group>
void COptionsTemplate::SaveValue(foundation::RegKey& key, Group& group,
                                 const OptionValue<Group>& value) {
  switch (value.type) {
    case OptionType::kNumber:
    case OptionType::kWriteOnly:
      SaveDWORD(key, value.name, static_cast<DWORD>(NumberOf(group, value)));
      break;
    case OptionType::kReadOnly:
      break;
    case OptionType::kText:
    case OptionType::kTextOrDefault:
      SaveString(key, value.name, group.*value.text);
      break;
    case OptionType::kBytes:
      SaveBinary(key, value.name, value.bytes(group), value.size);
      break;
    case OptionType::kCustom:
      (group.*value.save)(key, value.name);
      break;
  }
}

template <class Group>
void COptionsTemplate::ResetValue(Group& group, const OptionValue<Group>& value) {
  switch (value.type) {
    case OptionType::kNumber:
    case OptionType::kReadOnly:
    case OptionType::kWriteOnly:
      if (value.resetValue != kKeepValue)
        NumberOf(group, value) = static_cast<int>(value.resetValue);
      break;
    case OptionType::kText:
    case OptionType::kTextOrDefault:
      if (value.resetText)
        group.*value.text = value.defaultText ? value.defaultText() : std::string();
      break;
    case OptionType::kBytes:
      if (value.fill) value.fill(group);
      break;
    case OptionType::kCustom:
      if (value.reset) (group.*value.reset)();
      break;
  }
}

}  // namespace app
