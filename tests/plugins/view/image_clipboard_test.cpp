// Copying an image to the clipboard (read back through the application's clipboard) and the
// descriptions of images: against the bundled codec and files made by real tools, and a
// decoder in the test process for the failures.
#include "plugins/view/image_clipboard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QTransform>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "../image/scripted_decoder.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "view_fixture.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using plugins::Image;

// Fixture for tests that decode real files with the codec lying beside the test program. Each test
// gets its own settings, manager and recording window, but the clipboard belongs to the whole
// application, so it is emptied here: a picture left by an earlier test would otherwise pass for
// the result of this one.
class CodecClipboard : public ::testing::Test {
 protected:
  CodecClipboard() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.RegisterPlugIns(-1);
    // Image reaches its decoders through this static pointer, so it has to be set before a test
    // opens its first image.
    Image::SetPlugInManager(&manager_);
    QGuiApplication::clipboard()->clear();
  }
  // The destructor body runs before the members are destroyed, so the static pointer is cleared
  // while manager_ still exists.
  ~CodecClipboard() override { Image::SetPlugInManager(nullptr); }

  static std::string Path(const char* name) { return DataPath(std::string("plugins/") + name); }

  // Returns what an application pasting the picture would get, or a null image when the clipboard
  // holds none; tests use isNull() as the sign that nothing was copied. The conversion to RGB32
  // gives both sides of a comparison the same pixel format, so == compares pixels and not storage.
  static QImage ClipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return {};
    return qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
  }

  // Declared before manager_, which is given its address: members are built in this order and
  // destroyed in reverse, so the store outlives its user.
  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
  RecordingHost window_{100, 100};
};

// One copy has to offer several forms at once, so that the receiving program can pick: the
// picture, a PNG of it, the file's URL and the file manager's copy entry.
TEST_F(CodecClipboard, AFilePutsThePictureTheFileAndTheCopyEntry) {
  const std::string path = Path("photo.jpg");
  Image shown(path.c_str());
  ASSERT_TRUE(plugins::CopyImageToClipboard(&shown, 0, nullptr, nullptr, &window_, 0));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(ClipboardPicture().size(), QSize(48, 32));
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
  EXPECT_EQ(data->urls(), QList<QUrl>{url});
  // This format is plain text: the verb on the first line, then the encoded URL. The expected
  // bytes have no newline at the end.
  EXPECT_EQ(data->data("x-special/gnome-copied-files"), QByteArray("copy\n") + url.toEncoded());
  // The PNG form is the same picture.
  ASSERT_TRUE(data->formats().contains("image/png"));
  QImage png;
  // PNG is lossless, so the decoded form can be compared for exact equality with the picture.
  ASSERT_TRUE(png.loadFromData(data->data("image/png"), "png"));
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), ClipboardPicture());
  // The shown image was not touched: it was copied from a second opening of the file.
  EXPECT_FALSE(shown.IsPageDecoded());
}

// The URI list holds percent-encoded text. The test goes the whole way round, from a path with a
// space and Chinese characters to the URL and back to a local path, which must equal the path it
// began with.
TEST_F(CodecClipboard, ANameWithSpacesAndUtf8SurvivesTheUriList) {
  const fs::path folder = MakeTempDir("clip");
  const fs::path file = folder / "相片 one.jpg";
  fs::copy_file(Path("photo.jpg"), file);
  Image shown(file.c_str());
  ASSERT_TRUE(plugins::CopyImageToClipboard(&shown, 0, nullptr, nullptr, &window_, 0));
  const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(urls.front().toLocalFile().toStdString(), file.string());
}

TEST_F(CodecClipboard, AnImageFromMemoryPutsNoFileList) {
  std::ifstream in(Path("photo.jpg"), std::ios::binary);
  // The inner parentheses around the first iterator keep the compiler from reading this line as
  // the declaration of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only its label names the format: a label is no file.
  Image memory("memory.jpg", bytes.data(), bytes.size());
  ASSERT_TRUE(plugins::CopyImageToClipboard(&memory, 0, nullptr, nullptr, &window_, 0));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(ClipboardPicture().size(), QSize(48, 32));
  EXPECT_FALSE(data->hasUrls());
  EXPECT_FALSE(data->hasFormat("x-special/gnome-copied-files"));
}

