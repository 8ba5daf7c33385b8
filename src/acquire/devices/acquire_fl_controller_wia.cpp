/*
 * Serves two kinds of device through one class, switched by `scanner_`: when it is set, the list
 * and copy methods answer from `scans_`, otherwise they pass to the camera base.
 * ListImagingDevices supplies the port or index that OpenCamera or OpenScanner takes. For a
 * scanner, RunDeviceDialog fills `scans_` with files in a temporary folder, DownloadItem moves
 * them out one by one, and ReleaseScans removes what is left, before a new dialog and on
 * destruction. SetScanFormat has to come before the dialog, which hands the stored values to the
 * connection.
 */
#include "acquire/devices/acquire_fl_controller_wia.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "acquire/devices/camera_detection.h"
#include "acquire/twain/scan_files.h"
#include "acquire/twain/twain_connection.h"
#include "foundation/util/path_helpers.h"
#include "imaging/dib.h"
#include "platform/folders.h"
#include "platform/text_case.h"
#include "plugins/plugin_abi.h"

namespace acquire {
namespace {

// What a scanned page is stored as unless the wizard says otherwise: JPEG.
constexpr std::uint32_t kJpegFormat = 0x0047504A;

// The dot belongs to the extension, so "a.JPG" gives ".JPG". A leading dot begins a name and a dot
// in a folder part does not count: ".thm" and "a.b/c" both give an empty string.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.find('/', dot) != std::string::npos) return {};
  return name.substr(dot);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder of the controller's own below the temporary folder, for the pages of a scan.
std::string MakeScanFolder() {
  std::string temp = platform::GetTempPath();
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  // The number is written in hexadecimal, so the tries run from "wia0" to "wiaFFFF"; when all are
  // taken the result is empty.
  for (unsigned i = 0; i < 0x10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/wia%X", i);
    const std::string candidate = temp + name;
    // mkdir tests and creates in one call, so a folder returned here did not exist before.
    // ReleaseScans relies on that when it deletes the whole tree.
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    // Only a name already in use is worth another try; an error such as a missing or read-only
    // parent would repeat for every number.
    if (errno != EEXIST) return {};
  }
  return {};
}

// Ends the scan dialog's loop when the connection says the dialog closed.
class DialogClosed : public CTwainCallback {
 public:
  explicit DialogClosed(QEventLoop& loop) : loop_(loop) {}
  void OnSourceClosed(bool) override {
    closed = true;
    loop_.quit();
  }
  bool closed = false;

