// The browser's commands that bring images in (cameras, card readers, scanners, phone
// folders), that create, edit and run folder and memory-card synchronisations, and that
// share folders and categories through the photo web server. The wizards and dialogs belong
// to the acquire-and-sync and the sharing parts of the program, reached through their slots
// (frames/device_sync.h, frames/photo_sharing.h); the catalog's records, the settings file
// and the card lookup are done here.
#include <QMenu>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "browser/browser_frame.h"
#include "browser/memory_card_lookup.h"
#include "browser/nav_bars.h"
#include "browser/sync_share_commands.h"
#include "browser/wizard_entry_points.h"
#include "catalog/storage/records.h"
#include "frames/acquire_wizard.h"
#include "frames/photo_server.h"
#include "frames/photo_sharing.h"
#include "frames/sync_profile.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "panes/pane_bars.h"
#include "platform/folders.h"
#include "platform/volume_serial.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "ui/message_box.h"

using namespace sync_share;

namespace {

// Marks a push or pull field that carries no setting. The pair of fields tells the two kinds of
// record apart here: a folder synchronisation has push 1 and pull unset, a card synchronisation
// has both unset.
constexpr std::uint8_t kUnset = catalog::kFlagUnset;

// OnCreateSync stores exactly this pair of values, and OnUpdateEditSync and FindSyncMenuRecord
// look for it. If one side changed alone, newly created synchronisations would no longer be found
// by their own commands.
bool IsFolderSyncRecord(const catalog::CDBSyncDeviceRec& d) {
  return d.push == 1 && d.pull == kUnset;
}

// A record whose pull field is set matches neither this test nor the one above, so
// FindSyncMenuRecord refuses it for both kinds of menu entry.
bool IsCardSyncRecord(const catalog::CDBSyncDeviceRec& d) {
  return d.push == kUnset && d.pull == kUnset;
}

// The catalog's synchronisation records; false when they cannot be read.
bool ReadSyncDevices(DataManager* hub, catalog::CollectionClass<catalog::CDBSyncDeviceRec>& out) {
  // A browser without a data manager or without a database session counts as a failed read, so the
  // callers need no null tests of their own. After false, `out` must not be used.
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  return session && session->GetSyncDeviceList(out);
}

// Stops at the first record that `kind` accepts. An unreadable catalog gives the same false as an
// empty one, which leaves the Edit command that asked greyed.
bool AnySyncDevice(DataManager* hub, bool (*kind)(const catalog::CDBSyncDeviceRec&)) {
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!ReadSyncDevices(hub, devices)) return false;
  // The collection keeps the position of the walk itself, so a second walk over the same object
  // inside this loop would disturb it.
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext())
    if (kind(*d)) return true;
  return false;
}

// The commands that wait for the acquire-and-sync part, and for the sharing part.
bool NeedsDeviceSync(UINT id) {
  // The entries for single card and folder synchronisations are not named here, so
  // MarkCommandsWaitingForSlots leaves their prompts alone.
  return id == FILE_GETPHOTOSFROMMOBILEPHONE || id == ACQUIRE_EDITMEMCARDSYNC ||
         id == SYNC_CREATESYNC || id == SYNC_EDITSYNC;
}

// The commands that wait for the acquire part.
bool NeedsAcquire(UINT id) {
  return id == FILE_ACQUIREIMAGES || id == FILE_ACQUIREIMAGESSCANNER || id == TOOLS_DEVDETECT;
}

// The server's start and stop need only the server's part (PhotoServerSlot).
bool NeedsSharing(UINT id) {
  // The range test relies on the sharing ids being numbered in one block from SHARE to
  // SHARE_GOTOMYWEBPAGE; a new id placed inside it counts as needing the sharing part.
  // SHARE_CONFIGURE is taken out because it opens a page of the options dialog, which needs no
  // slot.
  return id == SHARE_WITHZAVPHOTOSERVER || (id >= SHARE && id <= SHARE_GOTOMYWEBPAGE &&
                                            id != SHARE_CONFIGURE && id != SHARE_STARTSTOP);
}

}  // namespace

