/*
 * Builds two linked lists, kinds of devices on the left and the devices of the selected kind on
 * the right, and turns the selected device into the controller used by the later pages. A
 * selection change in the left list refills the right one through FillDevices, and each device row
 * carries as item data its index into the vector behind it. Next goes by shownKind_ to one method
 * for each kind, which reuses or replaces controller_. controllerKind_ and controllerDevice_ say
 * what that controller was made for and have to change along with it.
 */
#include "acquire/wizard/acquire_source.h"

#include <QIcon>
#include <QPushButton>
#include <algorithm>

#include "acquire/devices/acquire_fl_controller_camera.h"
#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/devices/acquire_fl_controller_twain.h"
#include "acquire/devices/camera_detection.h"
#include "acquire/twain/twain_connection.h"
#include "acquire/twain/twain_pages.h"
#include "acquire/wizard/acquire_images.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace acquire {
namespace {

constexpr UINT kTitleId = 607, kSubTitleId = 610;
constexpr UINT kStringMassStorage = 673, kStringCameraPlugIns = 674, kStringScanners = 675;
constexpr UINT kStringImagingDevices = 682;
constexpr UINT kStringTypeColumn = 676, kStringDeviceColumn = 677;
constexpr UINT kStringCannotConnect = 679, kStringNoImages = 681, kStringNoDevices = 707;

// One table for the whole process, empty until a test sets it. Callers test it before the call and
// use the platform's mount points when it is empty, since calling an empty std::function throws.
CAcquireSource::MountTable& MountTableHook() {
  static CAcquireSource::MountTable table;
  return table;
}

// LVS_SHOWSELALWAYS keeps the selected kind visible while the focus is in the device list, so the
// user can still see what the devices belong to.
ui::DialogTemplate SourceTemplate() {
  using namespace ui::tpl;
  constexpr DWORD kList = ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS;
  return Template(kSourcePageId)
      .Row(ListView(CAcquireSource::kKindListId, kList).Chars(24).Lines(10),
           ListView(CAcquireSource::kDeviceListId, kList).Chars(36).Lines(10).Stretch())
      .Row(Stretch(), Push(CAcquireSource::kPropertiesId, "內容(&P)..."));
}

}  // namespace

CAcquireSource::CAcquireSource(CAcquireWizard& wizard) : CAcquirePage(SourceTemplate(), wizard) {
  SetHeader(kTitleId, kSubTitleId);
}

// The body runs before the members are destroyed, so controller_ is still alive while the image
// page drops its pointer. The comparison leaves the image page alone when it holds some other
// controller.
CAcquireSource::~CAcquireSource() {
  // The image page lets go of the controller before it goes.
  if (CAcquireImages* images = Wizard().ImagesPage();
      images && images->GetController() == controller_.get())
    images->ReleaseController();
}

void CAcquireSource::SetMountTableForTesting(MountTable table) {
  MountTableHook() = std::move(table);
}

const ui::MessageMap& CAcquireSource::GetMessageMap() const {
  // Built once and chained to the base page's map, so notices not listed here still reach the
  // handlers of CAcquirePage.
  static const auto map =
      ui::MessageMap::For<CAcquireSource>(CAcquirePage::PageMap())
          .Notify(kKindListId, ui::LVN_ITEMCHANGED, &CAcquireSource::OnKindChanged)
          .Notify(kDeviceListId, ui::LVN_ITEMCHANGED, &CAcquireSource::OnDeviceChanged)
          .Notify(kDeviceListId, ui::LVN_ITEMACTIVATE, &CAcquireSource::OnDeviceActivated)
          .Notify(kPropertiesId, ui::BN_CLICKED, &CAcquireSource::OnProperties);
  return map;
}

ui::ListCtrl* CAcquireSource::KindList() const {
  return GetDlgItem<ui::ListCtrl>(kKindListId);
}

