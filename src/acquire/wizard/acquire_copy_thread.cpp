#include "acquire/wizard/acquire_copy_thread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/devices/device_file_name.h"
#include "acquire/wizard/acquire_naming.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "filelist/scan_settings.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace acquire {
namespace {

constexpr unsigned kStringNumberedName = 695;  // "%1 (%2!d!)%3"
constexpr unsigned kStringTurnFailed = 26195;
constexpr unsigned kStringDownloadFailed = 26196;
// Numbered names tried before a free one is given up on.
constexpr int kMostNumberedNames = 100000;
// A picture decoded only for its preview is decoded at most this often: the preview is there
// to show the run goes on, and a decode per picture would cost more than its copy.
constexpr auto kFilePreviewInterval = std::chrono::milliseconds(250);

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// "%1 (%2!d!)%3" with its three arguments.
std::string FormatNumberedName(const std::string& base, int number, const std::string& extension) {
  std::string pattern = resources::LoadString(kStringNumberedName);
  if (pattern.empty()) pattern = "%1 (%2!d!)%3";
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      const char which = pattern[i + 1];
      if (which == '1') {
        out += base;
        ++i;
        continue;
      }
      if (which == '3') {
        out += extension;
        ++i;
        continue;
      }
      if (which == '2') {
        out += std::to_string(number);
        ++i;
        if (pattern.compare(i + 1, 3, "!d!") == 0) i += 3;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

// A device thumbnail shown as the preview: the image refers to a copy of the bitmap.
std::unique_ptr<AcquirePreview> PreviewFromThumbnail(imaging::SharedDib& thumbnail) {
  auto preview = std::make_unique<AcquirePreview>();
  preview->dib = std::make_unique<imaging::Dib>();
  preview->dib->Copy(thumbnail.dib);
  if (preview->dib->IsEmpty()) return nullptr;
  preview->image = std::make_shared<plugins::Image>();
  if (!preview->image->SetPageFromDib(preview->dib.get())) return nullptr;
  return preview;
}

std::unique_ptr<AcquirePreview> PreviewFromFile(const std::string& path, int width, int height) {
  auto preview = std::make_unique<AcquirePreview>();
  preview->image = std::make_shared<plugins::Image>(path.c_str());
  bool threw = false;
  if (!DecodePreviewImage(*preview->image, width, height, threw)) return nullptr;
  return preview;
}

std::string Reason(int error) {
  if (error == 0) return resources::LoadString(kStringDownloadFailed);
  return std::strerror(error);
}

enum class RenameStep { kRenamed, kSkipped, kLeftAtDeviceName, kCancelled, kStopRun };

// The downloaded copy at `target` takes its name from the template (the counter grows with
// every name made) and moves there; `target` follows it. The copy stays at its device name
// when the clash cannot be resolved, and goes when the answer is to skip.
RenameStep RenameByTemplate(const AcquireCopyRecord& record, std::string& target, int& sequence,
                            int& duplicateChoice, const DuplicateQuestion& ask) {
  DirEntryRefCountPtr item = record.hub ? record.hub->LookupItem(target) : DirEntryRefCountPtr();
  std::string base;
  if (item)
    ExpandAcquireNameTemplate(record.nameTemplate, base, item, sequence, record.fallbackName);
  else
    base = FinishAcquireName(record.nameTemplate, sequence, record.fallbackName);
  ++sequence;
  const std::size_t slash = target.rfind('/');
  const std::size_t dot = target.rfind('.');
  const std::string extension =
      dot != std::string::npos && dot > slash + 1 ? target.substr(dot) : std::string();
  std::string renamed = record.destination + "/" + base + extension;
  if (renamed == target) return RenameStep::kRenamed;
  bool skip = false, cancel = false;
  if (!ResolveDuplicateFileName(duplicateChoice, renamed, ask, cancel, skip))
    return cancel ? RenameStep::kCancelled : RenameStep::kLeftAtDeviceName;
  if (skip) {
    ::chmod(target.c_str(), S_IRUSR | S_IWUSR);
    return ::unlink(target.c_str()) == 0 ? RenameStep::kSkipped : RenameStep::kStopRun;
  }
  // Never over a file that came in meanwhile: link, then drop the device name.
  if (::link(target.c_str(), renamed.c_str()) != 0) {
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP) return RenameStep::kStopRun;
    if (::rename(target.c_str(), renamed.c_str()) != 0) return RenameStep::kStopRun;
  } else {
    ::unlink(target.c_str());
  }
  target = std::move(renamed);
  return RenameStep::kRenamed;
}

}  // namespace

AcquirePreview::AcquirePreview() = default;
AcquirePreview::~AcquirePreview() {
  // The image refers to the bitmap: it goes first.
  image.reset();
}

std::string MakeUniqueAcquireName(const std::string& path) {
  if (!Exists(path)) return path;
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string base = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : std::string();
  for (int n = 2; n < kMostNumberedNames; ++n) {
    const std::string candidate = FormatNumberedName(base, n, extension);
    if (!Exists(candidate)) return candidate;
  }
  return {};
}

AutoRotateResult AutoRotateItem(const std::string& path) {
  auto image = std::make_shared<plugins::Image>(path.c_str());
  if (image->GetWidth() <= 0) return AutoRotateResult::kUpright;
  const int orientation = plugins::StoredOrientation(*image);
  if (orientation != 6 && orientation != 8) return AutoRotateResult::kUpright;
  // The file is turned as it is shown: a turn by nothing stands the stored pixels upright
  // and says so in the orientation.
  plugins::RotateRequest request;
  request.path = path;
  request.image = std::move(image);
  request.angle = 0;
  request.allowLossless = true;
  request.highPrecision = true;
  return plugins::RotateImageFile(request) ? AutoRotateResult::kTurned : AutoRotateResult::kFailed;
}

bool DecodePreviewImage(plugins::Image& image, int width, int height, bool& threw) {
  plugins::DecodeParams params;
  params.width = width;
  params.height = height;
  return browse::DecodeForThumbnail(image, params, nullptr, threw);
}

AcquireCopyOutcome RunAcquireCopy(const AcquireCopyRecord& record, AcquireCopyObserver& observer) {
  AcquireCopyOutcome outcome;
  CAcquireFLController* controller = record.controller;
  if (!controller) return outcome;

  std::uint64_t total = 0;
  for (int i = 0, n = controller->GetItemCount(true); i < n; ++i)
    if (controller->IsItemChecked(i))
      total += std::uint64_t(std::max<std::int64_t>(0, controller->GetItemSize(i)));
  observer.SetTotal(total);
  int previewWidth = 0, previewHeight = 0;
  observer.GetPreviewSize(previewWidth, previewHeight);

  std::uint64_t done = 0;
  auto lastFilePreview = std::chrono::steady_clock::time_point();
  // Whether the last item the run took on came through whole: only then are the taken items
  // deleted from the device.
  bool lastWhole = true;
  const DownloadProgress progress{[&](std::uint64_t bytes) {
    observer.SetProgress(bytes);
    return !observer.IsCancelRequested();
  }};
  int duplicateChoice = kAskDuplicate;
  int sequence = 1;
  bool stopped = false;  // a renamed copy could not be moved or removed
  const DuplicateQuestion ask = [&observer] { return observer.AskDuplicate(); };
  const auto fail = [&](int item, const std::string& name, const std::string& why) {
    controller->SetItemChecked(item, false);
    outcome.anyFailed = true;
    outcome.failedFiles += name + ": " + why + "\n";
    lastWhole = false;
  };

  for (int i = 0; i < controller->GetItemCount(true); ++i) {
    if (observer.IsCancelRequested()) {
      outcome.cancelled = true;
      break;
    }
    if (!controller->IsItemChecked(i)) continue;
    const std::uint64_t size = std::uint64_t(std::max<std::int64_t>(0, controller->GetItemSize(i)));

    bool previewFromFile = previewWidth > 0 && previewHeight > 0;
    if (previewFromFile) {
      if (imaging::SharedDib* thumbnail = controller->QueryItemThumbnail(i, false)) {
        if (std::unique_ptr<AcquirePreview> preview = PreviewFromThumbnail(*thumbnail)) {
          observer.ShowPreview(std::move(preview));
          previewFromFile = false;
        }
        thumbnail->Release();
      }
    }

    const std::string name = SafeDeviceFileName(controller->GetItemFileName(i));
    std::string target = record.destination + "/" + name;
    // Named by the template, the copy is renamed after its download: its device name only
    // has to be free for the moment. Otherwise the run's answer decides a clash.
    bool skip = false, cancel = false;
    if (record.rename) {
      target = MakeUniqueAcquireName(target);
    } else if (!ResolveDuplicateFileName(duplicateChoice, target, ask, cancel, skip)) {
      if (cancel) {
        outcome.cancelled = true;
        break;
      }
      lastWhole = false;
      done += size;
      observer.SetProgress(done);
      continue;
    }
    if (skip) {
      done += size;
      observer.SetProgress(done);
      continue;
    }
    int error = 0;
    if (target.empty()) {
      fail(i, name, std::strerror(EEXIST));
    } else {
      observer.ShowCurrentFile(target);
      if (!controller->DownloadItem(i, target, done, progress, error)) {
        if (error == ECANCELED && observer.IsCancelRequested()) {
          outcome.cancelled = true;
          break;
        }
        fail(i, name, Reason(error));
      } else {
        bool whole = true;
        if (record.rename) {
          const RenameStep step = RenameByTemplate(record, target, sequence, duplicateChoice, ask);
          if (step == RenameStep::kStopRun) {
            lastWhole = false;
            stopped = true;
          } else if (step == RenameStep::kCancelled) {
            outcome.cancelled = true;
          } else if (step == RenameStep::kLeftAtDeviceName) {
            whole = false;
            lastWhole = false;
          } else if (step == RenameStep::kSkipped) {
            done += size;
            observer.SetProgress(done);
            continue;
          }
        }
        if (!stopped && !outcome.cancelled && record.rotate &&
            AutoRotateItem(target) == AutoRotateResult::kFailed) {
          // The unturned copy stays; the device keeps its picture.
          fail(i, name, resources::LoadString(kStringTurnFailed));
          whole = false;
        }
        if (record.hub)
          if (DirEntryRefCountPtr item = record.hub->LookupItem(target))
            outcome.newItems.push_back(item);
        if (stopped || outcome.cancelled) break;
        if (whole) {
          outcome.taken.push_back(i);
          lastWhole = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (previewFromFile && now - lastFilePreview >= kFilePreviewInterval) {
          lastFilePreview = now;
          if (std::unique_ptr<AcquirePreview> preview =
                  PreviewFromFile(target, previewWidth, previewHeight))
            observer.ShowPreview(std::move(preview));
        }
      }
    }
    done += size;
    observer.SetProgress(done);
  }

  // The new files go into the catalog with their metadata as the window's list would
  // catalogue them; their thumbnails are made when a list shows them, not here, where they
  // would keep the pictures from the user for a decode each.
  if (record.hub && !outcome.newItems.empty())
    if (CBrowseAndScanManager* manager = record.hub->GetBrowseAndScanManager()) {
      CScanParam scan;
      if (record.options) FillListScanSettings(*record.options, scan, true);
      scan.readMetadata = true;
      scan.makeThumbnails = false;
      scan.folderThumbnails = false;
      manager->StartScan(scan, nullptr, outcome.newItems, false);
    }

  if (!outcome.cancelled && !stopped && lastWhole && record.deleteTaken && !outcome.taken.empty() &&
      !controller->DeleteTakenItems(outcome.taken)) {
    outcome.deleteFailed = true;
    observer.Warn(kStringDeleteFailed);
  }
  return outcome;
}

}  // namespace acquire
