// The filter pages' support controls: the colour, angle and button composites put in place of
// a placeholder, the gradient strip, the tolerance and custom ratio dialogs and the hue strip.
#include "editor/filters/support_controls.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "dialog_script.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "ui/controls/buttons.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"

namespace editor::test {
namespace {

// A page with one placeholder row, keeping the angles its dial reports.
class HostPage : public ui::Dialog {
 public:
  // The composites take this label's place. Their parts are then found through the page's
  // GetDlgItem under the composites' own ids.
  static constexpr UINT kPlaceholder = 100;
  HostPage() : ui::Dialog(ui::tpl::Template(0).Row(ui::tpl::Label("", kPlaceholder).Stretch())) {}
  const ui::MessageMap& GetMessageMap() const override {
    // Built once, on first use, and chained to the dialog's base map so that the messages not
    // named here are still handled there.
    static const auto map = ui::MessageMap::For<HostPage>(ui::Dialog::BaseMap())
                                .Message(foundation::WM_ANGLE_CHANGED, &HostPage::OnAngle);
    return map;
  }
  QWidget* Placeholder() const { return GetDlgItem(kPlaceholder); }
  // In order of arrival, so back() is the latest angle.
  std::vector<LPARAM> reported;

 private:
  LRESULT OnAngle(WPARAM, LPARAM value) {
    reported.push_back(value);
    return 0;
  }
};

// A press and a release at one point, with no move between them. sendEvent delivers directly, so
// the widget has handled both when this returns.
void Drag(QWidget* w, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The buttons argument is the state after the event: the left button is down for the press and
    // no button is down for the release.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

// Null when the control with this id is not a button, so callers that click the result rely on the
// id being right.
QAbstractButton* Button(ui::Dialog& dialog, UINT id) {
  return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
}

TEST(SupportControlsTest, TheColourCompositeChoosesTheColourOnlyWithoutTheImage) {
  HostPage page;
  ASSERT_TRUE(page.Create());
  CColorPickerWrapper colour;
  colour.Init(true, "背景", "使用影像", nullptr, 1);
  ASSERT_TRUE(colour.ReplaceControl(page.Placeholder()));
  // The placeholder is hidden, not removed: the page still finds it under its id.
  EXPECT_FALSE(page.GetDlgItem(HostPage::kPlaceholder)->isVisible());
  ASSERT_NE(colour.GetPicker(), nullptr);
  EXPECT_EQ(page.GetDlgItem(CColorPickerWrapper::kImageCheck), colour.GetCheckBox());
  EXPECT_EQ(colour.IsImageChecked(), 1);
  // While the image is used the colour has no effect, so the picker is disabled; unchecking the
  // box enables it.
  EXPECT_FALSE(colour.GetPicker()->IsPickerEnabled());
  colour.SetImageChecked(0);
  EXPECT_TRUE(colour.GetPicker()->IsPickerEnabled());
  colour.SetColor(0x00336699);
  EXPECT_EQ(colour.GetColor(), 0x00336699u);

  HostPage plain;
  ASSERT_TRUE(plain.Create());
  CColorPickerWrapper bare;
  // With false as first argument no check box is made, even though a label for one is passed, and
  // the image then counts as unchecked.
  bare.Init(false, "顏色", "ignored");
  ASSERT_TRUE(bare.ReplaceControl(plain.Placeholder()));
  EXPECT_EQ(bare.GetCheckBox(), nullptr);
  EXPECT_EQ(bare.IsImageChecked(), 0);
}

TEST(SupportControlsTest, TwoPagesWithDialsEachReadTheirOwnAngle) {
  // The dial class keeps state shared by all its instances, so it is cleared before the test and
  // again at its end.
  foundation::AngleControl::ResetForTesting();
  HostPage first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  CAngleCtrlWrapper a, b;
  a.Init("角度");
  // Rounded to the nearest degree, not cut off: 29.6 shows as 30.
  a.SetInitialAngle(29.6);
  ASSERT_TRUE(a.ReplaceControl(first.Placeholder()));
  EXPECT_EQ(a.GetAngle(1), 30);
  EXPECT_EQ(first.GetDlgItemText(CAngleCtrlWrapper::kAngleEdit), "30");
  // The dial needs a laid out size before its geometry can be used to aim the click below.
  first.resize(300, 120);
  first.show();
  // The second page opens later and wants doubles from its dial.
  b.Init("角度", nullptr, CAngleCtrlWrapper::kVertical);
  ASSERT_TRUE(b.ReplaceControl(second.Placeholder()));
  // Sent to the second dial alone. If the mode were shared, the first page would no longer receive
  // a plain 90.
  b.GetDial()->SendMessage(foundation::WM_ANGLE_REPORTDOUBLE, 0, 1);
  // The first page's dial still reports whole degrees: straight up is 90.
  foundation::AngleControl* dial = a.GetDial();
  const int r = foundation::AngleControl::GeometryFor(dial->width(), dial->height()).r;
  // A point straight above (r, r), since y grows downwards: with r = 20 it is (20, 9), 11 pixels
  // higher.
  Drag(dial, QPoint(r, r - r / 2 - 1));
  ASSERT_FALSE(first.reported.empty());
  EXPECT_EQ(first.reported.back(), 90);
  // The page only records what the dial reports, so the edit is brought up to date by passing the
  // angle back.
  a.SetAngle(int(first.reported.back()), 1, 0);
  EXPECT_EQ(first.GetDlgItemText(CAngleCtrlWrapper::kAngleEdit), "90");
  EXPECT_EQ(a.GetAngle(0), 90);
  // Negative angles come back within one turn: -30 + 360 = 330.
  a.SetAngle(-30, 0, 1);
  EXPECT_EQ(a.GetAngle(1), 330);
  foundation::AngleControl::ResetForTesting();
}

TEST(SupportControlsTest, ARadioPairKeepsOneButtonChecked) {
  HostPage page;
  ASSERT_TRUE(page.Create());
  CButtonGroupWrapper group;
  group.Init(true, true, true, "方向", "水平", "垂直", CButtonGroupWrapper::kRadioButtons);
  group.SetInitialStates(1, 0);
  ASSERT_TRUE(group.ReplaceControl(page.Placeholder()));
  EXPECT_EQ(group.GetButton1(), 1);
  EXPECT_EQ(group.GetButton2(), 0);
  // Checking one radio button has to clear the other, so the pair is never both on.
  group.SetButton2(1);
  EXPECT_EQ(group.GetButton1(), 0);
  EXPECT_EQ(group.GetButton2(), 1);
  // GetButton counts from 1.
  EXPECT_EQ(page.GetDlgItem(CButtonGroupWrapper::kButton1), group.GetButton(1));

  HostPage other;
  ASSERT_TRUE(other.Create());
  CButtonGroupWrapper boxes;
  boxes.Init(false, true, true, "", "鏡像", "翻轉", CButtonGroupWrapper::kCheckBoxes);
  boxes.SetInitialStates(1, 1);
  ASSERT_TRUE(boxes.ReplaceControl(other.Placeholder()));
  boxes.SetButton2(0);
  EXPECT_EQ(boxes.GetButton1(), 1);  // check boxes are independent
  EXPECT_EQ(boxes.GetButton2(), 0);
}

TEST(SupportControlsTest, TheGradientStripRunsFromDarkToTheChannelsColour) {
  CGradientWindow strip;
  strip.resize(8, 64);
  strip.SetVertical();
  strip.SetChannel(0);
  // grab paints the strip without it being shown.
  const QImage vertical = strip.grab().toImage();
  EXPECT_EQ(vertical.pixel(2, 63), qRgb(0, 0, 0));  // the bottom row is line 0
  EXPECT_EQ(vertical.pixel(2, 0), qRgb(int(63.0 / 64 * 255), 0, 0));
  struct Case {
    int channel;
    QRgb colour;
  } cases[] = {{0, qRgb(127, 0, 0)},
               {1, qRgb(0, 0, 127)},
               {2, qRgb(0, 127, 0)},
               {3, qRgb(127, 127, 127)},
               {7, qRgb(127, 127, 127)}};
  for (const Case& c : cases)
    EXPECT_EQ(CGradientWindow::LineColour(c.channel, 128, 256), c.colour) << c.channel;
  strip.resize(64, 8);
  strip.SetHorizontal();
  strip.SetChannel(2);
  const QImage horizontal = strip.grab().toImage();
  EXPECT_EQ(horizontal.pixel(0, 3), qRgb(0, 0, 0));
  // Lying flat, the strip starts at the left: column 32 of 64 is half way, again 127.
  EXPECT_EQ(horizontal.pixel(32, 3), qRgb(0, 127, 0));
}

TEST(SupportControlsTest, TheToleranceDialogHoldsItsNumberToTheMaximum) {
  picora::test::DialogScript script;
  // Not a tolerance the dialog could show, so the final check fails if the script never ran or the
  // text could not be parsed.
  double shownOnOpen = -1;
  script.Then([&](QWidget* w) {
    auto* d = dynamic_cast<CExposureLevelsToleranceDlg*>(w);
    ASSERT_NE(d, nullptr);
    ParseDecimal(d->GetDlgItemText(CExposureLevelsToleranceDlg::kEdit), &shownOnOpen);
    auto* spin = d->GetDlgItem<ui::SpinButton>(CExposureLevelsToleranceDlg::kSpin);
    ASSERT_NE(spin, nullptr);
    // One step is a hundredth: 0.50 becomes 0.51.
    spin->Step(1);
    EXPECT_EQ(d->GetDlgItemText(CExposureLevelsToleranceDlg::kEdit), "0.51");
    // Typed 12 with a maximum of 10: leaving the edit writes 10.00.
    d->SetDlgItemText(CExposureLevelsToleranceDlg::kEdit, "12");
    // Setting the text leaves 12 as it is; the maximum is enforced when the edit loses focus,
    // which is signalled by hand here.
    ui::NotifyParent(d->GetDlgItem(CExposureLevelsToleranceDlg::kEdit), ui::EN_KILLFOCUS);
    EXPECT_EQ(d->GetDlgItemText(CExposureLevelsToleranceDlg::kEdit), "10.00");
    spin->Step(1);  // beyond 10: ignored
    EXPECT_EQ(d->GetDlgItemText(CExposureLevelsToleranceDlg::kEdit), "10.00");
    Button(*d, ui::IDOK)->click();
  });
  // Set up before DoModal, which returns only after the script has clicked OK.
  CExposureLevelsToleranceDlg dialog;
  dialog.SetTolerance(0.5);
  dialog.SetMaximum(10);
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_EQ(shownOnOpen, 0.5);
  EXPECT_EQ(dialog.GetTolerance(), 10.0);
}

TEST(SupportControlsTest, TheCustomRatioDialogHoldsBothNumbersToTheLimits) {
  picora::test::DialogScript script;
  script.Then([](QWidget* w) {
    auto* d = dynamic_cast<CResizeCustomRatioDlg*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetDlgItemText(CResizeCustomRatioDlg::kWidthEdit), "16");
    // Unlike the tolerance edit, this one corrects the number as soon as the text changes, with no
    // loss of focus: 0 reads back as 1.
    d->SetDlgItemText(CResizeCustomRatioDlg::kWidthEdit, "0");
    EXPECT_EQ(d->GetDlgItemText(CResizeCustomRatioDlg::kWidthEdit), "1");
    d->SetDlgItemText(CResizeCustomRatioDlg::kHeightEdit, "5000");
    EXPECT_EQ(d->GetDlgItemText(CResizeCustomRatioDlg::kHeightEdit), "1000");
    Button(*d, ui::IDOK)->click();
  });
  CResizeCustomRatioDlg dialog;
  dialog.SetRatio(16, 9);
  dialog.SetLimits(1, 1000);
  ASSERT_EQ(dialog.DoModal(), ui::IDOK);
  int w = 0, h = 0;
  dialog.GetRatio(&w, &h);
  // Each number is limited on its own, without keeping the proportion: 16:9 has become 1:1000.
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1000);
}

TEST(SupportControlsTest, TheHueStripAndThePixelReader) {
  // The caller owns the strip.
  const std::unique_ptr<imaging::Dib> strip(MakeHueStrip(6, 2));
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetBitCount(), 24);
  // Six columns divide the hue circle into steps of 60 degrees: red, yellow, green, cyan, blue,
  // magenta.
  const BYTE expected[6][3] = {{0, 0, 255},   {0, 255, 255}, {0, 255, 0},
                               {255, 255, 0}, {255, 0, 0},   {255, 0, 255}};  // blue, green, red
  for (int row = 0; row < 2; ++row)
    for (int x = 0; x < 6; ++x) {
      // Filled with values that occur nowhere in the table, so a reader that writes nothing is
      // noticed.
      BYTE bgr[3] = {1, 2, 3};
      ReadPixelColor(strip.get(), x, row, bgr);
      EXPECT_EQ(bgr[0], expected[x][0]) << x;
      EXPECT_EQ(bgr[1], expected[x][1]) << x;
      EXPECT_EQ(bgr[2], expected[x][2]) << x;
    }
  EXPECT_EQ(MakeHueStrip(0, 4), nullptr);
  // Numbers as the pages read and write them.
  double v = 0;
  // A leading space and a decimal comma are accepted. Trailing characters refuse the whole text,
  // and so does "nan", which strtod would take.
  EXPECT_TRUE(ParseDecimal(" 1,25", &v));
  EXPECT_EQ(v, 1.25);
  EXPECT_FALSE(ParseDecimal("1.2x", &v));
  EXPECT_FALSE(ParseDecimal("nan", &v));
  EXPECT_EQ(TwoDecimals(1.0), "1.00");
}

}  // namespace
}  // namespace editor::test