// The map is built once, on the first call, and is chained to OrganiseMap. CommandRange is used
// even for a single id when the handler wants the id as its argument, as OnAcquireImages does to
// tell scanners from cameras; Command handlers take none. The card and folder synchronisation
// ranges have no update handler here, so their handlers check the chosen record themselves.
const ui::MessageMap& CBrowser::SyncShareMap() {
  static const auto map =
      ui::MessageMap::For<CBrowser>(OrganiseMap())
          // ---- acquire
          .CommandRange(FILE_ACQUIREIMAGES, FILE_ACQUIREIMAGES, &CBrowser::OnAcquireImages)
          .Update(FILE_ACQUIREIMAGES, &CBrowser::OnUpdateAcquireImages)
          .CommandRange(FILE_ACQUIREIMAGESSCANNER, FILE_ACQUIREIMAGESSCANNER,
                        &CBrowser::OnAcquireImages)
          .Update(FILE_ACQUIREIMAGESSCANNER, &CBrowser::OnUpdateAcquireImages)
          .Command(FILE_GETPHOTOSFROMMOBILEPHONE, &CBrowser::OnGetPhotosFromMobilePhone)
          .Update(FILE_GETPHOTOSFROMMOBILEPHONE, &CBrowser::OnUpdateNeedsDeviceSync)
          .Command(ACQUIRE_EDITMEMCARDSYNC, &CBrowser::OnEditMemCardSync)
          .Update(ACQUIRE_EDITMEMCARDSYNC, &CBrowser::OnUpdateEditMemCardSync)
          .Command(TOOLS_DEVDETECT, &CBrowser::OnToolsDevDetect)
          .Update(TOOLS_DEVDETECT, &CBrowser::OnUpdateAcquireImages)
          .CommandRange(kCardSyncFirst, kCardSyncLast, &CBrowser::OnCardSync)
          // ---- synchronisation
          .Command(SYNC_CREATESYNC, &CBrowser::OnCreateSync)
          .Update(SYNC_CREATESYNC, &CBrowser::OnUpdateNeedsDeviceSync)
          .Command(SYNC_EDITSYNC, &CBrowser::OnEditSync)
          .Update(SYNC_EDITSYNC, &CBrowser::OnUpdateEditSync)
          .CommandRange(kFolderSyncFirst, kFolderSyncLast, &CBrowser::OnFolderSync)
          // ---- sharing
          .Command(SHARE_WITHZAVPHOTOSERVER, &CBrowser::OnShareWithPhotoServer)
          .Update(SHARE_WITHZAVPHOTOSERVER, &CBrowser::OnUpdateShareWithPhotoServer)
          .Command(SHARE, &CBrowser::OnShare)
          .Update(SHARE, &CBrowser::OnUpdateShare)
          .Command(SHARE_TELLFRIEND, &CBrowser::OnShareTellFriend)
          .Update(SHARE_TELLFRIEND, &CBrowser::OnUpdateShareRuleS)
          .Command(SHARE_PROPERTIES, &CBrowser::OnShareProperties)
          .Update(SHARE_PROPERTIES, &CBrowser::OnUpdateShareRuleS)
          .Command(SHARE_CONFIGURE, &CBrowser::OnShareConfigure)
          .CommandRange(SHARE_SETTINGS, SHARE_WEB_SETTINGS, &CBrowser::OnShareSettings)
          .Update(SHARE_SETTINGS, &CBrowser::OnUpdateNeedsSharing)
          .Update(SHARE_WEB_SETTINGS, &CBrowser::OnUpdateShareWebSettings)
          .Command(SHARE_STARTSTOP, &CBrowser::OnShareStartStop)
          .Update(SHARE_STARTSTOP, &CBrowser::OnUpdateShareStartStop)
          .Command(SHARE_GOTOMYWEBPAGE, &CBrowser::OnShareGoToMyWebPage)
          .Update(SHARE_GOTOMYWEBPAGE, &CBrowser::OnUpdateShareGoToMyWebPage);
  return map;
}

