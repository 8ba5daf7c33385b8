/*
 * Drives an import from the moment a device is reported until the files are taken. The constructor
 * opens the device, which decides between an ordinary run and a card sync run, and builds the page
 * set from that result. The pages keep their common state here: the controller, the card's rules,
 * the destination folder and the history that Back follows. In a card run the pages call in to
 * register the card, select its new files, prepare the folder and apply the removal rules. The
 * destructor takes everything apart in a fixed order, because pages, controllers and the scanner
 * connection refer to one another.
 */
#include "acquire/wizard/acquire_wizard.h"

#include <QDate>
#include <QFont>
#include <QWidget>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/devices/acquire_fl_controller_camera.h"
#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/sync/card_records.h"
#include "acquire/sync/card_removal.h"
#include "acquire/twain/twain_pages.h"
#include "acquire/wizard/acquire_destination.h"
#include "acquire/wizard/acquire_images.h"
#include "acquire/wizard/acquire_name.h"
#include "acquire/wizard/acquire_pages.h"
#include "acquire/wizard/acquire_progress.h"
#include "acquire/wizard/acquire_source.h"
#include "acquire/wizard/acquire_sync_pages.h"
#include "frames/browser.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/mounts.h"
#include "platform/test_hooks.h"
#include "platform/utf8.h"
#include "platform/volume_serial.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/help.h"

