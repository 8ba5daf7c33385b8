// The layouts a data disc carries beside the user's files, made by the Create Disc wizard from
// the real browser window over a real catalog, recorded to libburn pseudo-drives and read back
// with osirrox: the HTML album with its autorun start opens in any reader and names every
// picture exactly; the catalogue disc, added as a photo disc, brings its own records; the MPV
// disc's manifest is well-formed and names only files the disc holds; and a Cancel in the
// conversion window ends the build, back on the media page, leaving no conversion behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "burn_wizard_fixture.h"
#include "disc/wizard/burn_pages.h"
#include "disc/wizard/transcoding_progress_dlg.h"
#include "model/database_session.h"
#include "model/photo_disc_folder.h"
#include "platform/disc_drives.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"

namespace {

using namespace burn_test;
using disc::CBurnSelTypePage;
using disc::CBurnSlideshowPage;
using disc_test::RunTool;

constexpr const char* kPython = "/usr/bin/python3";

// Names that break an album written without escaping, in every kind of text it holds.
std::vector<std::string> AwkwardNames(int count) {
  static const char* const patterns[] = {"Ann \"A\" %02d.jpg",   "it's %02d.jpg",
                                         "a<b>c %02d.jpg",       "R&D %02d.jpg",
                                         "back\\slash %02d.jpg", "旅行 %02d.jpg"};
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, patterns[i % 6], i);
    names.push_back(name);
  }
  return names;
}

QSize ImageSize(const fs::path& path, QByteArray* format = nullptr) {
  QImageReader reader(QString::fromStdString(path.string()));
  if (format) *format = reader.format();
  return reader.size();
}

// The temporary folder of the process while the object lives: `path`, empty at first.
struct ScopedTempFolder {
  explicit ScopedTempFolder(fs::path folder) : path(std::move(folder)) {
    fs::create_directories(path);
    if (const char* value = std::getenv("TMPDIR")) previous = value;
    ::setenv("TMPDIR", path.c_str(), 1);
  }
  ~ScopedTempFolder() {
    if (previous.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", previous.c_str(), 1);
  }
  // The folders the conversions made there and left.
  std::vector<std::string> Conversions() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(path))
      if (entry.path().filename().string().rfind("picora-transcode-", 0) == 0)
        left.push_back(entry.path().string());
    return left;
  }
  fs::path path;
  std::string previous;
};

class DiscLayoutsTest : public BurnWizardFixture {
 protected:
  // Pictures of `width` x `height` under `names` in `folder`, each of bytes of its own.
  void MakeSizedPictures(const fs::path& folder, const std::vector<std::string>& names, int width,
                         int height) {
    fs::create_directories(folder);
    const fs::path base = dir / "sized.jpg";
    int status = -1;
    RunTool({"convert", "-size", std::to_string(width) + "x" + std::to_string(height),
             "gradient:#204080-#e0c040", base.string()},
            &status);
    ASSERT_EQ(status, 0);
    const std::string bytes = picora::test::ReadFile(base);
    for (std::size_t i = 0; i < names.size(); ++i)
      picora::test::WriteFile(folder / names[i], bytes + disc_test::Bytes(100 + i, unsigned(i)));
  }

  // The steps from the options page on: `options` sets the options page's controls, `atSlides`
  // the slide-show page's (when the album brings it), then the media page with `label`, the
  // summary and the finish page.
  void LayoutSteps(WizardDriver& driver, std::function<void(CBurnWizardSheet&)> options,
                   std::function<void(CBurnWizardSheet&)> atSlides, int* result) {
    driver.Then(OnPage(disc::IDD_BURN_WELCOME));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
    driver.Then(Do(options));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    if (atSlides) {
      driver.Then(OnPage(disc::IDD_BURN_SLIDESHOW));
      driver.Then(Do(atSlides));
      driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    }
    driver.Then(OnPage(disc::IDD_BURN_MEDIA));
    driver.Then([](CBurnWizardSheet& s) { return ButtonEnabled(s, ui::ID_WIZNEXT); });
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_FINISH));
    driver.Then(Do([result](CBurnWizardSheet& s) { *result = s.FinishPage().result; }));
    driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  }

  // The disc read back into "back".
  fs::path ReadBack() {
    const fs::path back = dir / "back";
    fs::remove_all(back);
    fs::create_directories(back);
    EXPECT_TRUE(disc_test::Extract(discFile, back));
    return back;
  }
};

