#pragma once
// A stand-in for the acquire part in its slot, for the tests of the windows that reach it:
// it records each call, answers what the test set, and runs the test's check while it
// "runs" (the browser's guards are checked from inside it).
#include <functional>
#include <string>
#include <vector>

#include "frames/acquire_wizard.h"
#include "frames/browser.h"

class AcquireWizardsDouble : public AcquireWizards {
 public:
  struct Call {
    IBrowser* browser = nullptr;
    bool scanner = false;
    bool hasDevice = false;
    int kind = 0;
    std::string device;
  };

  AcquireWizardsDouble() : previous_(AcquireWizardsSlot()) { AcquireWizardsSlot() = this; }
  ~AcquireWizardsDouble() override { AcquireWizardsSlot() = previous_; }
  AcquireWizardsDouble(const AcquireWizardsDouble&) = delete;
  AcquireWizardsDouble& operator=(const AcquireWizardsDouble&) = delete;

  AcquireWizardResult RunAcquireWizard(IBrowser* browser, bool scanner,
                                       const DeviceArrivalRecord* device) override {
    calls.push_back({browser, scanner, device != nullptr, device ? device->kind : 0,
                     device ? device->text : std::string()});
    if (whileRunning) whileRunning();
    return next;
  }
  bool OffersScanners() const override { return scanners; }
  bool StartDeviceDetector() override {
    ++detectorStarts;
    return true;
  }

  std::vector<Call> calls;
  AcquireWizardResult next;
  bool scanners = true;
  int detectorStarts = 0;
  std::function<void()> whileRunning;

 private:
  AcquireWizards* previous_;
};
