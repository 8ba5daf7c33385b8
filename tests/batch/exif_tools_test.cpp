// Adjust Time Stamp, Copy EXIF and Set EXIF through the real browser window (and the viewer,
// for time stamps) over a real catalog, on JPEGs made by ImageMagick and tagged by exiftool;
// what the tools wrote is read back by exiftool and stat, and from the catalog. Dates are
// checked under two zones: Europe/Berlin, whose offset changes in summer, and Asia/Taipei.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "batch/batch_tools.h"
#include "batch/copy_exif_tool.h"
#include "batch/copy_exif_wizard.h"
#include "batch/resize_wizard.h"
#include "batch/set_exif_tool.h"
#include "batch/set_exif_wizard.h"
#include "batch/time_stamp_tool.h"
#include "batch/time_stamp_wizard.h"
#include "batch_wizard_fixture.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "catalog/storage/db_datetime.h"
#include "filelist/file_list_controller.h"
#include "foundation/registry/reg_key.h"
#include "frames/batch_tools.h"
#include "frames/viewer.h"
#include "model/dir_entry.h"
#include "platform/datetime.h"
#include "plugins/image/image.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/date_time.h"
#include "viewer/viewer_batch_tools.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;
using batch_test::Shell;
using picora::test::PumpUntil;

std::string Exif(const fs::path& path, const std::string& tag) {
  return Shell("exiftool -s3 -" + tag + " '" + path.string() + "'");
}

std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The file's last-modified time as "YYYY-MM-DD hh:mm:ss" in UTC.
std::string ModifiedUtc(const fs::path& path) {
  return Shell("TZ=UTC stat -c %y " + Quote(path) + " | cut -c1-19");
}

void SetModifiedUtc(const fs::path& path, const std::string& when) {
  ASSERT_EQ(std::system(("TZ=UTC touch -d '" + when + "' " + Quote(path)).c_str()), 0);
}

// The local zone for one test; the C library reads TZ again.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old, had_ = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (had_)
      ::setenv("TZ", previous_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string previous_;
  bool had_ = false;
};

// A local wall-clock time as a file time (no zone applied).
FILETIME LocalTime(int y, int mo, int d, int h, int mi, int s = 0) {
  SYSTEMTIME t{};
  t.wYear = WORD(y), t.wMonth = WORD(mo), t.wDay = WORD(d);
  t.wHour = WORD(h), t.wMinute = WORD(mi), t.wSecond = WORD(s);
  FILETIME out{};
  platform::SystemTimeToFileTime(&t, &out);
  return out;
}

