// The scanner connection over SANE's own "test" device (a project SANE_CONFIG_DIR that lists
// it alone): pages in colour, grey and line art written through the bundled encoders and
// read back by the bundled decoders and by ImageMagick against scanimage's scan of the same
// settings; the document feeder to its end; pages that cannot be placed; a device whose
// parameters do not hold (a fake device of the test's own).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "acquire/twain/twain_connection.h"
#include "acquire_fixture.h"
#include "browser_window_fixture.h"
#include "platform/folders.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using acquire::TwainConnection;
using acquire_test::Quoted;
using acquire_test::Shell;
using picora::test::PumpUntil;

constexpr uint32_t kJpeg = PI_FORMAT_ID('J', 'P', 'G', 0);
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTiff = PI_FORMAT_ID('T', 'I', 'F', 0);

// Each test drives one connection to a device and places its pages in a fresh folder, target. The
// base fixture supplies hub, on which the connection is built, and boxes, the messages shown to
// the user, so a test that expects silence checks that boxes is empty.
class ScanConnectionTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    acquire_test::KeepSaneTestBackendLoaded();
    OpenCatalog();
    saneEnv = std::make_unique<picora::test::ScopedEnv>("SANE_CONFIG_DIR",
                                                        picora::test::DataPath("sane").string());
    target = picora::test::MakeTempDir("scans");
  }
  // The order matters: the connection goes first, while the SANE calls, the environment and the
  // hub it was opened with still stand. Passing null then withdraws the fake device's table, so
  // that a test which installed it does not leave it to the next one.
  void TearDown() override {
    connection.reset();
    TwainConnection::SetSaneCallsForTesting(nullptr);
    saneEnv.reset();
    BrowserWindowFixture::TearDown();
  }
  // The connection with the named device open.
  void Open(const std::string& device = "test:0") {
    // A failed ASSERT leaves only this helper, not the test that called it: the failure is
    // recorded and the test body runs on with no source open.
    connection = std::make_unique<TwainConnection>(hub.get());
    ASSERT_TRUE(connection->OpenSourceManager(nullptr));
    std::vector<std::string> names;
    connection->GetSourceNames(names);
    const auto at = std::find(names.begin(), names.end(), device);
    ASSERT_NE(at, names.end()) << "no " << device;
    ASSERT_TRUE(connection->OpenSource(int(at - names.begin())));
    ASSERT_EQ(connection->GetState(), TwainConnection::kStateSourceOpen);
  }
  // One scan to its end; the files it placed.
  std::vector<std::string> Scan() {
    // StartTransfer returns while the scan is still running, and its end arrives through the event
    // loop, so the loop is pumped until the connection is idle. A scan that starts and then fails
    // gives an empty list here, not a failed expectation.
    EXPECT_TRUE(connection->StartTransfer());
    EXPECT_TRUE(PumpUntil([&] { return !connection->IsTransferring(); }, 120000));
    std::vector<std::string> files;
    connection->TakeFiles(files);
    return files;
  }
  // The temporary pages left in the program's temporary folder.
  static std::vector<std::string> TemporaryPages() {
    std::vector<std::string> out;
    for (const std::string& name : acquire_test::Names(platform::GetTempPath()))
      if (name.rfind("zav", 0) == 0) out.push_back(name);
    return out;
  }

  std::unique_ptr<picora::test::ScopedEnv> saneEnv;
  std::unique_ptr<TwainConnection> connection;
  fs::path target;
};