ui::ListCtrl* CAcquireSource::DeviceList() const {
  return GetDlgItem<ui::ListCtrl>(kDeviceListId);
}

// The search starts before the first row; -1 stands for both no list and no selection, and the
// callers test for a negative row.
int CAcquireSource::SelectedRow(ui::ListCtrl* list) const {
  return list ? list->GetNextItem(-1, ui::LVNI_SELECTED) : -1;
}

CAcquireSource::Kind CAcquireSource::KindOfRow(int row) const {
  return row >= 0 && row < int(kindRows_.size()) ? kindRows_[std::size_t(row)] : kNoKind;
}

// Rows and Kind values differ, so neither may stand in for the other. With all four rows shown,
// kCameraPlugIns has the value 1 but sits in row 3; without the scanner row it sits in row 2. The
// result is -1 for a kind that has no row.
int CAcquireSource::RowOfKind(Kind kind) const {
  for (std::size_t i = 0; i < kindRows_.size(); ++i)
    if (kindRows_[i] == kind) return int(i);
  return -1;
}

bool CAcquireSource::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  // The order gives the icon numbers: 0 drive, 1 camera, 2 scanner. The rows below use them, and
  // so do FillTwainList and FillWiaList, which show this same image list.
  kindIcons_.Add(QIcon::fromTheme(QStringLiteral("drive-removable-media")));
  kindIcons_.Add(QIcon::fromTheme(QStringLiteral("camera-photo")));
  kindIcons_.Add(QIcon::fromTheme(QStringLiteral("scanner")));
  ui::ListCtrl* kinds = KindList();
  ui::ListCtrl* devices = DeviceList();
  kinds->SetImageList(&kindIcons_, ui::LVSIL_SMALL);
  kinds->InsertColumn(0, resources::LoadString(kStringTypeColumn), ui::LVCFMT_LEFT,
                      std::max(80, kinds->viewport()->width()));
  devices->InsertColumn(0, resources::LoadString(kStringDeviceColumn), ui::LVCFMT_LEFT,
                        std::max(120, devices->viewport()->width() - 20));
  // The rows: mass storage, imaging devices, scanners, then (not for a scanner) the camera
  // plug-ins.
  kindRows_.clear();
  // Every InsertItem is paired with a push_back of its kind, because KindOfRow takes the row as an
  // index into kindRows_. The size before the push is therefore the number of the row being added.
  kinds->InsertItem(0, resources::LoadString(kStringMassStorage), 0);
  kindRows_.push_back(kMassStorage);
  kinds->InsertItem(int(kindRows_.size()), resources::LoadString(kStringImagingDevices), 1);
  kindRows_.push_back(kImagingDevices);
  // Without a TWAIN connection there is no scanner row, and RowOfKind(kScanners) gives -1.
  if (Wizard().GetTwain()) {
    kinds->InsertItem(int(kindRows_.size()), resources::LoadString(kStringScanners), 2);
    kindRows_.push_back(kScanners);
  }
  if (!Wizard().IsScannerRequested()) {
    kinds->InsertItem(int(kindRows_.size()), resources::LoadString(kStringCameraPlugIns), 1);
    kindRows_.push_back(kCameraPlugIns);
  }
  int row = 0;
  // deviceType holds a row number, as OnWizardNext stores it, not a Kind value. A number past the
  // end, such as 3 when only three rows exist, falls back to row 0.
  if (!Wizard().AcquireOptions().IsEmpty()) row = Wizard().AcquireOptions().Access()->deviceType;
  if (row < 0 || row >= int(kindRows_.size())) row = 0;
  // A wizard opened for a scanner starts on the scanner row whatever was remembered, provided that
  // the row exists.
  if (Wizard().IsScannerRequested() && RowOfKind(kScanners) >= 0) row = RowOfKind(kScanners);
  kinds->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                      ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  // Selecting a row fills the devices (through the change notice); a row selected before the
  // notices reach this page is filled here.
  if (DeviceList()->GetItemCount() == 0 && !empty_) FillDevices(KindOfRow(row));
  return true;
}

