#pragma once
// CAcquireWizard: the modal wizard that copies pictures from a camera, a card reader or a
// drive into a folder on the disk, turns them upright and catalogues them. It owns every
// page and the device controller made for a device named at its start; its pages and the
// copy thread reach the device only through GetController.
//
// Pages are known by their dialog ids everywhere in navigation (Next may jump to any page by
// its id, Back returns to the page really shown before through the page history). The page
// sets leave room for the output page (file names and destination), the memory-card
// synchronisation pages and the scanner pages: a page the wizard does not have is passed
// over, and GetDestinationFolder then answers the output page's default.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquire/acquire_wizard_page.h"
#include "acquire/sync/sync_rules.h"
#include "acquire/twain/twain_connection.h"
#include "app/settings/options.h"
#include "batch/wizard_sheet.h"
#include "model/dir_entry.h"

class DataManager;
class IBrowser;
struct DeviceArrivalRecord;

namespace acquire {

class CAcquireFLController;
class CAcquireFinish;
class CAcquireImages;
class CAcquireName;
class CAcquireProgress;
class CAcquireWelcomeSync;
class CACQUIRE_SYNC_SETTINGS;
class CAcquireSource;
class CAcquireWelcome;
class CAcquireWizard;
class CTwainFilenamePage;
class CTwainModePage;
class CTwainOrganizePage;
struct TwainWizardSettings;

// The pages by their dialog ids.
inline constexpr UINT kWelcomePageId = 106;
inline constexpr UINT kSourcePageId = 117;
inline constexpr UINT kImagesPageId = 118;
inline constexpr UINT kNamePageId = 119;
inline constexpr UINT kProgressPageId = 120;
inline constexpr UINT kFinishPageId = 121;
inline constexpr UINT kSyncWelcomePageId = 187;
inline constexpr UINT kSyncSettingsPageId = 189;
inline constexpr UINT kScannerModePageId = 202;
inline constexpr UINT kScannerFileNamePageId = 203;
inline constexpr UINT kScannerOrganizePageId = 205;

// The wizard's help topic, its caption and its bitmaps.
inline constexpr UINT kAcquireHelpContext = 13200;
inline constexpr UINT kAcquireCaptionId = 608;
inline constexpr UINT kSyncCaptionId = 31;
inline constexpr UINT kAcquireHeaderBitmap = 502;
inline constexpr UINT kAcquireWatermarkBitmap = 503;

using AcquireOptionsHandle = app::COptions::Handle<app::CAcquireOptions>;

// What a page of the wizard shares: the wizard, its help topic and Back through the history.
class CAcquirePage : public CAcquireWizardPage {
 public:
  CAcquirePage(ui::DialogTemplate t, CAcquireWizard& wizard);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }
  LRESULT OnWizardBack() override;

  CAcquireWizard& Wizard() const { return wizard_; }

 protected:
  void OnHelp();
  // The help topic the page's Help opens.
  virtual UINT HelpContext() const { return kAcquireHelpContext; }

 private:
  CAcquireWizard& wizard_;
};

class CAcquireWizard : public batch::CWizardSheet, public CTwainCallback {
 public:
  // The wizard for `browser`'s window. `device` (copied; may be null) names a mounted folder
  // or a camera: the wizard then opens its controller and leaves out the source page.
  // `scanner`: the user asked for a scanner.
  CAcquireWizard(IBrowser* browser, const DeviceArrivalRecord* device, bool scanner);
  // Stops what the pages started and writes the acquire options.
  ~CAcquireWizard() override;

  // Runs the sheet; 2 without showing it when the device's own dialog came first and failed.
  int DoModal();

  // ---- what the pages and the copy thread use
  CAcquireFLController* GetController() const;
  // The folder the run writes into: the output page's, else its default (the pictures
  // folder, in a folder named after today's date).
  std::string GetDestinationFolder();
  // The new files of the run (registered with the catalog), in the order they came.
  const CDirRefTable& GetTakenItems() const;
  // Next from the welcome and source pages: through the device's own dialog when its
  // controller chooses there (then on to the output page), else 0 (the next page); -1 when
  // that dialog failed.
  LRESULT JumpThroughDeviceDialog();
  // Makes the finish page the active one, whatever lies between.
  void ShowFinishPage();
  // The page history: a page left by Next pushes its id, Back pops it.
  void PushPageHistory(UINT id);
  UINT PopPageHistory();
  bool IsScannerRequested() const { return scanner_; }
  bool HasPage(UINT id) const;

  // What a copy is called when its template gives no name: the device's name.
  std::string GetDeviceName() const;