TEST_F(ScanConnectionTest, EachModeGoesThroughItsEncoderAndReadsBackAsScanimageScansIt) {
  struct Case {
    int pixelType;
    const char* saneMode;  // scanimage's settings of the same page
    uint32_t format;
    const char* extension;
    int bits;
    double rmse;  // the normalised difference allowed: JPEG is lossy
  };
  const Case cases[] = {
      {TwainConnection::kPixelRgb, "--mode Color --depth 8", kPng, "png", 24, 0},
      {TwainConnection::kPixelGray, "--mode Gray --depth 8", kJpeg, "jpg", 8, 0.05},
      {TwainConnection::kPixelLineart, "--mode Gray --depth 1", kTiff, "tif", 1, 0},
  };
  Open();
  // The number runs on through the cases, so the three pages are page_007.png, page_008.jpg and
  // page_009.tif. A start above 1 and a template of three signs show both the given counter and
  // the zero padding at work.
  int counter = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(connection->SetCapability(TwainConnection::kCapPixelType, c.pixelType), c.pixelType);
    EXPECT_EQ(connection->SetCapability(TwainConnection::kCapResolution, 60), 60);
    connection->SetTargetFolder(target.string());
    connection->SetNameTemplate("page_###");
    connection->SetFormat(c.format);
    connection->SetPageCounter(counter);
    const std::vector<std::string> files = Scan();
    EXPECT_EQ(connection->GetLastError(), "");
    ASSERT_EQ(files.size(), 1u);
    char name[32];
    std::snprintf(name, sizeof name, "page_%03d.%s", counter, c.extension);
    EXPECT_EQ(files[0], (target / name).string());
    EXPECT_EQ(connection->GetPageCounter(), counter + 1);
    ++counter;

    // The bundled decoder reads what the bundled encoder wrote.
    plugins::Image image(files[0].c_str());
    ASSERT_EQ(image.Open(), plugins::kImageOk);
    EXPECT_EQ(image.GetBitsPerPixel(), c.bits);

    // scanimage's scan of the same settings is the same picture.
    const fs::path reference = target / "reference.pnm";
    ASSERT_EQ(acquire_test::Scanimage(std::string(c.saneMode) +
                                      " --resolution 60 --format=pnm -o " + Quoted(reference)),
              0);
    EXPECT_EQ(Shell("identify -format '%w %h' " + Quoted(reference)),
              std::to_string(image.GetWidth()) + " " + std::to_string(image.GetHeight()));
    // compare writes its metric to stderr, hence 2>&1, and null: throws the difference image away.
    // The text has the absolute error and then the normalised one in brackets: from "1285
    // (0.0196)" stod reads 0.0196 and stops at the bracket, which passes the JPEG limit of 0.05
    // but would fail the lossless formats' 0.
    const std::string rmse =
        Shell("compare -metric RMSE " + Quoted(files[0]) + " " + Quoted(reference) + " null: 2>&1");
    const std::size_t open = rmse.find('(');
    ASSERT_NE(open, std::string::npos) << rmse;
    EXPECT_LE(std::stod(rmse.substr(open + 1)), c.rmse) << rmse;
    fs::remove(reference);
  }
  EXPECT_EQ(TemporaryPages(), std::vector<std::string>{});
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ScanConnectionTest, TheFeederScansItsDocumentsToTheirEndInOneScan) {
  Open();
  ASSERT_TRUE(connection->HasFeeder());
  EXPECT_EQ(connection->SetCapability(TwainConnection::kCapFeeder, 1), 1);
  connection->SetCapability(TwainConnection::kCapResolution, 20);
  connection->SetTargetFolder(target.string());
  connection->SetNameTemplate("doc_##");
  connection->SetFormat(kPng);
  connection->SetPageCounter(1);
  const std::vector<std::string> files = Scan();
  EXPECT_EQ(connection->GetLastError(), "");
  // SANE's test feeder holds ten documents.
  ASSERT_EQ(files.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "doc_%02d.png", i + 1);
    EXPECT_EQ(files[std::size_t(i)], (target / name).string());
    EXPECT_TRUE(fs::is_regular_file(files[std::size_t(i)]));
  }
  EXPECT_EQ(connection->GetPageCounter(), 11);
  EXPECT_TRUE(connection->PageTransferred());
  EXPECT_EQ(connection->GetPendingCount(), 0);
}