bool CAcquireSource::OnSetActive() {
  UpdateButtons();
  return CAcquirePage::OnSetActive();
}

// Back is offered only when the page is not the sheet's first. Next needs a selected device, and
// empty_ keeps the no-devices row from counting as one even if the user selects it.
void CAcquireSource::UpdateButtons() {
  DWORD flags = 0;
  if (GetSheet() && GetSheet()->GetPageIndex(this) > 0) flags |= ui::PSWIZB_BACK;
  if (!empty_ && SelectedRow(DeviceList()) >= 0) flags |= ui::PSWIZB_NEXT;
  SetButtons(flags);
}

void CAcquireSource::OnKindChanged(ui::NotifyHeader& header, LRESULT&) {
  const auto& change = static_cast<const ui::NMLISTVIEW&>(header);
  // Only a row that goes from unselected to selected counts. The notice for the row losing its
  // selection, or one where just the focus changed, would otherwise refill the device list and
  // throw away the choice made there.
  if (change.iItem < 0 || !(change.uNewState & ui::LVIS_SELECTED) ||
      (change.uOldState & ui::LVIS_SELECTED))
    return;
  FillDevices(KindOfRow(change.iItem));
}

// Each filler adds its rows and selects the remembered device if it finds it; this method then
// handles what is common to all kinds, the empty list and the default selection. kNoKind matches
// no filler and so ends with the no-devices row.
void CAcquireSource::FillDevices(Kind kind) {
  ui::ListCtrl* devices = DeviceList();
  if (!devices) return;
  // Reset before the rows are added, because selecting a row in a filler can bring
  // OnDeviceChanged, which reads empty_ for the buttons.
  empty_ = false;
  shownKind_ = kind;
  devices->DeleteAllItems();
  if (kind == kMassStorage) FillDriveList();
  if (kind == kCameraPlugIns) FillCameraList();
  if (kind == kScanners) FillTwainList();
  if (kind == kImagingDevices) FillWiaList();
  ShowDlgItem(kPropertiesId, kind == kCameraPlugIns);
  if (devices->GetItemCount() == 0) {
    // The no-devices row is inserted with no image list set, so it shows no icon. It is not
    // selected either, since the selection below is made only for real devices.
    devices->SetImageList(nullptr, ui::LVSIL_SMALL);
    devices->InsertItem(0, resources::LoadString(kStringNoDevices));
    empty_ = true;
  } else if (SelectedRow(devices) < 0) {
    devices->SetItemState(0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                          ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }
  devices->viewport()->update();
  // Called once more at the end because empty_ and the selection are final only now; the notices
  // sent during the filling saw them half done.
  UpdateButtons();
}

void CAcquireSource::FillDriveList() {
  ui::ListCtrl* devices = DeviceList();
  // The drive and camera lists share deviceIcons_, so it is emptied first to make the numbers
  // start at 0 again. Here 0 is a removable drive and 1 an optical one.
  deviceIcons_.RemoveAll();
  deviceIcons_.Add(QIcon::fromTheme(QStringLiteral("drive-removable-media")));
  deviceIcons_.Add(QIcon::fromTheme(QStringLiteral("drive-optical")));
  devices->SetImageList(&deviceIcons_, ui::LVSIL_SMALL);
  const MountTable& table = MountTableHook();
  drives_ = ListAcquireDrives(table ? table() : platform::ListMountPoints());
  std::string remembered;
  if (!Wizard().AcquireOptions().IsEmpty())
    remembered = Wizard().AcquireOptions().Access()->msdDrive;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const AcquireDrive& drive = drives_[i];
    const int row =
        devices->InsertItem(int(i), drive.text, drive.driveType == platform::DRIVE_CDROM ? 1 : 0);
    // NextForDrive reads this index back to find the entry in drives_, so drives_ must not be
    // reordered while its rows are shown.
    devices->SetItemData(row, i);
    if (drive.mountPoint == remembered)
      devices->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                            ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }
}