 private:
  // Borrowed: the loop has to outlive this object, so ScanThroughDialog declares it first.
  QEventLoop& loop_;
};

}  // namespace

std::vector<ImagingDevice> ListImagingDevices(TwainConnection* twain, QWidget* parent) {
  std::vector<ImagingDevice> devices;
  auto addCamera = [&](const DetectedCamera& camera) {
    // The port identifies a camera, so two of the same model on different ports both stay, while a
    // second report of one port is dropped.
    for (const ImagingDevice& known : devices)
      if (known.kind == ImagingDevice::kCamera && known.id == camera.port) return;
    ImagingDevice device;
    device.kind = ImagingDevice::kCamera;
    device.id = camera.port;
    device.name = camera.model;
    device.model = camera.model;
    devices.push_back(std::move(device));
  };
  // Goes first to head the list. With no camera named by the environment this is the first
  // detected one, which the next loop meets again and addCamera skips.
  if (DetectedCamera named; FindDetectedCamera(named)) addCamera(named);
  for (const DetectedCamera& camera : DetectCameras()) addCamera(camera);
  if (twain && twain->OpenSourceManager(parent)) {
    std::vector<std::string> scanners;
    twain->GetSourceNames(scanners);
    for (std::size_t i = 0; i < scanners.size(); ++i) {
      ImagingDevice device;
      device.kind = ImagingDevice::kScanner;
      device.id = scanners[i];
      device.name = scanners[i];
      // The position among the source names is what OpenScanner expects, not the row in the
      // combined list, where cameras come before.
      device.scannerIndex = int(i);
      devices.push_back(std::move(device));
    }
  }
  return devices;
}

imaging::SharedDib* MakeDeviceThumbnail(std::int64_t width, std::int64_t height,
                                        const std::uint8_t* pixels, std::size_t length) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxDeviceThumbnailSide ||
      height > kMaxDeviceThumbnailSide)
    return nullptr;
  // The rows the size claims must all be there; what lies beyond them is not read.
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  // Dividing the length avoids a product that could overflow. A width of 5 takes 15 bytes, padded
  // to a stride of 16; 40 bytes then hold 2 whole rows, so a height of 3 is refused.
  if (length / stride < std::size_t(height)) return nullptr;
  imaging::Dib dib;
  dib.Create(int(width), int(height), 24);
  if (dib.IsEmpty() || std::size_t(dib.GetStride()) < std::size_t(width) * 3) return nullptr;
  const std::size_t used = std::size_t(width) * 3;
  // The bitmap's own stride may differ from the device's, so rows are copied one at a time and any
  // bytes after the pixels are zeroed.
  const int pad = dib.GetStride() - int(used);
  for (int row = 0; row < int(height); ++row) {
    BYTE* out = dib.Row(row);
    std::memcpy(out, pixels + std::size_t(row) * stride, used);
    if (pad > 0) std::memset(out + used, 0, std::size_t(pad));
  }
  return new imaging::SharedDib(dib);
}

// With ".JPG", "a.jpg" stays as it is; with ".jpg", "Scan 1.5" becomes "Scan 1.5.jpg", since ".5"
// is a different extension.
std::string DeviceItemFileName(const std::string& name, const std::string& extension) {
  if (extension.empty()) return name;
  if (platform::EqualsNoCase(ExtensionOf(name), extension)) return name;
  return name + extension;
}

// ---------------------------------------------------------------- the controller

CAcquireFLControllerWIA::CAcquireFLControllerWIA(IBrowser* browser, TwainConnection* twain)
    : CAcquireFLControllerCamera(browser), twain_(twain), scanFormat_(kJpegFormat) {}

CAcquireFLControllerWIA::CAcquireFLControllerWIA(DataManager* hub, app::COptions* options,
                                                 TwainConnection* twain)
    : CAcquireFLControllerCamera(hub, options), twain_(twain), scanFormat_(kJpegFormat) {}

CAcquireFLControllerWIA::~CAcquireFLControllerWIA() {
  // The thumbnail thread calls this class's MakeThumbnail: it stops while the class is whole.
  StopDeviceThumbnails();
  ReleaseScans();
}

bool CAcquireFLControllerWIA::OpenCamera(plugins::DC_PlugIn* plugIn, const std::string& model,
                                         const std::string& port) {
  scanner_ = false;
  return ConnectTo(plugIn, model, port);
}

bool CAcquireFLControllerWIA::OpenScanner(int index) {
  // Refused while a camera is connected, as one controller serves one device.
  if (!twain_ || IsConnected()) return false;
  // A source that is already the open one is kept; another has to be closed before the new one is
  // opened. `scanner_` is set only after that succeeds.
  if (twain_->GetSourceIndex() != index) {
    twain_->CloseSource();
    if (!twain_->OpenSource(index)) return false;
  }
  scanner_ = true;
  ResetChecks();
  return true;
}

void CAcquireFLControllerWIA::SetScanFormat(std::uint32_t formatId,
                                            std::vector<std::uint8_t> params) {
  scanFormat_ = formatId;
  scanParams_ = std::move(params);
}

void CAcquireFLControllerWIA::ReleaseScans() {
  // A page DownloadItem has moved away is no longer at this path, so its unlink merely fails and
  // the copy in the target folder is untouched.
  for (const ScannedFile& scan : scans_) ::unlink(scan.path.c_str());
  scans_.clear();
  if (!scanFolder_.empty()) foundation::DeleteFolderTree(scanFolder_);
  scanFolder_.clear();
}