namespace acquire {
namespace {

// The wizard whose DoModal is running. Each wizard remembers the one before it in
// previousRunning_, so nested runs unwind in order.
CAcquireWizard* g_running = nullptr;
// Replacements installed by SetVolumeForTesting. While they are empty, the platform's own
// functions answer.
std::function<UINT(const std::string&)> g_driveTypeOf;
std::function<DWORD(const std::string&)> g_serialOf;

UINT DriveTypeOf(const std::string& path) {
  return g_driveTypeOf ? g_driveTypeOf(path) : platform::GetDriveType(path);
}

DWORD SerialOf(const std::string& path) {
  return g_serialOf ? g_serialOf(path) : platform::VolumeSerialOfPath(path);
}

// Gives "CARD" for "/media/CARD/" and returns a text without a slash, such as a camera model,
// unchanged. A lone "/" is not trimmed by the loop and yields an empty string.
std::string LastPart(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

// Without a browser the sheet has no owner window.
QWidget* OwnerOf(IBrowser* browser) {
  return browser ? static_cast<QWidget*>(browser->GetFrameWnd()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the pages' common part

CAcquirePage::CAcquirePage(ui::DialogTemplate t, CAcquireWizard& wizard)
    : CAcquireWizardPage(std::move(t), kAcquireHelpContext), wizard_(wizard) {}

// The base map for the wizard's pages: a page with handlers of its own chains to this one and so
// keeps the Help command.
const ui::MessageMap& CAcquirePage::PageMap() {
  static const auto map = ui::MessageMap::For<CAcquirePage>(batch::CWizardPage::PageMap())
                              .Command(ui::ID_HELP, &CAcquirePage::OnHelp);
  return map;
}

// Jumps to the page last recorded. An empty history gives 0, which in a property sheet means the
// page before this one.
LRESULT CAcquirePage::OnWizardBack() {
  return LRESULT(wizard_.PopPageHistory());
}

void CAcquirePage::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, HelpContext());
}

// ---------------------------------------------------------------- the sheet

CAcquireWizard::CAcquireWizard(IBrowser* browser, const DeviceArrivalRecord* device, bool scanner)
    : batch::CWizardSheet(kAcquireCaptionId, OwnerOf(browser), kAcquireHeaderBitmap,
                          kAcquireWatermarkBitmap),
      browser_(browser),
      scanner_(scanner) {
  // Without a browser there are no options, and acquireOptions_ stays empty; later uses test for
  // that.
  if (app::COptions* options = GetOptions()) acquireOptions_ = options->GetAcquireOptions();
  twain_ = std::make_unique<TwainConnection>(GetDataManager());
  twainSettings_ = std::make_unique<TwainWizardSettings>();
  if (app::COptions* options = GetOptions()) twainSettings_->Load(options->GetKeyPath());
  // The device has to be opened before AddPages, which reads device_, syncMode_, newDevice_ and
  // rules_. The text is kept even when opening fails.
  if (device) {
    deviceText_ = device->text;
    OpenDevice(*device);
  }
  if (syncMode_) setWindowTitle(QString::fromStdString(resources::LoadString(kSyncCaptionId)));
  AddPages();
}

// Applies to all wizards in the process. Passing empty functions brings the platform calls back.
void CAcquireWizard::SetVolumeForTesting(std::function<UINT(const std::string&)> driveTypeOf,
                                         std::function<DWORD(const std::string&)> serialOf) {
  g_driveTypeOf = std::move(driveTypeOf);
  g_serialOf = std::move(serialOf);
}

CAcquireWizard::~CAcquireWizard() {
  // The copy stops first, while the controller and all pages still exist.
  if (progress_) progress_->StopCopy();
  // The scanner goes before the pages that hear of it.
  if (twain_) twain_->CloseSourceManager();
  // DoModal already restores this on a normal return; the check covers a wizard destroyed while it
  // is still the running one.
  if (g_running == this) g_running = previousRunning_;
  // The pages let go of the controllers before these go.
  if (images_) images_->ReleaseController();
  // GetController may go through source_, so this has to come before the source page is reset.
  if (GetController()) GetController()->StopDeviceThumbnails();
  if (app::COptions* options = GetOptions()) {
    auto access = options->GetAcquireOptions().Access();
    access->Save();
  }
  // The pages ask one another on their way out (the source page the image page), so they go
  // one by one while the others are still whole, not in the members' reverse order.
  if (remove_) remove_->ReleaseController();
  // device_ is not reset in this sequence, so a device opened by the constructor outlives these
  // pages and goes with the remaining members.
  finish_.reset();
  remove_.reset();
  progress_.reset();
  name_.reset();
  source_.reset();
  images_.reset();
  syncSettings_.reset();
  welcomeSync_.reset();
  welcome_.reset();
  twainOrganize_.reset();
  twainFilename_.reset();
  twainMode_.reset();
  // The scanner settings are written after the scanner pages are gone and before the connection
  // itself is dropped.
  if (app::COptions* options = GetOptions()) twainSettings_->Save(options->GetKeyPath());
  twain_.reset();
}

// Sets device_ on success and, for a recognised card, the sync state. Each failure just returns
// with device_ empty, and AddPages then offers the source page instead.
void CAcquireWizard::OpenDevice(const DeviceArrivalRecord& device) {
  if (device.text.empty()) return;
  if (device.kind == DeviceArrivalRecord::kDrivePath) {
    // Any mounted folder is read as a card: removable or not, it has pictures below it.
    if (browser_) device_ = std::make_unique<CAcquireFLControllerMSD>(browser_, device.text);
    // A removable card is known by its volume serial; one without a serial cannot be.
    if (device_ && DriveTypeOf(device.text) == platform::DRIVE_REMOVABLE) {
      const DWORD serial = SerialOf(device.text);
      // A zero serial leaves syncMode_ alone: the folder is still read through device_, but in an
      // ordinary run.
      if (serial != 0) {
        syncMode_ = true;
        deviceRoot_ = device.text;
        DataManager* hub = GetDataManager();
        // The serial links the inserted card to its record. A match brings its id, name and rules;
        // no match marks the card as new, which later adds the naming and settings pages.
        const std::optional<KnownCard> card =
            FindSyncDevice(hub ? hub->GetDatabase() : nullptr, serial);
        newDevice_ = !card;
        if (card) {
          syncId_ = card->id;
          syncName_ = card->name;
          rules_ = card->rules;
        } else {
          // Starting rules for a new card. They exist only in memory until AddSyncDevice writes
          // the record.
          rules_ = SyncRules::NewCard(platform::GetUserFolder(platform::UserFolder::kPictures));
        }
      }
    }
    return;
  }
  // A device name is a camera's model: the camera plug-in that serves it connects.
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  // The lookup is given the address of model, and the value is then passed on to Connect.
  int model = -1;
  plugins::DC_PlugIn* plugIn = manager ? manager->FindCameraPlugIn(device.text, &model) : nullptr;
  if (!plugIn || !browser_) return;
  auto camera = std::make_unique<CAcquireFLControllerCamera>(browser_);
  // Only a connected camera is kept; otherwise the controller is destroyed on return and device_
  // stays empty.
  if (camera->Connect(this, plugIn, model)) device_ = std::move(camera);
}

void CAcquireWizard::AddPages() {
  bool showWelcome = true;
  // The welcome page is shown unless the stored options turn it off. A card run does not use this
  // setting.
  if (!acquireOptions_.IsEmpty()) showWelcome = acquireOptions_.Access()->showWelcome != 0;
  // These six pages are created in each run even if they are not added to the sheet, so a non-null
  // page pointer does not mean that the user can reach the page. HasPage answers that.
  welcome_ = std::make_unique<CAcquireWelcome>(*this);
  source_ = std::make_unique<CAcquireSource>(*this);
  images_ = std::make_unique<CAcquireImages>(*this);
  progress_ = std::make_unique<CAcquireProgress>(*this);
  finish_ = std::make_unique<CAcquireFinish>(*this);
  name_ = std::make_unique<CAcquireName>(*this);
  // Has to follow the creation of the pages, because AddSyncPages uses images_, name_, progress_
  // and finish_.
  if (syncMode_) {
    AddSyncPages();
    return;
  }
  // The normal set: [welcome] [source] [images] (the output page's place) progress, finish
  // (then the scanner pages' places).
  if (showWelcome) AddPage(welcome_.get());
  // A device that is already open makes the source page needless, and a controller with its own
  // selection dialog replaces the image page. With no device and the welcome turned on, the order
  // is welcome, source, images, name, progress, finish and then the three scanner pages.
  if (!device_) AddPage(source_.get());
  if (!device_ || !device_->SelectsThroughDeviceDialog()) AddPage(images_.get());
  AddPage(name_.get());
  AddPage(progress_.get());
  AddPage(finish_.get());
  // The scanner pages, reached only by the source page's jump to them.
  if (device_) return;
  twainMode_ = std::make_unique<CTwainModePage>(*this);
  twainFilename_ = std::make_unique<CTwainFilenamePage>(*this);
  twainOrganize_ = std::make_unique<CTwainOrganizePage>(*this);
  AddPage(twainMode_.get());
  AddPage(twainFilename_.get());
  AddPage(twainOrganize_.get());
}

bool CAcquireWizard::IsScannerRun() const {
  CAcquireFLController* controller = GetController();
  return controller && controller->IsScanner();
}

// The page exists only in a run without a ready device, so the call does nothing in the others.
void CAcquireWizard::OnSourceClosed(bool) {
  if (twainOrganize_) twainOrganize_->TakeScannedFiles();
}

void CAcquireWizard::AddSyncPages() {
  name_->SetHideDelete(true);
  // A second instance of the image page, created with its flag set, serves as the removal page
  // after the copy.
  remove_ = std::make_unique<CAcquireImages>(*this, true);
  // A new card's choices are not known yet, so the sheet holds all the pages and the settings page
  // skips the unneeded ones by its jumps.
  if (newDevice_) {
    welcomeSync_ = std::make_unique<CAcquireWelcomeSync>(*this);
    syncSettings_ = std::make_unique<CACQUIRE_SYNC_SETTINGS>(*this);
    AddPage(welcomeSync_.get());
    AddPage(syncSettings_.get());
    AddPage(images_.get());
    AddPage(name_.get());
    AddPage(progress_.get());
    AddPage(remove_.get());
    AddPage(finish_.get());
    return;
  }
  // A known card: only the pages its rules ask for.
  if (rules_.copyChoice == kAskWhichToCopy) AddPage(images_.get());
  if (rules_.namingChoice == kNamingAsk) AddPage(name_.get());
  AddPage(progress_.get());
  // removalOption counts only when the storage choice is custom. A stored option to ask is
  // therefore ignored under the other storage choices.
  if (rules_.storageChoice == kStorageAsk ||
      (rules_.storageChoice == kStorageCustom && rules_.removalOption == kAskWhichToRemove))
    AddPage(remove_.get());
  AddPage(finish_.get());
}

// The name given to the card wins, then the last part of the device text, then that of the source
// page's controller device. A card mounted at "/media/CARD" is called "CARD" until it has a name.
std::string CAcquireWizard::GetDeviceName() const {
  if (!syncName_.empty()) return syncName_;
  if (!deviceText_.empty()) return LastPart(deviceText_);
  return source_ ? LastPart(source_->GetControllerDevice()) : std::string();
}

// True for a card run that keeps names in a subfolder, or whose custom naming uses today's date.
// PrepareSyncDestination passes it on as numberExisting.
bool CAcquireWizard::NumbersRunFolders() const {
  if (!syncMode_) return false;
  return rules_.namingChoice == kKeepNamesInSubfolder ||
         (rules_.namingChoice == kNamingCustom && rules_.subfolderChoice == kTodaysDate);
}

static CDatabaseSession* SessionOf(const CAcquireWizard& wizard) {
  DataManager* hub = wizard.GetDataManager();
  return hub ? hub->GetDatabase() : nullptr;
}

bool CAcquireWizard::AddSyncDevice() {
  // A record is added at most once: when an id is already held, the call just reports success, so
  // it may be repeated.
  if (!syncMode_ || !newDevice_ || syncId_ != 0) return syncId_ != 0;
  const DWORD serial = SerialOf(deviceRoot_);
  // The qualifier is needed because the member function of the same name would hide the free one.
  const std::optional<std::int64_t> id =
      acquire::AddSyncDevice(SessionOf(*this), syncName_, serial, rules_);
  if (id) syncId_ = *id;
  return id.has_value();
}

// Checks the new files on the controller and then keeps a snapshot of the result in
// selectedByRule_. It must run before the user changes the selection, as UncheckedByUser compares
// against that snapshot.
int CAcquireWizard::SelectNewFiles() {
  CAcquireFLController* controller = GetController();
  if (!controller) return 0;
  const int count = SelectNewCardFiles(*controller, SessionOf(*this), syncId_);
  // A negative item count is treated as zero, since the conversion to an unsigned size would
  // otherwise ask for a huge vector.
  selectedByRule_.assign(std::size_t(std::max(0, controller->GetItemCount(true))), false);
  for (std::size_t i = 0; i < selectedByRule_.size(); ++i)
    selectedByRule_[i] = controller->IsItemChecked(int(i));
  return count;
}

// Finds the files the rule selected and the user then cleared. If the rule checked items 0 and 1
// and now 0 and 2 are checked, only item 1 is reported; item 2 was the user's own addition. Items
// are matched by position, so the list must not be reordered in between. Without a controller all
// entries are false.
std::vector<bool> CAcquireWizard::UncheckedByUser() const {
  std::vector<bool> unchecked(selectedByRule_.size(), false);
  CAcquireFLController* controller = GetController();
  if (!controller) return unchecked;
  for (std::size_t i = 0; i < unchecked.size(); ++i)
    unchecked[i] = selectedByRule_[i] && !controller->IsItemChecked(int(i));
  return unchecked;
}

void CAcquireWizard::RecordKeptFiles(const std::vector<int>& taken) {
  if (CAcquireFLController* controller = GetController())
    RecordKeptCardFiles(*controller, SessionOf(*this), syncId_, taken);
}

std::vector<std::string> CAcquireWizard::ApplyRemovalRules(
    const std::vector<int>& taken, const std::vector<bool>& uncheckedByUser) {
  CAcquireFLController* controller = GetController();
  // Without a controller no rule is applied and the list is empty.
  if (!controller) return {};
  return ApplyCardRemovalRules(*controller, SessionOf(*this), syncId_, rules_, deviceRoot_, taken,
                               uncheckedByUser);
}

// Returns 0 with destination_ set, or the id of a message to show, in which case destination_
// keeps its old value.
unsigned CAcquireWizard::PrepareSyncDestination() {
  // A folder chosen on the name page is used as it is, without any of the subfolder rules below.
  if (rules_.namingChoice == kNamingAsk && name_ && !name_->GetTargetFolder().empty()) {
    destination_ = name_->GetTargetFolder();
    return 0;
  }
  // This choice puts the pictures folder in place of any folder stored in the rules, cut to one
  // byte less than kSyncFolderBytes.
  if (rules_.namingChoice == kKeepNamesInSubfolder)
    rules_.destinationFolder = std::string(platform::utf8::Cut(
        platform::GetUserFolder(platform::UserFolder::kPictures), kSyncFolderBytes - 1));
  // The parent folder is created before MakeTargetFolder works out the target below it.
  if (!rules_.destinationFolder.empty()) platform::CreateDirectories(rules_.destinationFolder);
  TargetRequest request;
  request.location = rules_.destinationFolder;
  request.subfolder = rules_.subfolderName;
  request.numberExisting = NumbersRunFolders();
  std::string target;
  bool created = false;
  if (const unsigned message = MakeTargetFolder(request, target, created)) return message;
  destination_ = target;
  return 0;
}

// Looks at the pages added to the sheet, not at the page pointers, which also exist for pages left
// out.
bool CAcquireWizard::HasPage(UINT id) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->GetTemplate().id == id) return true;
  return false;
}

int CAcquireWizard::DoModal() {
  bool showWelcome = true;
  if (!acquireOptions_.IsEmpty()) showWelcome = acquireOptions_.Access()->showWelcome != 0;
  // With the welcome page hidden, no page is left from which such a device's dialog could be
  // started, so it runs here before the sheet opens. If it does not succeed, DoModal returns 2
  // without showing the wizard.
  if (!showWelcome && device_ && device_->SelectsThroughDeviceDialog() &&
      !device_->RunDeviceDialog(parentWidget()))
    return 2;
  // Saved before it is overwritten and restored below, so an outer wizard becomes the running one
  // again.
  previousRunning_ = g_running;
  g_running = this;
  if (platform::testhooks::EventLogActive()) {
    std::string pages;
    for (int i = 0; i < GetPageCount(); ++i)
      pages += " " + std::to_string(GetPage(i)->GetTemplate().id);
    platform::testhooks::Log("acquire wizard " + deviceText_);
    platform::testhooks::Log("acquire pages" + pages);
  }
  const int result = ui::PropertySheet::DoModal();
  g_running = previousRunning_;
  return result;
}

CAcquireWizard* CAcquireWizard::Running() {
  return g_running;
}

// A device opened by the constructor takes precedence over whatever the source page has chosen.
// The result may be null.
CAcquireFLController* CAcquireWizard::GetController() const {
  if (device_) return device_.get();
  return source_ ? source_->GetController() : nullptr;
}

std::string CAcquireWizard::DefaultDestination() {
  const std::string pictures = platform::GetUserFolder(platform::UserFolder::kPictures);
  return pictures + "/" + QDate::currentDate().toString("yyyy-MM-dd").toStdString();
}

// A scanner run asks its own file name page each time. Otherwise the first answer is kept in
// destination_ and later calls return the same folder, even if the default's date has changed
// meanwhile. A folder set by PrepareSyncDestination is returned as it is.
std::string CAcquireWizard::GetDestinationFolder() {
  if (IsScannerRun() && twainFilename_ && !twainFilename_->GetTargetFolder().empty())
    return twainFilename_->GetTargetFolder();
  if (destination_.empty()) {
    if (name_ && HasPage(kNamePageId) && !name_->GetTargetFolder().empty())
      destination_ = name_->GetTargetFolder();
    else
      destination_ = DefaultDestination();
  }
  return destination_;
}

const CDirRefTable& CAcquireWizard::GetTakenItems() const {
  // The result is a reference, so an empty table that lives on is needed for when there is no
  // progress page.
  static const CDirRefTable none;
  if (IsScannerRun() && twainOrganize_) return twainOrganize_->GetResult();
  return progress_ ? progress_->GetNewItems() : none;
}

// Called on leaving the welcome or source page. Returns 0 when the normal order applies, -1 to
// stay because the device's dialog did not succeed, and otherwise the id of the page after the
// selection: the name page if the sheet has one, else the progress page.
LRESULT CAcquireWizard::JumpThroughDeviceDialog() {
  const ui::PropertyPage* active = GetActivePage();
  CAcquireFLController* controller = nullptr;
  if (active == welcome_.get())
    controller = device_.get();
  else if (active == source_.get())
    controller = source_->GetController();
  if (!controller || !controller->SelectsThroughDeviceDialog()) return 0;
  if (!controller->RunDeviceDialog(this)) return -1;
  return LRESULT(HasPage(kNamePageId) ? kNamePageId : kProgressPageId);
}

void CAcquireWizard::ShowFinishPage() {
  SetActivePage(finish_.get());
}

void CAcquireWizard::PushPageHistory(UINT id) {
  // The history holds at most kHistoryDepth pages. The oldest entry is dropped first, so Back
  // stays right for the latest steps.
  if (history_.size() >= kHistoryDepth) history_.erase(history_.begin());
  history_.push_back(id);
}

UINT CAcquireWizard::PopPageHistory() {
  if (history_.empty()) return 0;
  const UINT id = history_.back();
  history_.pop_back();
  return id;
}

DataManager* CAcquireWizard::GetDataManager() const {
  return browser_ ? browser_->GetDataManager() : nullptr;
}

app::COptions* CAcquireWizard::GetOptions() const {
  return browser_ ? browser_->GetOptions() : nullptr;
}

}  // namespace acquire
