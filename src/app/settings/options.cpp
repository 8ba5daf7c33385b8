#include "app/settings/options.h"

namespace app {

COptions::COptions(std::string keyPath) : keyPath_(std::move(keyPath)) {}

template <class Group>
void COptions::SaveSlot(Slot<Group>& slot) {
  if (slot.handle.IsEmpty()) return;
  auto access = slot.handle.Access();
  access.Get()->Save();
}

// Deleting the group saves it; the lock keeps a reader on another thread from meeting it
// half destroyed.
template <class Group>
void COptions::DestroySlot(Slot<Group>& slot) {
  if (!slot.object) return;
  auto access = slot.handle.Access();
  access.Get();
  slot.object.reset();
}

void COptions::SaveAll() {
  SaveSlot(viewer_);
  SaveSlot(generic_);
  SaveSlot(folderTree_);
  SaveSlot(categoryTree_);
  SaveSlot(calendar_);
  SaveSlot(moveCopy_);
  SaveSlot(fileList_);
  SaveSlot(fileOperation_);
  SaveSlot(browser_);
  SaveSlot(thumbnail_);
  SaveSlot(scanner_);
  SaveSlot(search_);
  SaveSlot(acquire_);
  SaveSlot(display_);
  SaveSlot(colorMgt_);
  SaveSlot(properties_);
  SaveSlot(compare_);
}

COptions::~COptions() {
  DestroySlot(viewer_);
  DestroySlot(generic_);
  DestroySlot(display_);
  DestroySlot(folderTree_);
  DestroySlot(categoryTree_);
  DestroySlot(calendar_);
  DestroySlot(moveCopy_);
  DestroySlot(fileList_);
  DestroySlot(fileOperation_);
  DestroySlot(browser_);
  DestroySlot(thumbnail_);
  DestroySlot(scanner_);
  DestroySlot(search_);
  DestroySlot(acquire_);
  DestroySlot(colorMgt_);
  DestroySlot(properties_);
  DestroySlot(compare_);
  compare_.handle.Release();
  properties_.handle.Release();
  colorMgt_.handle.Release();
  acquire_.handle.Release();
  search_.handle.Release();
  scanner_.handle.Release();
  thumbnail_.handle.Release();
  browser_.handle.Release();
  fileOperation_.handle.Release();
  moveCopy_.handle.Release();
  calendar_.handle.Release();
  categoryTree_.handle.Release();
  folderTree_.handle.Release();
  display_.handle.Release();
  generic_.handle.Release();
  viewer_.handle.Release();
  fileList_.handle.Release();
}

}  // namespace app
