/*
 * Checks a colour picker button and the palette it pops up. The arrow side opens the palette,
 * whose moves preview a colour in the picker until a click keeps it or Escape or a right click
 * restores the old one. The swatch side and the space bar open the colour dialog, which is
 * replaced by a hook that records the request and answers at once. Mouse and key events are sent
 * straight to the widgets, so their effects can be checked on the next line.
 */
#include "foundation/controls/color_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <vector>

#include "imaging/colour/colour_space.h"
#include "ui/common_dialogs.h"
#include "ui/draw.h"

namespace foundation {
namespace {

// Keeps the colours its picker reports.
class PickerHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<PickerHost>(ui::Window::BaseMap())
                                .Message(WM_COLORPICKER_CHANGED, &PickerHost::OnChanged);
    return map;
  }
  std::vector<COLORREF> reports;

 private:
  LRESULT OnChanged(WPARAM, LPARAM colour) {
    // The colour itself is the message value, not an address.
    reports.push_back(COLORREF(colour));
    return 0;
  }
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  // On release no button is held any more, as Qt reports the state after the event. Other events,
  // moves included, carry the button as held.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint at) {
  Mouse(w, QEvent::MouseButtonPress, at);
  Mouse(w, QEvent::MouseButtonRelease, at);
}

void Key(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

COLORREF Pixel(const QImage& image, int x, int y) {
  return ui::ToColorRef(image.pixelColor(x, y));
}

// Fully saturated colour for a hue and lightness given as fractions from 0 to 1; this is the
// reference for the palette's pixels.
COLORREF Hsl(double h, double l) {
  BYTE r = 0, g = 0, b = 0;
  imaging::HslToRgb({float(h), 1.0f, float(l)}, r, g, b);
  return RGB(r, g, b);
}

// A shown host with one picker of known size. The destructor closes a palette left open while the
// picker still exists, since members are destroyed only after its body has run.
struct Fixture {
  PickerHost host;
  ColorPicker* picker;
  static constexpr int kW = 60, kH = 24;
  Fixture() {
    host.resize(200, 100);
    picker = new ColorPicker(&host);
    picker->setGeometry(10, 10, kW, kH);
    host.show();
  }
  ~Fixture() {
    if (ColorPalette* palette = picker->Palette()) palette->close();
  }
  COLORREF Colour() { return COLORREF(picker->SendMessage(WM_COLORPICKER_GETCOLOR)); }
};

TEST(ColorPaletteTest, EveryPixelIsHueDownAndLightnessAcross) {
  ColorPalette palette(nullptr);
  palette.show();
  const QImage image = palette.grab().toImage();
  ASSERT_EQ(image.size(), QSize(kColorPaletteWidth, kColorPaletteHeight));
  // Hue is the row over 64 and lightness the column over 256: column 0 is black in every row, and
  // (128, 32) is hue 0.5 at lightness 0.5, a pure cyan. The last column stops just short of white.
  for (int y : {0, 1, 17, 32, 63})
    for (int x : {0, 5, 64, 128, 200, 255})
      EXPECT_EQ(Pixel(image, x, y), Hsl(y / 64.0, x / 256.0)) << x << "," << y;
}

TEST(ColorPickerTest, SwatchSeparatorAndArrowAreDrawnWhereTheyBelong) {
  const COLORREF swatch = RGB(10, 200, 30);
  const COLORREF shadow = ui::GetSysColor(ui::COLOR_BTNSHADOW);
  const COLORREF light = ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    Fixture f;
    const int w = Fixture::kW, h = Fixture::kH;
    // Set in both passes, so that the disabled one shows that the colour is withheld and not
    // merely missing.
    f.picker->SendMessage(WM_COLORPICKER_SETCOLOR, 0, LPARAM(swatch));
    f.picker->SendMessage(WM_COLORPICKER_ENABLE, 0, enabled);
    const QImage image = f.picker->grab().toImage();
    // The swatch fills (3, 3) .. (w - 14, h - 4) and nothing beyond, and only when enabled.
    for (QPoint in : {QPoint(3, 3), QPoint(w - 14, h - 4), QPoint(20, 12)})
      EXPECT_EQ(Pixel(image, in.x(), in.y()) == swatch, enabled) << in.x() << "," << in.y();
    // These points lie one pixel outside the swatch on the left, right and bottom. With a size of
    // 60 by 24 it covers (3, 3) to (46, 20).
    for (QPoint out : {QPoint(2, 3), QPoint(w - 13, 12), QPoint(20, h - 3)})
      EXPECT_NE(Pixel(image, out.x(), out.y()), swatch) << out.x() << "," << out.y();
    for (int y = 3; y <= h - 4; ++y) {
      // The separator is two columns wide, 49 dark and 50 light, and splits the swatch side from
      // the arrow side.
      EXPECT_EQ(Pixel(image, w - 11, y), shadow) << y;
      EXPECT_EQ(Pixel(image, w - 10, y), light) << y;
    }
    const COLORREF arrow = ui::GetSysColor(enabled ? ui::COLOR_WINDOWTEXT : ui::COLOR_GRAYTEXT);
    // The arrow points down in rows of six, four and one pixels: columns 51 to 56, 52 to 55, and
    // 54. Checking the neighbours of each row fixes its exact width.
    struct Row {
      int y, first, last;
    } rows[] = {{h / 2 - 1, w - 9, w - 4}, {h / 2, w - 8, w - 5}, {h / 2 + 1, w - 6, w - 6}};
    for (const Row& row : rows) {
      for (int x = row.first; x <= row.last; ++x) EXPECT_EQ(Pixel(image, x, row.y), arrow) << x;
      EXPECT_NE(Pixel(image, row.first - 1, row.y), arrow) << row.y;
      EXPECT_NE(Pixel(image, row.last + 1, row.y), arrow) << row.y;
    }
  }
}

