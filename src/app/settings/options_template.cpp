#include "app/settings/options_template.h"

#include <cstdio>
#include <cstring>

namespace app {

std::string IndexedName(const char* format, int n) {
  char name[64];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

std::string COptionsTemplate::SlotName(const char* slot, const char* name) {
  std::string full = slot;
  full += '\\';
  full += name;
  // Registry names compare without case: "FilmstripMode" read and "FilmStripMode" written are
  // one value.
  for (char& c : full)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return full;
}

void COptionsTemplate::Remember(const char* name, DWORD type, const void* data, DWORD size,
                                const char* slot) {
  Stored& stored = synced_[SlotName(slot, name)];
  stored.type = type;
  const auto* bytes = static_cast<const BYTE*>(data);
  stored.bytes.assign(bytes, bytes + size);
}

bool COptionsTemplate::Changed(const char* name, DWORD type, const void* data, DWORD size,
                               const char* slot) const {
  const auto it = synced_.find(SlotName(slot, name));
  if (it == synced_.end()) return true;
  return it->second.type != type || it->second.bytes.size() != size ||
         (size && std::memcmp(it->second.bytes.data(), data, size) != 0);
}

DWORD COptionsTemplate::LoadDWORD(const foundation::RegKey& key, const char* name,
                                  DWORD defaultValue, const char* slot) {
  const DWORD value = key.GetDWORD(name, defaultValue);
  Remember(name, REG_DWORD, &value, sizeof value, slot);
  return value;
}

std::string COptionsTemplate::LoadString(const foundation::RegKey& key, const char* name,
                                         const std::string& defaultValue, const char* slot) {
  DWORD size = 0;
  const auto data = key.GetString(name, &size);
  std::string text = defaultValue;
  if (data) {
    // Up to the first NUL, never past the bytes that are there.
    const auto* chars = reinterpret_cast<const char*>(data.get());
    text.assign(chars, strnlen(chars, size));
  }
  Remember(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1), slot);
  return text;
}

bool COptionsTemplate::LoadBinary(const foundation::RegKey& key, const char* name, void* field,
                                  DWORD size, const char* slot) {
  DWORD stored = 0;
  const auto data = key.GetData(name, &stored);
  const bool fits = data && stored == size;
  if (fits) std::memcpy(field, data.get(), size);
  Remember(name, REG_BINARY, field, size, slot);
  return fits;
}

void COptionsTemplate::SaveData(foundation::RegKey& key, const char* name, DWORD type,
                                const void* data, DWORD size, const char* slot) {
  if (!Changed(name, type, data, size, slot)) {
    DWORD present = 0;
    if (key.QueryValue(name, nullptr, nullptr, &present) == ERROR_SUCCESS) return;
  }
  if (key.SetValue(name, static_cast<const BYTE*>(data), size, type) == ERROR_SUCCESS)
    Remember(name, type, data, size, slot);
}

void COptionsTemplate::SaveDWORD(foundation::RegKey& key, const char* name, DWORD value,
                                 const char* slot) {
  SaveData(key, name, REG_DWORD, &value, sizeof value, slot);
}

void COptionsTemplate::SaveString(foundation::RegKey& key, const char* name,
                                  const std::string& text, const char* slot) {
  SaveData(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1), slot);
}

void COptionsTemplate::SaveBinary(foundation::RegKey& key, const char* name, const void* data,
                                  DWORD size, const char* slot) {
  SaveData(key, name, REG_BINARY, data, size, slot);
}

}  // namespace app
