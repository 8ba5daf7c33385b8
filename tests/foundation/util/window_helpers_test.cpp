/*
 * Checks the window helpers: combo box history and window placement kept in the registry,
 * centring, and small calculations on colours, rectangles and bitmap headers. The registry tests
 * write below Software\Test of the current user and read back either the raw bytes or the effect
 * on a widget. The placement tests count on the value named None not existing.
 */
#include "foundation/util/window_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>

#include "platform/registry.h"
#include "ui/controls/combo_box.h"
#include "ui/frame/window_placement.h"

namespace foundation {
namespace {

// Returns the raw bytes, embedded NULs included, so that a test can compare the terminators too. A
// value has to fit into the 256-byte buffer.
std::string ReadValue(const std::string& key, const std::string& value) {
  HKEY handle = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, key.c_str(), platform::KEY_READ,
                             &handle) != ERROR_SUCCESS)
    return "<missing>";
  BYTE data[256];
  // size goes in as the buffer's capacity and comes back as the length of the value.
  DWORD size = sizeof data, type = 0;
  platform::RegQueryValueEx(handle, value.c_str(), &type, data, &size);
  platform::RegCloseKey(handle);
  return std::string(reinterpret_cast<char*>(data), size);
}

TEST(ComboHistoryTest, ByteAndItemLimits) {
  using namespace std::string_literals;
  // A limit of 0 means no limit. The stored form is each text with its NUL and one more NUL at the
  // end, so the byte count starts at 1 and each four-letter text adds 5. At 3 bytes not even one
  // text fits (1 + 5 = 6), which leaves the closing NUL alone. The s suffix on the literals keeps
  // the NULs inside them.
  struct Case {
    int items, bytes;
    std::string stored;
  } cases[] = {
      {0, 10, "abcd\0\0"s},  // 1 + 5 + 5 = 11 would exceed 10
      {0, 11, "abcd\0efgh\0\0"s},
      {1, 0, "abcd\0\0"s},
      {0, 0, "abcd\0efgh\0ijkl\0\0"s},
      {0, 3, "\0"s},
  };
  for (const Case& c : cases) {
    ui::ComboBox combo(ui::ComboBox::Kind::DropDown);
    for (const char* text : {"abcd", "efgh", "ijkl"}) combo.AddString(text);
    ASSERT_TRUE(SaveComboHistory(&combo, false, c.items, c.bytes, "Software\\Test\\History", "H"));
    EXPECT_EQ(ReadValue("Software\\Test\\History", "H"), c.stored) << c.items << " " << c.bytes;
  }
}

TEST(ComboHistoryTest, CurrentTextMovesToTheTopOnceAndLoadsBack) {
  ui::ComboBox combo(ui::ComboBox::Kind::DropDown);
  for (const char* text : {"abcd", "efgh", "ijkl"}) combo.AddString(text);
  combo.SetWindowText("ijkl");
  // The current text is already in the list, so it moves instead of being added: the order becomes
  // ijkl, abcd, efgh and the count stays 3.
  ASSERT_TRUE(SaveComboHistory(&combo, true, 0, 0, "Software\\Test\\History", "Move"));
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.GetLBText(0), "ijkl");
  ui::ComboBox loaded(ui::ComboBox::Kind::DropDown);
  ASSERT_TRUE(LoadComboHistory(&loaded, "Software\\Test\\History", "Move"));
  ASSERT_EQ(loaded.GetCount(), 3);
  EXPECT_EQ(loaded.GetLBText(0), "ijkl");
  EXPECT_EQ(loaded.GetLBText(2), "efgh");
  EXPECT_FALSE(LoadComboHistory(&loaded, "Software\\Test\\History", "Missing"));
}

TEST(ComboHistoryTest, StoredValuesAreReadWithinTheirBytes) {
  // The last text lacks its NUL, so it ends where the bytes end.
  const BYTE noEnd[] = {'a', 0, 'b', 'c'};
  EXPECT_EQ(ParseHistoryValue(noEnd, sizeof noEnd), (std::vector<std::string>{"a", "bc"}));
  // An empty text closes the list, so the letter after it is not read as an entry.
  const BYTE emptyFirst[] = {0, 'a', 0};
  EXPECT_TRUE(ParseHistoryValue(emptyFirst, sizeof emptyFirst).empty());
  EXPECT_TRUE(ParseHistoryValue(nullptr, 5).empty());
}

