#include "editor/controls/fancy_slider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "ui/controls/spin.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace editor {
namespace {

// A page hosting one slider; counts the change notifications.
class SliderPage : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<SliderPage>(ui::Window::BaseMap())
                                .Message(WM_FANCYSLIDER_CHANGED, &SliderPage::OnChanged);
    return map;
  }
  int changes = 0;

 private:
  LRESULT OnChanged(WPARAM, LPARAM) {
    ++changes;
    return 0;
  }
};

struct Fixture {
  SliderPage page;
  CFancySlider* slider;
  explicit Fixture(float min = 0, float max = 100, float value = 50, int decimals = 0) {
    page.resize(260, 60);
    slider = new CFancySlider(&page);
    slider->setGeometry(10, 10, 211, 24);
    slider->SetRange("Gamma", min, max, value, decimals);
    slider->CreateControls();
    page.show();
    Settle();
    page.changes = 0;
  }
  static void Settle() { QApplication::processEvents(); }
  QLineEdit* line() const { return slider->EditBox()->lineEdit(); }
  std::string text() const { return slider->EditBox()->GetWindowText(); }
  void Type(const char* keys, bool selectAll = true) {
    line()->setFocus();
    if (selectAll) line()->selectAll();
    QTest::keyClicks(line(), keys);
    Settle();
  }
};

TEST(FancySliderTest, TheFirstValueIsKeptOnlyWhenGivenAndInRange) {
  struct Case {
    float min, max, value;
    int shown;
  } cases[] = {
      {0, 100, -999999, 10},  // no value given
      {0, 100, 250, 10},      // outside the range
      {0, 100, 37.9f, 37},
      {-50, 50, -20, -20},
  };
  for (const Case& c : cases) {
    Fixture f(c.min, c.max, c.value);
    EXPECT_EQ(f.slider->GetValue(), c.shown) << c.value;
    EXPECT_EQ(f.text(), std::to_string(c.shown)) << c.value;
  }
}

TEST(FancySliderTest, TheChildrenStandWhereTheControlPlacesThem) {
  Fixture f(0, 200, 50);
  CImageTrackBar* bar = f.slider->TrackBar();
  EXPECT_EQ(bar->size(), QSize(170, 24));
  EXPECT_EQ(bar->GetPageSize(), 20);  // a tenth of the range
  EXPECT_EQ(ui::ControlId(bar), kSliderTrackBarId);
  EXPECT_EQ(ui::ControlId(f.slider->Spin()), kSliderSpinId);
  // The field stands at the bar's end on its baseline, at least 35x18 and as large as its
  // font needs; the spin stands beside it, as tall; the control holds the three.
  const QRect field = f.slider->EditBox()->geometry();
  const QSize need = f.slider->EditBox()->minimumSizeHint();
  EXPECT_EQ(field.left(), 170);
  EXPECT_EQ(field.bottom(), std::max(22, need.height() - 1));
  EXPECT_EQ(field.width(), std::max(35, need.width()));
  EXPECT_EQ(field.height(), std::max(18, need.height()));
  const QRect spin = f.slider->Spin()->geometry();
  EXPECT_EQ(spin.left(), field.right() + 1);
  EXPECT_EQ(spin.top(), field.top());
  EXPECT_EQ(spin.height(), field.height());
  EXPECT_GE(spin.width(), 6);
  const SIZE preferred = f.slider->GetPreferredSize();
  EXPECT_EQ(preferred.cx, 170 + field.width() + spin.width());
  EXPECT_EQ(preferred.cy, std::max(24, field.bottom() + 1));
}

TEST(FancySliderTest, TypingBeyondTheRangeShowsTheClampedValue) {
  Fixture f(0, 100, 50);
  f.Type("250");
  EXPECT_EQ(f.slider->GetValue(), 100);
  EXPECT_EQ(f.text(), "100");
  EXPECT_GT(f.page.changes, 0);
}

TEST(FancySliderTest, TheSignIsRefusedOnlyWhenTheRangeStaysAboveZero) {
  {
    Fixture f(0, 100, 50);
    f.Type("-");
    EXPECT_EQ(f.text(), "50");  // the key was dropped
    EXPECT_EQ(f.slider->GetValue(), 50);
  }
  {
    Fixture f(-50, 50, 10);
    f.Type("-20");
    EXPECT_EQ(f.text(), "-20");
    EXPECT_EQ(f.slider->GetValue(), -20);  // a leading sign belongs to the number
  }
  {
    // A range moved above 0 later sets the rule, and it stays when the range reaches below 0.
    Fixture f(-50, 50, 10);
    f.slider->SetRangeAndValue(0, 100, 30);
    f.slider->SetRangeAndValue(-50, 50, 30);
    f.Type("-");
    EXPECT_EQ(f.text(), "30");
  }
}

TEST(FancySliderTest, TheFieldTakesNineDigitsAndFourPlacesWhenAsked) {
  Fixture whole(0, 1000000000, 5);
  whole.Type("12.5");
  EXPECT_EQ(whole.text(), "125");  // no point without decimals
  whole.Type("1234567890");
  EXPECT_EQ(whole.text(), "123456789");
  Fixture decimal(0, 100, 5, 1);
  decimal.Type("12.34567");
  EXPECT_EQ(decimal.text(), "12.3456");
  EXPECT_EQ(decimal.slider->GetValue(), 12);
}