// The camera rows come from the installed plug-ins, not from what is connected; whether the camera
// answers is found out in NextForCamera.
void CAcquireSource::FillCameraList() {
  ui::ListCtrl* devices = DeviceList();
  deviceIcons_.RemoveAll();
  deviceIcons_.Add(QIcon::fromTheme(QStringLiteral("camera-photo")));
  devices->SetImageList(&deviceIcons_, ui::LVSIL_SMALL);
  // Every model of every enabled camera plug-in, in alphabetical order.
  cameraModels_.clear();
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager()) {
    plugins::PlugInTable cameras;
    manager->GetCameraPlugIns(cameras);
    for (plugins::PlugIn* plugIn : cameras) {
      if (!(plugIn->flags & plugins::PlugIn::kEnabled)) continue;
      // The shared pointer keeps the plug-in's information alive while the names are copied out of
      // it.
      const std::shared_ptr<const plugins::PlugInInfo> info = plugIn->Info();
      if (!info) continue;
      for (std::size_t i = 0; i < info->EntryCount(); ++i) {
        const char* name = info->Camera(i).name;
        // The length is bounded by the size of the field, so a name that fills it with no closing
        // zero is not read past its end. Empty names are left out.
        std::string model(name, strnlen(name, sizeof info->Camera(i).name));
        if (!model.empty()) cameraModels_.push_back(std::move(model));
      }
    }
  }
  // Sorting has to come first: std::unique drops only equal neighbours, and the binary search
  // below needs sorted names. B, A, B becomes A, B, B and then A, B, so a model offered by two
  // plug-ins gets one row.
  std::sort(cameraModels_.begin(), cameraModels_.end());
  cameraModels_.erase(std::unique(cameraModels_.begin(), cameraModels_.end()), cameraModels_.end());
  // The remembered camera is chosen, else the one that is there.
  std::string chosen;
  if (!Wizard().AcquireOptions().IsEmpty()) chosen = Wizard().AcquireOptions().Access()->dcName;
  // Detection runs only when nothing is remembered or no plug-in offers the remembered model any
  // longer. If the detected model is not in the list either, no row matches and FillDevices
  // selects the first.
  if (chosen.empty() || !std::binary_search(cameraModels_.begin(), cameraModels_.end(), chosen))
    if (DetectedCamera camera; FindDetectedCamera(camera)) chosen = camera.model;
  for (std::size_t i = 0; i < cameraModels_.size(); ++i) {
    const int row = devices->InsertItem(int(i), cameraModels_[i], 0);
    devices->SetItemData(row, i);
    if (cameraModels_[i] == chosen) {
      devices->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                            ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
      // The list of models can be longer than the view, so the chosen row is scrolled into sight.
      devices->EnsureVisible(row, false);
    }
  }
}

void CAcquireSource::FillTwainList() {
  ui::ListCtrl* devices = DeviceList();
  devices->SetImageList(&kindIcons_, ui::LVSIL_SMALL);
  // Cleared before the early return, so that a source manager that does not open leaves no old
  // names behind; FillDevices then shows the no-devices row.
  scanners_.clear();
  TwainConnection* twain = Wizard().GetTwain();
  if (!twain || !twain->OpenSourceManager(GetSheet())) return;
  // The names keep the order they are given in, because NextForTwain passes a name's index to
  // OpenSource as the source's number. Sorting them would open the wrong scanner.
  twain->GetSourceNames(scanners_);
  std::string remembered;
  if (!Wizard().AcquireOptions().IsEmpty())
    remembered = Wizard().AcquireOptions().Access()->twainSource;
  for (std::size_t i = 0; i < scanners_.size(); ++i) {
    const int row = devices->InsertItem(int(i), scanners_[i], 2);
    devices->SetItemData(row, i);
    if (scanners_[i] == remembered)
      devices->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                            ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }
}

