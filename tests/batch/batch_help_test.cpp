// F1 on a control of a batch wizard's page (a control of a tab inside the page too) or of a
// tool's options dialog opens that control's pop-up topic, from the page's own table, in the
// program's help file: each wizard started from the real browser window over real pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "batch/convert_wizard.h"
#include "batch/copy_exif_wizard.h"
#include "batch/exposure_wizard.h"
#include "batch/rename_wizard.h"
#include "batch/resize_wizard.h"
#include "batch/rotate_wizard.h"
#include "batch/set_exif_wizard.h"
#include "batch/time_stamp_wizard.h"
#include "batch_wizard_fixture.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "dialog_script.h"
#include "frames/help_file.h"
#include "ui/cmd_ui.h"
#include "ui/help.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using Topic = std::pair<UINT, DWORD>;  // control id, help topic

// Replaces the program's help handler with one that records, so a test presses F1 and compares
// `opened` with the topics it expects, in the order pressed.
class BatchHelpTest : public batch_test::BatchWizardFixture {
 protected:
  BatchHelpTest() : BatchWizardFixture("Software\\PicoraTest\\BatchHelp", "batch-help") {}
  void SetUp() override {
    BatchWizardFixture::SetUp();
    // The pictures must exist before OpenBrowser(2), which waits until the list holds exactly two
    // files.
    for (const char* name : {"a.jpg", "b.jpg"})
      ASSERT_EQ(std::system(("convert -size 64x48 gradient:red-blue '" + (folder / name).string() +
                             "' >/dev/null 2>&1")
                                .c_str()),
                0);
    previous_ = ui::SetHelpHandler(
        [this](QWidget* owner, const std::string& file, UINT command, std::uintptr_t data) {
          if (command != ui::HH_TP_HELP_WM_HELP) return false;
          // The topic the table gives the control asked for.
          const UINT control = ui::ControlId(owner);
          const auto* table = reinterpret_cast<const DWORD*>(data);
          // The table is a run of id and topic pairs that ends at a pair of zeros. With {4470,
          // 3502, 0, 0}, control 4470 records {4470, 3502} at i = 0 and the loop stops at i = 2. A
          // control that is not in the table adds nothing to `opened`, though its file is still
          // recorded.
          for (std::size_t i = 0; table[i] != 0 || table[i + 1] != 0; i += 2)
            if (table[i] == control) opened.push_back({control, table[i + 1]});
          files.push_back(file);
          return true;
        });
  }
  void TearDown() override {
    // The recording handler captures this fixture, so it is taken out before the rest is torn
    // down.
    ui::SetHelpHandler(previous_);
    BatchWizardFixture::TearDown();
  }
  // The visible, enabled control `id` inside `dialog` (in a tab of it too).
  static QWidget* Control(QWidget* dialog, UINT id) {
    // findChildren searches all levels, which is how controls inside a tab are reached. Visibility
    // is judged relative to `dialog`, so a control on a hidden tab is passed over.
    for (QWidget* widget : dialog->findChildren<QWidget*>())
      if (ui::ControlId(widget) == id && widget->isVisibleTo(dialog) && widget->isEnabled())
        return widget;
    return nullptr;
  }
  // F1 pressed on the control, as the keyboard sends it.
  static void PressF1(QWidget* control) {
    control->setFocus();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and the next
    // control is pressed only after this one was handled.
    QCoreApplication::sendEvent(control, &f1);
  }

  std::vector<Topic> opened;
  std::vector<std::string> files;

 private:
  ui::HelpHandler previous_;
};