// The variables of an album's data.js, as a browser's script engine sees them.
QJsonObject RunAlbumData(const fs::path& data) {
  const std::string reader =
      "const vm = require('vm'); const fs = require('fs');"
      "const c = {}; vm.runInNewContext(fs.readFileSync(process.argv[1], 'latin1'), c);"
      "process.stdout.write(JSON.stringify({rows: c.rows, thumbDB: c.thumbDB,"
      " imageDB: c.imageDB}));";
  int status = -1;
  const std::string out = RunTool({"node", "-e", reader, data.string()}, &status);
  EXPECT_EQ(status, 0);
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

// html5lib's parse errors of each page, one line per error ("file: error").
std::string HtmlErrors(const std::vector<fs::path>& pages) {
  const char* script = R"(
import html5lib, sys
for name in sys.argv[1:]:
    parser = html5lib.HTMLParser(strict=False)
    parser.parse(open(name, 'rb').read())
    for error in parser.errors:
        print(name + ': ' + str(error))
)";
  std::vector<std::string> argv = {kPython, "-c", script};
  for (const fs::path& page : pages) argv.push_back(page.string());
  int status = -1;
  const std::string out = RunTool(argv, &status);
  return status == 0 ? out : "html5lib failed";
}

TEST_F(DiscLayoutsTest, AnAlbumOfThirtyAwkwardNamesOpensAndNamesEachPictureExactly) {
  const fs::path trip = dir / "Trip";
  const std::vector<std::string> names = AwkwardNames(30);
  MakeSizedPictures(trip / "Day 1", names, 320, 240);
  OpenBrowser(trip, 1);
  Select({"Day 1"});
  WizardDriver driver;
  int result = -1;
  LayoutSteps(
      driver,
      [](CBurnWizardSheet& s) {
        s.TabPage().typePage.CheckDlgButton(CBurnSelTypePage::kAlbumCheck, 1);
      },
      [](CBurnWizardSheet& s) {
        // Reduced copies of at most 160 x 120.
        CBurnSlideshowPage& page = s.SlideshowPage();
        page.CheckDlgButton(CBurnSlideshowPage::kReduceCheck, 1);
        auto* sizes = page.GetDlgItem<ui::ComboBox>(CBurnSlideshowPage::kSizeCombo);
        sizes->SetCurSel(sizes->GetCount() - 1);
        page.SetDlgItemText(CBurnSlideshowPage::kWidthEdit, "160");
        page.SetDlgItemText(CBurnSlideshowPage::kHeightEdit, "120");
        page.UpdateData(true);
      },
      &result);
  ASSERT_TRUE(RunCreateDisc(driver)) << driver.Left() << " steps left";
  ASSERT_EQ(result, 0);
  const fs::path back = ReadBack();

  EXPECT_EQ(picora::test::ReadFile(back / "Autorun.inf"),
            "[autorun]\r\nOPEN=ShellExe.exe \"Slide show\\index.htm\"");
  EXPECT_EQ(picora::test::ReadFile(back / "ShellExe.exe").substr(0, 2), "MZ");
  const fs::path album = back / "Slide show";
  EXPECT_EQ(
      HtmlErrors({album / "index.htm", album / "Data" / "thumbs.htm", album / "Data" / "page.htm"}),
      "");

  // Every picture once, under its exact name, in the album's own reduced copy and thumbnail.
  const QJsonObject data = RunAlbumData(album / "Data" / "data.js");
  EXPECT_EQ(data["rows"].toString(), "30");
  std::multiset<std::string> images, thumbs, expectedImages, expectedThumbs;
  for (const auto& value : data["imageDB"].toArray()) images.insert(value.toString().toStdString());
  for (const auto& value : data["thumbDB"].toArray()) thumbs.insert(value.toString().toStdString());
  for (const std::string& name : names) {
    expectedImages.insert("../" + name);
    expectedThumbs.insert("../Thumb_" + name);
  }
  EXPECT_EQ(images, expectedImages);
  EXPECT_EQ(thumbs, expectedThumbs);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    QByteArray format;
    EXPECT_EQ(ImageSize(album / name, &format), QSize(160, 120));
    EXPECT_EQ(format, "jpeg");
    EXPECT_EQ(ImageSize(album / ("Thumb_" + name), &format), QSize(100, 75));
    EXPECT_EQ(format, "jpeg");
    // The user's own files lie unchanged in "Data".
    EXPECT_EQ(ImageSize(back / "Data" / "Day 1" / name), QSize(320, 240));
  }
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
}

