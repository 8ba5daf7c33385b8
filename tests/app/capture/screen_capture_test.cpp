/*
 * Drives the screen-capture dialog, the callbacks that receive a finished picture and the capture
 * itself, judging them mostly by what they leave behind: stored settings, message texts, recorded
 * requests and files on disk. The fixture clears the stored settings and diverts message boxes and
 * the dialog's start call, so pressing OK records a request in g_started and no capture runs. The
 * callbacks are fed small synthetic bitmaps, and ImageMagick's tools judge the files written from
 * them. The last test alone starts a real capture, and has to pump Qt events until the picture
 * arrives.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "../settings/store_helpers.h"
#include "app/capture/capture_callbacks.h"
#include "app/capture/capture_request.h"
#include "app/capture/screen_capture_dlg.h"
#include "foundation/util/message_box.h"
#include "imaging/dib.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/hot_key.h"
#include "ui/help.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::ReadFile;
using picora::test::WriteFile;

// Runs a command through the shell and returns its standard output without trailing newlines, so
// results compare directly with literals. A failed popen gives an empty string, and the exit
// status is dropped, so a failing command shows up only as unexpected text.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Filled by RecordStart in place of a real capture. It outlives each test, so SetUp has to empty
// it.
std::vector<CaptureRequest> g_started;
// Returns 1, the value StartScreenCapture gives for a started capture; the dialog's result after
// OK is then expected to be 1.
int RecordStart(const CaptureRequest& r) {
  g_started.push_back(r);
  return 1;
}

// A picture of `bits` per pixel whose colours differ across it, packed.
imaging::HGLOBAL Packed(int width, int height, int bits) {
  imaging::Dib dib;
  std::vector<imaging::RGBQUAD> palette;
  if (bits == 8) {
    // RGBQUAD lists blue, green, red, so entry 18 is blue 18, green 237, red 9.
    for (int i = 0; i < 256; ++i) palette.push_back({BYTE(i), BYTE(255 - i), BYTE(i / 2), 0});
  }
  dib.Create(width, height, bits, int(palette.size()), palette.empty() ? nullptr : palette.data());
  // Fills whole rows, alignment padding included. x counts bytes, not pixels: at 24 bits the first
  // pixel of row y holds y*3, y*3+7 and y*3+14 as blue, green and red.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < dib.GetStride(); ++x) dib.Row(y)[x] = BYTE(x * 7 + y * 3);
  return dib.ToGlobal();
}

class ScreenCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings saved by an earlier test would otherwise replace the defaults that a new dialog is
    // expected to show.
    platform::RegDeleteTree(HKEY_CURRENT_USER, kScreenCaptureKey);
    g_started.clear();
    CScreenCaptureDlg::SetStarter(RecordStart);
    // Answers each message box with OK and keeps its text, so no modal box stops the run. The hook
    // captures this, which is why TearDown has to remove it before the fixture is destroyed.
    foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      messages_.push_back(r.text);
      return foundation::IDOK;
    });
    dir_ = MakeTempDir("capture");
  }
  void TearDown() override {
    CScreenCaptureDlg::SetStarter(nullptr);
    foundation::SetMessageBoxHook(nullptr);
    // The hand-over state is shared across tests; resetting it drops the editor path one of them
    // sets.
    GetCaptureHandOver() = CaptureHandOver();
  }
  // The primary screen in physical pixels: Qt reports device-independent sizes, so 960 x 540 at a
  // ratio of 2 becomes 1920 x 1080.
  static SIZE Screen() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s->size() * s->devicePixelRatio();
    return {size.width(), size.height()};
  }
  // Returns the size list's texts from top to bottom, including the custom entry at the end.
  static std::vector<std::string> Sizes(CScreenCaptureDlg& d) {
    std::vector<std::string> texts;
    auto* list = d.GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetLBText(i));
    return texts;
  }

  fs::path dir_;
  std::vector<std::string> messages_;
};

TEST_F(ScreenCaptureTest, FirstUseDefaults) {
  CScreenCaptureDlg dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_CAP_CURRENT_SCREEN));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_CAP_TO_FILE));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_CAP_HOT_KEY_RADIO));
  EXPECT_EQ(dialog.GetDlgItemInt(IDC_CAP_TIMER), 5);
  EXPECT_FALSE(dialog.GetDlgItem(IDC_CAP_TIMER)->isEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(IDC_CAP_SIZE_LIST)->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(IDC_CAP_HOT_KEY)->isEnabled());
  auto* hotKey = dialog.GetDlgItem<ui::HotKeyCtrl>(IDC_CAP_HOT_KEY);
  int key = 0;
  WORD modifiers = 0;
  hotKey->GetHotKey(key, modifiers);
  // The control's modifiers go in the high byte and the virtual key in the low one: Shift (1) plus
  // Control (2) gives 3, and 'P' is 0x50, so 3 * 256 + 0x50 = 0x350.
  EXPECT_EQ(modifiers * 256 + VirtualKeyFromQtKey(key), 0x350);

  std::vector<std::string> expected{"  320 x 200", "  640 x 480", "  800 x 600", "1024 x 768"};
  const SIZE screen = Screen();
  // The two largest sizes are listed only where the screen holds them in both directions, so the
  // expected list depends on the machine running the test.
  if (screen.cx >= 1280 && screen.cy >= 1024) expected.push_back("1280 x 1024");
  if (screen.cx >= 1600 && screen.cy >= 1200) expected.push_back("1600 x 1200");
  expected.push_back("自訂...");
  EXPECT_EQ(Sizes(dialog), expected);
  dialog.EndDialog(ui::IDCANCEL);
}

TEST_F(ScreenCaptureTest, F1AndTheContextMenuShowTheControlsPopUpHelp) {
  std::vector<std::pair<UINT, DWORD>> calls;
  auto previous = ui::SetHelpHandler(
      [&](QWidget* owner, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(file, "Picora7.chm");
        DWORD topic = 0;
        // The data is a list of control id and topic pairs ended by a zero id. Looking up the
        // owner's own id yields the topic that the pop-up would show.
        for (const auto* pairs = reinterpret_cast<const DWORD*>(data); pairs[0]; pairs += 2)
          if (pairs[0] == ui::ControlId(owner)) topic = pairs[1];
        calls.emplace_back(command, topic);
        return true;
      });
  CScreenCaptureDlg dialog;
  ASSERT_TRUE(dialog.Create());
  ui::HELPINFO info;
  info.item = dialog.GetDlgItem(IDC_CAP_TIMER);
  info.ctrlId = IDC_CAP_TIMER;
  dialog.SendMessage(ui::WM_HELP, 0, LPARAM(&info));
  dialog.SendMessage(ui::WM_CONTEXTMENU, WPARAM(dialog.GetDlgItem(IDC_CAP_TO_FILE)), 0);
  dialog.SendMessage(ui::WM_CONTEXTMENU, WPARAM(&dialog), 0);  // the dialog's own background
  // The handler refers to the local calls vector, so it must be taken out before the test returns.
  // Only two calls are expected: the message for the background adds none.
  ui::SetHelpHandler(previous);
  EXPECT_EQ(calls, (std::vector<std::pair<UINT, DWORD>>{
                       {ui::HH_TP_HELP_WM_HELP, 4505 * 10000 + IDC_CAP_TIMER},
                       {ui::HH_TP_HELP_CONTEXTMENU, 4505 * 10000 + IDC_CAP_TO_FILE}}));
  dialog.EndDialog(ui::IDCANCEL);
}

TEST_F(ScreenCaptureTest, ValuesRoundTripWithTheirSizes) {
  {
    CScreenCaptureDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.CheckRadioButton(IDC_CAP_ALL_SCREENS, IDC_CAP_MENU, IDC_CAP_FIXED_SIZE);
    // The click handler is called directly after the button is checked, as the test has no real
    // mouse click to trigger it.
    dialog.OnSourceClicked(IDC_CAP_FIXED_SIZE);
    dialog.CheckRadioButton(IDC_CAP_TO_CLIPBOARD, IDC_CAP_TO_EDITOR, IDC_CAP_TO_EDITOR);
    dialog.CheckRadioButton(IDC_CAP_RIGHT_BUTTON, IDC_CAP_TIMER_RADIO, IDC_CAP_TIMER_RADIO);
    dialog.OnStartModeClicked(IDC_CAP_TIMER_RADIO);
    dialog.SetDlgItemInt(IDC_CAP_TIMER, 12);
    dialog.GetDlgItem<ui::HotKeyCtrl>(IDC_CAP_HOT_KEY)->SetHotKey(Qt::Key_F9, ui::HOTKEYF_ALT);
    dialog.AddCustomSize(300, 100);
    // TakeValues has to come first: it moves what the controls show into the dialog's fields, and
    // SaveSettings stores those fields.
    dialog.TakeValues();
    dialog.SaveSettings();
    dialog.EndDialog(ui::IDCANCEL);
  }
  for (const test::StoredValue& v : test::ReadAll(kScreenCaptureKey)) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(v.type, platform::REG_BINARY);
    // The stored layout is part of the check: two bytes for each half of the hot key, a closing
    // zero byte for the size text, and four bytes for the remaining values, all of them binary.
    if (v.name == "HotkeyModifiers" || v.name == "VirtualKeyCode") {
      EXPECT_EQ(v.data.size(), 2u);
    } else if (v.name == "CBRegionSize") {
      EXPECT_EQ(v.data.back(), 0);
    } else {
      EXPECT_EQ(v.data.size(), 4u);
    }
  }
  // A second dialog reads everything back from the store, so both the fields and the controls set
  // from them are checked.
  CScreenCaptureDlg dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.source, kCaptureFixedSize);
  EXPECT_EQ(dialog.destination, kCaptureToEditor);
  EXPECT_EQ(dialog.startMode, kCaptureOnTimer);
  EXPECT_EQ(dialog.timerDelay, 12);
  EXPECT_EQ(dialog.hotKeyModifiers, ui::HOTKEYF_ALT);
  EXPECT_EQ(dialog.virtualKeyCode, 0x78);  // F9
  EXPECT_EQ(dialog.fixedCaptureWidth, 300);
  EXPECT_EQ(dialog.fixedCaptureHeight, 100);
  EXPECT_TRUE(dialog.IsDlgButtonChecked(IDC_CAP_FIXED_SIZE));
  EXPECT_TRUE(dialog.GetDlgItem(IDC_CAP_SIZE_LIST)->isEnabled());
  // A custom size goes above the built-in ones. Widths are padded with two spaces for each digit
  // short of four, hence two spaces before 300.
  EXPECT_EQ(Sizes(dialog).front(), "  300 x 100");
  EXPECT_EQ(dialog.GetDlgItemInt(IDC_CAP_TIMER), 12);
  dialog.EndDialog(ui::IDCANCEL);
}

TEST_F(ScreenCaptureTest, CustomSizesAreChecked) {
  CScreenCaptureDlg dialog;
  ASSERT_TRUE(dialog.Create());
  const SIZE screen = Screen();
  const size_t count = Sizes(dialog).size();
  // One pixel past the screen's width and a height of zero are both refused as invalid, while a
  // size already listed gets its own message. None of the three may change the list.
  dialog.AddCustomSize(screen.cx + 1, 10);  // wider than the screen
  dialog.AddCustomSize(10, 0);
  dialog.AddCustomSize(640, 480);  // "  640 x 480" is listed
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"輸入值不是一個正確的類別。", "輸入值不是一個正確的類別。",
                                      "輸入值早已存在。"}));
  EXPECT_EQ(Sizes(dialog).size(), count);
  dialog.AddCustomSize(7, 5);
  dialog.AddCustomSize(64, 5);
  // The size added later stands on top. The padding rule gives 64 four spaces and 7 six.
  EXPECT_EQ(Sizes(dialog)[0], "    64 x 5");
  EXPECT_EQ(Sizes(dialog)[1], "      7 x 5");
  // The delete button keeps the custom entry.
  auto* list = dialog.GetDlgItem<ui::ComboBox>(IDC_CAP_SIZE_LIST);
  list->SetCurSel(list->GetCount() - 1);
  dialog.OnDeleteSize();
  EXPECT_EQ(Sizes(dialog).back(), "自訂...");
  // Nothing is selected in between, so this also checks that the refused delete left the first
  // entry selected; 64 x 5 goes and 7 x 5 moves up.
  dialog.OnDeleteSize();  // the first entry
  EXPECT_EQ(Sizes(dialog)[0], "      7 x 5");
  dialog.EndDialog(ui::IDCANCEL);
}

TEST_F(ScreenCaptureTest, StartChecksTheTriggerAndHandsOver) {
  {
    CScreenCaptureDlg dialog;
    ASSERT_TRUE(dialog.Create());
    // An empty hot key must keep the dialog open: the result stays 0, a message asks for a key,
    // and nothing is started.
    dialog.GetDlgItem<ui::HotKeyCtrl>(IDC_CAP_HOT_KEY)->SetHotKey(0, 0);
    dialog.OnOK();
    EXPECT_EQ(dialog.GetResult(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{"請為螢幕擷取指定一個熱鍵組合。"});
    EXPECT_TRUE(g_started.empty());
  }
  {
    CScreenCaptureDlg dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.CheckRadioButton(IDC_CAP_RIGHT_BUTTON, IDC_CAP_TIMER_RADIO, IDC_CAP_TIMER_RADIO);
    // 61 is refused as a delay, again without a start or a result.
    dialog.SetDlgItemText(IDC_CAP_TIMER, "61");
    dialog.OnOK();
    EXPECT_EQ(dialog.GetResult(), 0);
    EXPECT_TRUE(g_started.empty());
  }
  CScreenCaptureDlg dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.OnOK();
  EXPECT_EQ(dialog.GetResult(), 1);
  ASSERT_EQ(g_started.size(), 1u);
  const CaptureRequest& r = g_started[0];
  EXPECT_EQ(r.source, kCaptureCurrentScreen);
  EXPECT_EQ(r.destination, kCaptureToFile);
  EXPECT_EQ(r.startMode, kCaptureOnHotKey);
  // The request carries MOD_ flags, whose bits differ from the hot-key control's HOTKEYF_ flags:
  // Control and Shift are 2 | 4 = 6 here but 2 | 1 = 3 in the control. Copying the value over
  // unchanged would register the wrong combination.
  EXPECT_EQ(r.hotKeyModifiers, MOD_CONTROL | MOD_SHIFT);
  EXPECT_EQ(r.virtualKey, 'P');
  EXPECT_EQ(r.pictureCallback, &CaptureSaveCallback);
  EXPECT_EQ(r.clipboardCallback, nullptr);
}

TEST_F(ScreenCaptureTest, BmpWriterResults) {
  struct Case {
    int bits;
    std::string topLeft;  // the first bytes of the top row, through the palette for 8 bits
  };
  // The top row of the picture is row 6, as DIB rows run from the bottom up. Its first bytes are
  // 18, 25, 32 in blue, green, red order, giving srgb(32,25,18); with 8 bits the byte 18 picks
  // palette entry 18, srgb(9,237,18).
  for (const Case& c : {Case{24, "srgb(32,25,18)"}, Case{8, "srgb(9,237,18)"}}) {
    const fs::path file = dir_ / ("cap" + std::to_string(c.bits) + ".bmp");
    ASSERT_EQ(WriteCaptureBmp(Packed(13, 7, c.bits), file.string()), kBmpWritten);
    EXPECT_EQ(Shell("identify -format '%m %w %h' '" + file.string() + "'"), "BMP3 13 7");
    EXPECT_EQ(Shell("convert '" + file.string() + "' -format '%[pixel:p{0,0}]' info:"), c.topLeft);
  }
  EXPECT_EQ(WriteCaptureBmp(nullptr, (dir_ / "none.bmp").string()), kBmpNoBitmap);

  // A header of another size, a block shorter than its header says, an unwritable folder:
  // an error, and no file.
  imaging::HGLOBAL odd = Packed(4, 4, 24);
  static_cast<imaging::BITMAPINFOHEADER*>(imaging::GlobalLock(odd))->biSize = 108;
  EXPECT_EQ(WriteCaptureBmp(odd, (dir_ / "odd.bmp").string()), kBmpNotWritten);
  imaging::HGLOBAL tall = Packed(4, 4, 24);
  // The block holds 4 rows of 12 bytes, but the header now claims 4000 rows, or 48000 bytes.
  static_cast<imaging::BITMAPINFOHEADER*>(imaging::GlobalLock(tall))->biHeight = 4000;
  EXPECT_EQ(WriteCaptureBmp(tall, (dir_ / "tall.bmp").string()), kBmpNotWritten);
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  chmod(locked.c_str(), 0500);
  if (access(locked.c_str(), W_OK) != 0) {  // root writes anyway
    EXPECT_EQ(WriteCaptureBmp(Packed(4, 4, 24), (locked / "x.bmp").string()), kBmpNotWritten);
  }
  // A write that fails half way (the file-size limit stands in for a full disk).
  {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Sixty bytes let the 54 bytes of BMP headers through and stop the write inside the 768 bytes
    // of pixels. Only the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 60;
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that the
    // writer can report.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int rc = WriteCaptureBmp(Packed(16, 16, 24), (dir_ / "full.bmp").string());
    // The limit applies to the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(rc, kBmpNotWritten);
  }
  for (const char* name : {"odd.bmp", "tall.bmp", "none.bmp", "full.bmp"})
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  // Nothing but the two good files was left in the folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
  // cap24.bmp and cap8.bmp; the locked folder is not a regular file and is not counted.
  EXPECT_EQ(files, 2);
}

TEST_F(ScreenCaptureTest, EditorArgumentsFollowTheEditor) {
  const std::string file = "/home/me/Desktop/Cap.bmp";
  struct Case {
    std::string editor;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {platform::GetProgramPath(), {file, "/ee"}},
      // A folder named after this program says nothing about the editor below it.
      {"/home/picora/bin/photoedit", {file}},
      {"/opt/zav/VizOrovaZudero3", {"/[TEMP]", file}},
      // No version can be read here: the maker's older editor takes the desktop's file.
      {"/opt/zav/brushmill2", {file}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptureEditorArguments(c.editor, file), c.arguments) << c.editor;
}

TEST_F(ScreenCaptureTest, EditorReceivesTheWholePath) {
  // The space is deliberate: a path split on its way to the editor would arrive as two lines in
  // the log.
  const fs::path desktop = MakeTempDir("my desktop");
  setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
  const fs::path log = dir_ / "args.txt";
  const fs::path editor = dir_ / "photoedit";
  WriteFile(editor, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                        log.string() + "'\n");
  chmod(editor.c_str(), 0755);
  GetCaptureHandOver().editorPath = editor.string();
  EXPECT_EQ(CaptureEditorCallback(Packed(8, 8, 24), 0), 0);
  std::string got;
  // The editor runs as a separate process, so its log is polled for up to 200 * 20 ms, about four
  // seconds.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    got = ReadFile(log);
  }
  EXPECT_EQ(got, (desktop / "Cap.bmp").string() + "\n");
  EXPECT_EQ(Shell("identify -format '%w %h' '" + (desktop / "Cap.bmp").string() + "'"), "8 8");
  unsetenv("XDG_DESKTOP_DIR");
}

TEST_F(ScreenCaptureTest, CancelledSaveWritesNothing) {
  plugins::MemorySettingsStore store;
  plugins::PlugInManager manager(&store);
  plugins::InitRecord record;
  record.applicationFolder = picora::test::ExecutableDir().string();
  record.quiet = true;
  manager.Initialize(record);
  manager.RegisterPlugIns(-1);
  plugins::Image::SetPlugInManager(&manager);
  bool shown = false;
  QTimer poll;
  // CaptureSaveCallback blocks in a modal dialog, so the test cannot act after calling it. The
  // timer keeps firing in the dialog's own event loop and rejects the dialog once it is active.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      shown = true;
      d->reject();
    }
  });
  poll.start(10);
  EXPECT_EQ(CaptureSaveCallback(Packed(8, 8, 24), 0), 0);
  poll.stop();
  // The manager is a local object, so the pointer to it is withdrawn before it goes out of scope.
  plugins::Image::SetPlugInManager(nullptr);
  EXPECT_TRUE(shown);
  for (const test::StoredValue& v : test::ReadAll(kScreenCaptureKey)) {
    EXPECT_NE(v.name, "SCPrevFormat");
    EXPECT_NE(v.name, "SCLastFolder");
  }
}

TEST_F(ScreenCaptureTest, TimerCaptureReachesTheCallback) {
  // The callback below is a lambda without captures, so its results go through statics, which are
  // reset in case the test is repeated in one process.
  static int received = 0;
  static int width = 0;
  received = 0;
  CaptureRequest request;
  request.startMode = kCaptureOnTimer;
  request.timerDelay = 0;
  request.destination = kCaptureToFile;
  request.pictureCallback = [](imaging::HGLOBAL block, int) {
    imaging::Dib dib;
    dib.FromGlobal(block);
    width = dib.GetWidth();
    ++received;
    return 1;
  };
  ASSERT_EQ(StartScreenCapture(request), 1);
  // Even with a delay of 0 the capture is only queued: it runs once the loop below processes
  // events.
  EXPECT_TRUE(IsScreenCaptureWaiting());
  // However busy the machine: a bound that only a capture that never came reaches.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!received && std::chrono::steady_clock::now() < end) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(received, 1);
  EXPECT_EQ(width, Screen().cx);
  EXPECT_FALSE(IsScreenCaptureWaiting());

  // Without X there is no global hot key to wait for.
  request.startMode = kCaptureOnHotKey;
  request.virtualKey = 'P';
  if (QGuiApplication::platformName() != "xcb") {
    EXPECT_EQ(StartScreenCapture(request), 0);
  }
  // Ends a capture that may still be waiting after a timeout, so its callback does not fire during
  // a later test.
  CancelScreenCapture();
}

}  // namespace
}  // namespace app