// ---------------------------------------------------------------- the list's questions

int CAcquireFLControllerWIA::GetItemCount(bool all) {
  if (scanner_) return int(std::min<std::size_t>(scans_.size(), INT32_MAX));
  return CAcquireFLControllerCamera::GetItemCount(all);
}

bool CAcquireFLControllerWIA::GetItemColumnText(int item, int column, std::string& text) {
  if (!scanner_) return CAcquireFLControllerCamera::GetItemColumnText(item, column, text);
  text.clear();
  // A page has text in the first column only; for any other the text is left empty.
  if (column != 0 || !HasScan(item)) return false;
  text = GetItemFileName(item);
  return true;
}

bool CAcquireFLControllerWIA::GetItemDisplayName(int item, std::string& text) {
  if (!scanner_) return CAcquireFLControllerCamera::GetItemDisplayName(item, text);
  if (!HasScan(item)) return false;
  text = GetItemFileName(item);
  return true;
}

std::int64_t CAcquireFLControllerWIA::GetItemSize(int item) {
  if (!scanner_) return CAcquireFLControllerCamera::GetItemSize(item);
  return HasScan(item) ? scans_[std::size_t(item)].size : 0;
}

imaging::SharedDib* CAcquireFLControllerWIA::GetItemThumbnail(int item, bool flag) {
  return scanner_ ? nullptr : CAcquireFLControllerCamera::GetItemThumbnail(item, flag);
}

std::string CAcquireFLControllerWIA::GetItemFileName(int item) {
  if (!scanner_) {
    if (!HasPicture(item)) return {};
    const std::string name = CAcquireFLControllerCamera::GetItemFileName(item);
    return DeviceItemFileName(name, ExtensionOf(name));
  }
  if (!HasScan(item)) return {};
  const ScannedFile& scan = scans_[std::size_t(item)];
  return DeviceItemFileName(scan.name, scan.extension);
}

// ---------------------------------------------------------------- thumbnails

void CAcquireFLControllerWIA::StartDeviceThumbnails() {
  // A scanner's pages have no device thumbnails; the wizard shows no list of them.
  if (!scanner_) CAcquireFLControllerCamera::StartDeviceThumbnails();
}

imaging::SharedDib* CAcquireFLControllerWIA::MakeThumbnail(
    const std::vector<std::uint8_t>& packedDib, int width, int height) {
  // The device reports the preview's width and height and its rows of 24 bits; the rows are
  // read only as far as the bytes it gave reach.
  PI_BITMAPINFOHEADER header{};
  if (packedDib.size() < sizeof header) return nullptr;
  // Copied out because the byte buffer need not be aligned for the header's fields.
  std::memcpy(&header, packedDib.data(), sizeof header);
  // Only the plain layout passes: pixels directly after the header, without colour table or
  // compression, and rows bottom first, which a negative height would reverse.
  if (header.biSize != sizeof header || header.biBitCount != 24 ||
      header.biCompression != PI_BI_RGB || header.biClrUsed != 0 || header.biHeight < 0)
    return nullptr;
  imaging::SharedDib* thumbnail =
      MakeDeviceThumbnail(header.biWidth, header.biHeight, packedDib.data() + sizeof header,
                          packedDib.size() - sizeof header);
  return FitThumbnail(thumbnail, width, height);
}

// ---------------------------------------------------------------- the device

