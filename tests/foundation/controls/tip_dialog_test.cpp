/*
 * Tests the tip-of-the-day dialog, the flood fill for images and two message boxes with a "don't
 * show again" check box. The tip dialog reads one line at a time from a file and keeps its place
 * and its start-up choice in the registry, so a later dialog goes on from what an earlier one
 * stored. The fixture therefore clears that key around each test and writes tips files into a
 * temporary directory. The message box tests need no stored state and read the answer straight
 * from the box.
 */
#include "foundation/controls/tip_dialog.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/controls/static.h"

namespace foundation {
namespace {

class TipDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteRegistryTree(platform::HKEY_CURRENT_USER, kTipSettingsKey); }
  void TearDown() override { DeleteRegistryTree(platform::HKEY_CURRENT_USER, kTipSettingsKey); }
  // Binary mode keeps the line ends exactly as given. The stream is a temporary, closed at the end
  // of the statement, so the text is on disk before a dialog opens the file.
  std::string Write(const char* name, const char* text) {
    const std::string path = dir_.filePath(name).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static bool HasSetting(const char* name) {
    RegKey k;
    k.OpenRead(platform::HKEY_CURRENT_USER, kTipSettingsKey);
    DWORD size = 0;
    // Passing no buffer asks only for the size, which is enough to tell whether the value exists.
    return k.ReadKey() && k.QueryValue(name, nullptr, nullptr, &size) == ERROR_SUCCESS;
  }
  static DWORD Setting(const char* name) {
    RegKey k;
    k.Open(platform::HKEY_CURRENT_USER, kTipSettingsKey);
    // The default is neither 0 nor 1, so a missing value cannot pass for a stored one.
    return k.GetDWORD(name, 12345);
  }
  // Sends the button's command straight to the dialog, so the button itself takes no part and may
  // be disabled.
  static std::string NextTip(CTipDlg& dlg) {
    dlg.SendCommand(7007);
    return dlg.GetTipText();
  }
  QTemporaryDir dir_;
};

// Lines that begin with a semicolon, a tab, a space or a line end are skipped, which leaves three
// tips. A tip keeps its own line end, and the last one has none because the file stops there.
constexpr const char* kTips =
    "; the program's tips\n"
    "\n"
    "Tip A\n"
    "\tindented lines are comments too\n"
    "Tip B\r\n"
    "\r\n"
    " \n"
    "Tip C";

TEST_F(TipDialogTest, TipsGoRoundAndTheNextRunGoesOnWhereThisOneStopped) {
  const std::string path = Write("Tips.tip", kTips);
  {
    CTipDlg dlg(nullptr, path.c_str());
    dlg.Create();
    EXPECT_EQ(dlg.GetTipText(), "Tip A\n");
    EXPECT_EQ(NextTip(dlg), "Tip B\r\n");
    EXPECT_EQ(NextTip(dlg), "Tip C");
    EXPECT_EQ(NextTip(dlg), "Tip A\n");  // the last tip wraps to the first
  }
  // The first dialog is destroyed by now. It last showed Tip A after wrapping round, so the next
  // one has to begin with Tip B.
  EXPECT_TRUE(HasSetting("FilePos"));
  {
    CTipDlg dlg(nullptr, path.c_str());
    EXPECT_EQ(dlg.GetTipText(), "Tip B\r\n");
  }
  // A file changed since then starts again at its first tip.
  utimbuf times{1000000000, 1000000000};
  // Only the modification time changes, not the content, so the time alone has to make the stored
  // position invalid.
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  CTipDlg dlg(nullptr, path.c_str());
  EXPECT_EQ(dlg.GetTipText(), "Tip A\n");
}

TEST_F(TipDialogTest, WithoutTipsTheDialogSaysSoAndStops) {
  const std::string noFile = resources::LoadString(7003);
  // Were the text missing, the comparisons below would accept an empty dialog.
  ASSERT_FALSE(noFile.empty());
  {
    CTipDlg dlg(nullptr, dir_.filePath("missing.tip").toStdString().c_str());
    dlg.Create();
    EXPECT_FALSE(dlg.HasTipsFile());
    EXPECT_EQ(dlg.GetTipText(), noFile);
    EXPECT_FALSE(dlg.GetDlgItem(7007)->isEnabled());
  }
  EXPECT_FALSE(HasSetting("FilePos"));
  // A file of comments only: reading ends after one pass.
  const std::string path = Write("empty.tip", "; nothing\n\n\t\n");
  CTipDlg dlg(nullptr, path.c_str());
  dlg.Create();
  EXPECT_EQ(dlg.GetTipText(), noFile);
  EXPECT_EQ(NextTip(dlg), noFile);
  // The file exists, so the button stays usable even though no tip was found; only a missing file
  // disables it.
  EXPECT_TRUE(dlg.GetDlgItem(7007)->isEnabled());
}

TEST_F(TipDialogTest, TheStartUpBoxIsStoredInverted) {
  const std::string path = Write("Tips.tip", kTips);
  struct Case {
    bool checked;
    DWORD stored;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    CTipDlg dlg(nullptr, path.c_str());
    dlg.Create();
    // In the first round nothing is stored, Setting() gives 12345 and the box starts checked. That
    // round stores 1 for the unchecked box, so the second starts unchecked and then stores 0.
    EXPECT_EQ(dlg.IsDlgButtonChecked(7008), Setting("StartUp") == 1 ? 0 : 1);
    dlg.CheckDlgButton(7008, c.checked ? 1 : 0);
    dlg.OnOK();
    EXPECT_EQ(Setting("StartUp"), c.stored) << c.checked;
  }
}

TEST_F(TipDialogTest, HostileTipsFilesEndInATipOrTheNoTipsText) {
  std::string longLine(5000, 'x');
  // The length is passed because the text contains zero bytes, where a plain C string would end;
  // the tenth byte is the literal's own terminator.
  std::string nuls("\0\0\0\n\0tip\n", 10);
  std::string noise;
  unsigned seed = 7;
  for (int i = 0; i < 4096; ++i) {
    // A fixed seed and wrapping unsigned arithmetic give the same bytes on every run, so a failure
    // can be repeated.
    seed = seed * 1103515245u + 12345u;
    noise += char(seed >> 16);
  }
  const std::string cases[] = {longLine, nuls, noise, std::string(3000, '\0'), "\xe6\x82\xa8", ""};
  for (const std::string& bytes : cases) {
    // One file name serves all cases and the registry is not cleared between them, so a position
    // kept from one content may meet the next.
    const std::string path = dir_.filePath("hostile.tip").toStdString();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
    CTipDlg dlg(nullptr, path.c_str());
    dlg.Create();
    // Eight steps take the short files past their end several times. The size limit matters for
    // the 5000-character line, which has to be cut.
    for (int i = 0; i < 8; ++i) {
      EXPECT_FALSE(dlg.GetTipText().empty());
      EXPECT_LT(dlg.GetTipText().size(), 1000u);
      NextTip(dlg);
    }
  }
}

TEST(FloodFillSurfaceTest, FillsOnlyTheConnectedSurface) {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < 3; ++y) image.setPixel(2, y, qRgb(0, 0, 0));  // a wall down the middle
  // Starts left of the wall: (1, 2) is reached and recoloured, while (3, 0) has the same old
  // colour but is cut off by the black column.
  FloodFillSurface(image, {0, 0}, qRgb(255, 255, 255), qRgb(1, 2, 3));
  EXPECT_EQ(image.pixel(1, 2), qRgb(1, 2, 3));
  EXPECT_EQ(image.pixel(2, 1), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(3, 0), qRgb(255, 255, 255));
}