class ExifToolsTest : public batch_test::BatchWizardFixture {
 protected:
  ExifToolsTest() : BatchWizardFixture("Software\\PicoraTest\\ExifToolsWindow", "exif-tools") {}
  // A JPEG made by ImageMagick, tagged by exiftool with `tags`.
  fs::path Jpeg(const std::string& name, const std::string& tags = "", int seed = 1) {
    const fs::path path = folder / name;
    EXPECT_EQ(std::system(("convert -size 48x32 -seed " + std::to_string(seed) +
                           " plasma:fractal -quality 90 " + Quote(path))
                              .c_str()),
              0);
    if (!tags.empty()) {
      EXPECT_EQ(
          std::system(("exiftool -q -overwrite_original " + tags + " " + Quote(path)).c_str()), 0);
    }
    return path;
  }
  void OpenBrowser(int expected) {
    BatchWizardFixture::OpenBrowser(expected);
    if (HasFatalFailure()) return;
    // The scan has catalogued every file (their records hold what the files hold).
    ASSERT_TRUE(PumpUntil(
        [&] {
          auto* jobs = hub->GetBrowseAndScanManager();
          return !jobs || !jobs->HasActiveJobs();
        },
        30000));
  }
  DirEntryRefCountPtr Item(const fs::path& path) { return hub->GetItem(path.string()); }
  void Store(const std::vector<std::pair<const char*, DWORD>>& values) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    for (const auto& [name, value] : values) key.SetDWORD(name, value);
  }
  void StoreChosenTime(const FILETIME& time) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    const std::uint64_t value = time.Value();
    key.SetBinary("BatchTimeStampSavedFileTime", reinterpret_cast<const BYTE*>(&value), 8);
  }
  // Answers Yes to the read-only question (and OK to any other box).
  void AnswerYes() {
    ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return (r.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
    });
  }

  // Runs the wizard of `command` over `window`: `act` works the pages before the progress page
  // (called on each tick with the active page's index; it returns true once it has moved the
  // wizard on); then Finish is pressed when the run is over. Answers the finish page's lines.
  std::string RunWizard(UINT command, const std::function<batch::CWizardSheet*()>& running,
                        int progressIndex,
                        const std::function<void(batch::CWizardSheet&, int)>& act,
                        QWidget* window = nullptr) {
    bool finished = false;
    std::string lines;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      batch::CWizardSheet* sheet = running();
      if (!sheet || !sheet->isVisible() || finished) return;
      const int active = sheet->GetActiveIndex();
      if (active < progressIndex) {
        if (act) act(*sheet, active);
        return;
      }
      QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
      if (!finish || !finish->isEnabled() || !finish->isVisible()) return;
      if (active == progressIndex + 1)
        if (auto* last = sheet->GetPage(active)) lines = last->GetDlgItemText(4251);
      finished = true;
      sheet->PressButton(ui::PSBTN_FINISH);
    });
    driver.start();
    EXPECT_TRUE(ui::ExecuteCommand(window ? window : QApplication::focusWidget(), command));
    return lines;
  }
  std::string RunTimeStamp(const std::function<void(batch::CWizardSheet&, int)>& act = nullptr,
                           QWidget* window = nullptr, UINT command = TOOLS_CHANGETIMESTAMP) {
    return RunWizard(command, batch::RunningTimeStampSheet, 2, act, window);
  }
};

// ---------------------------------------------------------------- time stamps

// The EXIF date takes each file's modified time in local time, with the offset in force at
// that date: a July and a January time in Berlin differ by the summer hour, in Taipei not.
TEST_F(ExifToolsTest, TimeStampCopiesTheModifiedTimeIntoTheExifDateWithThatDatesOffset) {
  struct Case {
    const char* zone;
    const char* july;
    const char* january;
  };
  for (const Case& c : {Case{"Europe/Berlin", "2024:07:15 12:00:00", "2024:01:15 11:00:00"},
                        Case{"Asia/Taipei", "2024:07:15 18:00:00", "2024:01:15 18:00:00"}}) {
    SCOPED_TRACE(c.zone);
    ZoneScope zone(c.zone);
    folder = folder.parent_path() / (c.zone[0] == 'E' ? "Berlin" : "Taipei");
    fs::create_directories(folder);
    const fs::path july = Jpeg("july.jpg", "-DateTimeOriginal='2001:01:01 00:00:00'");
    const fs::path january = Jpeg("january.jpg", "-DateTimeOriginal='2001:01:01 00:00:00'", 2);
    SetModifiedUtc(july, "2024-07-15 10:00:00");
    SetModifiedUtc(january, "2024-01-15 10:00:00");
    if (browser) CloseWindow(browser);
    OpenBrowser(2);
    Store({{"BatchTimeStampSource", batch::kStampExif},
           {"BatchTimeStampDestination", batch::kModeSync},
           {"BatchTimeStampSyncTo", batch::kSyncModified},
           {"BatchTimeStampSkipOptions", 1}});
    SelectAll();
    EXPECT_EQ(
        RunTimeStamp([](batch::CWizardSheet& sheet, int) { sheet.PressButton(ui::PSBTN_NEXT); }),
        "");
    EXPECT_EQ(Exif(july, "DateTimeOriginal"), c.july);
    EXPECT_EQ(Exif(january, "DateTimeOriginal"), c.january);
    // The catalog's record holds the same local date.
    catalog::DBDateTime held;
    ASSERT_TRUE(Item(july)->GetExifTime(held, 1));
    SYSTEMTIME t = held.ToSystemTime();
    EXPECT_EQ(t.wHour, c.zone[0] == 'E' ? 12 : 18);
  }
}

