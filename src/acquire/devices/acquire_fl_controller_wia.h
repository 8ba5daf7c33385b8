#pragma once
// CAcquireFLControllerWIA: an imaging device, as the machine lists cameras and scanners
// alike. A camera is one libgphoto2 detects on a port (PTP/MTP over USB, or a folder served as
// a camera on a "disk:" port), reached through the camera plug-in on that very port: its
// pictures are listed at once and its previews become thumbnails on a thread of their own. A
// scanner is a device of the scanner connection: it lists nothing until its device dialog
// (our scan dialog) has scanned pages, which are then the items the copy takes; the wizard
// passes over its image page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_camera.h"

class QWidget;

namespace acquire {

class TwainConnection;

// One imaging device of the machine.
struct ImagingDevice {
  enum Kind { kCamera, kScanner };
  Kind kind = kCamera;
  // What "AcquireWIADeviceID" holds: the camera's port or the scanner's SANE device name.
  std::string id;
  std::string name;       // the row's text
  std::string model;      // a camera's model (the camera plug-in's entry)
  int scannerIndex = -1;  // a scanner's index among the connection's source names
};

// Every camera libgphoto2 detects (the one the environment names first), then every scanner
// of `twain` (its library opened for the listing, with `parent` for its dialogs).
std::vector<ImagingDevice> ListImagingDevices(TwainConnection* twain, QWidget* parent);

// The largest side of a device thumbnail taken.
inline constexpr int kMaxDeviceThumbnailSide = 4096;

// A thumbnail as a device reports it: `width` x `height` pixels of 24 bits, rows bottom first,
// each padded to 4 bytes, in the `length` bytes at `pixels`. Null when a size is not positive
// or above kMaxDeviceThumbnailSide, or the bytes do not hold every row.
imaging::SharedDib* MakeDeviceThumbnail(std::int64_t width, std::int64_t height,
                                        const std::uint8_t* pixels, std::size_t length);

// The name a device item is copied under: its name followed by its extension, or the name
// alone when it ends with that extension already (case not counted).
std::string DeviceItemFileName(const std::string& name, const std::string& extension);

class CAcquireFLControllerWIA : public CAcquireFLControllerCamera {
 public:
  // `twain`: the wizard's connection (not owned), the way to the scanners.
  CAcquireFLControllerWIA(IBrowser* browser, TwainConnection* twain);
  CAcquireFLControllerWIA(DataManager* hub, app::COptions* options, TwainConnection* twain);
  ~CAcquireFLControllerWIA() override;

  // A camera through `plugIn` (the plug-in that serves `model`) on `port`; false when it
  // cannot be connected or listed.
  bool OpenCamera(plugins::DC_PlugIn* plugIn, const std::string& model, const std::string& port);
  // A scanner: the connection opens its source `index`; false when it cannot.
  bool OpenScanner(int index);
  bool IsScannerDevice() const { return scanner_; }
  // The format and encoder settings scanned pages are stored in.
  void SetScanFormat(std::uint32_t formatId, std::vector<std::uint8_t> params);

  // ---- the list's questions: a scanner answers from its scanned pages
  int GetItemCount(bool all) override;
  bool GetItemColumnText(int item, int column, std::string& text) override;
  bool GetItemDisplayName(int item, std::string& text) override;
  std::int64_t GetItemSize(int item) override;
  imaging::SharedDib* GetItemThumbnail(int item, bool flag) override;

  // ---- the device
  std::string GetItemFileName(int item) override;
  std::string GetItemDevicePath(int item) override { return GetItemFileName(item); }
  void StartDeviceThumbnails() override;
  bool DownloadItem(int item, const std::string& target, std::uint64_t bytesBefore,
                    const DownloadProgress& progress, int& error) override;
  bool CanDeleteFromDevice() override;
  bool DeleteTakenItems(const std::vector<int>& items) override;
  bool SelectsThroughDeviceDialog() override { return scanner_; }
  // A scanner's scan dialog: every page scanned before it closes becomes an item (the items
  // of an earlier run are dropped); false when nothing was scanned.
  bool RunDeviceDialog(QWidget* parent) override;

 protected:
  imaging::SharedDib* MakeThumbnail(const std::vector<std::uint8_t>& packedDib, int width,
                                    int height) override;

 private:
  struct ScannedFile {
    std::string path;  // the page in the controller's own folder
    std::string name;  // without its extension
    std::string extension;
    std::int64_t size = 0;
  };
  bool HasScan(int item) const { return item >= 0 && std::size_t(item) < scans_.size(); }
  // Deletes the pages not taken and the folder they lie in.
  void ReleaseScans();
  bool ScanThroughDialog();

  TwainConnection* twain_;
  bool scanner_ = false;
  bool inDialog_ = false;
  std::uint32_t scanFormat_;
  std::vector<std::uint8_t> scanParams_;
  std::vector<ScannedFile> scans_;
  std::string scanFolder_;
};

}  // namespace acquire
