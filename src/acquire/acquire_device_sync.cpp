/*
 * Puts the acquire dialogs behind the DeviceSync slot. A call finds the browser behind the parent
 * widget, takes the data manager, database or option key path from it, and runs a modal dialog.
 * The wizard's answers are copied into a plain result before the dialog object goes. The slot
 * leads here only once RegisterDeviceSync has run.
 */
#include "acquire/acquire_device_sync.h"

#include <QApplication>
#include <QWidget>

#include "acquire/phone/mobile_phone_entry.h"
#include "acquire/sync/sync_dialogs.h"
#include "acquire/sync/sync_tasks.h"
#include "app/settings/options.h"
#include "frames/browser.h"
#include "frames/device_sync.h"
#include "model/data_manager.h"
#include "ui/property_sheet.h"

namespace acquire {
namespace {

// The browser window that opened a dialog, for its catalog and its options.
IBrowser* BrowserOf(QWidget* parent) {
  // Gives null for a null parent and for a widget that is no browser; callers then pass on a null
  // database or manager and an empty key path.
  return dynamic_cast<IBrowser*>(parent);
}

class InstalledDeviceSync : public DeviceSync {
 public:
  SyncWizardResult RunSyncWizard(QWidget* parent, const std::string& sourceFolder) override {
    IBrowser* browser = BrowserOf(parent);
    DataManager* hub = browser ? browser->GetDataManager() : nullptr;
    CSyncWizard wizard(parent, hub ? hub->GetDatabase() : nullptr, sourceFolder);
    SyncWizardResult result;
    result.result = wizard.DoModal();
    // The code is stored before this test, so a cancelled wizard still reports how it ended, with
    // the other members at their defaults.
    if (result.result != int(ui::ID_WIZFINISH)) return result;
    result.name = wizard.name;
    result.settings = wizard.rules;
    result.runNow = wizard.runNow;
    result.schedule = wizard.schedule;
    return result;
  }
  void RunSyncMainSettings(UINT templateId, QWidget* parent) override {
    IBrowser* browser = BrowserOf(parent);
    app::COptions* options = browser ? browser->GetOptions() : nullptr;
    CSyncMainSettings dialog(browser ? browser->GetDataManager() : nullptr,
                             options ? options->GetKeyPath() : std::string(), templateId, parent);
    dialog.DoModal();
  }
  void RunMobilePhoneImport(IBrowser* browser) override { RunMobilePhoneImportWizard(browser); }
  void ScheduleSync(const std::string& name) override {
    // No parent is passed in, so the active window serves; it is null when the application has
    // none.
    ScheduleSyncProfile(name, QApplication::activeWindow());
  }
};

}  // namespace

void RegisterDeviceSync() {
  static InstalledDeviceSync sync;
  DeviceSyncSlot() = &sync;
}

}  // namespace acquire