// Shift by hours, chosen on the pages: 10:00 UTC three hours back is 07:00 UTC.
TEST_F(ExifToolsTest, TimeStampShiftsTheModifiedTimeBackByHoursChosenOnThePages) {
  ZoneScope zone("Europe/Berlin");
  const fs::path a = Jpeg("a.jpg");
  const fs::path b = Jpeg("b.jpg", "", 2);
  SetModifiedUtc(a, "2024-07-15 10:00:00");
  SetModifiedUtc(b, "2023-12-24 23:30:00");
  OpenBrowser(2);
  SelectAll();
  using D = batch::CTimeStampDestinationDialog;
  int step = 0;
  const std::string lines = RunTimeStamp([&](batch::CWizardSheet& sheet, int page) {
    if (page == 0 && step == 0) {
      auto* source = dynamic_cast<batch::CTimeStampSourceDialog*>(sheet.GetPage(0));
      ASSERT_TRUE(source && source->SourceTab());
      source->SourceTab()->CheckDlgButton(batch::CTimeStampSourceTabDialog::kModifiedRadio, 1);
      step = 1;
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (page == 1 && step == 1) {
      ui::PropertyPage* dest = sheet.GetPage(1);
      for (UINT id : {D::kSyncRadio, D::kChosenRadio, D::kSpreadRadio}) dest->CheckDlgButton(id, 0);
      dest->CheckDlgButton(D::kShiftRadio, 1);
      dest->CheckDlgButton(D::kForwardRadio, 0);
      dest->CheckDlgButton(D::kBackwardRadio, 1);
      dest->SetDlgItemText(D::kHoursEdit, "3");
      step = 2;
      sheet.PressButton(ui::PSBTN_NEXT);
    }
  });
  EXPECT_EQ(lines, "");
  EXPECT_EQ(ModifiedUtc(a), "2024-07-15 07:00:00");
  EXPECT_EQ(ModifiedUtc(b), "2023-12-24 20:30:00");
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  EXPECT_EQ(key.GetDWORD("BatchTimeStampDestination", 9), DWORD(batch::kModeShift));
  EXPECT_EQ(key.GetDWORD("BatchTimeStampHours", 9), 3u);
}

// A new start for the earliest file: the others keep their distance. The earliest file is
// read-only; it still counts for the start once the user agreed to change it, and it is
// read-only again afterwards. A file without an EXIF date says so and stays as it was.
TEST_F(ExifToolsTest, TimeStampSpreadsFromTheEarliestFileCountingAReadOnlyOne) {
  ZoneScope zone("Asia/Taipei");
  const fs::path early = Jpeg("early.jpg", "-DateTimeOriginal='2024:05:01 09:00:00'");
  const fs::path middle = Jpeg("middle.jpg", "-DateTimeOriginal='2024:05:01 09:30:00'", 2);
  const fs::path late = Jpeg("late.jpg", "-DateTimeOriginal='2024:05:01 11:00:00'", 3);
  const fs::path none = Jpeg("none.jpg", "", 4);
  ASSERT_EQ(::chmod(early.c_str(), 0444), 0);
  OpenBrowser(4);
  Store({{"BatchTimeStampSource", batch::kStampExif},
         {"BatchTimeStampDestination", batch::kModeSpread},
         {"BatchTimeStampSkipOptions", 1}});
  StoreChosenTime(LocalTime(2024, 6, 2, 14, 0));
  AnswerYes();
  SelectAll();
  const std::string lines =
      RunTimeStamp([](batch::CWizardSheet& sheet, int) { sheet.PressButton(ui::PSBTN_NEXT); });
  EXPECT_EQ(lines, "none.jpg : " + resources::LoadString(4084) + "\n");
  EXPECT_EQ(Exif(early, "DateTimeOriginal"), "2024:06:02 14:00:00");
  EXPECT_EQ(Exif(middle, "DateTimeOriginal"), "2024:06:02 14:30:00");
  EXPECT_EQ(Exif(late, "DateTimeOriginal"), "2024:06:02 16:00:00");
  EXPECT_EQ(Exif(none, "DateTimeOriginal"), "");
  struct stat info {};
  ASSERT_EQ(::stat(early.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u) << "read-only again";
  ::chmod(early.c_str(), 0644);
}

// Refusing to change read-only files changes nothing and closes the wizard.
TEST_F(ExifToolsTest, TimeStampDeclinedForReadOnlyFilesChangesNothing) {
  const fs::path a = Jpeg("a.jpg");
  const fs::path b = Jpeg("b.jpg", "", 2);
  SetModifiedUtc(a, "2024-07-15 10:00:00");
  SetModifiedUtc(b, "2024-07-15 10:00:00");
  ASSERT_EQ(::chmod(b.c_str(), 0444), 0);
  OpenBrowser(2);
  Store({{"BatchTimeStampSource", batch::kStampModified},
         {"BatchTimeStampDestination", batch::kModeShift},
         {"BatchTimeStampHours", 5},
         {"BatchTimeStampSkipOptions", 1}});
  SelectAll();
  bool closed = false;
  QTimer driver;
  driver.setInterval(10);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (batch::CWizardSheet* sheet = batch::RunningTimeStampSheet();
        sheet && sheet->isVisible() && sheet->GetActiveIndex() == 0)
      sheet->PressButton(ui::PSBTN_NEXT);
  });
  driver.start();
  EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_CHANGETIMESTAMP));
  closed = batch::RunningTimeStampSheet() == nullptr;
  EXPECT_TRUE(closed);
  EXPECT_EQ(ModifiedUtc(a), "2024-07-15 10:00:00");
  EXPECT_EQ(ModifiedUtc(b), "2024-07-15 10:00:00");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), resources::LoadString(4081));
  ::chmod(b.c_str(), 0644);
}

