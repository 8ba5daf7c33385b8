#include "model/folder_factory.h"

void FolderFactory::Init() {}
void FolderFactory::Exit() {}
bool FolderFactory::IsInitialized() {
  return false;
}
FolderPtr FolderFactory::GetFolder(const std::string&, PidlHolder*, DataManager*,
                                   const FolderPtr&) {
  return {};
}
FolderPtr FolderFactory::GetRootFolder() {
  return {};
}
FolderPtr FolderFactory::GetOfflineMediaFolder() {
  return {};
}
FolderPtr FolderFactory::GetFileFolderForPidl(const std::string&, const PidlHolder&, FolderPtr) {
  return {};
}
FolderPtr FolderFactory::GetParentFolderFromPidl(const PidlHolder&) {
  return {};
}
void FolderFactory::RemoveFolder(const FolderPtr&) {}
void FolderFactory::RenameFolder(const FolderPtr&, const std::string&) {}
void FolderFactory::PropagateExclusion(const FolderPtr&, bool) {}
void FolderFactory::LoadCatalogIds(DataManager*) {}
std::size_t FolderFactory::CachedFolderCount() {
  return 0;
}
