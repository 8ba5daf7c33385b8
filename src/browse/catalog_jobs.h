#pragma once
// Cataloguing: brings the catalog up to date with the files a window shows or a user names.
// For each file the scan makes or updates its asset record (file type, size, times, image
// dimensions, metadata fields, the catalog date) and its stored thumbnail; folders get a
// composite thumbnail of their first images.
//
// A scan runs on a job (ScanJob) of CBrowseAndScanManager, either on a thread named
// "ScannerThreadFunc" or on the caller's thread (the entry points are members of the manager,
// browse_and_scan_manager.h). The scanner thread alone walks the items in their visiting
// order, asks the window which item it wants next and counts the items done; the per-item
// work (decoding, metadata, the catalog write, the thumbnail) may go to a few worker threads,
// so that a large folder is catalogued at the speed of the machine's cores.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/wintypes.h"

class CBrowseAndScanManager;
class DataManager;
class ScanJob;
namespace plugins {
class Image;
struct DecodeParams;
}  // namespace plugins

// What a scan does, filled by the caller from the window's options.
class CScanParam {
 public:
  // Called between items: the index of the item the window wants next (the browser answers
  // its list's first visible index). An answer not below the item count ends the scan.
  using PriorityCallback = int (*)(void* context);

  virtual ~CScanParam() = default;

  PriorityCallback priorityCallback = nullptr;
  void* callbackContext = nullptr;
  bool useEmbeddedThumbnails = false;  // the decoder may hand an embedded thumbnail
  bool folderThumbnails = false;       // folders get a composite thumbnail
  bool readMetadata = false;           // the image's metadata fields go into the record
  bool makeThumbnails = false;         // the window's list shows thumbnails
  // The catalog date: 1 the EXIF date, 2 the file's modified time, 3 `fixedDate`; any other
  // value leaves it alone.
  int dateMode = 0;
  FILETIME fixedDate{};
  // Threads doing the per-item work; 0 takes the "ScanWorkerThreads" setting, whose default
  // is the machine's hardware threads less one. 1 keeps everything on the scanner thread.
  int workerThreads = 0;
};

// One scanner run: the caller's parameters with the manager, the job and the hub.
class CScanThreadParam : public CScanParam {
 public:
  CScanThreadParam(const CScanParam& scan, CBrowseAndScanManager* manager,
                   std::shared_ptr<ScanJob> job, DataManager* hub);

  CBrowseAndScanManager* manager = nullptr;
  std::shared_ptr<ScanJob> job;
  DataManager* hub = nullptr;
};

namespace browse {

// The catalog's answer for one record after its check.
enum CatalogStatus : int {
  kStatusUpToDate = 1,
  kStatusChanged = 2,        // the file's time differs, or a stored thumbnail is missing
  kStatusNew = 3,            // the file has no record yet
  kStatusNoPlace = 4,        // the record has no folder or no name
  kStatusSmallMissing = 6,   // the small thumbnail is missing, the large one stands
  kStatusThumbTooSmall = 7,  // the stored thumbnail is below the configured size
};

// The columns a catalogue's record check may load: what the view shows less the columns the
// per-item step writes itself.
inline constexpr std::uint32_t kScanCheckMask = 0xFFFEE39F;

// Decodes the image's current page for a thumbnail: a TIFF in bands of 100 rows, asking
// `cancelled` before each band, anything else in one call. False when the decode failed or
// was cancelled; `threw` is set when the decoder threw.
bool DecodeForThumbnail(plugins::Image& image, const plugins::DecodeParams& params,
                        const std::function<bool()>& cancelled, bool& threw);

// What a scan reads of the window's settings.
struct ScanSettings {
  int thumbWidth = 100;  // the configured thumbnail cell
  int thumbHeight = 75;
  int maxDisplayThumbSize = 240;  // "MaxDisplayThumbSize": the box thumbnails are decoded to
  int workerThreads = 0;          // "ScanWorkerThreads"; 0: hardware threads less one
};
// Where the scan learns the settings; the program fills it. Empty: the defaults above with
// the hub's thumbnail cell.
std::function<ScanSettings(DataManager&)>& BrowseScanSettings();
ScanSettings ReadScanSettings(DataManager* hub);

// The worker count a scan uses: the parameters' own value, else the setting, else the
// hardware threads less one; at least 1.
int ScanWorkerCount(const CScanParam& scan, const ScanSettings& settings);

}  // namespace browse
