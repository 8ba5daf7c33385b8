/*
 * Checks the stored rename separator and keeps the catalog scanner's folder list in numbered
 * registry values. LoadFolders reads the list and keeps its byte image in loadedFolders_;
 * AddFolder and RemoveAllFolders change only the list in memory; SaveFolders compares a new image
 * with the kept one to decide whether to write. The folder table owns its records, and each record
 * frees its own item list.
 */
#include "app/settings/file_operation_options.h"

#include <cstdio>
#include <cstring>

namespace app {
// ---- file operations

int CFileOperationOptions::SanitizeSeparator(DWORD stored) {
  const bool printable = stored >= 0x20 && stored < 0x7F;
  // The range test above uses the full number, before this cut to one byte: 0x12D would become
  // '-', but it is above 0x7E and gives '_'.
  const char c = static_cast<char>(stored);
  const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!printable || alnum || std::strchr("\\/:*?\"<>|", c)) return '_';
  return c;
}

// ---- move and copy

// ---- acquisition

// ---- scanner folders

std::string CScannerOptions::FoldersImage() const {
  std::string image;
  for (int i = 0; i < folders_.GetCount(); ++i) {
    const ScannerFolder* folder = folders_.GetAt(i);
    image.append(reinterpret_cast<const char*>(folder->list),
                 foundation::GetPidlSize(folder->list));
    image += static_cast<char>(folder->includeSubfolders);
    image += static_cast<char>(folder->rescan);
    image += '\n';
  }
  return image;
}

void CScannerOptions::LoadFolders(const foundation::RegKey& key, const char* name) {
  RemoveAllFolders();
  // No count is stored; the list ends at the first number whose value is missing or empty.
  for (int n = 0;; ++n) {
    DWORD size = 0;
    const auto data = key.GetData(IndexedName(name, n).c_str(), &size);
    if (!data || size == 0) break;
    // A list whose items run past its bytes or lack the end mark names no folder; the
    // numbering goes on past it.
    foundation::LPITEMIDLIST list = foundation::PidlFromBytes(data.get(), size);
    auto* folder = new ScannerFolder;
    folder->list = list;
    folder->includeSubfolders =
        static_cast<int>(key.GetDWORD(IndexedName("scanner-subfolders-%d", n).c_str(), 1));
    folder->rescan = static_cast<int>(key.GetDWORD(IndexedName("scanner-rescan-%d", n).c_str(), 0));
    if (list)
      folders_.Add(folder);
    else
      delete folder;
  }
  // Taken from the accepted folders only, so a skipped list does not by itself make the next save
  // rewrite the values.
  loadedFolders_ = FoldersImage();
}

void CScannerOptions::SaveFolders(foundation::RegKey& key, const char* name) {
  // The list is one setting: rewritten whole when this copy changed it (or the store holds
  // none while this copy has folders).
  const std::string image = FoldersImage();
  DWORD present = 0;
  const bool stored =
      key.QueryValue(IndexedName(name, 0).c_str(), nullptr, nullptr, &present) == ERROR_SUCCESS;
  if (image != loadedFolders_ || (!stored && folders_.GetCount() > 0)) {
    // All old numbers go first. With three folders stored and one left, "scanner-pidl-1" and
    // "scanner-pidl-2" would otherwise be loaded again.
    for (int n = 0;; ++n) {
      const DWORD rc = key.DeleteValue(IndexedName(name, n).c_str());
      key.DeleteValue(IndexedName("scanner-subfolders-%d", n).c_str());
      key.DeleteValue(IndexedName("scanner-rescan-%d", n).c_str());
      if (rc != ERROR_SUCCESS) break;
    }
    for (int i = 0; i < folders_.GetCount(); ++i) {
      const ScannerFolder* folder = folders_.GetAt(i);
      key.SetBinary(IndexedName(name, i).c_str(), reinterpret_cast<const BYTE*>(folder->list),
                    foundation::GetPidlSize(folder->list));
      key.SetDWORD(IndexedName("scanner-subfolders-%d", i).c_str(),
                   static_cast<DWORD>(folder->includeSubfolders));
      key.SetDWORD(IndexedName("scanner-rescan-%d", i).c_str(), static_cast<DWORD>(folder->rescan));
    }
    loadedFolders_ = image;
  }
}

void CScannerOptions::AddFolder(foundation::LPCITEMIDLIST list, int includeSubfolders, int rescan) {
  auto* folder = new ScannerFolder;
  // The record gets its own copy, so the caller keeps its list; without a copy nothing is added.
  folder->list = foundation::CopyPidl(list);
  folder->includeSubfolders = includeSubfolders;
  folder->rescan = rescan;
  if (folder->list)
    folders_.Add(folder);
  else
    delete folder;
}

void CScannerOptions::RemoveAllFolders() {
  folders_.RemoveAll();
  folders_.ownsItems = 1;
}

// ---- colour management

}  // namespace app
