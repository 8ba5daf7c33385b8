#include "browse/catalog_jobs.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_import.h"
#include "browse/metadata_manager.h"
#include "catalog/client/catalog_notices.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/path_helpers.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "plugins/image/image.h"
#include "ui/message_box.h"
#include "ui/ui_thread.h"

namespace {

constexpr const char* kScannerThreadName = "ScannerThreadFunc";
// The stored file type, read with whatever the view shows.
constexpr std::uint32_t kFileTypeColumn = 0x200000;
// The record columns of the catalogued records whose thumbnails are rebuilt.
constexpr std::uint32_t kRebuildColumns = 0x40008007;
// A TIFF is decoded in bands of this many rows, so that a cancel takes effect soon.
constexpr int kTiffBandRows = 100;
constexpr std::uint32_t kTiffFormat = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr int kDecodeFull = 1;
constexpr int kDecodeEmbeddedAllowed = 3;
// Items this close after the window's first visible one go into its thumbnail cache (and may
// evict older entries); the thumbnails of the others stay in the catalog until the list
// shows them, so that cataloguing a folder holds no more memory for a large one.
constexpr std::size_t kNearFocusItems = 300;
// Image open modes: a window's own scan, and any other.
constexpr int kOpenForWindow = 0;
constexpr int kOpenForBatch = 2;
// Setter mode: the record in memory only; the per-item step writes it once at the end.
constexpr int kInMemory = 2;
// Why metadata is read: a catalogue.
constexpr int kReasonCatalogue = 5;

// A holder's reference, released at the end of a scope.
struct HeldDib {
  imaging::SharedDib* dib = nullptr;
  ~HeldDib() {
    if (dib) dib->Release();
  }
};

// The rows of a Dib as a top-down QImage of its own.
QImage TopDownCopy(const imaging::Dib& dib) {
  return imaging::StorageImage(dib).mirrored(false, true).convertToFormat(QImage::Format_RGB888);
}

// The picture scaled down to fit (w, h) with its aspect kept, each side at least 1.
QImage FitInto(const QImage& picture, int w, int h) {
  if (picture.width() <= w && picture.height() <= h) return picture;
  const double scale = std::min(double(w) / picture.width(), double(h) / picture.height());
  const int nw = std::max(1, int(picture.width() * scale));
  const int nh = std::max(1, int(picture.height() * scale));
  return picture.scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---------------------------------------------------------------- the workers

// The per-item steps of one run, on up to N threads. The scanner thread hands tasks out in
// its visiting order and takes the finished ones back to count them; with one worker the
// scanner thread runs each task itself, as soon as it is handed out.
class ScanWorkers {
 public:
  using Task = std::function<void()>;

  explicit ScanWorkers(int count) : count_(std::max(1, count)) {
    if (count_ == 1) return;
    threads_.reserve(std::size_t(count_));
    for (int i = 0; i < count_; ++i) threads_.emplace_back([this] { Run(); });
  }
  ~ScanWorkers() {
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  ScanWorkers(const ScanWorkers&) = delete;
  ScanWorkers& operator=(const ScanWorkers&) = delete;

  // Runs the task now (one worker) or queues it; Take hands its index back once it ran.
  void Submit(std::size_t index, Task task) {
    if (count_ == 1) {
      task();
      done_.push_back(index);
      return;
    }
    {
      std::lock_guard lock(lock_);
      queue_.push_back({index, std::move(task)});
      ++inFlight_;
    }
    wake_.notify_one();
  }
  // Tasks handed out and not yet taken back.
  bool Full() {
    std::lock_guard lock(lock_);
    return inFlight_ >= std::size_t(2 * count_);
  }
  // Takes the finished tasks' indices back; with `wait` waits for at least one when any is
  // still running.
  std::vector<std::size_t> Take(bool wait) {
    std::vector<std::size_t> out;
    if (count_ == 1) {
      out.swap(done_);
      return out;
    }
    std::unique_lock lock(lock_);
    if (wait) finished_.wait(lock, [&] { return !done_.empty() || inFlight_ == 0; });
    out.swap(done_);
    inFlight_ -= out.size();
    return out;
  }
  bool Idle() {
    std::lock_guard lock(lock_);
    return inFlight_ == 0;
  }

 private:
  struct Queued {
    std::size_t index;
    Task task;
  };
  void Run() {
    for (;;) {
      Queued next;
      {
        std::unique_lock lock(lock_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next.task();
      {
        std::lock_guard lock(lock_);
        done_.push_back(next.index);
      }
      finished_.notify_one();
    }
  }

  const int count_;
  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable wake_, finished_;
  std::deque<Queued> queue_;
  std::vector<std::size_t> done_;
  std::size_t inFlight_ = 0;
  bool stopping_ = false;
};

}  // namespace

// ---------------------------------------------------------------- parameters and settings

CScanThreadParam::CScanThreadParam(const CScanParam& scan, CBrowseAndScanManager* manager_,
                                   std::shared_ptr<ScanJob> job_, DataManager* hub_)
    : CScanParam(scan), manager(manager_), job(std::move(job_)), hub(hub_) {}

namespace browse {

bool DecodeForThumbnail(plugins::Image& image, const plugins::DecodeParams& params,
                        const std::function<bool()>& cancelled, bool& threw) {
  try {
    if (image.GetFormatId() != kTiffFormat) return image.DecodePage(params);
    if (!image.BeginProgressiveDecode(params)) return false;
    const std::int64_t height = std::max(image.GetHeight(), 0);
    const std::int64_t bands = (height + kTiffBandRows - 1) / kTiffBandRows;
    // A decoder whose bands hold fewer rows needs more calls; the bound keeps one that never
    // finishes from running forever.
    const std::int64_t most = std::max<std::int64_t>(bands, 2 * height + 2);
    bool ok = true;
    for (std::int64_t i = 0; ok && (i < bands || (!image.IsDecodeComplete() && i < most)); ++i) {
      if (cancelled && cancelled()) {
        ok = false;
        break;
      }
      ok = image.DecodeNextBands(kTiffBandRows);
    }
    ok = ok && image.IsDecodeComplete();
    image.EndProgressiveDecode(!ok);
    return ok;
  } catch (...) {
    // C++ exceptions leaving the decoder spoil this image only; faults inside a plug-in call
    // come back from the plug-in host (through the fault guard) as failed calls.
    threw = true;
    if (image.IsDecoding()) image.EndProgressiveDecode(true);
    return false;
  }
}

std::function<ScanSettings(DataManager&)>& BrowseScanSettings() {
  static std::function<ScanSettings(DataManager&)> source;
  return source;
}

ScanSettings ReadScanSettings(DataManager* hub) {
  ScanSettings settings;
  if (hub)
    if (const auto& source = BrowseScanSettings()) settings = source(*hub);
  settings.thumbWidth = std::max(settings.thumbWidth, 1);
  settings.thumbHeight = std::max(settings.thumbHeight, 1);
  settings.maxDisplayThumbSize = std::max(settings.maxDisplayThumbSize, 1);
  return settings;
}

int ScanWorkerCount(const CScanParam& scan, const ScanSettings& settings) {
  if (scan.workerThreads > 0) return scan.workerThreads;
  if (settings.workerThreads > 0) return settings.workerThreads;
  // The scanner thread hands out and counts; the others decode and write.
  const int hardware = int(std::thread::hardware_concurrency());
  return std::max(1, hardware - 1);
}

}  // namespace browse

namespace {

// Fields the view shows, for the record check.
void ViewFieldsToLoad(DataManager* hub, std::uint32_t& mask, std::vector<std::int64_t>& ids) {
  ViewFieldSet view;
  if (hub)
    if (const auto& source = BrowseViewFields()) view = source(*hub);
  CBrowseAndScanManager::GetFieldsToLoad(mask, ids, view, MetadataManagerOf(hub));
}

// The item a scan works on for a listed one: a shortcut's target (null: none).
DirEntryRefCountPtr Resolved(const DirEntryRefCountPtr& item) {
  if (!item || !item->IsShortcut()) return item;
  return item->GetShortcutTarget();
}

// The cheap checks before an item's record is looked at: the item exists where its folder
// says, and its folder has a catalog row.
bool PassesPreCheck(const DirEntryRefCountPtr& listed, DataManager* hub) {
  DirEntryRefCountPtr item = Resolved(listed);
  if (!item) return false;
  FolderPtr parent = item->GetParentFolder();
  std::int64_t folderId = 0, assetId = 0;
  if (!parent || !parent->GetFolderRecord(folderId, assetId, hub, true) || folderId == 0)
    return false;
  if (item->IsRoot()) return false;
  if (parent->GetKind() == CVirtualFolder::kFileSystemFolder && !item->Exists(true)) return false;
  (void)item->IsFile();
  (void)item->GetIconIndex(false);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the scanner thread

namespace {

// Once the catalog's disk has no room left, no scan writes to it: the job ends, and what the
// catalog has to tell the user is shown once, on the program's main thread.
bool StopsForFullDisk(ScanJob& job) {
  if (!catalog::DBCatalogDiskFull()) return false;
  job.Cancel();
  std::vector<std::string> notices = catalog::DBTakeCatalogNotices();
  if (!notices.empty()) {
    ui::PostToUiThread([notices = std::move(notices)] {
      for (const std::string& text : notices) ui::MessageBox(nullptr, text, "Picora", ui::MB_OK);
    });
  }
  return true;
}

}  // namespace

int CBrowseAndScanManager::ScannerThreadFunc(void* raw) {
  std::unique_ptr<CScanThreadParam> param(static_cast<CScanThreadParam*>(raw));
  if (!param || !param->job || !param->manager) return 0;
  ScanJob& job = *param->job;
  job.ScanStarted();
  const browse::ScanSettings settings = browse::ReadScanSettings(param->hub);
  const int type = job.GetScanType();
  if (type == ScanJob::kRebuild)
    param->manager->RebuildLoop(*param, settings);
  else if (type >= ScanJob::kFullCatalogue && type <= ScanJob::kRefreshAndCatalogue)
    param->manager->CatalogueLoop(*param, settings);
  // The job may go with the parameter: ScanDone runs while the parameter still holds it.
  std::shared_ptr<ScanJob> keep = param->job;
  param.reset();
  keep->ScanDone();
  return 0;
}

void CBrowseAndScanManager::RebuildLoop(CScanThreadParam& param,
                                        const browse::ScanSettings& settings) {
  ScanJob& job = *param.job;
  const std::size_t n = job.GetItemCount();
  std::vector<DirEntryRefCountPtr> notified(n);
  ScanWorkers workers(browse::ScanWorkerCount(param, settings));
  const auto finish = [&](bool wait) {
    for (std::size_t index : workers.Take(wait)) {
      job.ItemDone(notified[index], true);
      notified[index].reset();
    }
  };
  for (std::size_t i = 0; i < n && !job.IsCancelled(); ++i) {
    DirEntryRefCountPtr listed = job.GetItem(i);
    if (!listed) {
      job.ItemSkipped();
      continue;
    }
    DirEntryRefCountPtr target = listed->IsShortcut() ? listed->GetShortcutTarget() : nullptr;
    notified[i] = target ? target : listed;
    while (workers.Full()) finish(true);
    workers.Submit(i, [this, listed, &param, &settings] {
      RefreshFileData(*listed);
      CatalogItem(listed, param, settings, false, true, false);
    });
    finish(false);
  }
  while (!workers.Idle()) finish(true);
  finish(false);
}

void CBrowseAndScanManager::CatalogueLoop(CScanThreadParam& param,
                                          const browse::ScanSettings& settings) {
  ScanJob& job = *param.job;
  // One copy under one lock: a folder of a million files took a lock per item here.
  const CDirRefTable items = job.GetItems();
  const std::size_t n = items.size();
  if (n == 0) return;
  const int type = job.GetScanType();
  DataManager* hub = param.hub;

  std::size_t files = 0;
  std::size_t start = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (items[i] && !items[i]->IsFolder(true)) {
      ++files;
      if (start == n) start = i;
    }
  }
  if (start == n) start = 0;
  std::uint32_t mask = 0;
  std::vector<std::int64_t> fieldIds;
  if (type != ScanJob::kUpdate) {
    ViewFieldsToLoad(hub, mask, fieldIds);
    mask |= kFileTypeColumn;
  }
  // Types 1 and 3 differ only in the columns the record check may load.
  if (type == ScanJob::kFullCatalogue) mask &= browse::kScanCheckMask;

  std::vector<char> done(n, 0);
  std::size_t visited = 0, filesVisited = 0;
  std::size_t lastFocus = 0;
  std::size_t index = start;
  ScanWorkers workers(browse::ScanWorkerCount(param, settings));
  std::vector<DirEntryRefCountPtr> notified(n);
  const auto finish = [&](bool wait) {
    for (std::size_t i : workers.Take(wait)) {
      job.ItemDone(notified[i], true);
      notified[i].reset();
    }
  };
  const auto nextNotDone = [&](std::size_t from) {
    for (std::size_t step = 0; step < n; ++step) {
      const std::size_t i = (from + step) % n;
      if (!done[i]) return i;
    }
    return n;
  };

  while (visited < n) {
    const DirEntryRefCountPtr& listed = items[index];
    const bool isFile = listed && !listed->IsFolder(true);
    if (!listed || !PassesPreCheck(listed, hub)) {
      // Passed over: counted done without a message, and the window is not asked.
      done[index] = 1;
      ++visited;
      if (isFile) ++filesVisited;
      job.ItemSkipped();
      if (job.IsCancelled()) break;
      index = nextNotDone(index + 1);
      if (index == n) break;
      continue;
    }
    if (job.IsCancelled()) break;

    const bool nearFocus = index >= lastFocus && index < lastFocus + kNearFocusItems;
    notified[index] = Resolved(listed);
    while (workers.Full()) finish(true);
    workers.Submit(
        index, [this, item = notified[index], &param, &settings, mask, &fieldIds, type, nearFocus] {
          CheckAndCatalog(item, param, settings, type, mask, fieldIds, nearFocus);
        });
    finish(false);
    done[index] = 1;
    ++visited;
    if (isFile) ++filesVisited;
    if (visited >= n) break;

    // Step to the next item: the window's wish first, then files before folders.
    if (job.IsCancelled()) break;
    std::size_t next = (index + 1) % n;
    if (param.priorityCallback) {
      const int wanted = param.priorityCallback(param.callbackContext);
      if (wanted < 0 || std::size_t(wanted) >= n) break;
      if (std::size_t(wanted) != lastFocus) {
        next = std::size_t(wanted);
        lastFocus = next;
      }
    }
    if (filesVisited < files) {
      for (std::size_t step = 0; step < n; ++step) {
        const DirEntryRefCountPtr& candidate = items[next];
        if (candidate && !candidate->IsFolder(true) && !done[next]) break;
        next = (next + 1) % n;
      }
    }
    index = nextNotDone(next);
    if (index == n) break;
  }
  while (!workers.Idle()) finish(true);
  finish(false);
}

// Steps 3 and 4 of an item's visit: the record check by scan type, then the per-item step
// or the small thumbnail's rebuild. Runs on a worker.
void CBrowseAndScanManager::CheckAndCatalog(const DirEntryRefCountPtr& item,
                                            const CScanThreadParam& param,
                                            const browse::ScanSettings& settings, int type,
                                            std::uint32_t mask,
                                            const std::vector<std::int64_t>& fieldIds,
                                            bool nearFocus) {
  ScanJob& job = *param.job;
  if (!item || job.IsCancelled() || StopsForFullDisk(job)) return;
  CDatabaseSession* session = param.hub ? param.hub->GetDatabase() : nullptr;
  bool needed = false, addAsNew = false, fullDecode = false;
  int status = 0;

  const auto check = [&](std::uint32_t checkMask, const std::vector<std::int64_t>& ids) {
    catalog::CDBAssetRec* record = item->LockRecord();
    bool checked = false;
    if (record && session) {
      record->scanStatus = 0;
      checked =
          session->GetScanInfo(*record, checkMask, ids, param.makeThumbnails ? 1 : 0,
                               param.useEmbeddedThumbnails ? 1 : 0,
                               param.makeThumbnails ? CDatabaseSession::kStoredThumbnailMark : 0,
                               settings.thumbWidth, settings.thumbHeight);
      status = checked ? int(record->scanStatus) : 0;
    }
    item->UnlockRecord();
    return checked;
  };

  bool refreshFlags = false;
  if (type == ScanJob::kUpdate) {
    FILETIME catalogued{}, modified{};
    bool changed = false;
    if (RefreshFileData(*item)) {
      item->ReadRecord([&](const catalog::CDBAssetRec& record) {
        modified = record.ftModified.ToFileTime();
        catalogued = record.lastScanComplete.ToFileTime();
      });
      changed = modified.Value() != catalogued.Value();
    }
    if (changed) {
      needed = true;
    } else if (!item->IsExcluded()) {
      if (check(0, {})) {
        needed = status == browse::kStatusChanged || status == browse::kStatusThumbTooSmall;
        fullDecode = status == browse::kStatusThumbTooSmall;
      }
      refreshFlags = true;
    }
  } else {
    if (type == ScanJob::kRefreshAndCatalogue && !RefreshFileData(*item)) return;
    (void)item->GetFileTypeId();
    if (item->IsExcluded()) {
      needed = true;
    } else if (check(mask, fieldIds)) {
      needed = status == browse::kStatusChanged || status == browse::kStatusNew ||
               status == browse::kStatusThumbTooSmall;
      addAsNew = status == browse::kStatusNew;
      fullDecode = status == browse::kStatusThumbTooSmall;
      // A record the catalog has not seen keeps the flags it was made with.
      refreshFlags = status != browse::kStatusNew;
    }
  }
  if (refreshFlags) item->ComputeImageTypeFlags();
  if (job.IsCancelled()) return;
  // A sound file may have come or gone beside the picture since the last scan.
  item->HasAudio(true);
  if (needed)
    CatalogItem(item, param, settings, addAsNew, nearFocus, fullDecode);
  else if (status == browse::kStatusSmallMissing && session)
    session->RebuildSmallThumbnail(item);
}

// ---------------------------------------------------------------- the per-item step

bool CBrowseAndScanManager::CatalogItem(const DirEntryRefCountPtr& item,
                                        const CScanThreadParam& param, bool addAsNew,
                                        bool nearFocus, bool fullDecode) {
  return CatalogItem(item, param, browse::ReadScanSettings(param.hub), addAsNew, nearFocus,
                     fullDecode);
}

bool CBrowseAndScanManager::CatalogItem(const DirEntryRefCountPtr& item,
                                        const CScanThreadParam& param,
                                        const browse::ScanSettings& settings, bool addAsNew,
                                        bool nearFocus, bool fullDecode) {
  if (!item || !param.job) return false;
  ScanJob& job = *param.job;
  if (StopsForFullDisk(job)) return false;
  (void)item->GetFileTypeId();
  const bool windowJob = job.IsWindowJob();
  const bool excluded = item->IsExcluded();
  std::unique_ptr<plugins::Image> image;
  HeldDib folderThumbnail;
  bool threw = false;

  if (item->IsFolder(true)) {
    if (!item->GetFolder(false, true)) return false;
    if (param.folderThumbnails && param.makeThumbnails && !excluded)
      folderThumbnail.dib = MakeFolderThumbnail(item, param);
  } else if (item->IsImage()) {
    if (!item->GetParentFolder() || job.IsCancelled()) return false;
    image.reset(item->GetImage(true, windowJob ? kOpenForWindow : kOpenForBatch));
    if (job.IsCancelled()) return false;
    if (image) {
      if (param.makeThumbnails && !excluded) {
        const std::function<bool()> cancelled = [&job] { return job.IsCancelled(); };
        plugins::DecodeParams params;
        params.width = params.height = settings.maxDisplayThumbSize;
        params.decoderHint = fullDecode                    ? kDecodeFull
                             : param.useEmbeddedThumbnails ? kDecodeEmbeddedAllowed
                                                           : kDecodeFull;
        if (!browse::DecodeForThumbnail(*image, params, cancelled, threw) && !threw) return false;
        // An embedded picture smaller than the cell in both directions is too small.
        if (!threw && !fullDecode && param.useEmbeddedThumbnails &&
            image->GetDecodedWidth() < settings.thumbWidth &&
            image->GetDecodedHeight() < settings.thumbHeight) {
          image->Reset(false);
          params.decoderHint = kDecodeFull;
          if (!browse::DecodeForThumbnail(*image, params, cancelled, threw) && !threw) return false;
        }
      }
      if (!threw) {
        const std::uint32_t format = image->GetFormatId();
        const int width = image->GetWidth(0), height = image->GetHeight(0);
        const int bits = image->GetBitsPerPixel(0), pages = image->GetPageCount();
        const std::uint32_t flags = image->GetImageFlags();
        item->SetImageType(format, kInMemory);
        if (catalog::CDBAssetRec* record = item->LockRecord()) {
          record->width = width;
          record->height = height;
          record->bpp = bits;
          record->numPages = pages;
          record->attrs = std::int32_t(flags);
          item->MarkColumns(catalog::kAssetMaskWidth | catalog::kAssetMaskHeight |
                            catalog::kAssetMaskBpp | catalog::kAssetMaskNumPages |
                            catalog::kAssetMaskAttrs);
        }
        item->UnlockRecord();
        if (param.readMetadata)
          ReadImageMetadataIntoItem(image.get(), item, -1, -1, MetadataManagerOf(param.hub),
                                    kReasonCatalogue, kInMemory);
        item->SetExifScanned(param.readMetadata ? 1 : 0);
      }
    }
  }

  // The catalog date by the window's date mode.
  const bool folder = item->IsFolder(true);
  if (catalog::CDBAssetRec* record = item->LockRecord()) {
    bool set = false;
    switch (param.dateMode) {
      case 1:
        if (record->exifDate.Value() != 0) {
          record->zavDate.Set(record->exifDate);
          set = true;
        }
        break;
      case 2:
        record->zavDate.Set(record->ftModified);
        set = true;
        break;
      case 3:
        record->zavDate = param.fixedDate;
        set = true;
        break;
      default:
        break;
    }
    // A file the date mode leaves without a catalog date (a new asset, or one whose date is
    // known to be empty) is dated by when the picture was taken, else by the file's own date:
    // the calendar and the captions then find it under the day it was taken. A catalog date
    // already given is never replaced here.
    const bool knownEmpty = record->zavDate.IsEmpty() &&
                            (addAsNew || (record->columnMask & catalog::kAssetMaskZavDate));
    if (!set && !folder && knownEmpty) {
      const catalog::DBDateTime& taken =
          record->exifDate.Value() != 0 ? record->exifDate : record->ftModified;
      if (taken.Value() != 0) {
        record->zavDate.Set(taken);
        set = true;
      }
    }
    if (set) item->MarkColumns(catalog::kAssetMaskZavDate);
  }
  item->UnlockRecord();

  if (job.IsCancelled()) return false;
  item->MarkScanComplete();
  item->WriteAssetRecordLocked(addAsNew);
  if (job.IsCancelled()) return false;

  if (!threw) {
    // A window's own scan caches what its list is about to show.
    const bool toCache = windowJob && nearFocus;
    if (image)
      item->StoreThumbnailFromImage(item, image.get(), toCache, param.useEmbeddedThumbnails,
                                    nearFocus ? 1 : 0);
    else if (folderThumbnail.dib)
      item->StoreThumbnail(item, folderThumbnail.dib, toCache, param.useEmbeddedThumbnails,
                           nearFocus ? 1 : 0);
  }
  return true;
}

bool CBrowseAndScanManager::RefreshFileData(CDirEntry& item) {
  // statx through the platform layer; times stay UTC as the catalog keeps them.
  return item.ReadFileData();
}

// ---------------------------------------------------------------- the folder thumbnail

imaging::SharedDib* CBrowseAndScanManager::MakeFolderThumbnail(const DirEntryRefCountPtr& item,
                                                               const CScanThreadParam& param) {
  if (!item || !param.job || !param.hub) return nullptr;
  FolderPtr folder = item->GetFolder(false, true);
  if (!folder || item->IsRoot() || !folder->IsOrdinaryFolder()) return nullptr;
  ScanJob& job = *param.job;

  CDirRefTable children;
  if (folder->GetKind() == CVirtualFolder::kFileSystemFolder) {
    browse::EnumerateFileSystemFolder(job, *param.hub, folder, children, true);
  } else {
    CDirRefTable all;
    browse::EnumerateShellFolder(job, *param.hub, folder, all);
    for (const DirEntryRefCountPtr& child : all)
      if (children.size() < 4 && child && !child->IsFolder(true) && child->IsImage())
        children.push_back(child);
  }
  if (children.size() > 4) children.resize(4);

  const browse::ScanSettings settings = browse::ReadScanSettings(param.hub);
  const int w = settings.maxDisplayThumbSize;
  const int h = int(w * 0.75);
  const int bw = w - 6, bh = h - 13;
  if (bw < 2 || bh < 2) return nullptr;
  const bool archive = item->IsArchive() || folder->IsArchiveFolder();

  QImage canvas(bw, bh, QImage::Format_RGB888);
  QPainter painter(&canvas);
  // The gradient starts 5 pixels above the picture, so its top row is already tinted.
  QLinearGradient ground(0, -5, 0, bh);
  ground.setColorAt(0, archive ? QColor(255, 189, 173) : QColor(255, 251, 158));
  ground.setColorAt(1, archive ? QColor(255, 100, 76) : QColor(250, 208, 102));
  painter.fillRect(0, 0, bw, bh, ground);

  constexpr int kGap = 4;
  const int cw = (bw - kGap) / 2, ch = (bh - kGap) / 2;
  const int origins[4][2] = {{0, 0}, {cw + kGap, 0}, {0, ch + kGap}, {cw + kGap, ch + kGap}};
  const int limitW = std::max(cw - 1, 1), limitH = std::max(ch - 1, 1);
  for (std::size_t i = 0; i < children.size() && !job.IsCancelled(); ++i) {
    const DirEntryRefCountPtr& child = children[i];
    if (!child) continue;
    QImage picture;
    HeldDib stored;
    if (child->GetStoredThumbnail(child, stored.dib) && stored.dib && !stored.dib->dib.IsEmpty()) {
      picture = TopDownCopy(stored.dib->dib);
    } else {
      std::unique_ptr<plugins::Image> image(
          child->GetImage(true, job.IsWindowJob() ? kOpenForWindow : kOpenForBatch));
      if (!image) continue;
      plugins::DecodeParams params;
      params.width = limitW;
      params.height = limitH;
      params.bitsPerPixel = 24;
      params.decoderHint = param.useEmbeddedThumbnails ? kDecodeEmbeddedAllowed : kDecodeFull;
      bool threw = false;
      const std::function<bool()> cancelled = [&job] { return job.IsCancelled(); };
      if (!browse::DecodeForThumbnail(*image, params, cancelled, threw) || threw) continue;
      if (imaging::HBITMAP page = image->GetPageBitmap(-1)) {
        HeldDib decoded{new imaging::SharedDib(page)};
        if (!decoded.dib->dib.IsEmpty()) picture = TopDownCopy(decoded.dib->dib);
      }
    }
    if (picture.isNull()) continue;
    picture = FitInto(picture, limitW, limitH);
    const int x = origins[i][0] + cw / 2 - picture.width() / 2;
    const int y = origins[i][1] + ch / 2 - picture.height() / 2;
    painter.fillRect(x + 1, y + 1, picture.width(), picture.height(), Qt::black);
    painter.drawImage(x, y, picture);
  }
  painter.end();
  std::unique_ptr<imaging::Dib> dib(imaging::DibFromImage(canvas));
  if (!dib || dib->IsEmpty()) return nullptr;
  return new imaging::SharedDib(*dib);
}

// ---------------------------------------------------------------- entry points

bool CBrowseAndScanManager::StartScanThread(std::unique_ptr<CScanThreadParam> param) {
  PruneThreads();
  const DWORD id = foundation::ThreadLib::CreateThread(&ScannerThreadFunc, param.get(), 1);
  if (!id) return false;
  (void)param.release();  // the thread owns it now
  foundation::ThreadLib::SetThreadName(id, kScannerThreadName);
  {
    std::lock_guard lock(threadsLock_);
    threads_.push_back(id);
  }
  return foundation::ThreadLib::ResumeThread(id) != 0;
}

std::shared_ptr<ScanJob> CBrowseAndScanManager::StartScanForJob(const CScanParam* scan,
                                                                std::shared_ptr<ScanJob> job) {
  if (!scan || !job) return nullptr;
  auto param = std::make_unique<CScanThreadParam>(*scan, this, job, hub_);
  if (!StartScanThread(std::move(param))) return nullptr;
  return job;
}

std::shared_ptr<ScanJob> CBrowseAndScanManager::NewScanJob(int type, HWND owner, int notifyMode,
                                                           bool registered, bool windowJob) {
  return ScanJob::Create(JobOptions(type, owner, notifyMode, registered, windowJob));
}

bool CBrowseAndScanManager::StartRescan(const CScanParam& scan, HWND owner,
                                        const CDirRefTable& items, bool full) {
  CancelAllJobs();
  std::shared_ptr<ScanJob> job = NewScanJob(full ? ScanJob::kFullCatalogue : ScanJob::kUpdate,
                                            owner, ScanJob::kNotifyPostReady, true, true);
  job->SetItems(items);
  return StartScanForJob(&scan, job) != nullptr;
}

bool CBrowseAndScanManager::RebuildThumbnails(const CScanParam& scan, HWND owner,
                                              const CDirRefTable& items) {
  CancelAllJobs();
  std::shared_ptr<ScanJob> job =
      NewScanJob(ScanJob::kRebuild, owner, ScanJob::kNotifyPostReady, true, true);
  job->SetItems(items);
  return StartScanForJob(&scan, job) != nullptr;
}

bool CBrowseAndScanManager::RunScanNow(const CScanParam& scan, const std::shared_ptr<ScanJob>& job,
                                       const std::atomic<bool>* quit) {
  job->SetQuitFlag(quit);
  ScannerThreadFunc(new CScanThreadParam(scan, this, job, hub_));
  return !job->IsCancelled();
}

bool CBrowseAndScanManager::StartScan(const CScanParam& scan, HWND owner, const CDirRefTable& items,
                                      bool sendAdded, const std::atomic<bool>* quit) {
  std::shared_ptr<ScanJob> job =
      NewScanJob(ScanJob::kUpdate, owner,
                 sendAdded ? ScanJob::kNotifySendAdded : ScanJob::kNotifyNone, false, true);
  job->SetItems(items);
  return RunScanNow(scan, job, quit);
}

bool CBrowseAndScanManager::RebuildThumbnailsNow(const CScanParam& scan, HWND owner,
                                                 const CDirRefTable& items, bool sendAdded,
                                                 const std::atomic<bool>* quit) {
  std::shared_ptr<ScanJob> job =
      NewScanJob(ScanJob::kRebuild, owner,
                 sendAdded ? ScanJob::kNotifySendAdded : ScanJob::kNotifyNone, false, false);
  job->SetItems(items);
  return RunScanNow(scan, job, quit);
}

bool CBrowseAndScanManager::CatalogFoldersNow(const CBrowseParam& request, const CScanParam& scan,
                                              HWND owner, const std::atomic<bool>* quit) {
  std::shared_ptr<ScanJob> job =
      NewScanJob(ScanJob::kFullCatalogue, owner, ScanJob::kNotifySendAdded, false, true);
  job->SetQuitFlag(quit);
  CBrowserThreadParam param;
  static_cast<CBrowseParam&>(param) = request;
  param.manager = this;
  param.kind = CBrowseParam::kCatalogFolders;
  param.job = job;
  param.scan = std::make_shared<const CScanParam>(scan);
  // Marked browsing, so that the scans run folder by folder leave the job to this frame.
  job->BrowseStarted();
  CatalogRequestFolders(param);
  job->BrowseDone(false);
  return !job->IsCancelled();
}

bool CBrowseAndScanManager::ItemsForAssets(const std::int64_t* assetIds, std::size_t count,
                                           CDirRefTable& items) {
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  if (!session || !assetIds || count == 0) return false;
  std::vector<std::int64_t> ids(assetIds, assetIds + count);
  std::uint32_t mask = kRebuildColumns;
  catalog::CollectionClass<catalog::CDBAssetRec> records;
  if (!session->GetAssetInfoListByFields(ids, {}, &mask, records)) return false;
  const bool owned = records.OwnsRecords();
  for (catalog::CDBAssetRec* raw : records.DetachAll()) {
    if (!raw) continue;
    std::unique_ptr<catalog::CDBAssetRec> record(owned ? raw : new catalog::CDBAssetRec(*raw));
    record->fullPath = foundation::CombinePath(NormalizeItemPath(record->fullPath), record->name);
    record->columnMask |= catalog::kAssetMaskFullPath;
    if (DirEntryRefCountPtr item = hub_->GetItemForAsset(std::move(record), nullptr, nullptr))
      items.push_back(std::move(item));
  }
  return true;
}

bool CBrowseAndScanManager::RebuildCatalogFolderThumbnails(const std::int64_t* assetIds,
                                                           std::size_t count,
                                                           const CScanParam& scan,
                                                           const std::atomic<bool>* quit) {
  CDirRefTable items;
  if (!ItemsForAssets(assetIds, count, items)) return false;
  return RebuildThumbnailsNow(scan, nullptr, items, false, quit);
}

bool CBrowseAndScanManager::RescanAssets(const std::int64_t* assetIds, std::size_t count,
                                         const CScanParam& scan, const std::atomic<bool>* quit) {
  CDirRefTable items;
  if (!ItemsForAssets(assetIds, count, items)) return false;
  // The items carry the catalog's file facts: each is read from its file again before the
  // catalog's check, so a file that is away is passed over and one that changed is read.
  std::shared_ptr<ScanJob> job =
      NewScanJob(ScanJob::kRefreshAndCatalogue, nullptr, ScanJob::kNotifyNone, false, false);
  job->SetItems(items);
  return RunScanNow(scan, job, quit);
}