TEST_F(ScanConnectionTest, APageThatCannotBePlacedIsKeptAndTheUserToldWhere) {
  Open();
  const fs::path readOnly = target / "locked";
  // The folder is a small file system of its own, mounted writable and then made read-only:
  // permission bits alone would not stop a process that runs as root. Where mounting is not
  // possible the test is skipped, not failed.
  acquire_test::Mount mount;
  if (!mount.Tmpfs(readOnly, "1m") || !mount.MakeReadOnly()) GTEST_SKIP() << mount.reason;
  connection->SetTargetFolder(readOnly.string());
  connection->SetPageCounter(1);
  connection->SetNameTemplate("page_#");
  connection->SetFormat(kPng);
  connection->SetCapability(TwainConnection::kCapResolution, 20);
  const std::vector<std::string> files = Scan();
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(acquire_test::Names(readOnly).empty());
  // The page stays where it was encoded, and the message says so.
  const std::vector<std::string> kept = TemporaryPages();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(kept[0]), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find((readOnly / "page_1.png").string()), std::string::npos) << boxes[0];
  // The kept page is removed by hand, because the check after the cancelled scan expects no
  // temporary page at all.
  fs::remove(fs::path(platform::GetTempPath()) / kept[0]);

  // A cancelled scan tells nothing, and whatever it scanned before it stopped is placed.
  boxes.clear();
  connection->SetTargetFolder(target.string());
  connection->SetCapability(TwainConnection::kCapFeeder, 1);
  ASSERT_TRUE(connection->StartTransfer());
  // The cancel only asks for the end; the transfer is over when the pump sees it. How many pages
  // were finished by then depends on timing, so the count is only held below the feeder's ten, and
  // zero is as good an answer.
  connection->CancelTransfer();
  ASSERT_TRUE(PumpUntil([&] { return !connection->IsTransferring(); }, 60000));
  std::vector<std::string> placed;
  connection->TakeFiles(placed);
  EXPECT_LT(placed.size(), 10u);
  for (const std::string& path : placed) EXPECT_TRUE(fs::is_regular_file(path)) << path;
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(TemporaryPages(), std::vector<std::string>{});

  // The device closed in the middle of a scan stays closed once the scan's end comes in, and
  // opens again.
  ASSERT_TRUE(connection->StartTransfer());
  connection->CloseSource();
  EXPECT_EQ(connection->GetState(), TwainConnection::kStateManagerOpen);
  // The interrupted scan's end may still be queued. The first pass delivers it and the second
  // whatever that delivery posted, so a late handler that put the source back to open would be
  // caught by the state check that follows.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(connection->GetState(), TwainConnection::kStateManagerOpen);
  EXPECT_TRUE(connection->OpenSource(0));
}

// ---------------------------------------------------------------- a device of the test's own

// What the fake device reports and sends.
struct FakeDevice {
  SANE_Parameters params{};
  std::size_t sends = 0;   // bytes it sends in all
  SANE_Int chunk = 4096;   // bytes per read
  SANE_Int overstate = 0;  // added to the length a read reports
  std::size_t sent = 0;
};
// The single fake device. The calls below ignore the handle and read this object, so ReadScanFrame
// can be given its address without FakeOpen; a test assigns a fresh FakeDevice first, so nothing
// is carried over from an earlier one.
FakeDevice g_fake;

