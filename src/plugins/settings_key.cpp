#include "plugins/settings_key.h"

#include <cstring>

#include "platform/registry.h"

namespace plugins {

bool SettingsKey::GetDWORD(const std::string& name, DWORD& out) {
  std::vector<uint8_t> bytes;
  if (!GetData(name, bytes) || bytes.size() != sizeof(DWORD)) return false;
  std::memcpy(&out, bytes.data(), sizeof out);
  return true;
}

bool SettingsKey::GetString(const std::string& name, std::string& out) {
  std::vector<uint8_t> bytes;
  if (!GetData(name, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  if (const size_t nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
  return true;
}

bool SettingsKey::GetStringList(const std::string& name, std::vector<std::string>& out) {
  out.clear();
  std::vector<uint8_t> bytes;
  if (!GetData(name, bytes)) return false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != 0) ++end;
    if (end == pos) break;  // the empty text ends the list
    out.emplace_back(reinterpret_cast<const char*>(bytes.data() + pos), end - pos);
    pos = end + 1;
  }
  return true;
}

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

RegistrySettingsKey::RegistrySettingsKey(std::string path, std::vector<uintptr_t> readRoots,
                                         std::vector<uintptr_t> writeRoots)
    : path_(std::move(path)), readRoots_(std::move(readRoots)), writeRoots_(std::move(writeRoots)) {}

bool RegistrySettingsKey::GetData(const std::string& name, std::vector<uint8_t>& out) {
  for (uintptr_t root : readRoots_) {
    HKEY key = nullptr;
    if (platform::RegOpenKeyEx(reinterpret_cast<HKEY>(root), path_.c_str(), platform::KEY_READ, &key) != ERROR_SUCCESS)
      continue;
    DWORD type = 0, size = 0;
    bool found = platform::RegQueryValueEx(key, name.c_str(), &type, nullptr, &size) == ERROR_SUCCESS;
    if (found) {
      out.assign(size, 0);
      found = platform::RegQueryValueEx(key, name.c_str(), &type, out.data(), &size) == ERROR_SUCCESS;
      out.resize(size);
    }
    platform::RegCloseKey(key);
    if (found) return true;
  }
  return false;
}

bool RegistrySettingsKey::SetValue(const std::string& name, DWORD type, const void* data, size_t size) {
  for (size_t i = 0; i < writeRoots_.size(); ++i) {
    HKEY key = nullptr;
    if (platform::RegCreateKeyEx(reinterpret_cast<HKEY>(writeRoots_[i]), path_.c_str(), 0, platform::KEY_ALL_ACCESS,
                                 &key) != ERROR_SUCCESS)
      continue;
    const bool written = platform::RegSetValueEx(key, name.c_str(), type, static_cast<const BYTE*>(data),
                                                 DWORD(size)) == ERROR_SUCCESS;
    platform::RegCloseKey(key);
    if (!written) continue;
    for (size_t j = i + 1; j < writeRoots_.size(); ++j) {
      HKEY other = nullptr;
      if (platform::RegOpenKeyEx(reinterpret_cast<HKEY>(writeRoots_[j]), path_.c_str(), platform::KEY_ALL_ACCESS,
                                 &other) == ERROR_SUCCESS) {
        platform::RegDeleteValue(other, name.c_str());
        platform::RegCloseKey(other);
      }
    }
    return true;
  }
  return false;
}

}  // namespace plugins