// ---------------------------------------------------------------- menu items and slots

void CBrowser::ForgetSyncMenuEntries(UINT first, UINT last) {
  // Both ends are included: lower_bound finds the first key not below `first`, upper_bound the one
  // after `last`. With keys 100, 101 and 105, forgetting 100 to 101 leaves 105. An empty range
  // erases nothing.
  syncMenuRecords_.erase(syncMenuRecords_.lower_bound(first), syncMenuRecords_.upper_bound(last));
}

// Gives the reason for a greyed command as its status tip. The slots are read once before the
// loop, so the items of one menu are judged by the same state. An action with no reason keeps the
// tip it has.
void CBrowser::MarkCommandsWaitingForSlots(QMenu* popup) {
  if (!popup) return;
  const bool noSync = DeviceSyncSlot() == nullptr;
  const bool noSharing = PhotoSharingSlot() == nullptr;
  const bool noServer = PhotoServerSlot() == nullptr;
  const AcquireWizards* acquire = AcquireWizardsSlot();
  const bool noScanners = !acquire || !acquire->OffersScanners();
  for (QAction* action : popup->actions()) {
    const UINT id = ui::CommandOf(action);
    UINT reason = 0;
    // The order matters for the scanner command. Without the acquire part `noScanners` is true as
    // well, and this first test makes the prompt name the missing part; the scanner text appears
    // when the part is there but offers no scanners.
    if (!acquire && NeedsAcquire(id))
      reason = kStringNoDeviceSync;
    else if (noScanners && id == FILE_ACQUIREIMAGESSCANNER)
      reason = kStringNoScanners;
    else if (noSync && NeedsDeviceSync(id))
      reason = kStringNoDeviceSync;
    else if ((noSharing && NeedsSharing(id)) || (noServer && id == SHARE_STARTSTOP))
      reason = kStringNoSharing;
    if (reason) action->setStatusTip(QString::fromStdString(resources::LoadString(reason)));
  }
}

// Turns a menu command back into its catalog record. The menu remembers just the record's id, and
// the catalog is read again at each call, so a record edited since the menu was built is returned
// in its present form. `out` is written on success alone.
bool CBrowser::FindSyncMenuRecord(UINT id, bool folderSync, catalog::CDBSyncDeviceRec& out) {
  const auto entry = syncMenuRecords_.find(id);
  if (entry == syncMenuRecords_.end()) return false;
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!ReadSyncDevices(dataManager_, devices)) return false;
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext()) {
    if (d->id != entry->second) continue;
    // The record still exists but may have changed since the menu was made: one without rules, or
    // now of the other kind, is refused as if it were gone.
    if (d->SyncRulesSize() == 0 || !(folderSync ? IsFolderSyncRecord(*d) : IsCardSyncRecord(*d)))
      return false;
    // The copy is needed because `d` points into the local collection, which ends with this call.
    out = *d;
    return true;
  }
  return false;  // deleted since the menu was made
}

void CBrowser::OnUpdateNeedsDeviceSync(ui::CmdUI& state) {
  state.Enable(DeviceSyncSlot() != nullptr);
}

void CBrowser::OnUpdateAcquireImages(ui::CmdUI& state) {
  const AcquireWizards* acquire = AcquireWizardsSlot();
  // Serves three commands. The camera and detector commands need just the acquire part; the
  // scanner command also needs the part to offer scanners.
  state.Enable(acquire && (state.Id() != FILE_ACQUIREIMAGESSCANNER || acquire->OffersScanners()));
}

void CBrowser::OnUpdateNeedsSharing(ui::CmdUI& state) {
  state.Enable(PhotoSharingSlot() != nullptr);
}