// From the viewer: the shown picture's file is an hour later.
TEST_F(ExifToolsTest, TimeStampFromTheViewerChangesTheShownPicture) {
  const fs::path path = Jpeg("v.jpg");
  SetModifiedUtc(path, "2024-03-01 08:00:00");
  OpenBrowser(1);
  Store({{"BatchTimeStampSource", batch::kStampModified},
         {"BatchTimeStampDestination", batch::kModeShift},
         {"BatchTimeStampDirection", 0},
         {"BatchTimeStampHours", 1},
         {"BatchTimeStampSkipOptions", 1}});
  auto viewer =
      std::make_unique<Viewer>(WindowParts{hub.get(), nullptr, &options, &colors, nullptr});
  ASSERT_TRUE(viewer->LoadFrame());
  viewer->resize(800, 600);
  viewer->show();
  ViewerOpenRequest request;
  request.files = {path.string()};
  ASSERT_TRUE(viewer->OpenFiles(request));
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer.get()));
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetCurrentImage() != nullptr; }));
  ui::CmdUI state(VIEWER_TOOLS_CHANGETIMESTAMP);
  state.DoUpdate(viewer.get());
  ASSERT_TRUE(state.IsEnabled());
  EXPECT_EQ(RunTimeStamp([](batch::CWizardSheet& sheet, int) { sheet.PressButton(ui::PSBTN_NEXT); },
                         viewer.get(), VIEWER_TOOLS_CHANGETIMESTAMP),
            "");
  EXPECT_EQ(ModifiedUtc(path), "2024-03-01 09:00:00");
  viewer->StopSlideShow();
  viewer->ClearItems();
  viewer->hide();
}

// ---------------------------------------------------------------- copy EXIF