// The right and bottom edges belong to the crop, so on a 48x32 picture {0, 0, 47, 31} is the whole
// of it and 48 or 32 already lies outside. Right must also be greater than left and bottom greater
// than top: {5, 5, 5, 10} is refused, although inclusive counting would make it one column wide.
TEST_F(CodecClipboard, ACropMustLieInsideWithInclusiveEdges) {
  struct Case {
    RECT crop;
    bool ok;
  };
  const Case cases[] = {
      {{0, 0, 47, 31}, true},   {{10, 5, 20, 9}, true},   {{0, 0, 48, 31}, false},
      {{0, 0, 47, 32}, false},  {{-1, 0, 10, 10}, false}, {{5, 5, 5, 10}, false},
      {{5, 10, 10, 10}, false}, {{20, 5, 10, 9}, false},
  };
  const std::string path = Path("photo.jpg");
  Image whole(path.c_str());
  ASSERT_TRUE(plugins::CopyImageToClipboard(&whole, 0, nullptr, nullptr, &window_, 0));
  // The uncropped copy is the reference that every accepted crop is cut from.
  const QImage full = ClipboardPicture();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.crop.left << "," << c.crop.top << "," << c.crop.right
                                    << "," << c.crop.bottom);
    // Without this a refused crop would find the picture of the case before it, and the null check
    // below would fail.
    QGuiApplication::clipboard()->clear();
    Image image(path.c_str());
    EXPECT_EQ(plugins::CopyImageToClipboard(&image, 0, &c.crop, nullptr, &window_, 0), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(ClipboardPicture().isNull());
      continue;
    }
    // A QRect made from two points counts both corners as inside, just as the crop does: {10, 5,
    // 20, 9} gives 11x5 pixels.
    const QRect part(QPoint(c.crop.left, c.crop.top), QPoint(c.crop.right, c.crop.bottom));
    EXPECT_EQ(ClipboardPicture(), full.copy(part));
  }
}

// Besides the three single turns, the table fixes which flag wins when two are set: left over
// right, and half over left. The angles are clockwise, so a left turn is 270.
TEST_F(CodecClipboard, TheRotationFlagsTurnThePicture) {
  struct Case {
    int flags;
    int degrees;  // clockwise on screen
  };
  const Case cases[] = {
      {plugins::kCopyTurnRight, 90},
      {plugins::kCopyTurnLeft, 270},
      {plugins::kCopyTurnHalf, 180},
      {plugins::kCopyTurnLeft | plugins::kCopyTurnRight, 270},
      {plugins::kCopyTurnHalf | plugins::kCopyTurnLeft, 180},
  };
  const std::string path = Path("photo.jpg");
  Image plain(path.c_str());
  ASSERT_TRUE(plugins::CopyImageToClipboard(&plain, 0, nullptr, nullptr, &window_, 0));
  const QImage upright = ClipboardPicture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Image image(path.c_str());
    ASSERT_TRUE(plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, &window_, c.flags));
    // A turn by a multiple of 90 degrees only moves pixels and blends none, so exact equality can
    // be asked for.
    EXPECT_EQ(ClipboardPicture(), upright.transformed(QTransform().rotate(c.degrees)));
  }
  // A crop applies to the turned picture: 32 wide now, so x 31 is inside and y 40 too.
  Image turned(path.c_str());
  // Upright, the picture is 32 high and bottom 40 would be refused; after the right turn it is 48
  // high. Rows 0 to 40 inclusive make the 41 expected below.
  const RECT crop{0, 0, 31, 40};
  EXPECT_TRUE(
      plugins::CopyImageToClipboard(&turned, 0, &crop, nullptr, &window_, plugins::kCopyTurnRight));
  EXPECT_EQ(ClipboardPicture().size(), QSize(32, 41));
}