TEST(ColorPickerTest, TheArrowOpensThePaletteWhichPreviewsAndEscapeRestores) {
  Fixture f;
  const COLORREF before = RGB(1, 2, 3);
  f.picker->SendMessage(WM_COLORPICKER_SETCOLOR, 0, LPARAM(before));
  // Grabbing paints the picker at once, so a report sent during painting would already be counted
  // in the next check. The same holds for the grab after the preview.
  f.picker->grab();
  EXPECT_TRUE(f.host.reports.empty());  // a colour set silently is not reported

  // Column 55 is right of the separator, on the arrow side.
  Click(f.picker, QPoint(Fixture::kW - 5, 10));
  ColorPalette* palette = f.picker->Palette();
  ASSERT_NE(palette, nullptr);
  // Directly below the picker.
  EXPECT_EQ(palette->pos(), f.picker->mapToGlobal(QPoint(0, Fixture::kH)));

  Mouse(palette, QEvent::MouseMove, QPoint(100, 20));
  const COLORREF preview = ColorPalette::ColorAt(100, 20, kColorPaletteWidth, kColorPaletteHeight);
  EXPECT_EQ(f.Colour(), preview);
  f.picker->grab();
  ASSERT_FALSE(f.host.reports.empty());
  EXPECT_EQ(f.host.reports.back(), preview);

  Key(palette, Qt::Key_Escape);
  EXPECT_EQ(f.picker->Palette(), nullptr);
  // The preview had already changed the picker's colour, so closing alone would not be enough; the
  // old colour has to be put back.
  EXPECT_EQ(f.Colour(), before);
}

TEST(ColorPickerTest, AClickInThePaletteKeepsThePreviewAndARightClickDropsIt) {
  struct Case {
    Qt::MouseButton button;
    bool kept;
  } cases[] = {{Qt::LeftButton, true}, {Qt::RightButton, false}};
  for (const Case& c : cases) {
    // A new picker for each button, so that the second case does not start from the colour kept by
    // the first.
    Fixture f;
    f.picker->SendMessage(WM_COLORPICKER_SETCOLOR, 0, LPARAM(RGB(9, 9, 9)));
    Click(f.picker, QPoint(Fixture::kW - 2, 5));
    ColorPalette* palette = f.picker->Palette();
    ASSERT_NE(palette, nullptr);
    // The move comes first because it sets the preview that the click then keeps or drops.
    Mouse(palette, QEvent::MouseMove, QPoint(30, 50));
    Mouse(palette, QEvent::MouseButtonPress, QPoint(30, 50), c.button);
    Mouse(palette, QEvent::MouseButtonRelease, QPoint(30, 50), c.button);
    EXPECT_EQ(f.picker->Palette(), nullptr);
    EXPECT_EQ(f.Colour(), c.kept ? ColorPalette::ColorAt(30, 50, 256, 64) : RGB(9, 9, 9));
  }
}

