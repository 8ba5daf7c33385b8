/*
 * Checks a link control: its colours, cursor and text position, what a click does, and its
 * creation from a dialog template. The fixture gives each test a host window that records commands
 * and a hook that records opened addresses, so a click shows up in one list or the other depending
 * on the link's style. Mouse events go straight to the link, in its own coordinates.
 */
#include "foundation/controls/hyperlink_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "foundation/controls/my_hyperlink.h"
#include "ui/dialog.h"
#include "ui/draw.h"

namespace foundation {
namespace {

// Keeps the commands its links send.
class LinkHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<LinkHost>(ui::Window::BaseMap())
                                .Message(ui::WM_COMMAND, &LinkHost::OnCommand);
    return map;
  }
  std::vector<std::pair<WPARAM, LPARAM>> commands;

 private:
  LRESULT OnCommand(WPARAM w, LPARAM l) {
    commands.emplace_back(w, l);
    return 0;
  }
};

// Moves carry no held button, even between a press and a release, so the tests rely on the link
// itself remembering the press.
void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                    ? Qt::NoButton
                                    : Qt::LeftButton;
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class HyperLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHyperLinkClass();
    // The hook captures this test object, so TearDown has to put the old one back before the
    // object goes away.
    old_ = SetOpenUrlHook([this](const std::string& url) { opened.push_back(url); });
    host.resize(400, 60);
    host.show();
  }
  void TearDown() override { SetOpenUrlHook(old_); }
  HyperLinkWnd* Make(DWORD style, const std::string& text = "https://example.org/picora") {
    auto* link = new HyperLinkWnd(text, style, &host);
    ui::SetControlId(link, 1234);
    link->setGeometry(10, 10, 300, 24);
    link->show();
    return link;
  }
  // Uses the text's rectangle rather than the control's: only the text reacts, and a short text
  // leaves part of the 300 pixels empty.
  QPoint Inside(HyperLinkWnd* link) {
    const RECT r = link->TextRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  LinkHost host;
  std::vector<std::string> opened;
  OpenUrlHook old_;
};

// Counts exact matches only, so pixels blended at the edges of the letters are left out; the tests
// therefore ask for more than 20 and not for an exact number.
int CountColour(const QImage& image, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += ui::ToColorRef(image.pixelColor(x, y)) == colour;
  return n;
}

