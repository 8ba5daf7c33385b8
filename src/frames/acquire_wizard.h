#pragma once
// Acquiring pictures as the browser reaches it: the acquire wizard for a device that arrived
// (or none: the wizard asks for one), whether scanners can be acquired from, and the device
// detector program. The acquire subsystem fills the slot at start-up; while it is empty the
// acquire commands are greyed and say why.
#include <cstdint>
#include <string>

#include "model/dir_entry.h"

class IBrowser;
struct DeviceArrivalRecord;

// What one run of the wizard leaves for its browser.
struct AcquireWizardResult {
  int result = 0;             // ID_WIZFINISH (12325) when the wizard ended with Finish
  bool browseImages = false;  // "AcquireBrowseImages": show the destination afterwards
  std::string destination;    // the folder the pictures went to
  CDirRefTable takenItems;    // the new files, to be selected once the folder is shown
};

class AcquireWizards {
 public:
  virtual ~AcquireWizards() = default;
  // Runs the wizard modally over the browser's window. `scanner`: the user asked for a
  // scanner; `device`: the device that arrived (a mounted folder or a camera's name), or null.
  virtual AcquireWizardResult RunAcquireWizard(IBrowser* browser, bool scanner,
                                               const DeviceArrivalRecord* device) = 0;
  // Whether scanners can be acquired from; while not, the scanner command is greyed.
  virtual bool OffersScanners() const = 0;
  // Starts the device detector (it hands every card and camera that arrives to the running
  // program). False when it could not be started.
  virtual bool StartDeviceDetector() = 0;
  // The settings of the memory card whose sync record is `recordId`, edited modally and
  // written back to the catalog on OK (the saved synchronisations' list opens it). False
  // when the record is no card's or nothing was changed.
  virtual bool EditCardSyncRules(IBrowser* /*browser*/, std::int64_t /*recordId*/) { return false; }
};

inline AcquireWizards*& AcquireWizardsSlot() {
  static AcquireWizards* wizards = nullptr;
  return wizards;
}
