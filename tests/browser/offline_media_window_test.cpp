// A catalogued removable disc browsed in the real browser window while it is in no drive:
// "Offline Media" lists it, its folder shows the thumbnails the catalog keeps, and opening
// a picture asks for the disc and reads it from the drive that holds that disc only. Discs
// are folders of JPEGs made by ImageMagick standing in drives of a drive list of the test's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "browser/drive_watcher.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "frames/viewer.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/photo_disc_commands.h"
#include "model/photo_disc_folder.h"
#include "model/photodisc/disc_folders_dialog.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

namespace {

using picora::test::DialogScript;
using picora::test::PumpUntil;
namespace fs = std::filesystem;

// Gives picture i a fixed colour, used both to make the file and to check what the window draws.
// For i = 5 it is red 185, green 455 + 60 = 515 % 256 = 3, blue 265 + 120 = 385 % 256 = 129.
// Neighbouring pictures differ by at least 37 in red, so a thumbnail drawn one place off can be
// told apart.
QRgb ColourOf(int i) {
  return qRgb((i * 37) % 256, (i * 91 + 60) % 256, (i * 53 + 120) % 256);
}

// Solid pictures p_000.jpg ... in one ImageMagick run.
void MakePictures(const fs::path& folder, int count) {
  fs::create_directories(folder);
  std::string command = "convert";
  for (int i = 0; i < count; ++i) {
    char colour[16];
    const QRgb c = ColourOf(i);
    // "#rrggbb" takes seven characters and a terminator, so the 16-byte buffer holds it.
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
    command += std::string(" -size 96x72 xc:'") + colour + "'";
  }
  // ImageMagick fills %03d with each image's place in the sequence, counted from 0, so the number
  // in a file name is the index given to ColourOf.
  command += " -quality 95 '" + (folder / "p_%03d.jpg").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Compares channel by channel, because JPEG coding and thumbnail scaling may shift a solid colour
// slightly.
bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Stands in for the picture viewer: it loads nothing itself and keeps the list and start index it
// is handed, for the test to read.
class RecordingViewer : public ui::FrameWnd, public ViewerWindow {
 public:
  explicit RecordingViewer(const WindowParts& parts) : parts_(parts) {}
  DataManager* GetDataManager() override { return parts_.dataManager; }
  app::COptions* GetOptions() override { return parts_.options; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  app::PhotoEditorList* GetPhotoEditors() override { return &editors; }
  void ShowInitial() override { show(); }
  int SyncToFolder(const std::string&) override { return 0; }
  void ToggleAutoAdvance() override {}
  bool OnIdle(LONG) override { return false; }
  bool SetItems(const CDirRefTable& list, int startIndex, bool, bool) override {
    items = list;
    start = startIndex;
    return true;
  }
  void SetPairedBrowser(BrowserWindow*) override {}
  WindowParts parts_;
  app::PhotoEditorList editors;
  CDirRefTable items;
  // Stays -1 until SetItems is called, so the test can tell a missing start index from the first
  // picture.
  int start = -1;
};

struct RecordingViewers : ViewerFactory {
  ViewerWindow* NewViewer(const WindowParts& parts) override {
    return last = new RecordingViewer(parts);
  }
  // A plain pointer to the newest viewer, null until the window asks for one; the test polls it to
  // see that opening has got that far.
  RecordingViewer* last = nullptr;
};

class OfflineMediaWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    // The lister captures this fixture, so TearDown has to take it out again before the fixture
    // goes. It returns the drives as they are at each call, which lets a test change discs midway.
    platform::SetDiscDriveLister([this] {
      ++listings;
      return drives;
    });
    previousViewers = ViewerFactorySlot();
    ViewerFactorySlot() = &viewers;
  }
  void TearDown() override {
    // The window closes first, while the viewer factory and drive lister it may use are still in
    // place.
    CloseWindow(browser);
    ViewerFactorySlot() = previousViewers;
    platform::SetDiscDriveLister(nullptr);
    BrowserWindowFixture::TearDown();
  }
  // Each disc gets the same label, "PHOTOS", so discs of the same layout differ only in root
  // folder and serial number.
  void Insert(const fs::path& root, DWORD serial) {
    drives.push_back({root.string(), {}, platform::DRIVE_CDROM, "PHOTOS", serial});
  }
  CFileListController* List() { return browser->GetFileListController(); }
  // True once each item on the first screen has a thumbnail. The range is half-open and cut to the
  // item count: with top index 0, 12 items a page and 30 items it is 0 to 12. It is filled in even
  // when a thumbnail is still missing.
  bool FirstScreenReady(std::pair<int, int>& range) {
    ui::ListCtrl* list = List()->GetListCtrl();
    const int count = List()->GetItemCount(true);
    if (!list || count == 0) return false;
    range.first = list->GetTopIndex();
    range.second = std::min(range.first + list->GetCountPerPage(), count);
    for (int i = range.first; i < range.second; ++i) {
      imaging::SharedDib* thumbnail = List()->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      // Only the thumbnail's presence matters here, so the reference obtained is given back at
      // once.
      thumbnail->Release();
    }
    return true;
  }

  std::vector<platform::DiscDrive> drives;
  int listings = 0;
  RecordingViewers viewers;
  ViewerFactory* previousViewers = nullptr;
  app::COptions options{"Software\\PicoraTest\\OfflineMedia"};
  app::CPicoraColorManager colors;
  // Declared after the options and colours it is given pointers to, so it is destroyed before
  // them.
  std::unique_ptr<CBrowser> browser;
};

TEST_F(OfflineMediaWindowTest, ADiscInNoDriveIsBrowsedFromTheCatalogAndAskedForWhenOpened) {
  const fs::path discs = picora::test::MakeTempDir("offline-media");
  const fs::path trip = discs / "trip", shelf = discs / "shelf", other = discs / "other";
  MakePictures(trip / "Beach", 30);
  MakePictures(other / "Beach", 30);  // another disc of the same layout
  Insert(trip, 0x1A2B3C4D);
  {
    // The script has to be in place before the command runs, since it answers the dialogs in the
    // order they open: first the disc's name, then its folders.
    DialogScript script;
    script.Then([](QWidget* d) {
      auto* name = dynamic_cast<CNameDiscDlg*>(d);
      ASSERT_TRUE(name);
      // This title becomes the first part of the disc's catalog paths, as in "Trip/Beach".
      name->SetDlgItemText(IDC_DISC_TITLE, "Trip");
      name->OnOK();
    });
    script.Then([](QWidget* d) {
      auto* folders = dynamic_cast<model::CSpecifyFoldersDlg*>(d);
      ASSERT_TRUE(folders);
      folders->OnOK();
    });
    PhotoDiscCommandContext context;
    context.hub = hub.get();
    ASSERT_TRUE(AddPhotoDiscFromDrive(context, {}, nullptr));
  }
  // The disc leaves its drive: its files are nowhere to be read.
  drives.clear();
  fs::rename(trip, shelf);

  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  options.GetFileListOptions().Access()->listStyle = 0;
  options.GetFileListOptions().Access()->showFolders = 1;  // the discs are folders
  options.GetFileListOptions().Access()->showAllFiles = 1;
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1280, 800);
  browser->ShowFirstTime();
  // The window's first browse, as the program makes it at start: a folder on disk (the
  // other disc's pictures, copied off it).
  fs::copy(other / "Beach", discs / "copied");
  browser->BrowsePath((discs / "copied").string());
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(false) == 30; }, 20000))
      << List()->GetItemCount(false);
  // Adding the disc and starting the window may have listed the drives; from here only browsing is
  // counted.
  listings = 0;
  // No window may ask for a disc while only browsing.
  auto guard = std::make_unique<DialogScript>();
  guard->Then(
      [](QWidget* d) { ADD_FAILURE() << "a dialog opened: " << d->windowTitle().toStdString(); });

  const DirEntryRefCountPtr offline = hub->LookupItem(kOfflineMediaPath);
  ASSERT_TRUE(offline && offline->IsFolder());
  browser->BrowseFolders({offline}, 0);
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 1; }, 20000))
      << List()->GetItemCount(true);
  EXPECT_EQ(List()->GetItem(0)->GetPath(), "Trip");

  browser->BrowseFolders({hub->LookupItem("Trip/Beach")}, 0);
  std::pair<int, int> range;
  ASSERT_TRUE(PumpUntil(
      [&] { return List()->GetItemCount(false) == 30 && FirstScreenReady(range); }, 30000))
      << List()->GetItemCount(false);
  QCoreApplication::processEvents();
  ui::ListCtrl* list = List()->GetListCtrl();
  const QImage shot = list->viewport()->grab().toImage();
  // Keeps the loop below from passing with next to nothing to check.
  ASSERT_GT(range.second - range.first, 5);
  for (int i = range.first; i < range.second; ++i) {
    const RECT r = list->GetItemRect(i, ui::LVIR_ICON);
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!shot.rect().contains(centre)) continue;
    const std::string name = List()->GetItem(i)->GetName();
    // "p_005.jpg" gives "005", hence picture 5, whatever order the list is in.
    const int picture = std::stoi(name.substr(2, 3));
    // The tolerance of 16 is below the red step of 37 between neighbours, so a neighbour's
    // thumbnail fails.
    EXPECT_TRUE(Near(shot.pixel(centre), ColourOf(picture), 16))
        << name << " shows " << std::hex << shot.pixel(centre);
  }
  // The guard's single step is still unused, so no dialog opened.
  EXPECT_EQ(guard->Left(), 1u);
  EXPECT_EQ(listings, 0) << "browsing went to the drives";

  // Opening a picture asks for the disc. The other disc goes in first and is no answer; then
  // the right one, announced by the drive watcher's media event.
  int index = -1;
  for (int i = 0; i < List()->GetItemCount(false); ++i)
    if (List()->GetItem(i)->GetName() == "p_005.jpg") index = i;
  ASSERT_GE(index, 0);
  // The guard goes before the next script starts, because a dialog is now expected.
  guard.reset();
  DialogScript script;
  bool asked = false;
  script.Then([&](QWidget* d) {
    asked = dynamic_cast<CInsertDiscDlg*>(d) != nullptr;
    Insert(other, 0x99990009);
    // The delay leaves the dialog time to react to the other disc. The dialog pointer is captured
    // by value, as the parameter is gone when the timer fires.
    QTimer::singleShot(400, [&, d] {
      EXPECT_TRUE(d->isVisible()) << "closed for another disc";
      // The files return before the drive is listed and the event posted, so whoever looks finds a
      // complete disc.
      fs::rename(shelf, trip);
      Insert(trip, 0x1A2B3C4D);
      auto record = std::make_unique<DriveChangeRecord>();
      record->eventCode = SHCNE_MEDIAINSERTED;
      record->path = trip.string();
      // The record travels with the message, so it outlives this callback.
      ui::PostOwned(browser->GetSafeHwnd(), WM_SHELL_DRIVE_CHANGE, 0, std::move(record));
    });
  });
  // Opened as the list's activation opens it.
  browser->ViewItems({List()->GetItem(index)}, 0, false, 0, true);
  ASSERT_TRUE(PumpUntil([&] { return viewers.last && !viewers.last->items.empty(); }, 20000));
  EXPECT_TRUE(asked);
  RecordingViewer* viewer = viewers.last;
  ASSERT_GE(viewer->start, 0);
  const DirEntryRefCountPtr opened = viewer->items[std::size_t(viewer->start)];
  EXPECT_EQ(opened->GetPath(), "Trip/Beach/p_005.jpg");
  std::string local;
  ASSERT_TRUE(opened->GetLocalPath(local, false, nullptr, 0));
  // Both discs hold a Beach/p_005.jpg of the same colour and the other disc is listed first, so
  // only the path shows which one was read.
  EXPECT_EQ(local, (trip / "Beach" / "p_005.jpg").string());
  browser->ReturnFromViewer(opened, false);
}

}  // namespace
