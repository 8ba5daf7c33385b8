#pragma once
// CAcquireFLControllerCamera: a camera reached through a camera plug-in. It keeps the
// camera's picture list as the plug-in gave it, fetches the camera's previews on a thread of
// its own (scaled down to the list's thumbnail size), downloads a picture into the
// destination under a temporary name that takes the picture's name once it is whole, and
// deletes pictures on the camera. Every call into the plug-in on the connection goes through
// the session's one lock, so the thumbnail thread and the copy thread never call it at once.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquire/devices/acquire_fl_controller.h"
#include "plugins/camera_session.h"

namespace imaging {
class Dib;
class SharedDib;
}  // namespace imaging

namespace acquire {

// A camera preview made a list thumbnail: kept as it is when it fits `width` x `height`,
// else scaled down to fit, keeping its proportions. Null for a bitmap that cannot be read.
imaging::SharedDib* MakeCameraThumbnail(const std::vector<std::uint8_t>& packedDib, int width,
                                        int height);
// `thumbnail` (taken over) made to fit `width` x `height` as above; null when it cannot be.
imaging::SharedDib* FitThumbnail(imaging::SharedDib* thumbnail, int width, int height);

class CAcquireFLControllerCamera : public CAcquireFLController {
 public:
  explicit CAcquireFLControllerCamera(IBrowser* browser);
  CAcquireFLControllerCamera(DataManager* hub, app::COptions* options);
  ~CAcquireFLControllerCamera() override;

  // Connects to the camera the plug-in serves and lists its pictures; every picture starts
  // checked. False when the plug-in could not connect or list.
  bool Connect(QWidget* parent, plugins::DC_PlugIn* plugIn, int modelIndex);
  // The same with the camera of `model` on `port`, whichever camera the plug-in would choose.
  bool ConnectTo(plugins::DC_PlugIn* plugIn, const std::string& model, const std::string& port);
  bool IsConnected() const { return session_ != nullptr; }

  // ---- the list's questions, answered from the camera's listing
  int GetItemCount(bool all) override;
  bool GetItemColumnText(int item, int column, std::string& text) override;
  bool IsItemFolder(int) override { return false; }
  bool IsItemArchive(int) override { return false; }
  bool IsItemImage(int) override { return true; }
  bool IsItemShortcut(int) override { return false; }
  bool ItemExists(int) override { return true; }
  bool GetItemDisplayName(int item, std::string& text) override;
  bool GetItemPath(int item, std::string& text) override { return GetItemDisplayName(item, text); }
  std::int64_t GetItemSize(int item) override;
  COLORREF GetItemTypeColor(int) override { return 255; }
  bool GetInfoTipText(int, std::string& text) override {
    text.clear();
    return false;
  }
  bool FindItemIndexById(std::int32_t serial, int& index) override;
  int GetItemIconIndex(int) override { return -1; }
  QIcon GetItemIcon(int item, bool large) override;
  imaging::SharedDib* GetItemThumbnail(int item, bool flag) override;
  imaging::SharedDib* QueryItemThumbnail(int item, bool flag) override;
  SIZE GetItemImageSize(int) override { return SIZE{0, 0}; }

  // ---- the device
  std::string GetItemFileName(int item) override;
  std::string GetItemDevicePath(int item) override { return GetItemFileName(item); }
  void StartDeviceThumbnails() override;
  void StopDeviceThumbnails() override;
  bool DownloadItem(int item, const std::string& target, std::uint64_t bytesBefore,
                    const DownloadProgress& progress, int& error) override;
  bool CanDeleteFromDevice() override;
  bool DeleteTakenItems(const std::vector<int>& items) override;

  // The thread fetches the previews; true while it runs (tests).
  bool IsThumbnailThreadRunning() const { return thumbnailThread_.joinable(); }
  // The number of previews arrived so far.
  int GetThumbnailCount() const;

 protected:
  // A preview of the plug-in (a packed DIB) made the list's thumbnail of the cell size.
  virtual imaging::SharedDib* MakeThumbnail(const std::vector<std::uint8_t>& packedDib, int width,
                                            int height);
  bool HasPicture(int item) const { return item >= 0 && std::size_t(item) < pictures_.size(); }
  const plugins::CameraPicture& Picture(int item) const { return pictures_[std::size_t(item)]; }

 private:
  bool TakeSession(std::unique_ptr<plugins::CameraSession> session, int connected);
  void ThumbnailLoop(HWND list, int width, int height);
  void FreeThumbnails();

  std::unique_ptr<plugins::CameraSession> session_;
  std::vector<plugins::CameraPicture> pictures_;
  // One per picture, null until its preview arrived; written by the thumbnail thread.
  std::unique_ptr<std::atomic<imaging::SharedDib*>[]> thumbnails_;
  std::thread thumbnailThread_;
  std::atomic<bool> stopThumbnails_{false};
};

}  // namespace acquire
