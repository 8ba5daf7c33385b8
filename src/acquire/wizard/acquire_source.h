#pragma once
// CAcquireSource: the wizard's page where the user picks a kind of device (drives, imaging
// devices, scanners, camera plug-ins) and then the device; a scanner goes on to the scanner pages.
// Next makes the device's controller and keeps it, so the rest of the wizard works on it; choosing
// the same device again keeps the same controller with its check marks and thumbnails. The chosen
// kind and device are remembered in the acquire options.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquire/devices/acquire_drives.h"
#include "acquire/devices/acquire_fl_controller_wia.h"
#include "acquire/wizard/acquire_wizard.h"
#include "ui/views/image_list.h"

namespace ui {
class ListCtrl;
struct NotifyHeader;
}  // namespace ui

namespace acquire {

class CAcquireSource : public CAcquirePage {
 public:
  static constexpr UINT kKindListId = 3130;
  static constexpr UINT kDeviceListId = 3132;
  static constexpr UINT kPropertiesId = 3349;
  // The kinds of devices by their rows' purpose.
  enum Kind {
    kMassStorage = 0,
    kCameraPlugIns = 1,
    kScanners = 2,
    kImagingDevices = 3,
    kNoKind = -1
  };

  explicit CAcquireSource(CAcquireWizard& wizard);
  ~CAcquireSource() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // The controller this page made, or null.
  CAcquireFLController* GetController() const { return controller_.get(); }
  // What the page's controller was made for: a mount point or a camera model.
  const std::string& GetControllerDevice() const { return controllerDevice_; }
  // The kind of a row of the kind list; kNoKind for none.
  Kind KindOfRow(int row) const;
  int RowOfKind(Kind kind) const;

  // The mounted volumes the drive list is made of (tests give their own table).
  using MountTable = std::function<std::vector<platform::MountPoint>()>;
  static void SetMountTableForTesting(MountTable table);

 private:
  void OnKindChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnDeviceChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnDeviceActivated(ui::NotifyHeader& header, LRESULT& result);
  void OnProperties();
  void FillDevices(Kind kind);
  void FillDriveList();
  void FillCameraList();
  void FillTwainList();
  void FillWiaList();
  void UpdateButtons();
  ui::ListCtrl* KindList() const;
  ui::ListCtrl* DeviceList() const;
  int SelectedRow(ui::ListCtrl* list) const;
  // Replaces the page's controller; the image page lets go of the old one first.
  void ReplaceController(std::unique_ptr<CAcquireFLController> controller);
  LRESULT NextForDrive(int row);
  LRESULT NextForCamera(int row);
  LRESULT NextForTwain(int row);
  LRESULT NextForWia(int row);
  // Next once a controller stands: on when it has pictures (or chooses in its own dialog).
  LRESULT GoOnWithController();

  std::unique_ptr<CAcquireFLController> controller_;
  // What the controller was made for, so the same choice keeps it.
  Kind controllerKind_ = kNoKind;
  std::string controllerDevice_;
  std::vector<Kind> kindRows_;
  Kind shownKind_ = kNoKind;  // the kind the device list shows
  std::vector<AcquireDrive> drives_;
  std::vector<std::string> cameraModels_;
  std::vector<std::string> scanners_;
  // The imaging devices, listed once per page.
  std::vector<ImagingDevice> imagingDevices_;
  bool imagingListed_ = false;
  bool empty_ = false;  // the device list shows only the no-devices row
  ui::ImageList kindIcons_{16, 16};
  ui::ImageList deviceIcons_{16, 16};
};

}  // namespace acquire
