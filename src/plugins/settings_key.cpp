/*
 * Builds typed values on two raw operations, GetData and SetValue, which one store implements over
 * a map and the other over the registry. The base class does the encoding and decoding, so both
 * stores share one byte format. Each store locks its mutex for a single operation, so a read
 * followed by a write is not atomic as a pair.
 */
#include "plugins/settings_key.h"

#include <cstring>

#include "platform/registry.h"

namespace plugins {

bool SettingsKey::GetDWORD(const std::string& name, DWORD& out) {
  std::vector<uint8_t> bytes;
  // A value of another size counts as missing and leaves `out` untouched, so a caller can preset
  // its default there.
  if (!GetData(name, bytes) || bytes.size() != sizeof(DWORD)) return false;
  std::memcpy(&out, bytes.data(), sizeof out);
  return true;
}

bool SettingsKey::GetString(const std::string& name, std::string& out) {
  std::vector<uint8_t> bytes;
  if (!GetData(name, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  // Cuts at the first NUL; bytes stored without one are taken whole.
  if (const size_t nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
  return true;
}

bool SettingsKey::GetStringList(const std::string& name, std::vector<std::string>& out) {
  // Cleared before the lookup, so a missing value gives an empty list and not the caller's old
  // entries.
  out.clear();
  std::vector<uint8_t> bytes;
  if (!GetData(name, bytes)) return false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    if (end == pos) break;  // the empty text ends the list
    // A last text without its NUL still counts, up to the end of the bytes.
    out.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), end - pos);
    pos = end + 1;
  }
  return true;
}

// The texts "a" and "bc" are stored as a, 0, b, c, 0, 0, and an empty list as a single 0. No text
// may be empty, since GetStringList would end the list there.
bool SettingsKey::SetStringList(const std::string& name, const std::vector<std::string>& texts) {
  std::vector<uint8_t> bytes;
  for (const std::string& t : texts) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
  }
  bytes.push_back(0);
  return SetBinary(name, bytes.data(), bytes.size());
}

bool MemorySettingsKey::GetData(const std::string& name, std::vector<uint8_t>& out) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  out = it->second;
  return true;
}

// The type is not kept; readers go by the bytes alone. An existing value is replaced whole.
bool MemorySettingsKey::SetValue(const std::string& name, DWORD, const void* data, size_t size) {
  std::lock_guard lock(mutex_);
  const auto* bytes = static_cast<const uint8_t*>(data);
  values_[name].assign(bytes, bytes + size);
  return true;
}

bool MemorySettingsKey::Has(const std::string& name) {
  std::lock_guard lock(mutex_);
  return values_.count(name) != 0;
}

void MemorySettingsKey::Remove(const std::string& name) {
  std::lock_guard lock(mutex_);
  values_.erase(name);
}

RegistrySettingsKey::RegistrySettingsKey(const std::string& path, HKEY readRoot, HKEY writeRoot,
                                         HKEY fallbackReadRoot, HKEY fallbackWriteRoot) {
  // The write keys first: creating them lets the read keys open even on a first run, when
  // nothing exists yet under `path`.
  key_.CreateWrite(writeRoot, path.c_str());
  // A null fallback root means there is none, for writing here and for reading below.
  if (fallbackWriteRoot) key_.CreateFallbackWrite(fallbackWriteRoot, path.c_str());
  key_.OpenRead(readRoot, path.c_str());
  if (fallbackReadRoot) key_.OpenFallbackRead(fallbackReadRoot, path.c_str());
}

bool RegistrySettingsKey::GetData(const std::string& name, std::vector<uint8_t>& out) {
  std::lock_guard lock(mutex_);
  DWORD size = 0;
  std::unique_ptr<BYTE[]> data = key_.GetData(name.c_str(), &size);
  // A null result means no value; it is told apart from a value of size 0, which succeeds with
  // empty bytes.
  if (!data) return false;
  out.assign(data.get(), data.get() + size);
  return true;
}

bool RegistrySettingsKey::SetValue(const std::string& name, DWORD type, const void* data,
                                   size_t size) {
  std::lock_guard lock(mutex_);
  return key_.SetValue(name.c_str(), static_cast<const BYTE*>(data), DWORD(size), type) ==
         ERROR_SUCCESS;
}

}  // namespace plugins
