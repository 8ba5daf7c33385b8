#pragma once
// What the tests of the Create Disc wizard share: a real browser window over a catalog of the
// test's own, the disc wizard registered as the program registers it, recorders that are
// libburn pseudo-drives on files, and a driver that works the wizard's pages from inside its
// modal loop, step by step, as a user would (each step waits for what it needs: a page, an
// enabled button), answering the dialogs the photo-disc add shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "disc_fixture.h"
#include "filelist/file_list_controller.h"

namespace burn_test {

namespace fs = std::filesystem;
using disc::CBurnWizardSheet;

// Works a running wizard: each step is asked again on every tick until it answers true.
class WizardDriver {
 public:
  using Step = std::function<bool(CBurnWizardSheet&)>;
  WizardDriver();
  void Then(Step step) { steps_.push_back(std::move(step)); }
  // Runs `body` (which opens the wizard and returns when it closed) with the steps working
  // the wizard meanwhile. False when the steps did not all run before the wizard closed.
  bool Run(const std::function<void()>& body);
  std::size_t Left() const { return steps_.size(); }
  // Text of each dialog answered besides the wizard (photo-disc naming and folders).
  std::vector<std::string> answered;

 private:
  void Tick();
  QTimer timer_;
  std::deque<Step> steps_;
};

// Steps.
WizardDriver::Step OnPage(UINT pageId);
WizardDriver::Step PressWhenEnabled(UINT buttonId);  // ID_WIZNEXT, ID_WIZFINISH, ID_WIZBACK
WizardDriver::Step Do(std::function<void(CBurnWizardSheet&)> action);
bool ButtonEnabled(CBurnWizardSheet& sheet, UINT buttonId);

class BurnWizardFixture : public browser_test::BrowserWindowFixture {
 protected:
  BurnWizardFixture() : options("Software\\PicoraTest\\DiscWindow") {}
  void SetUp() override;
  void TearDown() override;

  // `count` small JPEGs of distinct bytes in `folder` (made), named "<prefix>NN.jpg".
  disc_test::FileSet MakePictures(const fs::path& folder, int count, const std::string& prefix);
  // A browser window showing `folder` once it lists `expected` items.
  void OpenBrowser(const fs::path& folder, int expected);
  CFileListController* List() const { return browser->GetFileListController(); }
  // Selects the listed items named so (every item for none), the list having the focus.
  void Select(const std::vector<std::string>& names = {});
  // Create Disc from the browser's command, the driver working the wizard.
  bool RunCreateDisc(WizardDriver& driver);
  // Whether every worker of the wizard and of its recordings has ended, waiting for them
  // (bounded). Only those are counted: the browser behind starts workers of its own (a
  // selected folder's size walk, the properties page's reader) whenever it gets to them.
  static bool WizardWorkersEnded();

  // The usual walk: welcome, options (folder layout as `structure`), the media page once a
  // disc with room is in (label `label`), the summary, the progress and the finish page.
  // `atFinish` looks at the finish page before Finish is pressed.
  void StandardSteps(WizardDriver& driver, bool structure, const std::string& label,
                     std::string* summary = nullptr, int* result = nullptr,
                     std::function<void(CBurnWizardSheet&)> atFinish = {});

  app::COptions options;
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path dir, staging, discFile;
  std::unique_ptr<disc_test::ScopedRecorders> recorders;
  fs::path basePicture;
};

}  // namespace burn_test
