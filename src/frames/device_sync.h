#pragma once
// Acquire and device synchronisation as the browser reaches it: the synchronisation wizard,
// the editor of the synchronised devices, the phone-folder import and the scheduling of a
// synchronisation. The acquire-and-sync subsystem fills the slot at start-up; while it is
// empty the commands that need it are greyed and say why.
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

class IBrowser;
class QWidget;

// The rules of a folder synchronisation, as the wizard fills them; the catalog keeps them
// as a record of 804 bytes (frames/sync_profile.h reads and writes that form).
struct SyncSettings {
  std::int32_t conflictResult = 0;  // what to do when both sides changed
  std::string sourcePath;
  std::string destinationPath;
  std::string logFilePath;
  bool stopOnErrors = false;
  bool autoReplaceOldFiles = false;  // replace older files without asking
  bool logFileDetails = false;
  bool showCompletionDialog = false;
  std::int32_t destDriveSignature = 0;  // the destination volume's serial number
};

// What the synchronisation wizard ends with.
struct SyncWizardResult {
  int result = 0;  // 12325 on Finish
  std::string name;
  SyncSettings settings;
  bool schedule = false;  // register a scheduled run
  bool runNow = false;
};

// The editor of the synchronised devices, by its dialog template.
inline constexpr UINT kSyncEditFolderSyncs = 212;
inline constexpr UINT kSyncEditCardSyncs = 10343;

class DeviceSync {
 public:
  virtual ~DeviceSync() = default;
  // The wizard, modal over `parent`, proposing `sourceFolder` (empty: none).
  virtual SyncWizardResult RunSyncWizard(QWidget* parent, const std::string& sourceFolder) = 0;
  // The device editor on template kSyncEditFolderSyncs or kSyncEditCardSyncs, modal.
  virtual void RunSyncMainSettings(UINT templateId, QWidget* parent) = 0;
  // The phone-folder import wizard; its settings lie under the application key's
  // "MobilePhoneSync".
  virtual void RunMobilePhoneImport(IBrowser* browser) = 0;
  // Registers a scheduled task that runs the synchronisation of that name.
  virtual void ScheduleSync(const std::string& name) = 0;
};

inline DeviceSync*& DeviceSyncSlot() {
  static DeviceSync* sync = nullptr;
  return sync;
}
