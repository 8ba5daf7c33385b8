#include "browser/view_items.h"

#include <algorithm>

#include "model/virtual_folder.h"

namespace browser {

int KeepViewable(CDirRefTable& items, int start,
                 const std::function<bool(const DirEntryRefCountPtr&)>& viewable) {
  const int count = int(items.size());
  start = std::clamp(start, 0, std::max(0, count - 1));
  CDirRefTable kept;
  int keptBefore = 0;  // kept items ahead of the start item
  for (int i = 0; i < count; ++i) {
    if (!items[std::size_t(i)] || !viewable(items[std::size_t(i)])) continue;
    if (i < start) ++keptBefore;
    kept.push_back(items[std::size_t(i)]);
  }
  items = std::move(kept);
  if (items.empty()) return -1;
  // A dropped start item leaves the start on the item after it; when it was the last one,
  // on the new last item rather than past the end.
  return std::min(keptBefore, int(items.size()) - 1);
}

int IndexOfSerial(const CDirRefTable& items, std::int32_t serial, int fallback) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->GetSerial() == serial) return int(i);
  return fallback;
}

bool IsReadableStartItem(const DirEntryRefCountPtr& item, bool* offline) {
  if (offline) *offline = false;
  if (!item) return false;
  const FolderPtr folder = item->GetParentFolder();
  const bool isOffline = folder && folder->IsOfflineMedia();
  if (offline) *offline = isOffline;
  // An archive member is extracted by the viewer when it opens it.
  if (folder && folder->IsArchiveFolder()) return true;
  // Offline media hand out their file through the local path (the disc must be there);
  // whether it exists is the medium's business.
  std::string path;
  if (!item->GetLocalPath(path, false, nullptr, 0) || path.empty()) return false;
  return isOffline || item->Exists(true);
}

}  // namespace browser