void CBrowser::OnUpdateShareWebSettings(ui::CmdUI& state) {
  const PhotoSharing* sharing = PhotoSharingSlot();
  state.Enable(sharing && sharing->OffersWebSettings());
}

// ---------------------------------------------------------------- acquire

void CBrowser::OnAcquireImages(UINT id) {
  // The device-arrival handler without a device: the wizard asks for one (0 cameras and
  // card readers, 1 scanners).
  OnDeviceArrived(id == FILE_ACQUIREIMAGESSCANNER ? 1 : 0, 0);
}

void CBrowser::OnGetPhotosFromMobilePhone() {
  if (DeviceSync* sync = DeviceSyncSlot()) sync->RunMobilePhoneImport(this);
}

void CBrowser::OnEditMemCardSync() {
  if (DeviceSync* sync = DeviceSyncSlot()) sync->RunSyncMainSettings(kSyncEditCardSyncs, this);
}

void CBrowser::OnUpdateEditMemCardSync(ui::CmdUI& state) {
  // Besides the slot there must be a card synchronisation to edit. This reads the catalog's
  // records at each update of the command.
  state.Enable(DeviceSyncSlot() && AnySyncDevice(dataManager_, &IsCardSyncRecord));
}

void CBrowser::OnToolsDevDetect() {
  // Whether it started is not told: a missing detector is a broken installation.
  if (AcquireWizards* acquire = AcquireWizardsSlot()) acquire->StartDeviceDetector();
}

// Runs a card synchronisation by treating the card as a device that has just arrived. The menu
// entry gives the record, the record's identity gives a volume serial, and the serial is looked up
// among the mounted volumes; the mount point found goes to the same handler that OnAcquireImages
// uses.
void CBrowser::OnCardSync(UINT id) {
  catalog::CDBSyncDeviceRec record;
  if (!FindSyncMenuRecord(id, false, record)) return;
  std::optional<std::string> card;
  // An identity that does not parse as a serial leaves `card` empty, so the user gets the same
  // message as for a card that is not in its reader.
  if (const std::optional<DWORD> serial = memory_card::ParseIdentity(record.identity)) {
    std::vector<platform::MountPoint> mounts =
        mountTable_ ? mountTable_() : platform::ListMountPoints();
    // The two members, when set, replace the platform's list of mounts and its way of reading a
    // serial. They are tested separately, so one can be replaced without the other.
    const memory_card::SerialOf serialOf =
        mountSerial_ ? mountSerial_ : memory_card::SerialOf(&platform::VolumeSerialOfMount);
    card = memory_card::FindCard(std::move(mounts), *serial, serialOf);
  }
  if (!card) {
    ui::MessageBox(this, kStringCardNotConnected, 0, ui::MB_OK);
    return;
  }
  auto device = std::make_unique<DeviceArrivalRecord>();
  device->kind = DeviceArrivalRecord::kDrivePath;
  device->text = *card;
  OnDeviceArrived(0, LPARAM(device.release()));  // the handler owns the record
}

// ---------------------------------------------------------------- synchronisation

DirEntryRefCountPtr CBrowser::FirstSelectedItem() {
  // Follows the part of the window that is active and returns a null pointer when nothing is
  // selected there, so callers must test the result before using the item.
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  return items.empty() ? DirEntryRefCountPtr() : items.front();
}