// Drives the Copy EXIF wizard: direction, the two fields chosen on the fields page, then
// replace or append.
std::function<void(batch::CWizardSheet&, int)> CopyPages(bool fromExif, int source, int destination,
                                                         bool append, int& step) {
  return [=, &step](batch::CWizardSheet& sheet, int page) {
    using S = batch::CCopyExifStartDialog;
    using F = batch::CCopyExifFieldsDialog;
    if (page == 0 && step == 0) {
      sheet.GetPage(0)->CheckDlgButton(S::kFromExifRadio, fromExif);
      sheet.GetPage(0)->CheckDlgButton(S::kToExifRadio, !fromExif);
      step = 1;
      sheet.PressButton(ui::PSBTN_NEXT);
    } else if (page == 1 && step == 1) {
      auto* fields = dynamic_cast<F*>(sheet.GetPage(1));
      ASSERT_TRUE(fields);
      ASSERT_TRUE(fields->SelectSource(source));
      ASSERT_TRUE(fields->SelectDestination(destination));
      fields->CheckDlgButton(F::kAppendRadio, append);
      fields->CheckDlgButton(F::kReplaceRadio, !append);
      step = 2;
      sheet.PressButton(ui::PSBTN_NEXT);
    }
  };
}

TEST_F(ExifToolsTest, CopyExifArtistIntoTheCatalogAuthor) {
  const fs::path a = Jpeg("a.jpg", "-Artist='Ann Lee'");
  const fs::path b = Jpeg("b.jpg", "-Artist='Bo Chen'", 2);
  const fs::path bare = Jpeg("bare.jpg", "", 3);
  OpenBrowser(3);
  SelectAll();
  int step = 0;
  const std::string lines = RunWizard(DATABASE_COPYEXIF, batch::RunningCopyExifSheet, 2,
                                      CopyPages(true, 35014, 1191, false, step));
  EXPECT_EQ(lines, "bare.jpg : " + resources::LoadString(4196) + "\n");
  EXPECT_EQ(Item(a)->GetAuthor(), "Ann Lee");
  EXPECT_EQ(Item(b)->GetAuthor(), "Bo Chen");
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  EXPECT_EQ(key.GetDWORD("BatchCopyExifSrcFieldNameId", 0), 35014u);
  EXPECT_EQ(key.GetDWORD("BatchCopyExifDstFieldNameId", 0), 1191u);
}

// A comment's words are appended to the keywords the item has: each once, new ones join the
// master list.
TEST_F(ExifToolsTest, CopyExifAppendsWordsToTheKeywords) {
  const fs::path a = Jpeg("a.jpg", "-UserComment='red, blue;red'");
  OpenBrowser(1);
  ASSERT_TRUE(Item(a)->SetKeywords({"green"}));
  SelectAll();
  int step = 0;
  EXPECT_EQ(RunWizard(DATABASE_COPYEXIF, batch::RunningCopyExifSheet, 2,
                      CopyPages(true, 35043, 1193, true, step)),
            "");
  EXPECT_EQ(Item(a)->GetKeywords(), (std::vector<std::string>{"green", "red", "blue"}));
}