TEST_F(DiscLayoutsTest, ACatalogueDiscAddedAsAPhotoDiscBringsItsOwnRecords) {
  const fs::path trip = dir / "Trip";
  MakePictures(trip / "Day 1", 18, "a");
  MakePictures(trip / "Day 2", 12, "b");
  OpenBrowser(trip, 2);
  Select({"Day 1", "Day 2"});
  // The recorded disc is mounted where the photo-disc add looks for it.
  const fs::path mounted = dir / "mounted";
  std::mutex lock;
  bool extracted = false;
  platform::SetDiscDriveLister([&]() -> std::vector<platform::DiscDrive> {
    std::lock_guard guard(lock);
    if (!extracted && fs::exists(discFile) && fs::file_size(discFile) > 0) {
      fs::remove_all(mounted);
      fs::create_directories(mounted);
      extracted = disc_test::Extract(discFile, mounted);
    }
    if (!extracted) return {};
    return {{mounted.string(), discFile.string(), platform::DRIVE_CDROM, "TRIP", 0}};
  });
  WizardDriver driver;
  int result = -1;
  LayoutSteps(
      driver,
      [](CBurnWizardSheet& s) {
        auto& type = s.TabPage().typePage;
        type.CheckDlgButton(CBurnSelTypePage::kCatalogCheck, 1);
        type.CheckDlgButton(CBurnSelTypePage::kPhotoDiscCheck, 1);
      },
      {}, &result);
  ASSERT_TRUE(RunCreateDisc(driver)) << driver.Left() << " steps left";
  EXPECT_EQ(result, 0);
  // The disc holds its catalogue beside the pictures in "Data".
  EXPECT_TRUE(fs::exists(mounted / "Catalog" / "70"));
  EXPECT_EQ(disc_test::ReadTree(mounted / "Data").size(), 30u);
  // Its own catalogue was imported: the add did not ask which folders to scan.
  EXPECT_NE(std::find(driver.answered.begin(), driver.answered.end(), "name"),
            driver.answered.end());
  EXPECT_EQ(std::find(driver.answered.begin(), driver.answered.end(), "folders"),
            driver.answered.end())
      << "the disc's catalogue was not imported";
  CDatabaseSession& db = *hub->GetDatabase();
  std::vector<std::string> discs, ids;
  ASSERT_TRUE(db.ListFolderRoots(kPhotoDiscRootType, discs, &ids, nullptr));
  ASSERT_EQ(discs.size(), 1u);
  std::vector<catalog::CDBFolderRootRec> roots;
  ASSERT_TRUE(db.GetFolderRootList(roots));
  std::int64_t rootId = 0;
  for (const catalog::CDBFolderRootRec& root : roots)
    if (root.rootType == kPhotoDiscRootType) rootId = root.id;
  int assets = 0;
  for (const char* folder : {"\\Data\\Day 1", "\\Data\\Day 2"}) {
    std::int64_t folderId = 0;
    ASSERT_TRUE(db.GetFolderIDByPath(rootId, folder, folderId, false, false)) << folder;
    foundation::CollectionClass<catalog::CDBAssetRec> records;
    ASSERT_TRUE(db.GetFolderAssetRecords(folderId, records));
    for (catalog::CDBAssetRec* r = records.GetFirst(); r; r = records.GetNext())
      if (r->fileTypeId != 1) ++assets;
  }
  EXPECT_EQ(assets, 30);
}

