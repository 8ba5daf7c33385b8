#pragma once
// COptions: the settings of one window. Each option group is created and loaded on its first
// use and handed out as a locked handle; the groups are saved by SaveAll and when the object
// is destroyed. Every COptions of the program works on the same key, so windows share the
// settings through the store only.
//
// Handles taken from a COptions must not be used after it is destroyed. A group is created
// under the object's lock: the catalog's own options, which no window owns, are asked for
// their groups by several cataloguing threads at once.
#include <memory>
#include <mutex>
#include <string>

#include "app/settings/browser_options.h"
#include "app/settings/file_list_options.h"
#include "app/settings/file_operation_options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "foundation/containers/locked_shared.h"

namespace app {

class COptions {
 public:
  explicit COptions(std::string keyPath = kRegistryRoot);
  COptions(const COptions&) = delete;
  COptions& operator=(const COptions&) = delete;
  virtual ~COptions();

  template <class Group>
  using Handle = foundation::LockedShared<Group>;

  Handle<CFileListOptions> GetFileListOptions() { return Get(fileList_); }
  Handle<CViewerOptions> GetViewerOptions() { return Get(viewer_); }
  Handle<CGenericOptions> GetGenericOptions() { return Get(generic_); }
  Handle<CDisplayOptions> GetDisplayOptions() { return Get(display_); }
  Handle<CFolderTreeOptions> GetFolderTreeOptions() { return Get(folderTree_); }
  Handle<CCategoryTreeOptions> GetCategoryTreeOptions() { return Get(categoryTree_); }
  Handle<CCalendarViewOptions> GetCalendarViewOptions() { return Get(calendar_); }
  Handle<CMoveCopyOptions> GetMoveCopyOptions() { return Get(moveCopy_); }
  Handle<CFileOperationOptions> GetFileOperationOptions() { return Get(fileOperation_); }
  Handle<CBrowserOptions> GetBrowserOptions() { return Get(browser_); }
  Handle<CThumbnailOptions> GetThumbnailOptions() { return Get(thumbnail_); }
  Handle<CScannerOptions> GetScannerOptions() { return Get(scanner_); }
  Handle<CSearchOptions> GetSearchOptions() { return Get(search_); }
  Handle<CAcquireOptions> GetAcquireOptions() { return Get(acquire_); }
  Handle<CColorMgtOptions> GetColorMgtOptions() { return Get(colorMgt_); }
  Handle<CPropertiesOptions> GetPropertiesOptions() { return Get(properties_); }
  Handle<CCompareOptions> GetCompareOptions() { return Get(compare_); }

  // Writes every group created so far, each under its lock.
  void SaveAll();

  const std::string& GetKeyPath() const { return keyPath_; }

 private:
  template <class Group>
  struct Slot {
    std::unique_ptr<Group> object;
    Handle<Group> handle;
  };

  template <class Group>
  Handle<Group> Get(Slot<Group>& slot) {
    std::lock_guard lock(slotsLock_);
    if (slot.handle.IsEmpty()) {
      slot.object = std::make_unique<Group>(keyPath_);
      slot.handle.Reset(slot.object.get());
    }
    return slot.handle;
  }
  template <class Group>
  static void SaveSlot(Slot<Group>& slot);
  template <class Group>
  static void DestroySlot(Slot<Group>& slot);

  std::string keyPath_;
  std::mutex slotsLock_;  // creating the groups
  // In the order of the handles; a reserved handle between acquisition and colour
  // management never holds a group and has no slot here.
  Slot<CFileListOptions> fileList_;
  Slot<CViewerOptions> viewer_;
  Slot<CGenericOptions> generic_;
  Slot<CDisplayOptions> display_;
  Slot<CFolderTreeOptions> folderTree_;
  Slot<CCategoryTreeOptions> categoryTree_;
  Slot<CCalendarViewOptions> calendar_;
  Slot<CMoveCopyOptions> moveCopy_;
  Slot<CFileOperationOptions> fileOperation_;
  Slot<CBrowserOptions> browser_;
  Slot<CThumbnailOptions> thumbnail_;
  Slot<CScannerOptions> scanner_;
  Slot<CSearchOptions> search_;
  Slot<CAcquireOptions> acquire_;
  Slot<CColorMgtOptions> colorMgt_;
  Slot<CPropertiesOptions> properties_;
  Slot<CCompareOptions> compare_;
};

}  // namespace app