TEST_F(HyperLinkTest, TheTextIsBlueAndLighterWhileTheMouseIsOverIt) {
  HyperLinkWnd* link = Make(0);
  const QImage normal = link->grab().toImage();
  EXPECT_GT(CountColour(normal, kHyperLinkColour), 20);  // the underline at least
  EXPECT_EQ(CountColour(normal, kHyperLinkHotColour), 0);
  Mouse(link, QEvent::MouseMove, Inside(link));
  EXPECT_TRUE(link->IsHot());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  const QImage hot = link->grab().toImage();
  EXPECT_GT(CountColour(hot, kHyperLinkHotColour), 20);
  EXPECT_EQ(CountColour(hot, kHyperLinkColour), 0);
  // Right of the text is not the link.
  Mouse(link, QEvent::MouseMove, QPoint(link->TextRect().right + 2, 5));
  EXPECT_FALSE(link->IsHot());
  EXPECT_EQ(link->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(HyperLinkTest, TheTextRectangleFollowsTheAlignment) {
  struct Case {
    DWORD style;
    int left;  // -1: centred
  } cases[] = {{0, 0}, {HLS_CENTER, -1}, {HLS_RIGHT, -2}};
  for (const Case& c : cases) {
    HyperLinkWnd* link = Make(c.style, "short");
    const RECT r = link->TextRect();
    const int w = r.right - r.left;
    ASSERT_GT(w, 0);
    ASSERT_LT(w, 300);
    // The text's width depends on the font, so the expected left edge is worked out from it: a
    // text 40 wide would start at 0, 130 or 260.
    const int expected = c.left == -1 ? (300 - w) / 2 : c.left == -2 ? 300 - w : 0;
    EXPECT_EQ(r.left, expected) << c.style;
    delete link;
  }
  // A text longer than the control is cut to its width.
  HyperLinkWnd* longer = Make(0, std::string(400, 'w'));
  EXPECT_LE(longer->TextRect().right, 300);
}

TEST_F(HyperLinkTest, AClickOpensTheLinkOrTellsTheParent) {
  HyperLinkWnd* plain = Make(0);
  Mouse(plain, QEvent::MouseButtonPress, Inside(plain));
  Mouse(plain, QEvent::MouseButtonRelease, Inside(plain));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/picora"});
  EXPECT_TRUE(host.commands.empty());

  // Emptied so that the check below sees only what the second link does.
  opened.clear();
  HyperLinkWnd* notify = Make(HLS_NOTIFY);
  Mouse(notify, QEvent::MouseButtonPress, Inside(notify));
  Mouse(notify, QEvent::MouseButtonRelease, Inside(notify));
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(host.commands.size(), 1u);
  // The whole value equals the control's id, so the upper half, where WM_COMMAND carries a
  // notification code, is 0.
  EXPECT_EQ(host.commands[0].first, WPARAM(1234));
  EXPECT_EQ(host.commands[0].second, LPARAM(notify->GetSafeHwnd()));
}

TEST_F(HyperLinkTest, APressThatEndsOutsideTheTextDoesNothing) {
  // Both styles are tried, since one would show a wrong click in opened and the other in the
  // host's commands.
  for (DWORD style : {DWORD(0), HLS_NOTIFY}) {
    HyperLinkWnd* link = Make(style);
    const QPoint outside(link->TextRect().right + 5, 5);
    // Released outside directly, and moved out and back in before the release.
    Mouse(link, QEvent::MouseButtonPress, Inside(link));
    Mouse(link, QEvent::MouseButtonRelease, outside);
    // Leaving the text cancels the press for good: coming back before the release does not turn it
    // into a click again.
    Mouse(link, QEvent::MouseButtonPress, Inside(link));
    Mouse(link, QEvent::MouseMove, outside);
    Mouse(link, QEvent::MouseMove, Inside(link));
    Mouse(link, QEvent::MouseButtonRelease, Inside(link));
    // A release without a press.
    Mouse(link, QEvent::MouseButtonRelease, Inside(link));
    delete link;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(host.commands.empty());
}

TEST_F(HyperLinkTest, TemplatesPlaceTheControlsByClassName) {
  // Registration has to come before Create, which makes the controls from their class names; the
  // link's own class was registered in SetUp.
  RegisterColorPickerClasses();
  RegisterAngleControlClass();
  ui::ControlTemplate link = ui::tpl::Custom(904, kHyperLinkClassName);
  // For a link, the template's text becomes the window text and its style the link's flags, as
  // checked at the end.
  link.text = "mailto:someone@example.org";
  link.style = HLS_RIGHT | HLS_NOTIFY;
  ui::Dialog withLink(ui::tpl::Template(900).Row(
      ui::tpl::Custom(901, kColorPickerClassName), ui::tpl::Custom(902, kColorPaletteClassName),
      ui::tpl::Custom(903, kAngleControlClassName), link));
  withLink.Create();
  EXPECT_NE(withLink.GetDlgItem<ColorPicker>(901), nullptr);
  EXPECT_NE(withLink.GetDlgItem<ColorPalette>(902), nullptr);
  EXPECT_NE(withLink.GetDlgItem<AngleControl>(903), nullptr);
  auto* made = withLink.GetDlgItem<HyperLinkWnd>(904);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Style(), HLS_RIGHT | HLS_NOTIFY);
  EXPECT_EQ(made->GetWindowText(), "mailto:someone@example.org");
  withLink.close();
}

}  // namespace
}  // namespace foundation
