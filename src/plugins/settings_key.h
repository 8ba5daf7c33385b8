#pragma once
// The registry key the plug-in host keeps its settings, information cache and quarantine
// list under, as the few typed value operations it needs. MemorySettingsKey holds values in
// memory (tests, and a host without a settings store).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "platform/wintypes.h"

namespace plugins {

class SettingsKey {
 public:
  virtual ~SettingsKey() = default;
  // The value's bytes; false when it is missing.
  virtual bool GetData(const std::string& name, std::vector<uint8_t>& out) = 0;
  // Stores a value of a registry type (1 text, 3 binary, 4 DWORD).
  virtual bool SetValue(const std::string& name, DWORD type, const void* data, size_t size) = 0;

  bool SetBinary(const std::string& name, const void* data, size_t size) {
    return SetValue(name, 3, data, size);
  }
  bool GetDWORD(const std::string& name, DWORD& out);
  bool SetDWORD(const std::string& name, DWORD value) {
    return SetValue(name, 4, &value, sizeof value);
  }
  // A NUL-terminated text value (the NUL is stored, and dropped when read).
  bool GetString(const std::string& name, std::string& out);
  bool SetString(const std::string& name, const std::string& text) {
    return SetValue(name, 1, text.c_str(), text.size() + 1);
  }
  // NUL-terminated texts ended by an empty one.
  bool GetStringList(const std::string& name, std::vector<std::string>& out);
  bool SetStringList(const std::string& name, const std::vector<std::string>& texts);
};

class MemorySettingsKey : public SettingsKey {
 public:
  bool GetData(const std::string& name, std::vector<uint8_t>& out) override;
  bool SetValue(const std::string& name, DWORD type, const void* data, size_t size) override;
  bool Has(const std::string& name);
  void Remove(const std::string& name);

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<uint8_t>> values_;  // names compared as given
};

// A key of the registry store through the program's registry key set: read from the read root,
// then the fallback read root; written to the write root, else the fallback write root (which
// then loses its copy, so a later read cannot find a stale value first).
class RegistrySettingsKey : public SettingsKey {
 public:
  RegistrySettingsKey(const std::string& path, HKEY readRoot, HKEY writeRoot, HKEY fallbackReadRoot,
                      HKEY fallbackWriteRoot);
  bool GetData(const std::string& name, std::vector<uint8_t>& out) override;
  bool SetValue(const std::string& name, DWORD type, const void* data, size_t size) override;

 private:
  std::mutex mutex_;  // the key set is shared by the manager's threads
  foundation::RegKey key_;
};

}  // namespace plugins