// Catalog texts into EXIF fields of the file: the caption as the image description, notes
// of several lines (bare line feeds or carriage return and line feed) as one line, every
// character kept.
TEST_F(ExifToolsTest, CopyExifCatalogTextsIntoTheFile) {
  const fs::path a = Jpeg("a.jpg", "-Make=Zav");
  const fs::path lf = Jpeg("lf.jpg", "-Make=Zav", 2);
  const fs::path crlf = Jpeg("crlf.jpg", "-Make=Zav", 3);
  OpenBrowser(3);
  ASSERT_TRUE(Item(a)->SetCaption("Harbour at dusk"));
  SelectAll();
  int step = 0;
  EXPECT_EQ(RunWizard(DATABASE_COPYEXIF, batch::RunningCopyExifSheet, 2,
                      CopyPages(false, 1189, 35005, false, step)),
            "");
  EXPECT_EQ(Exif(a, "ImageDescription"), "Harbour at dusk");

  ASSERT_TRUE(Item(lf)->SetNotes("first\nsecond\nthird"));
  ASSERT_TRUE(Item(crlf)->SetNotes("one\r\ntwo\r\n\r\nthree"));
  // The offscreen platform has no window manager to hand the activation back to the browser
  // once the wizard closed; the user's click on it is done here.
  ASSERT_TRUE(picora::test::ActivateWindowOf(browser.get()));
  ASSERT_TRUE(PumpUntil([] { return QApplication::focusWidget() != nullptr; }, 30000));
  step = 0;
  EXPECT_EQ(RunWizard(DATABASE_COPYEXIF, batch::RunningCopyExifSheet, 2,
                      CopyPages(false, 1190, 35014, false, step)),
            "");
  EXPECT_EQ(Exif(lf, "Artist"), "first second third");
  EXPECT_EQ(Exif(crlf, "Artist"), "one two three");
  EXPECT_EQ(Exif(a, "Make"), "Zav") << "other fields keep their values";
}

TEST(CopyExifRules, NotesAndKeywordsAreSplitAsWritten) {
  EXPECT_EQ(batch::BatchToolCopyExif::JoinNoteLines("a\nbc\nd"), "a bc d");
  EXPECT_EQ(batch::BatchToolCopyExif::JoinNoteLines("a\r\nbc\r\n\r\nd\r\n"), "a bc d");
  EXPECT_EQ(batch::BatchToolCopyExif::JoinNoteLines("only"), "only");
  EXPECT_EQ(batch::BatchToolCopyExif::SplitKeywords("red, blue;red  green"),
            (std::vector<std::string>{"red", "blue", "green"}));
  // Catalog date as source offers the EXIF dates and the EXIF texts.
  EXPECT_EQ(batch::BatchToolCopyExif::DestinationFields(1188).size(), 9u);
  int group = -5, code = -5;
  EXPECT_FALSE(batch::BatchToolCopyExif::MapFieldId(4242, group, code));
  EXPECT_EQ(group, -5);
  EXPECT_TRUE(batch::BatchToolCopyExif::MapFieldId(35014, group, code));
  EXPECT_EQ(group * 100 + code, 847);
}

// ---------------------------------------------------------------- set EXIF