SANE_Status FakeInit(SANE_Int* version, SANE_Auth_Callback) {
  if (version) *version = SANE_VERSION_CODE(1, 0, 0);
  return SANE_STATUS_GOOD;
}
void FakeExit() {}
SANE_Status FakeDevices(const SANE_Device*** list, SANE_Bool) {
  // Static, because SANE hands out pointers that the caller reads after the call has returned; the
  // null entry ends the list.
  static const SANE_Device device{"fake:0", "Zav", "Fake", "flatbed scanner"};
  static const SANE_Device* devices[] = {&device, nullptr};
  *list = devices;
  return SANE_STATUS_GOOD;
}
SANE_Status FakeOpen(SANE_String_Const, SANE_Handle* handle) {
  *handle = &g_fake;
  return SANE_STATUS_GOOD;
}
void FakeClose(SANE_Handle) {}
// In SANE option 0 holds the number of options, itself included. FakeControl answers 1 for it, so
// this device has no settings, and a request for a mode or a resolution finds nothing to set.
const SANE_Option_Descriptor* FakeDescriptor(SANE_Handle, SANE_Int option) {
  static const SANE_Option_Descriptor count{"",
                                            "",
                                            "",
                                            SANE_TYPE_INT,
                                            SANE_UNIT_NONE,
                                            sizeof(SANE_Word),
                                            SANE_CAP_SOFT_DETECT,
                                            SANE_CONSTRAINT_NONE,
                                            {nullptr}};
  return option == 0 ? &count : nullptr;
}
SANE_Status FakeControl(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int*) {
  if (option != 0 || action != SANE_ACTION_GET_VALUE) return SANE_STATUS_INVAL;
  *static_cast<SANE_Word*>(value) = 1;
  return SANE_STATUS_GOOD;
}
SANE_Status FakeStart(SANE_Handle) {
  g_fake.sent = 0;
  return SANE_STATUS_GOOD;
}
SANE_Status FakeParameters(SANE_Handle, SANE_Parameters* params) {
  *params = g_fake.params;
  return SANE_STATUS_GOOD;
}
// A device that sends 48 bytes in chunks of 7 gives six reads of 7, one of 6, and then EOF with
// length 0. n never passes max, so the bytes really written stay inside the caller's buffer;
// overstate falsifies only the length reported, which is what the reader has to check.
SANE_Status FakeRead(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
  *length = 0;
  if (g_fake.sent >= g_fake.sends) return SANE_STATUS_EOF;
  const std::size_t n =
      std::min({g_fake.sends - g_fake.sent, std::size_t(max), std::size_t(g_fake.chunk)});
  std::memset(data, 0x5A, n);
  g_fake.sent += n;
  *length = SANE_Int(n) + g_fake.overstate;
  return SANE_STATUS_GOOD;
}
void FakeCancel(SANE_Handle) {}
// The entries are matched to SaneCalls by position. FakeClose and FakeCancel have the same type,
// so the compiler would not notice if those two were exchanged.
const acquire::SaneCalls kFakeCalls{&FakeInit,       &FakeExit,       &FakeDevices, &FakeOpen,
                                    &FakeClose,      &FakeDescriptor, &FakeControl, &FakeStart,
                                    &FakeParameters, &FakeRead,       &FakeCancel};

// One grey byte per pixel, so a line needs at least width bytes; anything beyond that is padding,
// as in 12 bytes for 10 pixels.
SANE_Parameters Gray8(int width, int lines, int bytesPerLine) {
  SANE_Parameters p{};
  p.format = SANE_FRAME_GRAY;
  p.last_frame = SANE_TRUE;
  p.depth = 8;
  p.pixels_per_line = width;
  p.lines = lines;
  p.bytes_per_line = bytesPerLine;
  return p;
}