void CAcquireSource::FillWiaList() {
  ui::ListCtrl* devices = DeviceList();
  devices->SetImageList(&kindIcons_, ui::LVSIL_SMALL);
  // The flag, not an empty vector, marks the listing as done, so a search that found nothing is
  // not repeated each time the row is selected. A device plugged in later does not appear while
  // this page lives.
  if (!imagingListed_) {
    imagingListed_ = true;
    imagingDevices_ = ListImagingDevices(Wizard().GetTwain(), GetSheet());
  }
  std::string remembered;
  if (!Wizard().AcquireOptions().IsEmpty())
    remembered = Wizard().AcquireOptions().Access()->wiaDeviceID;
  for (std::size_t i = 0; i < imagingDevices_.size(); ++i) {
    const ImagingDevice& device = imagingDevices_[i];
    const int row =
        devices->InsertItem(int(i), device.name, device.kind == ImagingDevice::kScanner ? 2 : 1);
    devices->SetItemData(row, i);
    if (device.id == remembered)
      devices->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                            ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }
}

// The buttons are updated for deselection too, since losing the selected row must take Next away.
void CAcquireSource::OnDeviceChanged(ui::NotifyHeader& header, LRESULT&) {
  UpdateButtons();
  const auto& change = static_cast<const ui::NMLISTVIEW&>(header);
  if (change.iItem >= 0 && (change.uNewState & ui::LVIS_SELECTED))
    EnableDlgItem(kPropertiesId, !empty_);
}

// Activating a device presses the sheet's Next button instead of calling OnWizardNext, so the
// sheet handles it like a click on Next.
void CAcquireSource::OnDeviceActivated(ui::NotifyHeader&, LRESULT&) {
  if (!empty_ && GetSheet()) GetSheet()->PressButton(ui::PSBTN_NEXT);
}

void CAcquireSource::OnProperties() {
  const int row = SelectedRow(DeviceList());
  if (empty_ || shownKind_ != kCameraPlugIns || row < 0) return;
  const std::size_t index = DeviceList()->GetItemData(row);
  if (index >= cameraModels_.size()) return;
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int model = -1;
  if (plugins::DC_PlugIn* plugIn =
          manager ? manager->FindCameraPlugIn(cameraModels_[index], &model) : nullptr)
    plugIn->ShowPlugInDialog(GetSheet());
}

// ---------------------------------------------------------------- Next

void CAcquireSource::ReplaceController(std::unique_ptr<CAcquireFLController> controller) {
  // The image page holds a plain pointer to the controller, so it must let go before the
  // assignment below destroys the old one. controllerKind_ and controllerDevice_ are left to the
  // caller.
  if (CAcquireImages* images = Wizard().ImagesPage()) images->ReleaseController();
  controller_ = std::move(controller);
}

// A result of -1 keeps the wizard on this page; any other is the page to go to. The methods for
// each kind report their own failures before they return -1.
LRESULT CAcquireSource::OnWizardNext() {
  // The devices listed are of the kind last chosen.
  const Kind kind = shownKind_;
  const int row = SelectedRow(DeviceList());
  if (empty_ || row < 0) return -1;
  // Under a scanner request the row was forced by OnInitDialog, so it does not replace the kind
  // the user chose last. What is stored is the row number that OnInitDialog reads back.
  if (!Wizard().IsScannerRequested() && !Wizard().AcquireOptions().IsEmpty())
    Wizard().AcquireOptions().Access()->deviceType = RowOfKind(kind);
  if (kind == kMassStorage) return NextForDrive(row);
  if (kind == kCameraPlugIns) return NextForCamera(row);
  if (kind == kScanners) return NextForTwain(row);
  if (kind == kImagingDevices) return NextForWia(row);
  return -1;
}

