#include "browse/catalog_jobs.h"

#include <thread>

#include "browse/browse_and_scan_manager.h"

CScanThreadParam::CScanThreadParam(const CScanParam& scan, CBrowseAndScanManager* manager_,
                                   std::shared_ptr<ScanJob> job_, DataManager* hub_)
    : CScanParam(scan), manager(manager_), job(std::move(job_)), hub(hub_) {}

namespace browse {

int ScanWorkerCount(const CScanParam& scan) {
  if (scan.workerThreads > 0) return scan.workerThreads;
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 1 ? int(hardware) - 1 : 1;
}

}  // namespace browse

std::shared_ptr<ScanJob> CBrowseAndScanManager::StartScanForJob(const CScanParam*,
                                                                std::shared_ptr<ScanJob>) {
  return {};
}
bool CBrowseAndScanManager::StartRescan(const CScanParam&, HWND, const CDirRefTable&, bool) {
  return false;
}
bool CBrowseAndScanManager::RebuildThumbnails(const CScanParam&, HWND, const CDirRefTable&) {
  return false;
}
bool CBrowseAndScanManager::StartScan(const CScanParam&, HWND, const CDirRefTable&, bool,
                                      const std::atomic<bool>*) {
  return false;
}
bool CBrowseAndScanManager::RebuildThumbnailsNow(const CScanParam&, HWND, const CDirRefTable&, bool,
                                                 const std::atomic<bool>*) {
  return false;
}
bool CBrowseAndScanManager::CatalogFoldersNow(const CBrowseParam&, const CScanParam&, HWND,
                                              const std::atomic<bool>*) {
  return false;
}
bool CBrowseAndScanManager::RebuildCatalogFolderThumbnails(const std::int64_t*, std::size_t,
                                                           const CScanParam&,
                                                           const std::atomic<bool>*) {
  return false;
}
bool CBrowseAndScanManager::RefreshFileData(CDirEntry&) {
  return false;
}
int CBrowseAndScanManager::ScannerThreadFunc(void*) {
  return 0;
}
bool CBrowseAndScanManager::CatalogItem(const DirEntryRefCountPtr&, const CScanThreadParam&, bool,
                                        bool, bool) {
  return false;
}
imaging::SharedDib* CBrowseAndScanManager::MakeFolderThumbnail(const DirEntryRefCountPtr&,
                                                               const CScanThreadParam&) {
  return nullptr;
}
