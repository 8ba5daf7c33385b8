// Every page of every batch wizard, opened from the real browser window on two pictures, shows
// each of its controls whole at the sheet's default size, with the fonts a Traditional Chinese
// desktop lays it out with: nothing lies outside the page or the sheet (the Next button
// included), no text is cut.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batch_tools.h"
#include "batch/convert_wizard.h"
#include "batch/copy_exif_wizard.h"
#include "batch/exif_progress_page.h"
#include "batch/exposure_wizard.h"
#include "batch/rename_wizard.h"
#include "batch/resize_wizard.h"
#include "batch/rotate_wizard.h"
#include "batch/set_exif_wizard.h"
#include "batch/time_stamp_wizard.h"
#include "batch/wizard_pages.h"
#include "batch_wizard_fixture.h"
#include "browser/tool_commands.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "widget_fit.h"

namespace {

struct WizardRow {
  const char* name;
  UINT command;
  batch::CWizardSheet* (*running)();
};

batch::CWizardSheet* Resize() {
  return batch::RunningResizeSheet();
}

const WizardRow kWizards[] = {
    {"convert", TOOLS_CONVERTFILEFORMAT, &batch::RunningConvertSheet},
    {"rotate", TOOLS_ROTATEFLIP, &batch::RunningRotateSheet},
    {"resize", TOOLS_RESIZEIMAGES, &Resize},
    {"exposure", TOOLS_ADJUSTEXPOSURE, &batch::RunningExposureSheet},
    {"time stamp", TOOLS_CHANGETIMESTAMP, &batch::RunningTimeStampSheet},
    {"rename", TOOLS_BATCHRENAME, &batch::RunningRenameSheet},
    {"set exif", TOOLS_SETEXIF, &batch::RunningSetExifSheet},
};

class WizardFitTest : public batch_test::BatchWizardFixture {
 protected:
  WizardFitTest() : BatchWizardFixture("Software\\PicoraTest\\WizardFit", "wizardfit") {}
};

TEST_F(WizardFitTest, EveryPageOfEveryWizardShowsItsControlsWhole) {
  if (!picora::test::InChineseDesktop()) return;
  for (const char* name : {"a.jpg", "b.jpg"}) {
    const std::string path = (folder / name).string();
    ASSERT_EQ(std::system(("convert -size 64x48 plasma:fractal '" + path + "'").c_str()), 0);
  }
  OpenBrowser(2);
  // A question a page asks on its way (a folder to make, a setting to confirm) is answered yes.
  ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
  for (const WizardRow& row : kWizards) {
    SCOPED_TRACE(row.name);
    Select();
    std::vector<std::string> seen;
    int checked = -1;
    bool cancelled = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CWizardSheet* sheet = row.running();
      if (!sheet || !sheet->isVisible() || cancelled) return;
      const int page = sheet->GetActiveIndex();
      if (page <= checked) return;
      checked = page;
      picora::test::SettleLayouts(sheet);
      for (const std::string& problem : picora::test::FitProblems(sheet))
        seen.push_back("page " + std::to_string(page) + ": " + problem);
      // The pages before the run are all looked at; the run itself is not started.
      const ui::PropertyPage* next = sheet->GetPage(page + 1);
      if (!next || dynamic_cast<const batch::CBatchProgressPage*>(next) ||
          dynamic_cast<const batch::CRenameProgressDialog*>(next) ||
          dynamic_cast<const batch::CExifProgressPage*>(next)) {
        cancelled = true;
        sheet->PressButton(ui::PSBTN_CANCEL);
        return;
      }
      sheet->PressButton(ui::PSBTN_NEXT);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), row.command));
    driver.stop();
    EXPECT_TRUE(cancelled) << "the wizard did not open";
    EXPECT_THAT(seen, testing::IsEmpty());
  }
  ui::SetMessageBoxHook(nullptr);
}

}  // namespace
