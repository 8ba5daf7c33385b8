#include "foundation/registry/reg_key.h"

#include <cstring>
#include <vector>

#include "platform/trace.h"

namespace foundation {

using namespace platform;  // the registry calls and constants

namespace {

HKEY CreateReadWrite(HKEY parent, const char* subKey) {
  HKEY key = nullptr;
  if (!parent || RegCreateKeyEx(parent, subKey, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

HKEY OpenReadOnly(HKEY parent, const char* subKey) {
  HKEY key = nullptr;
  if (!parent || RegOpenKeyEx(parent, subKey, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  return key;
}

std::unique_ptr<std::string> CopyName(const char* subKey) {
  return subKey ? std::make_unique<std::string>(subKey) : nullptr;
}

}  // namespace

void RegKey::Open(HKEY root, const char* subKey) {
  Close();
  subKey_ = CopyName(subKey);
  write_ = CreateReadWrite(root, subKey);
  read_ = write_ ? write_ : OpenReadOnly(root, subKey);
}

void RegKey::OpenChild(const RegKey& parent, const char* subKey) {
  Close();
  subKey_ = CopyName(subKey);
  if (parent.write_) write_ = CreateReadWrite(parent.write_, subKey);
  if (parent.fallbackWrite_) fallbackWrite_ = CreateReadWrite(parent.fallbackWrite_, subKey);
  if (write_ && parent.write_ == parent.read_) {
    read_ = write_;
  } else {
    read_ = OpenReadOnly(parent.read_, subKey);
  }
  if (fallbackWrite_ && parent.fallbackWrite_ == parent.fallbackRead_) {
    fallbackRead_ = fallbackWrite_;
  } else if (parent.fallbackRead_) {
    fallbackRead_ = OpenReadOnly(parent.fallbackRead_, subKey);
  }
}

void RegKey::OpenFourRoots(HKEY readRoot, HKEY writeRoot, HKEY fallbackReadRoot,
                           HKEY fallbackWriteRoot, const char* subKey) {
  Close();
  subKey_ = CopyName(subKey);
  read_ = OpenReadOnly(readRoot, subKey);
  write_ = CreateReadWrite(writeRoot, subKey);
  fallbackRead_ = OpenReadOnly(fallbackReadRoot, subKey);
  fallbackWrite_ = CreateReadWrite(fallbackWriteRoot, subKey);
}

// Stores `key` in `role`, closing the key the role held unless another role shares it.
DWORD RegKey::ReplaceRole(HKEY& role, HKEY other, HKEY key) {
  if (role && role != other) RegCloseKey(role);
  role = key;
  return ERROR_SUCCESS;
}

DWORD RegKey::OpenRead(HKEY root, const char* subKey) {
  HKEY key = nullptr;
  const DWORD rc = RegOpenKeyEx(root, subKey, KEY_READ, &key);
  return rc == ERROR_SUCCESS ? ReplaceRole(read_, write_, key) : rc;
}

DWORD RegKey::OpenFallbackRead(HKEY root, const char* subKey) {
  HKEY key = nullptr;
  const DWORD rc = RegOpenKeyEx(root, subKey, KEY_READ, &key);
  return rc == ERROR_SUCCESS ? ReplaceRole(fallbackRead_, fallbackWrite_, key) : rc;
}

DWORD RegKey::CreateWrite(HKEY root, const char* subKey) {
  HKEY key = nullptr;
  const DWORD rc =
      RegCreateKeyEx(root, subKey, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, &key);
  return rc == ERROR_SUCCESS ? ReplaceRole(write_, read_, key) : rc;
}

DWORD RegKey::CreateFallbackWrite(HKEY root, const char* subKey) {
  HKEY key = nullptr;
  const DWORD rc =
      RegCreateKeyEx(root, subKey, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, &key);
  return rc == ERROR_SUCCESS ? ReplaceRole(fallbackWrite_, fallbackRead_, key) : rc;
}

void RegKey::Close() {
  if (read_) RegCloseKey(read_);
  if (fallbackRead_) RegCloseKey(fallbackRead_);
  if (write_ && write_ != read_) RegCloseKey(write_);
  if (fallbackWrite_ && fallbackWrite_ != fallbackRead_) RegCloseKey(fallbackWrite_);
  read_ = fallbackRead_ = write_ = fallbackWrite_ = nullptr;
  subKey_.reset();
}

DWORD RegKey::QueryOne(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  if (!key) return ERROR_INVALID_HANDLE;
  return RegQueryValueEx(key, name, type, data, size);
}

DWORD RegKey::QueryValue(const char* name, DWORD* type, BYTE* data, DWORD* size) const {
  const DWORD askedSize = size ? *size : 0;
  DWORD rc = QueryOne(read_, name, type, data, size);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA && fallbackRead_) {
    if (size) *size = askedSize;  // the same arguments as the first query
    rc = QueryOne(fallbackRead_, name, type, data, size);
  }
  if (rc == ERROR_MORE_DATA && !data) rc = ERROR_SUCCESS;
  return rc;
}

DWORD RegKey::GetValue(const char* name, BYTE* data, DWORD* size) const {
  return QueryValue(name, nullptr, data, size);
}

std::unique_ptr<BYTE[]> RegKey::GetData(const char* name, DWORD* size) const {
  if (size) *size = 0;
  DWORD length = 0;
  HKEY from = read_;
  if (QueryOne(read_, name, nullptr, nullptr, &length) != ERROR_SUCCESS) {
    length = 0;
    from = fallbackRead_;
    if (!from || QueryOne(from, name, nullptr, nullptr, &length) != ERROR_SUCCESS) return nullptr;
  }
  auto block = std::make_unique<BYTE[]>(length ? length : 1);
  DWORD read = length;
  if (QueryOne(from, name, nullptr, block.get(), &read) != ERROR_SUCCESS) return nullptr;
  if (size) *size = read;
  return block;
}

DWORD RegKey::GetDWORD(const char* name, DWORD defaultValue) const {
  BYTE bytes[4] = {};
  DWORD size = sizeof bytes;
  if (QueryValue(name, nullptr, bytes, &size) != ERROR_SUCCESS) return defaultValue;
  DWORD value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

DWORD RegKey::GetStringList(const char* name, Table<std::string>& table) const {
  table.RemoveAll();
  table.ownsItems = 1;
  DWORD size = 0;
  DWORD rc = QueryValue(name, nullptr, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<BYTE> block(std::size_t(size) + 1, 0);
  DWORD read = size;
  rc = QueryValue(name, nullptr, block.data(), &read);
  if (rc != ERROR_SUCCESS) return rc;
  const char* text = reinterpret_cast<const char*>(block.data());
  platform::DebugTrace("Current FA String: %s\n", text);
  for (std::size_t at = 0; at < read;) {
    const std::size_t length = strnlen(text + at, read - at);
    if (length == 0) break;  // the closing NUL of the list
    table.Add(new std::string(text + at, length));
    at += length + 1;
  }
  return ERROR_SUCCESS;
}

DWORD RegKey::GetValueNames(Table<std::string>& table) const {
  auto addNames = [&](HKEY key) {
    int added = 0;
    std::vector<char> name(16384);
    for (DWORD i = 0;; ++i) {
      DWORD nameSize = DWORD(name.size());
      if (RegEnumValue(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      table.Add(new std::string(name.data(), nameSize));
      ++added;
    }
    return added;
  };
  if ((!read_ || addNames(read_) == 0) && fallbackRead_) addNames(fallbackRead_);
  return ERROR_SUCCESS;
}

DWORD RegKey::SetValue(const char* name, const BYTE* data, DWORD size, DWORD type) {
  const DWORD rc = write_ ? RegSetValueEx(write_, name, type, data, size) : ERROR_CANTWRITE;
  if (!fallbackWrite_) return rc;
  if (rc != ERROR_SUCCESS) return RegSetValueEx(fallbackWrite_, name, type, data, size);
  RegDeleteValue(fallbackWrite_, name);  // no stale copy may shadow the new value
  return rc;
}

DWORD RegKey::SetDWORD(const char* name, DWORD value) {
  return SetValue(name, reinterpret_cast<const BYTE*>(&value), sizeof value, REG_DWORD);
}

DWORD RegKey::SetBinary(const char* name, const BYTE* data, DWORD size) {
  return SetValue(name, data, size, REG_BINARY);
}

DWORD RegKey::SetString(const char* name, const std::string& text) {
  return SetValue(name, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1),
                  REG_SZ);
}

DWORD RegKey::SetStringList(const char* name, const Table<std::string>& table) {
  std::string block;
  for (int i = 0; i < table.GetCount(); ++i) {
    block += *table.GetAt(i);
    block += '\0';
  }
  block += '\0';
  platform::DebugTrace("Writing to %s: %s\n", name ? name : "",
                       table.GetCount() ? table.GetAt(0)->c_str() : "");
  return SetValue(name, reinterpret_cast<const BYTE*>(block.data()), DWORD(block.size()),
                  REG_BINARY);
}

DWORD RegKey::DeleteValue(const char* name) {
  if (fallbackWrite_) RegDeleteValue(fallbackWrite_, name);
  return write_ ? RegDeleteValue(write_, name) : ERROR_INVALID_HANDLE;
}

DWORD DeleteRegistryTree(HKEY root, const char* subKey) {
  HKEY key = nullptr;
  const DWORD rc = RegOpenKey(root, subKey, &key);
  if (rc != ERROR_SUCCESS) return rc;
  Table<std::string> names;
  names.ownsItems = 1;
  std::vector<char> name(1024);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = DWORD(name.size());
    if (RegEnumKeyEx(key, i, name.data(), &nameSize) != ERROR_SUCCESS) break;
    names.Add(new std::string(name.data(), nameSize));
  }
  for (int i = 0; i < names.GetCount(); ++i) DeleteRegistryTree(key, names.GetAt(i)->c_str());
  RegCloseKey(key);
  return RegDeleteKey(root, subKey);
}

}  // namespace foundation
