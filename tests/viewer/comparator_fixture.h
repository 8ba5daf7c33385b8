#pragma once
// The comparator opened from a real browser over a real catalog (command 2528) on pictures
// ImageMagick makes in a folder of the test's own, and the looks its tests share.
#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/tool_commands.h"
#include "frames/comparator.h"
#include "model/archive_folder.h"
#include "model/dir_entry.h"
#include "qt_environment.h"
#include "ui/controls/rich_edit.h"
#include "viewer/comparator/image_comparator.h"
#include "viewer_window_fixture.h"

namespace viewer_test {

using viewer::CImageComparator;

class ComparatorWindow : public ViewerWindowFixture {
 protected:
  static void SetUpTestSuite() {
    ViewerWindowFixture::SetUpTestSuite();
    viewer::RegisterImageComparators();
  }
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    folder = picora::test::MakeTempDir("compare") / "Album";
    fs::create_directories(folder);
  }
  void TearDown() override {
    // A comparator deletes itself once closed.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<CImageComparator*>(window)) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (browser && !browser->isVisible()) browser->ShowBrowserWindow();
    ViewerWindowFixture::TearDown();
    // An archive a test browsed into closes while its plug-in is still there.
    if (!zip.empty()) CArchiveFolder::CloseContents(zip.string());
  }
  // A picture of one colour with the exposure time and F-number written by exiftool.
  void MakePicture(const std::string& name, int w, int h, const char* colour,
                   const char* exposure) {
    const fs::path file = folder / name;
    ASSERT_TRUE(Convert("-size " + std::to_string(w) + "x" + std::to_string(h) + " xc:'" + colour +
                        "' -quality 92 '" + file.string() + "'"));
    if (!exposure) return;
    const std::string tag =
        "exiftool -q -overwrite_original -ExposureTime=" + std::string(exposure) + " -FNumber=4 '" +
        file.string() + "'";
    ASSERT_EQ(std::system(tag.c_str()), 0);
  }
  void OpenOn(int count) {
    OpenBrowser(folder);
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == count; }, 20000));
    browser->activateWindow();
    Controller()->GetList()->setFocus();
    PumpUntil([&] { return Controller()->GetList()->hasFocus(); }, 2000);
  }
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    for (const std::string& name : names) {
      const int i = IndexOf(name);
      if (i >= 0) serials.push_back(Controller()->GetItem(i)->GetSerial());
    }
    Controller()->SelectItemsById(serials);
    // The list tells the window of a new selection at the program's next idle pass; this
    // test has no application object to run it.
    browser->OnIdle(0);
    QApplication::processEvents();
  }
  bool Run(QWidget* start, UINT id) { return ui::ExecuteCommand(start, id); }
  CImageComparator* Comparator() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* c = dynamic_cast<CImageComparator*>(window); c && c->isVisible()) return c;
    return nullptr;
  }
  CImageComparator* Compare(const std::vector<std::string>& names) {
    // A comparator that closed may have left the window inactive: the user's click on the
    // list is done here.
    EXPECT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    Controller()->GetList()->setFocus();
    PumpUntil([&] { return Controller()->GetList()->hasFocus(); }, 30000);
    Select(names);
    Run(Controller()->GetList(), TOOLS_COMPARE);
    PumpUntil([&] { return Comparator() != nullptr; }, 10000);
    return Comparator();
  }
  // The browser's comparator slot asked directly with the browser's selection.
  bool OpenOnSelection() {
    CDirRefTable items;
    browser->GetSelection(kSelectionActivePart, items, true);
    EXPECT_FALSE(items.empty());
    return ImageComparatorsSlot()->OpenComparator(items, *hub, browser.get(), options.get());
  }
  std::string StripHtml(CImageComparator* c, int pane) {
    return c->GetImageBar()->GetStrip(pane)->GetTextBox()->toHtml().toStdString();
  }
  static QColor CentreColour(CImageComparator* c, int pane) {
    viewer::CCImageView* view = c->GetImageBar()->GetPane(pane)->GetView();
    const QImage shot = view->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
  }

  fs::path folder;
  fs::path zip;
};

}  // namespace viewer_test