TEST(SetExifRules, NumbersMustBeWholeNumbersOfAnExifLong) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t value;
  };
  for (const Case& c :
       {Case{"640", true, 640}, Case{" 12 ", true, 12}, Case{"4294967295", true, 4294967295u},
        Case{"4294967296", false, 0}, Case{"12x", false, 0}, Case{"-3", false, 0},
        Case{"", false, 0}, Case{"1.5", false, 0}}) {
    std::uint32_t value = 0;
    EXPECT_EQ(batch::BatchToolSetExif::ParseNumber(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

class SetExifTest : public ExifToolsTest {
 protected:
  // Works the values page once with `fill`, then Next.
  std::string RunSetExif(const std::function<void(batch::CSetExifValuesDialog&)>& fill) {
    bool done = false;
    return RunWizard(TOOLS_SETEXIF, batch::RunningSetExifSheet, 1,
                     [&](batch::CWizardSheet& sheet, int page) {
                       if (page != 0 || done) return;
                       auto* values = dynamic_cast<batch::CSetExifValuesDialog*>(sheet.GetPage(0));
                       ASSERT_TRUE(values);
                       done = true;
                       fill(*values);
                       sheet.PressButton(ui::PSBTN_NEXT);
                     });
  }
};

// Artist and the date taken for twenty files, one of them corrupt: the corrupt one gets a
// line for each field, the others take both values and keep their pixels.
// Heavy: twenty files, each written and read back by exiftool.
TEST_F(SetExifTest, HeavySetsArtistAndDateTakenOfManyFilesAndReportsTheCorruptOne) {
  std::vector<fs::path> files;
  for (int i = 0; i < 19; ++i)
    files.push_back(Jpeg("p" + std::to_string(10 + i) + ".jpg",
                         "-Artist=Old -DateTimeOriginal='2020:01:01 10:00:00'", i + 1));
  const fs::path broken = folder / "p99.jpg";
  // A corrupt JPEG: a comment segment right after the start marker claims a length of 0. The
  // decoder skips it and shows the picture, so the tool takes the file, but the metadata
  // writer cannot walk its segments. (A file cut short before its frame header is no picture
  // at all and never reaches the tool.)
  {
    std::ifstream in(files[0], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2u);
    bytes.insert(2, std::string("\xFF\xFE\x00\x00", 4));
    std::ofstream(broken, std::ios::binary) << bytes;
  }
  std::vector<std::string> pixels;
  for (const fs::path& file : files)
    pixels.push_back(Shell("djpeg -pnm " + Quote(file) + " | md5sum"));
  OpenBrowser(20);
  AnswerYes();
  SelectAll();
  const std::string lines = RunSetExif([](batch::CSetExifValuesDialog& page) {
    // The corrupt file holds neither value: both fields show the multiple-values mark, and
    // taking the focus asks to replace them.
    page.OnFieldFocus(8);
    page.OnFieldFocus(1);
    page.SetDlgItemText(4341, "Mei Lin");
    SYSTEMTIME when{};
    when.wYear = 2023, when.wMonth = 8, when.wDay = 9, when.wHour = 7, when.wMinute = 6,
    when.wSecond = 5;
    auto* picker = dynamic_cast<ui::DateTimeCtrl*>(page.GetDlgItem(4348));
    ASSERT_TRUE(picker);
    picker->SetTime(&when);
  });
  const std::string line = "p99.jpg : " + resources::LoadString(4197) + "\n";
  EXPECT_EQ(lines, line + line) << "one line for each field not written";
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    EXPECT_EQ(Exif(files[i], "Artist"), "Mei Lin");
    EXPECT_EQ(Exif(files[i], "DateTimeOriginal"), "2023:08:09 07:06:05");
    EXPECT_EQ(Shell("djpeg -pnm " + Quote(files[i]) + " | md5sum"), pixels[i]);
  }
}

// Different artists show the multiple-values mark; focusing the box asks, and Yes lets the
// typed text go to both. A number that does not parse keeps the user on the page.
TEST_F(SetExifTest, MultipleValuesAreAskedAboutAndBadNumbersRefused) {
  const fs::path a = Jpeg("a.jpg", "-Artist=Ann -Copyright=Zav");
  const fs::path b = Jpeg("b.jpg", "-Artist=Bo -Copyright=Zav", 2);
  OpenBrowser(2);
  AnswerYes();
  SelectAll();
  bool refused = false;
  const std::string lines = RunSetExif([&](batch::CSetExifValuesDialog& page) {
    EXPECT_EQ(page.GetDlgItemText(4341), resources::LoadString(4206));
    EXPECT_TRUE(page.GetDlgItem(4341)->font().italic());
    EXPECT_EQ(page.GetDlgItemText(4342), "Zav");
    page.OnFieldFocus(8);
    EXPECT_EQ(page.GetDlgItemText(4341), "");
    page.SetDlgItemText(4341, "Both");
    page.SetDlgItemText(4335, "12x");
    ui::PropertySheet* sheet = page.GetSheet();
    sheet->PressButton(ui::PSBTN_NEXT);
    refused = sheet->GetActiveIndex() == 0;
    EXPECT_EQ(boxes.back(), "「像素 X 尺寸」必須是 0 到 4294967295 之間的整數。");
    EXPECT_EQ(Exif(a, "Artist"), "Ann") << "nothing written yet";
    page.SetDlgItemText(4335, "");
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(lines, "");
  EXPECT_EQ(Exif(a, "Artist"), "Both");
  EXPECT_EQ(Exif(b, "Artist"), "Both");
  EXPECT_EQ(Exif(a, "Copyright"), "Zav");
}

}  // namespace