TEST_F(DiscLayoutsTest, AnMpvDiscListsOnlyWhatItHoldsUnderIdsOfTheirOwn) {
  const fs::path media = dir / "Media";
  MakeSizedPictures(media / "Stills", {"one.jpg", "two & <three>.jpg"}, 200, 150);
  int status = -1;
  RunTool({"convert", "-size", "64x48", "xc:#a04020", (media / "Stills" / "scan.tif").string()},
          &status);
  ASSERT_EQ(status, 0);
  RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.5", "-y",
           (media / "song.mp3").string()},
          &status);
  ASSERT_EQ(status, 0);
  ScopedTempFolder temp(dir / "tmp");
  OpenBrowser(media, 2);
  Select({"Stills", "song.mp3"});
  WizardDriver driver;
  int result = -1;
  LayoutSteps(
      driver,
      [](CBurnWizardSheet& s) {
        auto& type = s.TabPage().typePage;
        type.CheckDlgButton(CBurnSelTypePage::kStandardRadio, 0);
        type.CheckDlgButton(CBurnSelTypePage::kMpvRadio, 1);
      },
      {}, &result);
  ASSERT_TRUE(RunCreateDisc(driver)) << driver.Left() << " steps left";
  ASSERT_EQ(result, 0);
  EXPECT_EQ(temp.Conversions(), std::vector<std::string>{}) << "the converted copies are gone";
  const fs::path back = ReadBack();
  const fs::path manifest = back / "album.pvm";
  ASSERT_TRUE(fs::exists(manifest));
  EXPECT_TRUE(fs::exists(back / "player.htm"));
  RunTool({"xmllint", "--noout", manifest.string()}, &status);
  EXPECT_EQ(status, 0) << picora::test::ReadFile(manifest);

  const QString text = QString::fromStdString(picora::test::ReadFile(manifest));
  std::set<QString> ids;
  int idCount = 0;
  auto it = QRegularExpression("mpv:id=\"([^\"]+)\"").globalMatch(text);
  while (it.hasNext()) {
    ids.insert(it.next().captured(1));
    ++idCount;
  }
  EXPECT_EQ(int(ids.size()), idCount) << "ids are unique";
  // Every file the manifest names is on the disc (its paths use the reader's separator).
  int referenced = 0;
  it = QRegularExpression("<mpv:LastURL>([^<]+)</mpv:LastURL>").globalMatch(text);
  while (it.hasNext()) {
    QString path = it.next().captured(1);
    path.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace('\\', '/');
    EXPECT_TRUE(fs::exists(back / path.toStdString())) << path.toStdString();
    ++referenced;
  }
  // Three stills and their thumbnails, and the song.
  EXPECT_EQ(referenced, 7);
  // The scan is a still the players cannot take: the disc holds it as a JPEG.
  EXPECT_FALSE(fs::exists(back / "Data" / "Stills" / "scan.tif"));
  QByteArray format;
  EXPECT_EQ(ImageSize(back / "Data" / "Stills" / "scan.jpg", &format), QSize(64, 48));
  EXPECT_EQ(format, "jpeg");
  EXPECT_EQ(picora::test::ReadFile(back / "Data" / "Stills" / "one.jpg"),
            picora::test::ReadFile(media / "Stills" / "one.jpg"));
  // A song the players take stays as it is.
  EXPECT_EQ(picora::test::ReadFile(back / "Data" / "song.mp3"),
            picora::test::ReadFile(media / "song.mp3"));
}

// Presses Cancel in the conversion window as soon as it shows, before any file is converted.
class CancelOnShow : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* dialog = dynamic_cast<disc::CTranscodingProgressDlg*>(object)) {
        dialog->OnCancel();
        shown = true;
      }
    return false;
  }
  bool shown = false;
};