TEST(ScanFrameTest, AFrameIsBoundedByTheParametersWhateverTheDeviceSends) {
  struct Case {
    const char* what;
    SANE_Parameters params;
    std::size_t sends;
    SANE_Int overstate;
    unsigned error;  // 0: read
    int lines;       // of a frame read
  };
  // Ten pixels of three channels of two bytes make 60 bytes a line, so the 180 bytes sent below
  // are exactly three lines.
  SANE_Parameters rgb16 = Gray8(10, 3, 60);
  rgb16.format = SANE_FRAME_RGB;
  rgb16.depth = 16;
  SANE_Parameters red = Gray8(10, 3, 10);
  red.format = SANE_FRAME_RED;
  const Case cases[] = {
      {"whole", Gray8(10, 4, 12), 48, 0, 0, 4},
      {"no bytes per line", Gray8(10, 4, 0), 48, 0, 26197, 0},
      {"negative bytes per line", Gray8(10, 4, -12), 48, 0, 26197, 0},
      {"a line shorter than its pixels", Gray8(10, 4, 9), 48, 0, 26197, 0},
      {"a line of a megabyte and more", Gray8(10, 4, 1 << 24), 48, 0, 26197, 0},
      {"fewer lines than it sends", Gray8(10, 4, 12), 4800, 0, 26199, 0},
      {"a page wider than the bound", Gray8(30001, 4, 30001), 0, 0, 26198, 0},
      {"a page longer than the bound", Gray8(10, 30001, 10), 0, 0, 26198, 0},
      {"no width", Gray8(0, 4, 12), 0, 0, 26198, 0},
      {"no lines", Gray8(10, 0, 12), 0, 0, 26198, 0},
      {"a read longer than the buffer", Gray8(10, 4, 12), 48, 1 << 20, 26201, 0},
      {"a negative read", Gray8(10, 4, 12), 48, -100000, 26201, 0},
      {"a page that ends early keeps its whole lines", Gray8(10, 4, 12), 30, 0, 0, 2},
      {"nothing at all", Gray8(10, 4, 12), 5, 0, 26205, 0},
      {"a length not known ahead", Gray8(10, -1, 12), 12 * 300, 0, 0, 300},
      {"16-bit colour", rgb16, 180, 0, 0, 3},
      {"one colour of three passes", red, 30, 0, 26200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_fake = FakeDevice{};
    g_fake.params = c.params;
    g_fake.sends = c.sends;
    g_fake.overstate = c.overstate;
    g_fake.chunk = 7;  // reads that end within lines
    if (c.sends > 1000) g_fake.chunk = 4096;
    acquire::ScanFrame frame;
    std::string detail;
    EXPECT_EQ(acquire::ReadScanFrame(kFakeCalls, &g_fake, frame, detail), c.error) << detail;
    if (c.error) {
      EXPECT_TRUE(frame.bytes.empty());
      continue;
    }
    EXPECT_EQ(frame.lines, c.lines);
    // The frame keeps the device's padding, 4 times 12 bytes for a 10 pixel wide page; the bitmap
    // made from it is 10 wide again.
    EXPECT_EQ(frame.bytes.size(), std::size_t(c.lines) * std::size_t(c.params.bytes_per_line));
    imaging::Dib dib;
    ASSERT_TRUE(acquire::ScanFrameToDib(frame, dib));
    EXPECT_EQ(dib.GetWidth(), c.params.pixels_per_line);
    EXPECT_EQ(dib.GetHeight(), c.lines);
  }
}

TEST_F(ScanConnectionTest, ADeviceWithBadParametersIsRefusedWithAClearMessage) {
  TwainConnection::SetSaneCallsForTesting(&kFakeCalls);
  g_fake = FakeDevice{};
  g_fake.params = Gray8(10, 4, 0);
  g_fake.sends = 48;
  Open("fake:0");
  connection->SetTargetFolder(target.string());
  connection->SetNameTemplate("page_#");
  connection->SetFormat(kPng);
  EXPECT_TRUE(Scan().empty());
  // The message is the string whose id is the error code, with the offending value in place of %s:
  // here the 0 bytes per line. Building it from the resource keeps the check independent of the
  // wording.
  const std::string expected = resources::LoadString(26197);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], expected.substr(0, expected.find("%s")) + "0" +
                          expected.substr(expected.find("%s") + 2));
  EXPECT_EQ(connection->GetLastError(), boxes[0]);
  EXPECT_TRUE(acquire_test::Names(target).empty());
  EXPECT_EQ(TemporaryPages(), std::vector<std::string>{});
}

}  // namespace
