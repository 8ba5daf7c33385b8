/*
 * Puts the acquire wizard, the start of the device detector and the editing of card rules behind
 * the frames' AcquireWizards slot. RegisterAcquireWizards stores a pointer to one static object,
 * which therefore stays valid after the call. That object keeps no state between calls: what a
 * caller needs from a finished wizard travels in the returned result.
 */
#include "acquire/acquire_wizards.h"

#include <QProcess>
#include <QString>

#include "acquire/wizard/acquire_sync_pages.h"
#include "acquire/wizard/acquire_wizard.h"
#include "frames/acquire_wizard.h"
#include "frames/browser.h"
#include "platform/folders.h"
#include "ui/frame/frame_wnd.h"

namespace acquire {
namespace {

class InstalledAcquireWizards : public AcquireWizards {
 public:
  AcquireWizardResult RunAcquireWizard(IBrowser* browser, bool scanner,
                                       const DeviceArrivalRecord* device) override {
    AcquireWizardResult result;
    CAcquireWizard wizard(browser, device, scanner);
    result.result = wizard.DoModal();
    // Unless the wizard was finished, only the result code is filled in.
    if (result.result != int(ui::ID_WIZFINISH)) return result;
    // A wizard without options leaves browseImages at its default.
    if (!wizard.AcquireOptions().IsEmpty())
      result.browseImages = wizard.AcquireOptions().Access()->browseImages != 0;
    result.destination = wizard.GetDestinationFolder();
    result.takenItems = wizard.GetTakenItems();
    return result;
  }
  // Scanners come through SANE, which is always there.
  bool OffersScanners() const override { return true; }
  bool StartDeviceDetector() override {
    // The detector runs on independently of this program; true means it was started, not that it
    // is watching.
    return QProcess::startDetached(QString::fromStdString(DeviceDetectorPath()), {});
  }
  bool EditCardSyncRules(IBrowser* browser, std::int64_t recordId) override {
    if (!browser) return false;
    app::COptions* options = browser->GetOptions();
    // The qualification is needed: inside this method the bare name would find the method itself,
    // not the function of the namespace.
    return acquire::EditCardSyncRules(browser->GetDataManager(), recordId,
                                      options ? options->GetKeyPath() : std::string(),
                                      static_cast<QWidget*>(browser->GetFrameWnd()));
  }
};

}  // namespace

std::string DeviceDetectorPath() {
  return platform::GetProgramFolder() + "/" + kDeviceDetectorName;
}

void RegisterAcquireWizards() {
  static InstalledAcquireWizards wizards;
  AcquireWizardsSlot() = &wizards;
}

}  // namespace acquire
