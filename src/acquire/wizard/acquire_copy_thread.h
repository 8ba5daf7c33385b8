#pragma once
// The copy of one acquire run, on a thread of its own: every checked item of the device in
// list order is shown, downloaded under a name made safe and free, turned upright by its
// EXIF orientation when asked, registered and catalogued, and counted as taken; at the end
// the taken items are deleted from the device when asked. An item counts as taken only when
// its file is whole at its final name (and turned, when asked): a failed download, or a
// failed turn (the unturned copy stays), leaves the device's file alone and is listed.
//
// The engine knows nothing of windows: it reports through an AcquireCopyObserver, which the
// progress page implements by posting to itself.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"

class DataManager;
namespace app {
class COptions;
}  // namespace app
namespace imaging {
class Dib;
}  // namespace imaging
namespace plugins {
class Image;
}  // namespace plugins

namespace acquire {

class CAcquireFLController;

// A picture to show while the run goes on: the image (decoded, or made from a device
// thumbnail that `dib` holds).
struct AcquirePreview {
  std::shared_ptr<plugins::Image> image;
  std::unique_ptr<imaging::Dib> dib;
  AcquirePreview();
  ~AcquirePreview();
};

class AcquireCopyObserver {
 public:
  virtual ~AcquireCopyObserver() = default;
  // Read between items and during a download.
  virtual bool IsCancelRequested() = 0;
  // The bytes of the checked items together, once, before the first item.
  virtual void SetTotal(std::uint64_t /*bytes*/) {}
  virtual void SetProgress(std::uint64_t /*bytesDone*/) {}
  virtual void ShowCurrentFile(const std::string& /*path*/) {}
  // The size previews are decoded at (the view's); {0, 0}: none are shown.
  virtual void GetPreviewSize(int& width, int& height) {
    width = 0;
    height = 0;
  }
  virtual void ShowPreview(std::unique_ptr<AcquirePreview> /*preview*/) {}
  // A warning of the string table, answered on the window's thread before the run goes on.
  virtual void Warn(unsigned /*stringId*/) {}
  // Asked once per run when a received file's name is taken: a DuplicateChoice, or
  // kAskDuplicate when the question was cancelled.
  virtual int AskDuplicate() { return 0; }
};

struct AcquireCopyRecord {
  CAcquireFLController* controller = nullptr;
  DataManager* hub = nullptr;
  app::COptions* options = nullptr;  // the window's: how the new files are catalogued
  std::string destination;
  bool rotate = true;        // "AcquireAutoRotate"
  bool deleteTaken = false;  // "AcquireDeleteFiles"
  bool rename = false;       // "AcquireRenameFiles": the copies are named by the template
  std::string nameTemplate;  // "AcquireNameTemplate"
  // The name a copy gets when the template gives none: the device's.
  std::string fallbackName;
};

struct AcquireCopyOutcome {
  bool anyFailed = false;
  std::string failedFiles;    // one line per item not acquired: its name and why
  CDirRefTable newItems;      // the files the run registered
  std::vector<int> taken;     // the items whole at the destination
  bool deleteFailed = false;  // the taken items could not all be deleted
  bool cancelled = false;
};

inline constexpr unsigned kStringDeleteFailed = 658;

// Runs the copy on the calling thread. A copy named by the template, or one whose name was
// taken, is resolved by the run's duplicate answer (asked once); a skipped copy, one whose
// old file could not be replaced and one left at another name than its own do not count as
// taken.
AcquireCopyOutcome RunAcquireCopy(const AcquireCopyRecord& record, AcquireCopyObserver& observer);

// The path itself when nothing stands there, else the first free "name (N).ext", N from 2.
// Empty when no free name was found.
std::string MakeUniqueAcquireName(const std::string& path);

enum class AutoRotateResult { kUpright, kTurned, kFailed };
// Stands the picture at `path` upright by its EXIF orientation (6 and 8: a quarter turn,
// losslessly for a JPEG) and resets the orientation; other orientations leave it alone.
AutoRotateResult AutoRotateItem(const std::string& path);

// Decodes the image for a preview at `width` x `height` (a TIFF in bands of 100 rows); false
// when the decode failed; `threw` is set when the decoder threw.
bool DecodePreviewImage(plugins::Image& image, int width, int height, bool& threw);

}  // namespace acquire