// The box is a limit and not the exact size: 320x240 is scaled by the smaller of 160/320 and
// 160/240, which is 0.5, and becomes 160x120 with its proportions kept.
TEST_F(CodecClipboard, TheSizeBoxDecodesSmaller) {
  const std::string path = Path("scaled.jpg");
  Image image(path.c_str());
  plugins::DecodeParams box;
  box.width = 160;
  box.height = 160;
  ASSERT_TRUE(plugins::CopyImageToClipboard(&image, 0, nullptr, &box, &window_, 0));
  EXPECT_EQ(ClipboardPicture().size(), QSize(160, 120));
}

TEST_F(CodecClipboard, ACancelInTheProgressWindowAnswersTrue) {
  // Large enough for the decode to pump the event queue while it runs (libjpeg writes it).
  const fs::path file = MakeTempDir("clip") / "large.jpg";
  ASSERT_TRUE(PatternPicture(2400, 1800).save(QString::fromStdString(file.string()), "jpg"));
  Image image(file.c_str());
  // When the decode first pumps, the progress window is there, not shown yet: press Cancel.
  bool pressed = false;
  // A zero timer fires when events are next processed, which here happens inside the copy call.
  // The test cannot press the button after the call, since the window is gone by then, so the
  // press is queued before it.
  QTimer::singleShot(0, [&] {
    // The copy makes its progress window itself and hands out no pointer to it, so it is looked up
    // by its title among all widgets.
    for (QWidget* w : QApplication::allWidgets())
      if (w->isWindow() && w->windowTitle() == QString::fromUtf8("複製"))
        if (auto* cancel = dynamic_cast<QAbstractButton*>(ui::FindControl(w, ui::IDCANCEL))) {
          cancel->click();
          pressed = true;
        }
  });
  int boxes = 0;
  // The hook answers in place of a real message box, so an unexpected one is counted and does not
  // stop the test waiting for a user.
  auto old = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest&) {
    ++boxes;
    return ui::IDOK;
  });
  // A cancel is the user's own choice and not a failure: the call answers true, shows no box and
  // puts no picture on the clipboard.
  EXPECT_TRUE(plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, &window_, 0));
  // The hook refers to the local counter, so the old one is put back before the test returns.
  ui::SetMessageBoxHook(old);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(boxes, 0);
  EXPECT_TRUE(ClipboardPicture().isNull());
}

// A missing window, a null image and a file that does not exist are each refused with false, and
// the clipboard stays as empty as the fixture left it.
TEST_F(CodecClipboard, WithoutWindowOrImageNothingHappens) {
  Image image(Path("photo.jpg").c_str());
  EXPECT_FALSE(plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(plugins::CopyImageToClipboard(nullptr, 0, nullptr, nullptr, &window_, 0));
  Image missing(Path("no-such-file.jpg").c_str());
  EXPECT_FALSE(plugins::CopyImageToClipboard(&missing, 0, nullptr, nullptr, &window_, 0));
  EXPECT_TRUE(ClipboardPicture().isNull());
}

// ---- a failing decoder -------------------------------------------------------------------------

class ScriptedClipboard : public ::testing::Test {
 protected:
  // Here the manager gets the scripted decoder by hand and RegisterPlugIns is not called; the new
  // temporary folder serves as the application folder.
  ScriptedClipboard() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.AddPlugIn(std::make_unique<ScriptedDecoder>(&manager_));
    Image::SetPlugInManager(&manager_);
    // The decoder is given the address of script_, so fields set after this line, here or in a
    // test, still reach it.
    SetDecoderScript(&script_);
    script_.width = 40;
    script_.height = 30;
    script_.bandFlags = 0;
  }
  // Both static pointers refer to members of this fixture and are cleared before those members go.
  ~ScriptedClipboard() override {
    Image::SetPlugInManager(nullptr);
    SetDecoderScript(nullptr);
  }

  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
  DecoderScript script_;
  // The values do not matter: the picture's size and result come from script_. An image from
  // memory just needs some bytes to be made of.
  const uint8_t bytes_[4] = {1, 2, 3, 4};
  RecordingHost window_{100, 100};
};