TEST(FancySliderTest, AClickCentresTheThumbUnderTheMouse) {
  Fixture f(0, 100, 50);
  CImageTrackBar* bar = f.slider->TrackBar();
  for (int x : {2, 40, 85, 130, 168}) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12));
    Fixture::Settle();
    // One value is 1.66 pixels wide: the centre lies within a value of the click.
    EXPECT_LE(std::abs(bar->PosToPixel(bar->GetPos()) - x), 2) << x;
    EXPECT_EQ(f.slider->GetValue(), bar->GetPos());
    EXPECT_EQ(f.text(), std::to_string(bar->GetPos()));
  }
  EXPECT_EQ(f.slider->GetValue(), 100);
  // A click on the slider beside its children goes to the bar at the same point.
  QTest::mouseClick(f.slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, 12));
  Fixture::Settle();
  EXPECT_EQ(f.slider->GetValue(), 0);
}

TEST(FancySliderTest, KeysMoveTheBarAndPageUpIncreases) {
  Fixture f(0, 200, 50);
  CImageTrackBar* bar = f.slider->TrackBar();
  bar->setFocus();
  struct Case {
    Qt::Key key;
    int value;
  } cases[] = {{Qt::Key_PageUp, 70}, {Qt::Key_PageDown, 50}, {Qt::Key_Right, 51},
               {Qt::Key_Up, 52},     {Qt::Key_Left, 51},     {Qt::Key_Down, 50},
               {Qt::Key_End, 200},   {Qt::Key_PageUp, 200},  {Qt::Key_Home, 0},
               {Qt::Key_PageDown, 0}};
  for (const Case& c : cases) {
    f.page.changes = 0;
    QTest::keyClick(bar, c.key);
    Fixture::Settle();
    EXPECT_EQ(f.slider->GetValue(), c.value) << c.key;
    EXPECT_EQ(f.text(), std::to_string(c.value)) << c.key;
    EXPECT_EQ(f.page.changes, 1) << c.key;  // each move tells the page once
  }
}

TEST(FancySliderTest, SetValueSendsNothingWhileTheUsersChangesEachSendOne) {
  Fixture f(0, 100, 50);
  f.slider->SetValue(70);
  f.slider->SetValue(500);
  Fixture::Settle();
  EXPECT_EQ(f.slider->GetValue(), 100);
  EXPECT_EQ(f.text(), "100");
  EXPECT_EQ(f.page.changes, 0);

  f.slider->SetValue(40);
  f.slider->Spin()->Step(+1);
  Fixture::Settle();
  EXPECT_EQ(f.slider->GetValue(), 41);
  EXPECT_EQ(f.text(), "41");
  EXPECT_EQ(f.page.changes, 1);

  f.page.changes = 0;
  f.Type("7");
  EXPECT_EQ(f.slider->GetValue(), 7);
  EXPECT_EQ(f.page.changes, 1);

  f.page.changes = 0;
  QTest::keyClick(f.slider->TrackBar(), Qt::Key_Right);
  Fixture::Settle();
  EXPECT_EQ(f.page.changes, 1);
}

TEST(FancySliderTest, FocusGoesToTheFieldWithItsTextSelected) {
  Fixture f(0, 100, 42);
  f.page.activateWindow();
  f.slider->setFocus();
  Fixture::Settle();
  EXPECT_TRUE(f.line()->hasFocus());
  EXPECT_EQ(f.line()->selectedText(), "42");
}

TEST(FancySliderTest, TheBarIsPaintedFromItsArtworkWithTheCaption) {
  Fixture f(0, 100, 0);
  CImageTrackBar* bar = f.slider->TrackBar();
  const QImage at0 = bar->Render();
  f.slider->SetValue(100);
  const QImage at100 = bar->Render();
  // The active channel lies left of the thumb: at 100 the groove's middle is the active
  // colour, at 0 the plain one.
  const QPoint groove(85, 17);
  EXPECT_NE(at0.pixel(groove), at100.pixel(groove));
  EXPECT_EQ(QColor(at100.pixel(groove)), QColor(96, 112, 232));
  // The thumb's key colour never shows.
  for (int y = 0; y < at100.height(); ++y)
    for (int x = 0; x < at100.width(); ++x)
      ASSERT_NE(QColor(at100.pixel(x, y)), QColor(255, 0, 255)) << x << "," << y;
  // The caption is drawn at the top left.
  bool dark = false;
  for (int y = 2; y < 16 && !dark; ++y)
    for (int x = 2; x < 30 && !dark; ++x) dark = qGray(at100.pixel(x, y)) < 100;
  EXPECT_TRUE(dark);
}

TEST(FancySliderTest, TemplatesBuildItByItsClassName) {
  CFancySlider::RegisterClass();
  ASSERT_TRUE(ui::IsControlClassRegistered(kFancySliderClassName));
  SliderPage owner;
  ui::Dialog dialog(ui::tpl::Template(600, "s").Row(ui::tpl::Custom(1200, kFancySliderClassName)),
                    &owner);
  dialog.Create();
  auto* slider = dialog.GetDlgItem<CFancySlider>(1200);
  ASSERT_NE(slider, nullptr);
  slider->SetRange("對比", -100, 100, 0, 0);
  slider->CreateControls();
  EXPECT_EQ(slider->GetValue(), 0);
  EXPECT_EQ(slider->TrackBar()->GetPageSize(), 20);
}

}  // namespace
}  // namespace editor
