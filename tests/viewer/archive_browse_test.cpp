// The real browser over a real catalog browses a zip of ImageMagick JPEGs like a folder: a
// double click on the zip goes into it, every cell on screen shows its member's colour, and a
// double click on a member opens the viewer on it, read from the archive without unpacking.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "filelist/file_list_controller.h"
#include "imaging/dib.h"
#include "model/archive_folder.h"
#include "ui/views/list_ctrl.h"
#include "viewer_window_fixture.h"

namespace {

using viewer_test::PumpUntil;
namespace fs = std::filesystem;

constexpr int kPictures = 20;

QColor ColourOf(int i) {
  return QColor((i * 37) % 256, (i * 91 + 60) % 256, (i * 53 + 120) % 256);
}

// kPictures solid JPEGs m_00.jpg .. in one ImageMagick run, zipped by zip.
fs::path MakeZip() {
  const fs::path src = picora::test::MakeTempDir("zipsrc");
  std::string command = "convert";
  for (int i = 0; i < kPictures; ++i) command += " -size 96x72 xc:" + viewer_test::Rgb(ColourOf(i));
  command += " -quality 95 '" + (src / "m_%02d.jpg").string() + "'";
  EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
  const fs::path zip = picora::test::MakeTempDir("zipped") / "Colours.zip";
  EXPECT_EQ(
      std::system(("cd '" + src.string() + "' && zip -q '" + zip.string() + "' *.jpg").c_str()), 0);
  fs::remove_all(src);  // only the archive holds the pictures
  return zip;
}

class ArchiveBrowseTest : public viewer_test::ViewerWindowFixture {
 protected:
  void TearDown() override {
    ViewerWindowFixture::TearDown();
    // The archive closes while its plug-in is still there.
    if (!zip.empty()) CArchiveFolder::CloseContents(zip.string());
  }
  bool FirstScreenReady(int& first, int& last) {
    CFileListController* controller = Controller();
    if (!controller || controller->GetItemCount(false) != kPictures) return false;
    ui::ListCtrl* list = controller->GetListCtrl();
    first = list->GetTopIndex();
    last = std::min(first + list->GetCountPerPage(), kPictures);
    for (int i = first; i < last; ++i) {
      imaging::SharedDib* thumbnail = controller->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      thumbnail->Release();
    }
    return true;
  }
  fs::path zip;
};

TEST_F(ArchiveBrowseTest, AZipOfPicturesBrowsesLikeAFolder) {
  zip = MakeZip();
  // The folder that holds the archive first; a double click on the archive browses into it.
  OpenBrowser(zip.parent_path());
  ASSERT_TRUE(PumpUntil([&] { return Controller() && IndexOf("Colours.zip") >= 0; }, 20000));
  {
    ui::ListCtrl* list = Controller()->GetListCtrl();
    const RECT cell = list->GetItemRect(IndexOf("Colours.zip"), ui::LVIR_ICON);
    const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    picora::test::DoubleClick(list->viewport(), Qt::LeftButton, centre);
  }
  int first = 0, last = 0;
  ASSERT_TRUE(PumpUntil([&] { return FirstScreenReady(first, last); }, 30000));
  QApplication::processEvents();
  ui::ListCtrl* list = Controller()->GetListCtrl();
  const QImage shot = list->viewport()->grab().toImage();
  ASSERT_GT(last - first, 5);
  for (int i = first; i < last; ++i) {
    const RECT r = list->GetItemRect(i, ui::LVIR_ICON);
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!shot.rect().contains(centre)) continue;  // a cell cut by the bottom edge
    const DirEntryRefCountPtr item = Controller()->GetItem(i);
    EXPECT_EQ(fs::path(item->GetPath()).parent_path(), zip);
    const std::string name = viewer_test::NameOf(item);
    const int picture = std::stoi(name.substr(2, 2));
    EXPECT_TRUE(viewer_test::Near(shot.pixelColor(centre), ColourOf(picture)))
        << name << " shows " << shot.pixelColor(centre).name().toStdString();
  }

  Viewer* viewer = DoubleClick("m_07.jpg");
  ASSERT_TRUE(viewer) << "the double click opened no viewer";
  EXPECT_EQ(viewer_test::NameOf(viewer->GetCurrentItem()), "m_07.jpg");
  ASSERT_TRUE(Decoded(viewer));
  const QImage view = viewer->GetView()->grab().toImage();
  const SIZE shown = viewer->GetView()->GetZoomedSize();
  const QPoint middle(std::min<int>(view.width(), shown.cx) / 2,
                      std::min<int>(view.height(), shown.cy) / 2);
  EXPECT_TRUE(viewer_test::Near(view.pixelColor(middle), ColourOf(7)))
      << view.pixelColor(middle).name().toStdString();
}

}  // namespace