TEST_F(ScriptedClipboard, AFailingDecodeSaysSoWithTheImagesCode) {
  script_.decodeResult = IDP_ERR_CORRUPT;
  // This fixture does not empty the clipboard itself, and the last check of this test needs it to
  // start without a picture.
  QGuiApplication::clipboard()->clear();
  Image image("", bytes_, sizeof bytes_);
  std::vector<ui::MessageBoxRequest> boxes;
  // The request is kept by value, so its text, caption and type can be checked after the hook is
  // gone.
  auto old = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    boxes.push_back(r);
    return ui::IDOK;
  });
  EXPECT_FALSE(plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, &window_, 0));
  ui::SetMessageBoxHook(old);
  ASSERT_EQ(boxes.size(), 1u);
  // The number in the text has to be the error the image itself reports after the call, and the
  // next check makes sure that it is a negative code and not 0.
  EXPECT_EQ(boxes[0].text, "複製圖像失敗， rc=" + std::to_string(int(image.GetLastError())));
  EXPECT_LT(int(image.GetLastError()), 0);
  EXPECT_EQ(boxes[0].caption, "複製");
  EXPECT_EQ(boxes[0].type, ui::MB_OK);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(!data || !data->hasImage());
}

// The SVG source must arrive byte for byte, so a receiving program can scale it without loss.
TEST_F(ScriptedClipboard, AVectorPagePutsItsSvg) {
  script_.svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
      "<rect width='40' height='30' fill='red'/></svg>";
  Image image("", bytes_, sizeof bytes_);
  ASSERT_TRUE(plugins::CopyImageToClipboard(&image, 0, nullptr, nullptr, &window_, 0));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(data->data("image/svg+xml").toStdString(), script_.svg);
}

// ---- descriptions --------------------------------------------------------------------------

