#pragma once
// RegKey: the program's one way of reading and writing its registry settings. A set of up to
// four open keys behaves as one settings key: reads go to the read key and, for values it
// lacks, to the fallback read key; writes go to the write key and, when it refuses them, to
// the fallback write key (which otherwise loses its copy, so no stale value shadows the new).
//
// Arrangements: one root (Open: one key serves reading and writing), the application-wide set
// filled role by role, and four roots in one call (OpenFourRoots). OpenChild repeats the
// parent's arrangement one level down. Every result that is an error code is a registry error
// number (0 for success).
#include <memory>
#include <string>

#include "foundation/containers/table.h"
#include "platform/registry.h"

namespace foundation {

class RegKey {
 public:
  RegKey() = default;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { Close(); }

  // root\subKey created (or opened) for reading and writing; when that fails, opened
  // read-only as the read key alone.
  void Open(HKEY root, const char* subKey);
  void OpenChild(const RegKey& parent, const char* subKey);
  void OpenFourRoots(HKEY readRoot, HKEY writeRoot, HKEY fallbackReadRoot, HKEY fallbackWriteRoot,
                     const char* subKey);
  // One role each; on success the key that held the role before is closed.
  DWORD OpenRead(HKEY root, const char* subKey);
  DWORD OpenFallbackRead(HKEY root, const char* subKey);
  DWORD CreateWrite(HKEY root, const char* subKey);
  DWORD CreateFallbackWrite(HKEY root, const char* subKey);
  // Closes each distinct key once and forgets the sub-key name.
  void Close();

  // The read rule with RegQueryValueEx's arguments; ERROR_MORE_DATA without a buffer is success.
  DWORD QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size) const;
  DWORD GetValue(const char* name, BYTE* data, DWORD* size) const;
  // The value's bytes as stored (strings with their NUL), or null; `size` gets their count.
  std::unique_ptr<BYTE[]> GetData(const char* name, DWORD* size) const;
  std::unique_ptr<BYTE[]> GetString(const char* name, DWORD* size) const {
    return GetData(name, size);
  }
  // Up to four bytes as a number; `defaultValue` for anything but success.
  DWORD GetDWORD(const char* name, DWORD defaultValue) const;
  // Empties `table`, makes it own its items and fills it from a string-list value.
  DWORD GetStringList(const char* name, Table<std::string>& table) const;
  // The read key's value names, or the fallback read key's when the read key has none.
  DWORD GetValueNames(Table<std::string>& table) const;

  // The write rule.
  DWORD SetValue(const char* name, const BYTE* data, DWORD size, DWORD type);
  DWORD SetDWORD(const char* name, DWORD value);
  DWORD SetBinary(const char* name, const BYTE* data, DWORD size);
  DWORD SetString(const char* name, const std::string& text);
  // Each string with its NUL and one more NUL, stored as REG_BINARY.
  DWORD SetStringList(const char* name, const Table<std::string>& table);
  DWORD DeleteValue(const char* name);

  HKEY ReadKey() const { return read_; }
  HKEY FallbackReadKey() const { return fallbackRead_; }
  HKEY WriteKey() const { return write_; }
  HKEY FallbackWriteKey() const { return fallbackWrite_; }
  const std::string* SubKey() const { return subKey_.get(); }

 private:
  static DWORD QueryOne(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
  DWORD ReplaceRole(HKEY& role, HKEY other, HKEY key);

  HKEY read_ = nullptr;
  HKEY fallbackRead_ = nullptr;
  HKEY write_ = nullptr;
  HKEY fallbackWrite_ = nullptr;
  std::unique_ptr<std::string> subKey_;
};

// Deletes root\subKey with everything below it: the error of opening it, else of deleting it.
DWORD DeleteRegistryTree(HKEY root, const char* subKey);

}  // namespace foundation