TEST_F(DiscLayoutsTest, ACancelInTheConversionWindowEndsTheBuildOnTheMediaPage) {
  const fs::path media = dir / "Media";
  MakeSizedPictures(media / "Stills", {"one.jpg"}, 200, 150);
  int status = -1;
  RunTool({"convert", "-size", "64x48", "xc:#a04020", (media / "Stills" / "scan.tif").string()},
          &status);
  ASSERT_EQ(status, 0);
  ScopedTempFolder temp(dir / "tmp");
  OpenBrowser(media, 1);
  Select({"Stills"});
  CancelOnShow cancel;
  qApp->installEventFilter(&cancel);
  WizardDriver driver;
  std::string status639;
  int buildError = -1;
  bool next = true;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([](CBurnWizardSheet& s) {
    auto& type = s.TabPage().typePage;
    type.CheckDlgButton(CBurnSelTypePage::kStandardRadio, 0);
    type.CheckDlgButton(CBurnSelTypePage::kMpvRadio, 1);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(
      [](CBurnWizardSheet& s) { return s.MediaPage().statusText == resources::LoadString(639); });
  driver.Then(Do([&](CBurnWizardSheet& s) {
    status639 = s.MediaPage().statusText;
    buildError = s.GetBuildError();
    next = ButtonEnabled(s, ui::ID_WIZNEXT);
    s.PressButton(ui::PSBTN_CANCEL);
  }));
  const bool ran = RunCreateDisc(driver);
  qApp->removeEventFilter(&cancel);
  ASSERT_TRUE(ran) << driver.Left() << " steps left";
  EXPECT_TRUE(cancel.shown);
  EXPECT_EQ(status639, resources::LoadString(639));
  EXPECT_FALSE(next) << "a stopped build offers no recording";
  EXPECT_EQ(temp.Conversions(), std::vector<std::string>{}) << "no conversion is left";
  EXPECT_EQ(buildError, CBurnWizardSheet::kBuildStopped);
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
  EXPECT_EQ(disc_test::ReadTree(media / "Stills").size(), 2u) << "the sources are untouched";
}

// ffprobe's view of a file: "codec width height rate" of its first video stream, or the
// audio codec's name for a file without video.
std::string Probe(const fs::path& file) {
  int status = -1;
  std::string out = RunTool(
      {"ffprobe", "-v", "error", "-show_entries",
       "stream=codec_type,codec_name,width,height,r_frame_rate", "-of", "csv=p=0", file.string()},
      &status);
  if (status != 0) return "unreadable";
  std::string video, audio;
  for (const QString& line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(',');
    if (parts.size() >= 2 && parts[1] == "video" && video.empty())
      video = (parts[0] + " " + parts.value(2) + " " + parts.value(3) + " " + parts.value(4))
                  .toStdString();
    else if (parts.size() >= 2 && parts[1] == "audio" && audio.empty())
      audio = parts[0].toStdString();
  }
  return video.empty() ? audio : video;
}

// The HighMAT layout cannot be chosen here (no writer of its index), but its conversions are
// the MPV layout's and are worked the same way: every video, song and oversized picture
// becomes the profile's copy, a picture within the profile stays as it is.
TEST_F(DiscLayoutsTest, TheHighMatConversionsMakeEachMediumOfItsProfile) {
  const fs::path media = dir / "Media";
  fs::create_directories(media);
  int status = -1;
  RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=720x576:r=25:d=1", "-c:v",
           "mjpeg", "-y", (media / "clip.avi").string()},
          &status);
  ASSERT_EQ(status, 0);
  RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.5", "-y",
           (media / "song.mp3").string()},
          &status);
  ASSERT_EQ(status, 0);
  RunTool({"convert", "-size", "4000x3000", "xc:#306090", (media / "big.jpg").string()}, &status);
  ASSERT_EQ(status, 0);
  RunTool({"convert", "-size", "1600x1200", "xc:#906030", (media / "small.jpg").string()}, &status);
  ASSERT_EQ(status, 0);
  OpenBrowser(media, 4);
  Select();
  WizardDriver driver;
  int result = -1;
  LayoutSteps(
      driver,
      [](CBurnWizardSheet& s) {
        auto& type = s.TabPage().typePage;
        type.CheckDlgButton(CBurnSelTypePage::kStandardRadio, 0);
        type.CheckDlgButton(CBurnSelTypePage::kHighMatRadio, 1);
      },
      {}, &result);
  ASSERT_TRUE(RunCreateDisc(driver)) << driver.Left() << " steps left";
  ASSERT_EQ(result, 0);
  const fs::path back = ReadBack();
  const fs::path data = fs::exists(back / "Data") ? back / "Data" : back;
  EXPECT_EQ(Probe(data / "clip.wmv"), "wmv2 640 480 25/1");
  EXPECT_FALSE(fs::exists(data / "clip.avi"));
  EXPECT_EQ(Probe(data / "song.wma"), "wmav2");
  EXPECT_EQ(ImageSize(data / "big.jpg"), QSize(2560, 1920));
  EXPECT_EQ(picora::test::ReadFile(data / "small.jpg"),
            picora::test::ReadFile(media / "small.jpg"));
  // Without a writer the HighMAT folder stays empty.
  EXPECT_TRUE(fs::is_directory(back / "HIGHMAT"));
  EXPECT_TRUE(fs::is_empty(back / "HIGHMAT"));
}

}  // namespace