// Creates a folder synchronisation from the wizard's answers in a fixed order: check the name, add
// the volume serial, pack the rules, store the catalog record, write the settings file, then
// schedule or run. Each failed step ends the handler, so nothing is scheduled or run without both
// its record and its file.
void CBrowser::OnCreateSync() {
  DeviceSync* sync = DeviceSyncSlot();
  if (!sync) return;
  std::string proposed;
  // A selected folder is offered to the wizard as a starting point; for a file or no selection
  // `proposed` stays empty.
  if (DirEntryRefCountPtr first = FirstSelectedItem(); first && first->IsFolder())
    proposed = first->GetPath();
  SyncWizardResult wizard = sync->RunSyncWizard(this, proposed);
  if (wizard.result != wizards::kWizardFinish) return;
  // The name becomes a file name and a program argument.
  if (!sync_settings::IsValidName(wizard.name)) {
    ui::MessageBox(this, kStringBadSyncName, 0, ui::MB_ICONERROR);
    return;
  }
  // The destination's volume serial is kept twice: in the settings as a signed number, and in the
  // record as identity text. The cast keeps the bits, so 0xFFFFFFFE is stored as -2.
  const DWORD serial = platform::VolumeSerialOfPath(wizard.settings.destinationPath);
  wizard.settings.destDriveSignature = std::int32_t(serial);
  // Packing has to follow the line that sets the drive signature, or the catalog's copy of the
  // rules would lack it while the settings file had it.
  const std::optional<std::string> rules = sync_settings::Pack(wizard.settings);
  CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
  if (!rules || !session) return;
  catalog::CDBSyncDeviceRec record;
  record.name = wizard.name;
  record.identity = memory_card::IdentityText(serial);
  record.push = 1;
  record.pull = kUnset;
  record.SetSyncRules(rules->data(), std::uint32_t(rules->size()));
  if (!session->AddSyncDevice(record)) return;
  const std::string folder = sync_settings::Folder();
  if (!sync_settings::WriteFile(folder, wizard.name, wizard.settings)) return;
  if (wizard.schedule) sync->ScheduleSync(wizard.name);
  if (wizard.runNow) sync_settings::RunSyncNow(wizard.name);
}

void CBrowser::OnEditSync() {
  if (DeviceSync* sync = DeviceSyncSlot()) sync->RunSyncMainSettings(kSyncEditFolderSyncs, this);
}

void CBrowser::OnUpdateEditSync(ui::CmdUI& state) {
  state.Enable(DeviceSyncSlot() && AnySyncDevice(dataManager_, &IsFolderSyncRecord));
}

// RunSyncNow is given just the name, so the settings file must be up to date before the call. A
// true result means that the file was written and the run was asked for, not that the run
// succeeded.
bool CBrowser::RunFolderSync(const std::string& name, const SyncSettings& settings) {
  const std::string folder = sync_settings::Folder();
  if (!sync_settings::WriteFile(folder, name, settings)) return false;
  sync_settings::RunSyncNow(name);  // not waited for
  return true;
}

// Unpacks the rules from the catalog and rewrites the settings file before each run, so the
// catalog's record decides what runs, whatever the file held before.
void CBrowser::OnFolderSync(UINT id) {
  catalog::CDBSyncDeviceRec record;
  if (!FindSyncMenuRecord(id, true, record)) return;
  const std::optional<SyncSettings> settings = sync_settings::Unpack(record.SyncRules());
  if (!settings) return;
  // The message is about the name alone, so the name is tested again after a failure; a write that
  // failed for another reason does not show it.
  if (!RunFolderSync(record.name, *settings) && !sync_settings::IsValidName(record.name))
    ui::MessageBox(this, kStringBadSyncName, 0, ui::MB_ICONERROR);
}

// ---------------------------------------------------------------- sharing

std::int64_t CBrowser::SelectedCategoryId() const {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  const CCategory* category = tree ? tree->GetSelectedCategory() : nullptr;
  // 0 stands for "no category selected". The sharing handlers test for it before they pass an id
  // on.
  return category ? category->GetCategoryID() : 0;
}

// True when the selection is exactly one folder of the file system that is not excluded. With
// `checkFolderKind` the desktop, the computer and the network folder are refused too.
// OnUpdateShareRuleS passes false, since it asks afterwards whether the folder is shared already.
bool CBrowser::IsShareableFolderItem(const DirEntryRefCountPtr& item, bool checkFolderKind) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  if (s.itemCount != 1 || !s.anyFolder || s.anyExcluded || !s.anyFileSystem || !item) return false;
  if (!checkFolderKind) return true;
  const FolderPtr folder = item->GetFolder();
  return folder && !folder->IsDesktop() && !folder->IsMyComputer() && !folder->IsNetwork();
}

