/*
 * Drives three editor controls with synthetic Qt input and checks what they show, draw or send.
 * The edit cases type into the inner line edit with a chosen selection, and the font cases compare
 * the combo with the font database and render one item off screen. The button cases press and drag
 * a button inside a small bar; the bar answers the press by handing the button a navigator, and
 * the button then relays its mouse moves there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "editor/controls/font_combo_box.h"
#include "editor/controls/num_edit.h"
#include "editor/controls/survey_button.h"
#include "plugins/view/survey_window.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace editor {
namespace {

// ---- CNumEdit ---------------------------------------------------------------------------------

struct EditCase {
  const char* what;
  // Bit 1 lets a point in and bit 2 a minus sign: with flags 2 the keys ".5" after "1" give 15,
  // and with flags 1 the keys "-5" give 5.
  int flags;
  const char* text;
  int selStart, selEnd;  // the selection before typing (equal: the caret)
  const char* keys;
  const char* result;
};

// A key is judged against the text that would remain once the selection is gone. In "1.5" with
// nothing selected a second point is refused, but with ".5" selected only "1" remains, so ".7"
// goes in and gives 1.7.
TEST(NumEditTest, KeysAreJudgedOnTheTextOutsideTheSelection) {
  const EditCase cases[] = {
      {"letters and punctuation refused", 3, "", 0, 0, "1a2b+3!4,5", "12345"},
      {"a space is taken", 0, "1", 1, 1, " 2", "1 2"},
      {"no point without the flag", 2, "1", 1, 1, ".5", "15"},
      {"no sign without the flag", 1, "", 0, 0, "-5", "5"},
      {"a sign after a digit does nothing", 3, "5", 1, 1, "-", "5"},
      {"a sign in front is taken", 3, "5", 0, 0, "-", "-5"},
      {"a second sign is refused", 3, "-5", 0, 0, "-", "-5"},
      {"a selected sign may be replaced", 3, "-5", 0, 1, "-", "-5"},
      {"all selected, a sign replaces it", 3, "12", 0, 2, "-3", "-3"},
      {"a second point is refused", 1, "1.5", 3, 3, ".", "1.5"},
      {"a point inside the selection is replaced", 1, "1.5", 1, 3, ".7", "1.7"},
  };
  for (const EditCase& c : cases) {
    ui::Wnd host;
    auto* edit = new CNumEdit(c.flags, &host);
    host.show();
    // The text goes in before the selection is made, because replacing a line edit's text drops
    // the selection and moves the caret.
    edit->SetWindowText(c.text);
    QLineEdit* line = edit->lineEdit();
    line->setFocus();
    if (c.selEnd > c.selStart)
      line->setSelection(c.selStart, c.selEnd - c.selStart);
    else
      line->setCursorPosition(c.selStart);
    QTest::keyClicks(line, c.keys);
    EXPECT_EQ(edit->GetWindowText(), c.result) << c.what;
  }
}

// ---- CFontComboBox ----------------------------------------------------------------------------

TEST(FontComboBoxTest, ListsTheScreensFontsAndSelectsByPrefix) {
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty()) << "the test needs at least one installed font";
  ui::Wnd host;
  auto* fonts = new CFontComboBox(&host);
  host.show();
  fonts->FillFonts();
  EXPECT_EQ(fonts->GetCount(), families.size());
  EXPECT_EQ(fonts->GetSelectedFont(), "");
  for (int i = 0; i < fonts->GetCount(); ++i) {
    const std::uintptr_t type = fonts->GetItemData(i);
    EXPECT_TRUE(type == kTrueTypeFontType || type == kRasterFontType);
    const QString face = QString::fromStdString(fonts->GetLBText(i));
    // The item data carries the font type: a family that Qt can scale smoothly has to be tagged
    // TrueType, and the others raster.
    EXPECT_EQ(type == kTrueTypeFontType, QFontDatabase::isSmoothlyScalable(face));
  }
  // A prefix of a family selects the first (sorted) family that starts with it, in any case.
  const std::string family = fonts->GetLBText(fonts->GetCount() - 1);
  // Three lower-case letters test the prefix rule and the case rule together. An earlier family
  // may share them, so the expected index is searched for below and not taken to be the last one.
  const std::string prefix = QString::fromStdString(family).left(3).toLower().toStdString();
  int first = -1;
  for (int i = 0; i < fonts->GetCount() && first < 0; ++i)
    if (QString::fromStdString(fonts->GetLBText(i))
            .startsWith(QString::fromStdString(prefix), Qt::CaseInsensitive))
      first = i;
  EXPECT_EQ(fonts->SelectFont(prefix), first);
  EXPECT_EQ(fonts->GetSelectedFont(), fonts->GetLBText(first));
  // The leading control character keeps the name from matching an installed family, so the search
  // has to report CB_ERR.
  EXPECT_EQ(fonts->SelectFont("\x01no such font"), ui::CB_ERR);
}

// The list with its drawing reachable from the test.
struct DrawableFonts : CFontComboBox {
  using CFontComboBox::CFontComboBox;
  using CFontComboBox::DrawItem;
  using CFontComboBox::MeasureItem;
};

// Calls the drawing hooks directly on an image, so no popup has to open. The checks cover the
// drawn flag, the highlight fill and the row height.
TEST(FontComboBoxTest, EachItemIsDrawnInItsOwnFace) {
  ui::Wnd host;
  auto* fonts = new DrawableFonts(&host);
  fonts->setGeometry(0, 0, 240, 24);
  host.resize(260, 40);
  host.show();
  fonts->FillFonts();
  ASSERT_GT(fonts->GetCount(), 0);
  QImage canvas(240, 20, QImage::Format_RGB32);
  // A white start means that the highlight colour found later can only come from DrawItem.
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  ui::DRAWITEMSTRUCT item;
  item.itemID = 0;
  item.itemState = ui::ODS_SELECTED;
  item.hDC = &painter;
  item.rcItem = RECT{0, 0, 240, 20};
  fonts->DrawItem(item);
  painter.end();
  EXPECT_TRUE(item.drawn);
  // (5, 2) lies close to the item's top left corner, where the selection fill is expected and not
  // a letter.
  EXPECT_EQ(QColor(canvas.pixel(5, 2)), ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT)));
  ui::MEASUREITEMSTRUCT measure;
  fonts->MeasureItem(measure);
  EXPECT_EQ(measure.itemHeight, 20u);
}

// ---- CSurveyButton ----------------------------------------------------------------------------

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Takes message numbers from 0 to 0xFFFF and stores them in order of arrival, so a test can check
// the sequence as well as the values.
class RecordingNavigator : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<RecordingNavigator>(ui::Window::BaseMap())
                                .MessageRange(0, 0xFFFF, &RecordingNavigator::OnAny);
    return map;
  }
  std::vector<Received> got;

 private:
  LRESULT OnAny(UINT msg, WPARAM w, LPARAM l) {
    got.push_back({msg, w, l});
    return 0;
  }
};

// The preview bar: shows the navigator at a press, as the real bar does, and counts the calls.
class PreviewBar : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<PreviewBar>(ui::Window::BaseMap())
                                .Message(WM_SURVEY_BUTTON_DOWN, &PreviewBar::OnDown)
                                .Message(WM_SURVEY_BUTTON_UP, &PreviewBar::OnUp);
    return map;
  }
  // Has to be set before the first press, since OnDown uses it without a check.
  CSurveyButton* button = nullptr;
  HWND navigator = nullptr;
  int downs = 0, ups = 0;

 private:
  LRESULT OnDown(WPARAM, LPARAM) {
    ++downs;
    // Ties the press point to (100, 80) in the navigator. Later moves are relayed as that anchor
    // plus the pointer's distance from the press.
    button->SetNavigator(navigator, 100, 80);
    return 0;
  }
  LRESULT OnUp(WPARAM, LPARAM) {
    ++ups;
    return 0;
  }
};

TEST(SurveyButtonTest, MovesAreRelayedToTheNavigatorAtTheAnchor) {
  PreviewBar bar;
  bar.resize(100, 40);
  bar.button = new CSurveyButton("nav", &bar);
  bar.button->setGeometry(10, 10, 40, 20);
  auto navigator = std::make_unique<RecordingNavigator>();
  bar.navigator = navigator->GetSafeHwnd();
  bar.show();
  QTest::mousePress(bar.button, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(bar.downs, 1);
  QTest::mouseMove(bar.button, QPoint(15, 4));
  // A move at the press point - (5, 6) lands at the anchor - (5, 6), then the tracking mode.
  ASSERT_EQ(navigator->got.size(), 2u);
  EXPECT_EQ(navigator->got[0].message, ui::WM_MOUSEMOVE);
  EXPECT_EQ(navigator->got[0].lParam, LPARAM(MAKELONG(WORD(95), WORD(74))));
  EXPECT_EQ(navigator->got[1].message, plugins::WM_SURVEY_SET_DRIVE_VIEW);
  EXPECT_EQ(navigator->got[1].wParam, 0u);
  EXPECT_EQ(navigator->got[1].lParam, 1);
  // Left of and above the press point.
  QTest::mouseMove(bar.button, QPoint(1, 2));
  QTest::mouseRelease(bar.button, Qt::LeftButton, {}, QPoint(1, 2));
  EXPECT_EQ(bar.ups, 1);
  ASSERT_GE(navigator->got.size(), 3u);
  // From the press at (20, 10) to (1, 2) is (-19, -8), so the anchor (100, 80) gives (81, 72). The
  // halves are read as signed 16-bit values because a point left of or above the navigator is
  // negative.
  EXPECT_EQ(std::int16_t(LOWORD(DWORD(navigator->got[2].lParam))), 81);
  EXPECT_EQ(std::int16_t(HIWORD(DWORD(navigator->got[2].lParam))), 72);

  // The bar destroys the navigator at the release; later moves go nowhere.
  navigator.reset();
  QTest::mouseMove(bar.button, QPoint(30, 12));
  // The bar still holds the old handle value; IsWindow tells that the window behind it is gone.
  EXPECT_FALSE(ui::IsWindow(bar.navigator));
}

// A real SurveyWindow takes the recorder's place, so the relayed messages have to move its frame
// and not merely arrive.
TEST(SurveyButtonTest, TheNavigatorsFrameFollowsTheRelayedMoves) {
  PreviewBar bar;
  bar.resize(100, 40);
  bar.button = new CSurveyButton("nav", &bar);
  bar.button->setGeometry(10, 10, 40, 20);
  plugins::SurveyWindow navigator(nullptr, false);
  navigator.resize(200, 200);
  navigator.show();
  const SIZE image{2000, 2000};
  // Size, zoom and range travel as addresses in LPARAM, so each local has to stay alive until its
  // call returns.
  navigator.SendMessage(plugins::WM_SURVEY_SET_SIZE, 0, LPARAM(&image));
  const double zoom = 1.0;
  navigator.SendMessage(plugins::WM_SURVEY_SET_ZOOM, 0, LPARAM(&zoom));
  // An image of 2000 at zoom 1.0 less the window's 200 leaves 1800 to scroll.
  const POINT range{1800, 1800};
  navigator.SendMessage(plugins::WM_SURVEY_SET_SCROLL_RANGE, 0, LPARAM(&range));
  bar.navigator = navigator.GetSafeHwnd();
  bar.show();
  const QRect before = navigator.GetMarkerRect();
  ASSERT_FALSE(before.isEmpty());
  // The bar presses the navigator at the anchor; the button then drags its frame.
  QTest::mousePress(&navigator, Qt::LeftButton, {}, QPoint(100, 80));
  // This press makes the bar set the anchor (100, 80), the very point at which the navigator was
  // just pressed, so both drags start from one place.
  QTest::mousePress(bar.button, Qt::LeftButton, {}, QPoint(20, 10));
  const QRect atAnchor = navigator.GetMarkerRect();
  QTest::mouseMove(bar.button, QPoint(50, 40));
  const QRect moved = navigator.GetMarkerRect();
  // From (20, 10) to (50, 40) is (30, 30). Comparing centres checks the shift alone, wherever the
  // frame stood at first.
  EXPECT_EQ(moved.center() - atAnchor.center(), QPoint(30, 30));
  QTest::mouseRelease(bar.button, Qt::LeftButton, {}, QPoint(50, 40));
  QTest::mouseRelease(&navigator, Qt::LeftButton, {}, QPoint(130, 110));
}

}  // namespace
}  // namespace editor