TEST(ImageDescription, Texts) {
  struct Case {
    const char* path;
    int width, height, bits, pages;
    bool parenthesise, folder;
    const char* text;
  };
  // The rules behind the texts: the name is lower-cased, with its folder only on request; more
  // than one page puts "3@" before the size; 1 and 8 bits are written as colour counts (2 and
  // 256), 16, 24 and 48 as bits, and 10 is left out. If a side is 0, size and parentheses both go.
  // The space at the end is where the format name would follow.
  const Case cases[] = {
      {"/photos/Trip/IMG_1.JPG", 640, 480, 24, 1, true, true,
       "/photos/trip/img_1.jpg (640x480x24b )"},
      {"/photos/Trip/IMG_1.JPG", 640, 480, 24, 1, true, false, "img_1.jpg (640x480x24b )"},
      {"/photos/Trip/IMG_1.JPG", 640, 480, 24, 1, false, false, "img_1.jpg 640x480x24b "},
      {"/p/a.tif", 48, 32, 24, 3, true, false, "a.tif (3@48x32x24b )"},
      {"/p/a.gif", 10, 20, 8, 1, false, false, "a.gif 10x20x256 "},
      {"/p/a.gif", 10, 20, 1, 1, false, false, "a.gif 10x20x2 "},
      {"/p/a.bmp", 10, 20, 16, 1, false, false, "a.bmp 10x20x16b "},
      {"/p/a.bmp", 10, 20, 10, 1, false, false, "a.bmp 10x20 "},
      {"/p/a.bmp", 0, 20, 24, 1, true, true, "/p/a.bmp "},
      {"/p/a.bmp", 10, 0, 24, 1, true, true, "/p/a.bmp "},
      {"", 640, 480, 48, 1, true, true, "(640x480x48b )"},
      {"/p/Ä Ö.png", 1, 1, 24, 1, false, false, "ä ö.png 1x1x24b "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The last argument leaves the format name out, so the same JPG id can serve for every path in
    // the table.
    EXPECT_EQ(plugins::FormatImageDescription(c.path, PI_FORMAT_JPG, c.width, c.height, c.bits,
                                              c.pages, c.parenthesise, c.folder, false),
              c.text);
  }
}

// Feeds the formatter with what real images report about themselves. Depth alone does not settle
// the colour text: grey.jpg shows 256 in its description, yet its colours read "256 grayscale".
TEST_F(CodecClipboard, DescriptionsOfRealFiles) {
  struct Case {
    const char* file;
    const char* colours;
    const char* description;  // parenthesised, with the format name
  };
  const Case cases[] = {
      {"photo.jpg", "Truecolor", "photo.jpg (48x32x24b jpg)"},
      {"grey.jpg", "256 grayscale", "grey.jpg (48x32x256 jpg)"},
      {"pages.tif", "Truecolor", "pages.tif (3@48x32x24b tif)"},
      {"bmp1.bmp", "2", "bmp1.bmp (48x32x2 bmp)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Path(c.file);
    Image image(path.c_str());
    // Size, depth and page count are asked for once the file is known to be open; a failure here
    // stops the test before it compares them.
    ASSERT_TRUE(image.EnsureOpen());
    EXPECT_EQ(image.GetColorDescription(), c.colours);
    EXPECT_EQ(plugins::FormatImageDescription(path, image.GetFormatId(), image.GetWidth(),
                                              image.GetHeight(), image.GetBitsPerPixel(),
                                              image.GetPageCount(), true, false, true),
              c.description);
  }
  // An image made from nothing has no colours to report and must still answer with a text.
  Image empty;
  EXPECT_EQ(empty.GetColorDescription(), "Unknown");
}

// The media decoder marks items without a picture size as 32 x 32.
TEST(ImageDescription, TheMediaDecodersPlaceholderSize) {
  const fs::path folder = MakeTempDir("apl");
  // A copy of the test plug-in under another file name plays the media decoder. It gets a folder
  // of its own, so no other plug-in there can answer for it.
  fs::copy_file(fs::path(PICORA_TEST_PLUGIN_DIR) / "id_good.apl", folder / "ID_Media_V2.apl");
  plugins::MemorySettingsStore store;
  // The folder has to be in the settings before RegisterPlugIns runs, or the copy would not be
  // found.
  store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
  plugins::PlugInManager manager(&store);
  plugins::InitRecord record;
  record.applicationFolder = MakeTempDir("app").string();
  record.quiet = true;
  manager.Initialize(record);
  manager.RegisterPlugIns(-1);
  Image::SetPlugInManager(&manager);
  const uint32_t format = PI_FORMAT_ID('T', 'S', 'T', '1');
  struct Case {
    int width, height;
    const char* text;
  };
  // Both sides must be 32 for the size to be dropped while the format name stays. 32x24 is an
  // ordinary size, and with a side of 0 the rule for unknown sizes applies, which drops the format
  // name as well.
  const Case cases[] = {
      {32, 32, "clip.avi (tst)"},
      {32, 0, "clip.avi "},
      {32, 24, "clip.avi (32x24x24b tst)"},
      {0, 32, "clip.avi "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plugins::FormatImageDescription("/v/clip.avi", format, c.width, c.height, 24, 1, true,
                                              false, true),
              c.text);
  }
  // Without the format name the placeholder rule does not apply.
  EXPECT_EQ(
      plugins::FormatImageDescription("/v/clip.avi", format, 32, 32, 24, 1, true, false, false),
      "clip.avi (32x32x24b )");
  // The manager is a local here, so the static pointer must be cleared before it goes out of
  // scope. The comparisons above are EXPECTs, so a failed one still gets to this line.
  Image::SetPlugInManager(nullptr);
}

}  // namespace
}  // namespace picora::test
