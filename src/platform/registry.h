#pragma once
// The registry: keys below the roots HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE holding typed values, with the calls, error numbers and semantics that
// the settings code was written against. Key and value names compare without regard to
// case and keep the case they were created with.
//
// Store: one SQLite database in WAL mode, RegistryStorePath(), shared by every process of
// the user; each call is one transaction, so several processes may read and write at once.
// Change notification (RegNotifyChangeKeyValue) also sees writes of other processes.
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;

namespace platform {

class Event;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t(0x80000002u));

using REGSAM = DWORD;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD REG_NOTIFY_CHANGE_NAME = 0x1;
inline constexpr DWORD REG_NOTIFY_CHANGE_ATTRIBUTES = 0x2;
inline constexpr DWORD REG_NOTIFY_CHANGE_LAST_SET = 0x4;
inline constexpr DWORD REG_NOTIFY_CHANGE_SECURITY = 0x8;

inline constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;

// Sub-key paths are relative, their components separated by '\'. A null or empty sub-key
// means the key itself; a null or empty value name means the key's default value.
// Every call returns ERROR_SUCCESS or a Win32 error number.

// Opens root\subKey, creating the missing keys. `disposition` (may be null) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
DWORD RegCreateKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result,
                     DWORD* disposition = nullptr);
// Opens an existing key: ERROR_FILE_NOT_FOUND when it is missing.
DWORD RegOpenKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result);
// RegOpenKeyEx with all the rights the caller may have.
DWORD RegOpenKey(HKEY key, const char* subKey, HKEY* result);
DWORD RegCloseKey(HKEY key);

// `size` holds the buffer's size on entry and the value's size on return. Without a buffer
// only the size (and type) is returned. A buffer that is too small: ERROR_MORE_DATA.
DWORD RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size);
// Stores the bytes as given (a string's terminating NUL is part of `size` when the caller
// counts it, as the settings code does).
DWORD RegSetValueEx(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size);
DWORD RegDeleteValue(HKEY key, const char* valueName);

// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some).
DWORD RegDeleteKey(HKEY key, const char* subKey);
// Deletes a key with everything below it; with a null sub-key, everything below `key`.
DWORD RegDeleteTree(HKEY key, const char* subKey);

// Sub-keys in name order (without regard to case), values in the order they were created.
// `nameSize`/`dataSize` hold the buffer sizes in bytes on entry; on return the name's
// length without its NUL and the data's size. ERROR_NO_MORE_ITEMS past the last.
DWORD RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize);
DWORD RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data,
                   DWORD* dataSize);
// Counts and longest lengths (names in bytes without NUL); each pointer may be null.
DWORD RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* maxSubKeyLen, DWORD* values,
                      DWORD* maxValueNameLen, DWORD* maxValueLen);

// Sets `event` once after the next change of names (sub-keys created or deleted) or values
// (REG_NOTIFY_CHANGE_LAST_SET) of the key, or of its whole subtree when `watchSubtree`,
// made by this or another process; deleting the key counts as a change. One request, one
// signal: the caller asks again for the next change. Without `asynchronous` the call
// blocks until the change instead. Closing the handle signals and ends its requests.
DWORD RegNotifyChangeKeyValue(HKEY key, bool watchSubtree, DWORD filter, Event* event,
                              bool asynchronous);

// The calls this thread makes while it lives form one transaction of the store: a run of many
// small changes (thousands of keys) then costs one write of the store's files instead of one
// per call. Other threads' calls wait meanwhile: a batch is kept short. Batches nest.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

 private:
  bool began_ = false;
  bool active_ = false;
};

// The database file: $PICORA_CONFIG_DIR/registry.db, else $XDG_CONFIG_HOME/picora/registry.db.
std::string RegistryStorePath();

// A root that is not writable refuses creating keys, opening with write rights and every
// change below it with ERROR_ACCESS_DENIED, as a machine-wide root does for a user without
// administrator rights. All roots are writable by default.
void SetRegistryRootWritable(HKEY root, bool writable);

}  // namespace platform