// Unlike OnShare this works from the folder tree alone and takes the tree's own selection, so it
// does nothing while another pane has the focus.
void CBrowser::OnShareWithPhotoServer() {
  PhotoSharing* sharing = PhotoSharingSlot();
  if (!sharing || GetFocusedPane() != kPaneFolders || !folderBar_ || !dataManager_) return;
  if (DirEntryRefCountPtr item = folderBar_->GetSelectedFolderItem())
    sharing->ShareFolderWizard(*dataManager_, item, this);
}

void CBrowser::OnUpdateShareWithPhotoServer(ui::CmdUI& state) {
  state.Enable(PhotoSharingSlot() && GetFocusedPane() == kPaneFolders && folderBar_ &&
               folderBar_->GetSelectedFolderItem());
}

// One command works both ways: what is shared already is unshared, anything else goes to the
// wizard. OnUpdateShare sets the matching menu text from the same question to the sharing part.
void CBrowser::OnShare() {
  PhotoSharing* sharing = PhotoSharingSlot();
  if (!sharing || !dataManager_) return;
  const int pane = GetFocusedPane();
  if (pane == kPaneFolders || pane == kPaneFileList) {
    DirEntryRefCountPtr item = FirstSelectedItem();
    if (item && sharing->IsFolderShared(item))
      sharing->UnshareFolder(*dataManager_, item);
    else
      sharing->ShareFolderWizard(*dataManager_, item, this);
  } else if (pane == kPaneCategories) {
    const std::int64_t category = SelectedCategoryId();
    if (!category) return;
    if (sharing->IsCategoryShared(*dataManager_, category))
      sharing->UnshareCategory(*dataManager_, category);
    else
      sharing->ShareCategoryWizard(*dataManager_, category, this);
  }
}

// `shared` can become true only together with `enable`, so the sharing part is not asked about a
// missing item or category 0, and a greyed command keeps the plain Share text.
void CBrowser::OnUpdateShare(ui::CmdUI& state) {
  PhotoSharing* sharing = PhotoSharingSlot();
  bool enable = false, shared = false;
  const int pane = GetFocusedPane();
  if (sharing && (pane == kPaneFolders || pane == kPaneFileList)) {
    DirEntryRefCountPtr item = pane == kPaneFolders && folderBar_
                                   ? folderBar_->GetSelectedFolderItem()
                                   : FirstSelectedItem();
    enable = IsShareableFolderItem(item, true);
    shared = enable && sharing->IsFolderShared(item);
  } else if (sharing && dataManager_ && pane == kPaneCategories) {
    const std::int64_t category = SelectedCategoryId();
    enable = category != 0;
    shared = enable && sharing->IsCategoryShared(*dataManager_, category);
  }
  state.Enable(enable);
  state.SetText(shared ? resources::LoadString(kStringUnshare) : std::string(kShareText));
}

void CBrowser::OnUpdateShareRuleS(ui::CmdUI& state) {
  PhotoSharing* sharing = PhotoSharingSlot();
  bool enable = false;
  // Without the sharing part or the data manager the switch runs on kPaneNone and ends in the
  // default case. That is why the cases below use both pointers without testing them.
  switch (sharing && dataManager_ ? GetFocusedPane() : kPaneNone) {
    case kPaneFolders:
      if (DirEntryRefCountPtr item =
              folderBar_ ? folderBar_->GetSelectedFolderItem() : DirEntryRefCountPtr())
        enable = sharing->IsFolderShared(item);
      break;
    case kPaneCategories:
      if (const std::int64_t category = SelectedCategoryId())
        enable = sharing->IsCategoryShared(*dataManager_, category);
      break;
    case kPaneFileList: {
      DirEntryRefCountPtr item = FirstSelectedItem();
      enable = IsShareableFolderItem(item, false) && sharing->IsFolderShared(item);
      break;
    }
    default:
      break;
  }
  state.Enable(enable);
}