bool CAcquireFLControllerWIA::DownloadItem(int item, const std::string& target,
                                           std::uint64_t bytesBefore,
                                           const DownloadProgress& progress, int& error) {
  if (!scanner_)
    return CAcquireFLControllerCamera::DownloadItem(item, target, bytesBefore, progress, error);
  error = 0;
  if (!HasScan(item)) return false;
  const ScannedFile& scan = scans_[std::size_t(item)];
  // Asked before the page is touched, so a cancelled copy leaves it in the scan folder.
  if (!progress.Report(bytesBefore)) {
    error = ECANCELED;
    return false;
  }
  // The page is whole already: it takes its place in one step, never over another file.
  error = MoveFileNoReplace(scan.path, target);
  if (error != 0) return false;
  // The answer is ignored because the page has already moved. A negative size counts as 0, as it
  // would wrap to a huge value when made unsigned.
  progress.Report(bytesBefore + std::uint64_t(std::max<std::int64_t>(0, scan.size)));
  return true;
}

bool CAcquireFLControllerWIA::CanDeleteFromDevice() {
  // A scanned page lives on no device; a camera is asked only when it lists something.
  if (scanner_ || GetItemCount(true) == 0) return false;
  return CAcquireFLControllerCamera::CanDeleteFromDevice();
}

bool CAcquireFLControllerWIA::DeleteTakenItems(const std::vector<int>& items) {
  // Nothing is deleted for a scanner, so only an empty request counts as done.
  if (scanner_) return items.empty();
  return CAcquireFLControllerCamera::DeleteTakenItems(items);
}

bool CAcquireFLControllerWIA::RunDeviceDialog(QWidget* /*parent*/) {
  // The wizard stays usable behind the dialog: a second Next while it is up opens no second.
  if (!scanner_ || !twain_ || inDialog_) return false;
  // Set around the whole scan because the nested event loop keeps delivering events, among them a
  // call that would re-enter here and release the pages being scanned.
  inDialog_ = true;
  const bool scanned = ScanThroughDialog();
  inDialog_ = false;
  return scanned;
}

bool CAcquireFLControllerWIA::ScanThroughDialog() {
  // Comes before the new folder is made: it clears `scanFolder_` and would delete that folder if
  // run later.
  ReleaseScans();
  ResetChecks();
  scanFolder_ = MakeScanFolder();
  if (scanFolder_.empty()) return false;
  twain_->SetTargetFolder(scanFolder_);
  twain_->SetNameTemplate("Scan ###");
  twain_->SetFormat(scanFormat_);
  twain_->SetEncodeParams(scanParams_);
  twain_->SetPageCounter(1);
  std::vector<std::string> stale;
  twain_->TakeFiles(stale);  // what an earlier dialog left is no page of this one
  QEventLoop loop;
  DialogClosed closed(loop);
  // The callback lives on this stack frame, so it has to be taken back before the function
  // returns.
  twain_->SetCallback(&closed);
  if (twain_->EnableSource()) {
    // The dialog may also go without its Close (the connection shut): the loop then ends too.
    QTimer watch;
    // quit() has no effect on a loop not yet running, so a dialog closed before exec() is noticed
    // here too, by the connection's state, within about 100 ms.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
      if (twain_->GetState() < TwainConnection::kStateSourceEnabled) loop.quit();
    });
    watch.start(100);
    loop.exec();
  }
  twain_->SetCallback(nullptr);
  std::vector<std::string> files;
  twain_->TakeFiles(files);
  for (const std::string& path : files) {
    struct stat info {};
    // A reported file that cannot be found gives no item.
    if (::stat(path.c_str(), &info) != 0) continue;
    ScannedFile scan;
    scan.path = path;
    const std::string name = NameOf(path);
    scan.extension = ExtensionOf(name);
    // "Scan 001.jpg" has 12 characters and its extension 4, so the name keeps the first 8: "Scan
    // 001". GetItemFileName joins the two again.
    scan.name = name.substr(0, name.size() - scan.extension.size());
    scan.size = info.st_size;
    scans_.push_back(std::move(scan));
  }
  // The item count has changed since the reset above, so the checks are set up anew for the pages
  // just added.
  ResetChecks();
  if (scans_.empty()) {
    // Without pages the list is empty already; this removes the folder made for them.
    ReleaseScans();
    return false;
  }
  return true;
}

}  // namespace acquire