  // ---- memory-card synchronisation (a removable drive given at the start)
  bool IsSyncMode() const { return syncMode_; }
  bool IsNewDevice() const { return newDevice_; }
  // The run's rules: a known card's as stored, changed for this run only.
  SyncRules& Rules() { return rules_; }
  std::int64_t GetSyncDeviceId() const { return syncId_; }
  void SetSyncName(const std::string& name) { syncName_ = name; }
  // Whether a run's subfolder is numbered ("name-1") rather than mixed into an earlier one.
  bool NumbersRunFolders() const;
  // Adds the card's record once (a new card, when the copy is about to start).
  bool AddSyncDevice();
  // Checks the items not taken from the card before; the number of new items. The marks it
  // sets are remembered: an item it checked that is unchecked at the copy was the user's.
  int SelectNewFiles();
  // One per item: the user took away the mark this run's selection set.
  std::vector<bool> UncheckedByUser() const;
  // The remove page's Next, on the items the copy took whole.
  void RecordKeptFiles(const std::vector<int>& taken);
  // After a sync copy: the device paths the rules remove (the others recorded as taken).
  std::vector<std::string> ApplyRemovalRules(const std::vector<int>& taken,
                                             const std::vector<bool>& uncheckedByUser);
  // The sync destination (location, subfolder, numbered), made when missing: 0 or the
  // message that tells why it cannot be used.
  unsigned PrepareSyncDestination();

  // Tests stand a drive type and a volume serial in for the platform's (a loop-mounted image
  // counts as fixed; one mounted through FUSE does not name its device).
  static void SetVolumeForTesting(std::function<UINT(const std::string&)> driveTypeOf,
                                  std::function<DWORD(const std::string&)> serialOf);

  IBrowser* GetBrowser() const { return browser_; }
  DataManager* GetDataManager() const;
  app::COptions* GetOptions() const;
  AcquireOptionsHandle& AcquireOptions() { return acquireOptions_; }

  CAcquireSource* SourcePage() const { return source_.get(); }
  CAcquireImages* ImagesPage() const { return images_.get(); }
  CAcquireProgress* ProgressPage() const { return progress_.get(); }
  CAcquireFinish* FinishPage() const { return finish_.get(); }
  CAcquireWelcome* WelcomePage() const { return welcome_.get(); }
  CAcquireName* NamePage() const { return name_.get(); }
  CAcquireImages* RemovePage() const { return remove_.get(); }
  CAcquireWelcomeSync* SyncWelcomePage() const { return welcomeSync_.get(); }
  CTwainModePage* TwainModePage() const { return twainMode_.get(); }
  CTwainFilenamePage* TwainFilenamePage() const { return twainFilename_.get(); }
  CTwainOrganizePage* TwainOrganizePage() const { return twainOrganize_.get(); }

  // ---- scanners: the one connection of the run and the scanner pages' settings
  TwainConnection* GetTwain() const { return twain_.get(); }
  TwainWizardSettings& TwainSettings() { return *twainSettings_; }
  // The scanner's dialog closed: the scanned files go to the scanned-documents page.
  void OnSourceClosed(bool pageTransferred) override;
  // Whether the run's device is a scanner.
  bool IsScannerRun() const;
  CACQUIRE_SYNC_SETTINGS* SyncSettingsPage() const { return syncSettings_.get(); }

  // The wizard on screen now (one at a time in the process); null when none runs.
  static CAcquireWizard* Running();

  // Where the default destination lies: the pictures folder, a folder of today's date.
  static std::string DefaultDestination();

 private:
  void OpenDevice(const DeviceArrivalRecord& device);
  void AddPages();
  void AddSyncPages();

  IBrowser* browser_;
  bool scanner_;
  AcquireOptionsHandle acquireOptions_;
  // The controller of a device named at the start; the source page owns the ones it makes.
  std::unique_ptr<CAcquireFLController> device_;
  std::unique_ptr<CAcquireWelcome> welcome_;
  std::unique_ptr<CAcquireSource> source_;
  std::unique_ptr<CAcquireImages> images_;
  std::unique_ptr<CAcquireProgress> progress_;
  std::unique_ptr<CAcquireFinish> finish_;
  std::unique_ptr<CAcquireName> name_;
  std::unique_ptr<CAcquireImages> remove_;
  std::unique_ptr<CAcquireWelcomeSync> welcomeSync_;
  std::unique_ptr<CACQUIRE_SYNC_SETTINGS> syncSettings_;
  std::unique_ptr<TwainConnection> twain_;
  std::unique_ptr<TwainWizardSettings> twainSettings_;
  std::unique_ptr<CTwainModePage> twainMode_;
  std::unique_ptr<CTwainFilenamePage> twainFilename_;
  std::unique_ptr<CTwainOrganizePage> twainOrganize_;
  bool syncMode_ = false;
  bool newDevice_ = false;
  SyncRules rules_;
  std::int64_t syncId_ = 0;
  std::string deviceRoot_;  // the card's mount in sync mode
  std::string syncName_;
  std::vector<bool> selectedByRule_;
  std::vector<UINT> history_;  // at most kHistoryDepth ids of pages left by Next
  std::string destination_;    // fixed at its first use
  std::string deviceText_;     // the device named at the start
  CAcquireWizard* previousRunning_ = nullptr;

  static constexpr std::size_t kHistoryDepth = 20;
};

}  // namespace acquire