void CBrowser::OnShareTellFriend() {
  PhotoSharing* sharing = PhotoSharingSlot();
  if (!sharing || !dataManager_) return;
  const int pane = GetFocusedPane();
  if (pane == kPaneFolders || pane == kPaneFileList) {
    if (DirEntryRefCountPtr item = FirstSelectedItem())
      sharing->TellFriendAboutFolder(*dataManager_, item);
  } else if (pane == kPaneCategories) {
    if (const std::int64_t category = SelectedCategoryId())
      sharing->TellFriendAboutCategory(*dataManager_, category);
  }
}

void CBrowser::OnShareProperties() {
  PhotoSharing* sharing = PhotoSharingSlot();
  if (!sharing || !dataManager_) return;
  const int pane = GetFocusedPane();
  if (pane == kPaneFolders || pane == kPaneFileList) {
    if (DirEntryRefCountPtr item = FirstSelectedItem())
      sharing->ShowFolderShareProperties(*dataManager_, item, this);
  } else if (pane == kPaneCategories) {
    if (const std::int64_t category = SelectedCategoryId())
      sharing->ShowCategoryShareProperties(*dataManager_, category);
  }
}

void CBrowser::OnShareConfigure() {
  ShowOptionsDialog(kPhotoServerOptionsPage);
}

// The map sends the whole range from SHARE_SETTINGS to SHARE_WEB_SETTINGS here, so each id other
// than the first opens the web settings.
void CBrowser::OnShareSettings(UINT id) {
  PhotoSharing* sharing = PhotoSharingSlot();
  if (!sharing || !dataManager_) return;
  if (id == SHARE_SETTINGS)
    sharing->ShowShareSettingsDialog(*dataManager_, this);
  else
    sharing->ShowWebSettingsDialog(*dataManager_, this);
}

// Asks for the state again instead of relying on the menu text, as the server may have started or
// stopped since the menu was drawn. Any state other than stopped or running is left alone.
void CBrowser::OnShareStartStop() {
  PhotoServer* photoServer = PhotoServerSlot();
  if (!photoServer) return;
  const int server = photoServer->GetPhotoServerState();
  if (server == kPhotoServerStopped)
    photoServer->StartPhotoServer(this);
  else if (server == kPhotoServerRunning)
    photoServer->StopPhotoServer(this);
}

void CBrowser::OnUpdateShareStartStop(ui::CmdUI& state) {
  PhotoServer* photoServer = PhotoServerSlot();
  // A missing server part is treated as a server that is not installed, which greys the command
  // and leaves the Start text.
  const int server = photoServer ? photoServer->GetPhotoServerState() : kPhotoServerNotInstalled;
  state.Enable(server == kPhotoServerRunning || server == kPhotoServerStopped);
  state.SetText(server == kPhotoServerRunning ? resources::LoadString(kStringStopSharing)
                                              : std::string(kStartSharingText));
}

void CBrowser::OnShareGoToMyWebPage() {
  PhotoSharing* sharing = PhotoSharingSlot();
  if (!sharing || !dataManager_) return;
  if (DirEntryRefCountPtr item = FirstSelectedItem())
    sharing->OpenFolderWebPage(*dataManager_, item);
}

void CBrowser::OnUpdateShareGoToMyWebPage(ui::CmdUI& state) {
  PhotoSharing* sharing = PhotoSharingSlot();
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  DirEntryRefCountPtr item =
      sharing && s.itemCount == 1 && s.anyFolder ? FirstSelectedItem() : DirEntryRefCountPtr();
  // `item` can be set only if `sharing` was set above, so testing the item first also guards the
  // call through `sharing`.
  state.Enable(item && sharing->IsFolderShared(item));
}