LRESULT CAcquireSource::NextForTwain(int row) {
  const std::size_t index = DeviceList()->GetItemData(row);
  TwainConnection* twain = Wizard().GetTwain();
  if (!twain || index >= scanners_.size()) return -1;
  const std::string& name = scanners_[index];
  // The controller is kept only if the connection still has this source selected. The name alone
  // is not enough, because NextForWia can open another scanner through the same connection.
  if (!controller_ || controllerKind_ != kScanners || controllerDevice_ != name ||
      twain->GetSourceIndex() != int(index)) {
    // The old controller goes before CloseSource, as it may be working on the very source being
    // closed. Its kind and device are cleared with it, so a failed open leaves nothing that looks
    // reusable.
    ReplaceController(nullptr);
    controllerKind_ = kNoKind;
    controllerDevice_.clear();
    twain->CloseSource();
    if (!twain->OpenSource(int(index))) {
      ui::MessageBox(this, kStringCannotConnect, 0, ui::MB_ICONERROR);
      return -1;
    }
    controller_ = std::make_unique<CAcquireFLControllerTwain>(Wizard().GetBrowser(), twain);
    controllerKind_ = kScanners;
    controllerDevice_ = name;
    // Remembered only after the source has opened, so a scanner that fails to open does not
    // displace the last one that worked.
    if (!Wizard().AcquireOptions().IsEmpty())
      Wizard().AcquireOptions().Access()->twainSource = name;
  }
  Wizard().PushPageHistory(kSourcePageId);
  return LRESULT(kScannerModePageId);
}

LRESULT CAcquireSource::NextForWia(int row) {
  const std::size_t index = DeviceList()->GetItemData(row);
  if (index >= imagingDevices_.size()) return -1;
  const ImagingDevice& device = imagingDevices_[index];
  TwainConnection* twain = Wizard().GetTwain();
  // A scanner is opened by its number in the TWAIN connection, any other device through the camera
  // plug-in for its model, so the checks below differ for the two.
  const bool scanner = device.kind == ImagingDevice::kScanner;
  // A scanner's source may have been changed by the scanner row since.
  const bool same = controller_ && controllerKind_ == kImagingDevices &&
                    controllerDevice_ == device.id &&
                    (!scanner || (twain && twain->GetSourceIndex() == device.scannerIndex));
  if (!same) {
    ReplaceController(nullptr);
    controllerKind_ = kNoKind;
    controllerDevice_.clear();
    // Held in a local until it has opened; on failure it is destroyed on return and controller_
    // stays null.
    auto wia = std::make_unique<CAcquireFLControllerWIA>(Wizard().GetBrowser(), twain);
    bool opened = false;
    if (scanner) {
      const TwainWizardSettings& settings = Wizard().TwainSettings();
      app::COptions* options = Wizard().GetOptions();
      // Without an options object the encoder options are loaded with an empty key path.
      wia->SetScanFormat(settings.singleFormat, plugins::LoadEncoderOptions(
                                                    options ? options->GetKeyPath() : std::string(),
                                                    kTwainEncodeParamsName, settings.singleFormat));
      opened = wia->OpenScanner(device.scannerIndex);
    } else {
      plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
      int modelIndex = -1;
      plugins::DC_PlugIn* plugIn =
          manager ? manager->FindCameraPlugIn(device.model, &modelIndex) : nullptr;
      // A model that no plug-in handles counts as not opened, and the test of plugIn keeps
      // OpenCamera from being called with null.
      opened = plugIn && wia->OpenCamera(plugIn, device.model, device.id);
    }
    if (!opened) {
      ui::MessageBox(this, kStringCannotConnect, 0, ui::MB_ICONERROR);
      return -1;
    }
    controller_ = std::move(wia);
    controllerKind_ = kImagingDevices;
    controllerDevice_ = device.id;
    if (!Wizard().AcquireOptions().IsEmpty())
      Wizard().AcquireOptions().Access()->wiaDeviceID = device.id;
  }
  return GoOnWithController();
}