TEST_F(BatchHelpTest, F1OnAControlOfEachWizardsFirstPageOpensThatControlsTopic) {
  OpenBrowser(2);
  // Topics stand in the order they are pressed. Control 4293 occurs under both rotate and exposure
  // with different topics, 5509 and 1003, so an answer from another page's table would fail.
  const struct {
    const char* name;
    UINT command;
    std::function<batch::CWizardSheet*()> running;
    std::vector<Topic> topics;
  } cases[] = {
      {"resize",
       TOOLS_RESIZEIMAGES,
       [] { return batch::RunningResizeSheet(); },
       {{4470, 3502}, {4451, 3521}, {4469, 3525}}},
      {"convert (a control inside a tab)",
       TOOLS_CONVERTFILEFORMAT,
       batch::RunningConvertSheet,
       {{4025, 311}, {4247, 312}}},
      {"rotate", TOOLS_ROTATEFLIP, batch::RunningRotateSheet, {{4433, 5501}, {4293, 5509}}},
      {"exposure", TOOLS_ADJUSTEXPOSURE, batch::RunningExposureSheet, {{4287, 1002}, {4293, 1003}}},
      {"time stamp (a control inside a tab)",
       TOOLS_CHANGETIMESTAMP,
       batch::RunningTimeStampSheet,
       {{4265, 5101}}},
      {"rename", TOOLS_BATCHRENAME, batch::RunningRenameSheet, {{4429, 3001}}},
      {"copy EXIF", DATABASE_COPYEXIF, batch::RunningCopyExifSheet, {{4443, 4701}, {4444, 4702}}},
      {"set EXIF", TOOLS_SETEXIF, batch::RunningSetExifSheet, {{4201, 912}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    files.clear();
    // The command below is sent to the focused widget, so the focus must be back on the browser's
    // list before each wizard.
    Select();
    bool done = false;
    std::vector<UINT> missing;
    QTimer driver;
    driver.setInterval(10);
    // The wizard holds up ExecuteCommand until its sheet closes, so the timer works the sheet from
    // inside that call.
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CWizardSheet* sheet = c.running();
      // Ticks may come before the sheet has a visible page, or again while it is closing; both do
      // nothing.
      if (done || !sheet || !sheet->isVisible() || !sheet->GetActivePage()) return;
      QWidget* page = sheet->GetActivePage();
      for (const Topic& topic : c.topics) {
        QWidget* control = Control(page, topic.first);
        if (!control) {
          // Collected instead of asserted here: leaving the callback early would skip Cancel and
          // keep the sheet open.
          missing.push_back(topic.first);
          continue;
        }
        PressF1(control);
      }
      // Set before Cancel, so that a tick arriving during the close does not press F1 a second
      // time.
      done = true;
      sheet->PressButton(ui::PSBTN_CANCEL);
    });
    driver.start();
    ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), c.command));
    driver.stop();
    ASSERT_TRUE(done) << "no wizard showed";
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
    // Equality covers order and count too, and a match implies that `files` has at least one entry
    // for the loop below.
    EXPECT_EQ(opened, c.topics);
    for (const std::string& file : files) EXPECT_EQ(file, app::kHelpFileName);
  }
}

TEST_F(BatchHelpTest, F1InAToolsOptionsDialogOpensThatControlsTopic) {
  OpenBrowser(2);
  Select();
  picora::test::DialogScript script;
  // The settings page's Options button, pressed once the sheet's own step is over.
  script.Then([](QWidget* modal) {
    auto* sheet = dynamic_cast<batch::CResizePropertySheet*>(modal);
    ASSERT_TRUE(sheet);
    // With the sheet as context object, the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, sheet, [sheet] {
      sheet->GetActivePage()->SendCommand(batch::CBatchResizeDialog::kOptionsButton);
    });
  });
  script.Then([&](QWidget* modal) {
    auto* options = dynamic_cast<batch::CBatchResizeOptionsDialog*>(modal);
    ASSERT_TRUE(options);
    // A control that is not found is skipped, and then shows up as a missing topic in the final
    // comparison.
    for (UINT id : {4464u, 4458u})
      if (QWidget* control = Control(options, id)) PressF1(control);
    // Closing the options dialog brings the sheet back as the modal window for the last step.
    options->reject();
  });
  script.Then([](QWidget* modal) {
    auto* sheet = dynamic_cast<batch::CResizePropertySheet*>(modal);
    ASSERT_TRUE(sheet);
    sheet->PressButton(ui::PSBTN_CANCEL);
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_RESIZEIMAGES));
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(opened, (std::vector<Topic>{{4464, 3551}, {4458, 3556}}));
}

}  // namespace
