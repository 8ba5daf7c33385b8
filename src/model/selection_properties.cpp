#include "model/selection_properties.h"

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace {

// An image whose type no encoder plug-in writes cannot be saved back in place.
bool HasNoEncoder(CDirEntry& item) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  const std::string name = item.GetName();
  const std::size_t dot = name.rfind('.');
  if (!manager || dot == std::string::npos) return true;
  return manager->FindEncoderByExtension(name.substr(dot + 1), nullptr) == nullptr;
}

bool InArchive(CDirEntry& item) {
  const FolderPtr parent = item.GetParentFolder();
  return parent && parent->IsArchiveFolder();
}

}  // namespace

void CSelectionProperties::Compute(const CDirRefTable& items, int ownerValue) {
  owner = ownerValue;
  count = 0;
  allImages = false;
  anyInArchive = anyOffline = anyNoEncoder = anyFolder = false;
  bool images = true;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    ++count;
    const bool image = item->IsImage() && !item->IsAudio();
    images = images && image;
    if (image && !anyNoEncoder) anyNoEncoder = HasNoEncoder(*item);
    if (!anyInArchive) anyInArchive = InArchive(*item);
    if (!anyOffline) anyOffline = item->IsOffline();
    if (!anyFolder) anyFolder = item->IsFolder();
  }
  allImages = count > 0 && images;
}