LRESULT CAcquireSource::NextForDrive(int row) {
  const std::size_t index = DeviceList()->GetItemData(row);
  if (index >= drives_.size()) return -1;
  const std::string mountPoint = drives_[index].mountPoint;
  // The drive may have gone since the list was made.
  const MountTable& table = MountTableHook();
  // The fresh list serves only for this check. drives_ is left as it is, because the rows on
  // screen still index into it.
  const std::vector<AcquireDrive> now =
      ListAcquireDrives(table ? table() : platform::ListMountPoints());
  const bool stillThere = std::any_of(now.begin(), now.end(), [&](const AcquireDrive& drive) {
    return drive.mountPoint == mountPoint;
  });
  if (!stillThere) {
    ui::MessageBox(this, kStringCannotConnect, 0, ui::MB_ICONERROR);
    return -1;
  }
  // A drive that is listed but not ready, unlike one that has gone, is reported with the no-images
  // message.
  if (!IsDriveReady(mountPoint)) {
    ui::MessageBox(this, kStringNoImages, 0, ui::MB_ICONERROR);
    return -1;
  }
  if (!controller_ || controllerKind_ != kMassStorage || controllerDevice_ != mountPoint) {
    // Stored before the pictures are counted, so the drive is remembered even when
    // GoOnWithController then finds nothing on it.
    if (!Wizard().AcquireOptions().IsEmpty())
      Wizard().AcquireOptions().Access()->msdDrive = mountPoint;
    ReplaceController(std::make_unique<CAcquireFLControllerMSD>(Wizard().GetBrowser(), mountPoint));
    controllerKind_ = kMassStorage;
    controllerDevice_ = mountPoint;
  }
  return GoOnWithController();
}

LRESULT CAcquireSource::NextForCamera(int row) {
  const std::size_t index = DeviceList()->GetItemData(row);
  if (index >= cameraModels_.size()) return -1;
  const std::string& model = cameraModels_[index];
  if (!controller_ || controllerKind_ != kCameraPlugIns || controllerDevice_ != model) {
    ReplaceController(nullptr);
    // Resetting the kind is enough to make the test above fail, so the next attempt connects again
    // even though controllerDevice_ may still name this model.
    controllerKind_ = kNoKind;
    plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
    int modelIndex = -1;
    plugins::DC_PlugIn* plugIn = manager ? manager->FindCameraPlugIn(model, &modelIndex) : nullptr;
    auto camera = std::make_unique<CAcquireFLControllerCamera>(Wizard().GetBrowser());
    // Connect is reached only with a plug-in in hand, so modelIndex is the one FindCameraPlugIn
    // filled in and not the initial -1.
    if (!plugIn || !camera->Connect(GetSheet(), plugIn, modelIndex)) {
      ui::MessageBox(this, kStringCannotConnect, 0, ui::MB_ICONERROR);
      return -1;
    }
    controller_ = std::move(camera);
    controllerKind_ = kCameraPlugIns;
    controllerDevice_ = model;
    if (!Wizard().AcquireOptions().IsEmpty()) Wizard().AcquireOptions().Access()->dcName = model;
  }
  return GoOnWithController();
}

// Needs a controller in controller_; both callers that reuse one have tested it, and the others
// have just made it. A controller with its own selection dialog passes without a count, because
// its pictures are chosen there.
LRESULT CAcquireSource::GoOnWithController() {
  if (controller_->SelectsThroughDeviceDialog() || controller_->GetItemCount(true) > 0) {
    Wizard().PushPageHistory(kSourcePageId);
    return Wizard().JumpThroughDeviceDialog();
  }
  // An empty device's controller is dropped, not kept for reuse, so pressing Next again makes a
  // new one and looks afresh, for example after pictures were put on the card.
  ReplaceController(nullptr);
  controllerKind_ = kNoKind;
  controllerDevice_.clear();
  ui::MessageBox(this, kStringNoImages, 0, ui::MB_ICONERROR);
  return -1;
}

}  // namespace acquire