TEST(ColorPickerTest, ThePaletteStaysOnTheVirtualScreen) {
  QRect screen;
  // Unites all screens, as the limit is the whole desktop and not the screen the picker is on.
  for (const QScreen* s : QGuiApplication::screens()) screen |= s->geometry();
  PickerHost host;
  // The picker starts 70 pixels left of the last column. A palette 256 wide that was aligned with
  // it would run 185 pixels off the desktop, so it has to shift left.
  host.setGeometry(screen.right() - 80, 40, 80, 40);
  auto* picker = new ColorPicker(&host);
  picker->setGeometry(10, 5, 60, 24);
  host.show();
  Click(picker, QPoint(55, 10));
  ColorPalette* palette = picker->Palette();
  ASSERT_NE(palette, nullptr);
  // QRect::right() is the last column inside the rectangle, so the edge just beyond it is one
  // more.
  EXPECT_EQ(palette->pos().x() + kColorPaletteWidth, screen.right() + 1);
  palette->close();
}

TEST(ColorPickerTest, TheSwatchAndTheSpaceBarAskTheColourDialog) {
  std::vector<ui::ColorDialogRequest> asked;
  // Stands in for the dialog: records what was asked, accepts with a fixed colour and hands the
  // custom colours back unchanged. It refers to the local list, so the old hook is put back before
  // the case ends.
  auto old = ui::SetColorDialogHook([&](const ui::ColorDialogRequest& r) {
    asked.push_back(r);
    ui::ColorDialogAnswer a;
    a.result = ui::IDOK;
    a.color = RGB(200, 100, 50);
    a.custom = r.custom;
    return a;
  });
  // A recognisable value in the saved custom colours shows which requests start from them.
  ui::ColorDialog::GetSavedCustomColors().fill(RGB(7, 7, 7));
  Fixture f;
  f.picker->SendMessage(WM_COLORPICKER_SETCOLOR, 0, LPARAM(RGB(1, 1, 1)));
  Click(f.picker, QPoint(10, 10));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].initial, RGB(1, 1, 1));
  EXPECT_EQ(asked[0].flags & (ui::CC_FULLOPEN | ui::CC_RGBINIT), ui::CC_FULLOPEN | ui::CC_RGBINIT);
  EXPECT_EQ(asked[0].custom[0], RGB(7, 7, 7));  // the kept set
  EXPECT_EQ(f.Colour(), RGB(200, 100, 50));
  EXPECT_EQ(f.picker->Palette(), nullptr);

  // Set to something other than the dialog's answer, so that the change made by the space bar can
  // be seen.
  f.picker->SendMessage(WM_COLORPICKER_SETCOLOR, 0, LPARAM(RGB(2, 2, 2)));
  Key(f.picker, Qt::Key_Space);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].custom[0], RGB(7, 7, 7));  // a fresh set
  EXPECT_EQ(f.Colour(), RGB(200, 100, 50));
  // The colour from before the dialog stays available after the answer has been taken.
  EXPECT_EQ(f.picker->Previous(), RGB(2, 2, 2));

  // A disabled picker opens nothing.
  f.picker->SendMessage(WM_COLORPICKER_ENABLE, 0, 0);
  // Both sides are tried, since one leads to the dialog and the other to the palette.
  Click(f.picker, QPoint(10, 10));
  Click(f.picker, QPoint(Fixture::kW - 5, 10));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(f.picker->Palette(), nullptr);
  EXPECT_EQ(f.picker->focusPolicy(), Qt::NoFocus);
  ui::SetColorDialogHook(old);
}

TEST(ColorPickerTest, APressDraggedOffThePickerOpensNothing) {
  Fixture f;
  int asked = 0;
  auto old = ui::SetColorDialogHook([&](const ui::ColorDialogRequest&) {
    ++asked;
    return ui::ColorDialogAnswer{};
  });
  Mouse(f.picker, QEvent::MouseButtonPress, QPoint(10, 10));
  EXPECT_TRUE(f.picker->IsPressed());
  // Column 65 is outside the 60-pixel picker. Leaving it cancels the press, so the release there
  // does not count as a click.
  Mouse(f.picker, QEvent::MouseMove, QPoint(Fixture::kW + 5, 10));
  EXPECT_FALSE(f.picker->IsPressed());
  Mouse(f.picker, QEvent::MouseButtonRelease, QPoint(Fixture::kW + 5, 10));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(f.picker->Palette(), nullptr);
  ui::SetColorDialogHook(old);
}

}  // namespace
}  // namespace foundation