// As the user clicks a check box.
void Click(ui::Dialog& dlg, UINT id) {
  // click() toggles the box and emits its signals as a mouse click would, so the dialog's own
  // handler runs; setting the state directly could bypass it.
  dlg.GetDlgItem<QAbstractButton>(id)->click();
}

// Converted to one fixed format, because two images with equal pixels in different formats may not
// compare equal.
QImage IconImage(ui::Dialog& dlg, UINT id) {
  return dlg.GetDlgItem<QLabel>(id)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(NoShowMessageBoxTest, SystemIconIdsShowTheSystemIconsAndTheBoxIsRead) {
  CNoShowMessageBox box(nullptr, 7004, 7002, 32515);
  box.Create();
  const QImage warning = QApplication::style()
                             ->standardIcon(QStyle::SP_MessageBoxWarning)
                             .pixmap(32)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(IconImage(box, 7703), warning);
  EXPECT_EQ(box.GetDlgItemText(7701), resources::LoadString(7004));
  EXPECT_EQ(box.GetNoShow(), 0);
  Click(box, 7702);
  // The answer follows the click at once, without the dialog being closed.
  EXPECT_EQ(box.GetNoShow(), 1);
}

TEST(OkCancelNoShowMessageBoxTest, TheBoxStartsFromItsAnswerAndCheckingItDisablesCancel) {
  {
    // The fifth argument is the starting answer and the last one selects the Yes and No captions;
    // the second box below leaves it out and gets the normal OK caption.
    COkCancelNoShowMessageBox box(7004, 7002, 7002, 32514, 1, nullptr, true);
    box.Create();
    // Shown as it will answer: checked, and Cancel (here "No") unavailable.
    EXPECT_EQ(box.IsDlgButtonChecked(31002), 1);
    EXPECT_FALSE(box.GetDlgItem(ui::IDCANCEL)->isEnabled());
    EXPECT_EQ(box.GetDlgItemText(ui::IDOK), "是");
    EXPECT_EQ(box.GetDlgItemText(ui::IDCANCEL), "否");
    EXPECT_EQ(box.GetNoShow(), 1);
    Click(box, 31002);
    // Unchecking has to undo both effects: the answer returns to 0 and Cancel becomes available
    // again.
    EXPECT_EQ(box.GetNoShow(), 0);
    EXPECT_TRUE(box.GetDlgItem(ui::IDCANCEL)->isEnabled());
  }
  COkCancelNoShowMessageBox box(7004, 7002, 7002, 32514, 0);
  box.Create();
  EXPECT_TRUE(box.GetDlgItem(ui::IDCANCEL)->isEnabled());
  Click(box, 31002);
  EXPECT_EQ(box.GetNoShow(), 1);
  EXPECT_FALSE(box.GetDlgItem(ui::IDCANCEL)->isEnabled());
  EXPECT_EQ(box.GetDlgItemText(ui::IDOK), "確定");
}

}  // namespace
}  // namespace foundation