TEST(WindowPlacementTest, SavedMinimisedOrHiddenRestoresNormal) {
  struct Case {
    UINT stored;
    UINT given;
    bool maximised;
  } cases[] = {{ui::SW_SHOWMINIMIZED, ui::SW_SHOWDEFAULT, false},
               {ui::SW_SHOWMINIMIZED, ui::SW_SHOWMAXIMIZED, true},
               {ui::SW_HIDE, ui::SW_SHOWDEFAULT, false}};
  for (const Case& c : cases) {
    ui::WINDOWPLACEMENT wp;
    wp.showCmd = c.stored;
    wp.rcNormalPosition = RECT{10, 20, 310, 220};
    const auto bytes = ui::PlacementToBytes(wp);
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, "Software\\Test\\Place", 0,
                                       platform::KEY_WRITE, &key),
              ERROR_SUCCESS);
    // 44 bytes is the size of a WINDOWPLACEMENT: three 4-byte fields, two points of 8 and a
    // rectangle of 16.
    platform::RegSetValueEx(key, "Pos", platform::REG_BINARY, bytes.data(), 44);
    platform::RegCloseKey(key);

    QWidget window;
    // The return value is the stored command, even though the window is shown differently: a
    // minimised or hidden record gives way to a normal window, or to a maximised one if the caller
    // asks for that.
    EXPECT_EQ(RestoreWindowPlacement("Software\\Test\\Place", "Pos", &window, c.given), c.stored);
    EXPECT_TRUE(window.isVisible()) << c.stored;
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(window.isMaximized(), c.maximised);
  }
  QWidget plain;
  EXPECT_EQ(RestoreWindowPlacement("Software\\Test\\Place", "None", &plain, ui::SW_SHOW),
            ui::SW_SHOW);
  EXPECT_TRUE(plain.isVisible());
}

// Without a record a new window opens at three quarters of the work area, centred; one its
// owner already sized keeps that size.
TEST(WindowPlacementTest, WithoutARecordANewWindowGetsTheDefaultSize) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget fresh;
  RestoreWindowPlacement("Software\\Test\\Place", "None", &fresh, ui::SW_SHOWDEFAULT);
  EXPECT_EQ(fresh.size(), QSize(work.width() * 3 / 4, work.height() * 3 / 4));
  // The tolerance allows for integer rounding and the window frame.
  EXPECT_NEAR(fresh.frameGeometry().center().x(), work.center().x(), 3);
  EXPECT_NEAR(fresh.frameGeometry().center().y(), work.center().y(), 3);

  QWidget sized;
  // Sizing the widget before the call is what marks it as sized by its owner.
  sized.resize(321, 234);
  RestoreWindowPlacement("Software\\Test\\Place", "None", &sized, ui::SW_SHOWDEFAULT);
  EXPECT_EQ(sized.size(), QSize(321, 234));
}

TEST(CenterWindowTest, CentresAndKeepsOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
  QWidget parent;
  parent.setGeometry(100, 100, 400, 300);
  // Qt::Window makes this a top-level window despite its parent, so x() and y() are screen
  // coordinates and not relative to the parent.
  QWidget window(&parent, Qt::Window);
  window.resize(100, 50);
  CenterWindowOnParent(&window);
  const QRect area = parent.frameGeometry();
  EXPECT_EQ(window.x(), area.left() + area.width() / 2 - 50);
  EXPECT_EQ(window.y(), area.top() + area.height() / 2 - 25);
  QWidget wide(nullptr);
  // Centred on the screen, a window 100 pixels too wide would start 50 pixels left of it. The left
  // edge is held at 0 instead.
  wide.resize(screen.width() + 100, 40);
  CenterWindowOnParent(&wide);
  EXPECT_EQ(wide.x(), 0);
}

TEST(RectAndColourTest, Helpers) {
  BYTE info[40] = {};
  const DWORD infoSize = 40;
  std::memcpy(info, &infoSize, 4);
  // Offset 14 of a 40-byte header is the bit count. Eight bits with no colour count given mean 256
  // entries of 4 bytes, 1024 in all; the count of 3 set below gives 12.
  info[14] = 8;
  EXPECT_EQ(GetColorTableBytes(info, sizeof info), 1024);
  info[32] = 3;  // biClrUsed 3
  EXPECT_EQ(GetColorTableBytes(info, sizeof info), 12);
  // The older 12-byte header has its bit count at offset 10 and uses 3-byte entries: 4 bits give
  // 16 * 3 = 48.
  BYTE core[12] = {12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0};
  EXPECT_EQ(GetColorTableBytes(core, sizeof core), 48);
  EXPECT_EQ(GetColorTableBytes(info, 20), 0) << "a header cut short";

  EXPECT_EQ(LightenColor(RGB(10, 100, 200), 1.0), RGB(255, 255, 255));
  EXPECT_EQ(LightenColor(RGB(10, 100, 200), 0.0), RGB(10, 100, 200));
  EXPECT_EQ(LightenColor(RGB(10, 100, 200), 1.5), RGB(10, 100, 200));
  // Each channel moves by the given share of its distance to 255 and is rounded: 0 gives 127.5 and
  // so 128, 100 gives 177.5 and so 178, 254 gives 254.5 and so 255. A factor above 1, as in the
  // line before, leaves the colour unchanged.
  EXPECT_EQ(LightenColor(RGB(0, 100, 254), 0.5), RGB(128, 178, 255));

  // The corners come in reversed. Sorting gives x from -5 to 50 and y from 10 to 40, and clipping
  // to 0..30 leaves 0 to 30 and 10 to 30.
  const RECT r = NormalizeAndClipRect(50, 40, -5, 10, 0, 0, 30, 30);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 30);
}

}  // namespace
}  // namespace foundation
