/*
 * Covers the editing tools from the bottom up: the observer list they report through, the table
 * that makes a tool from its GUID, the pixel reader, and the colour and point pickers at work in a
 * view. The picker tests attach a recording Page to a tool, hand the tool to the view with SetTool
 * and send mouse events to the view. The view passes them to the tool, which reports to the Page
 * while the event is still being handled. Expected values come from the test picture itself, whose
 * pixels encode their own coordinates.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>
#include <QUuid>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "edit_view_fixture.h"
#include "editor/dib_pixel.h"
#include "editor/tools/bubble_text_tool.h"
#include "editor/tools/color_select_tool.h"
#include "editor/tools/crop_tool.h"
#include "editor/tools/edit_view_tool.h"
#include "editor/tools/point_select_tool.h"
#include "editor/tools/redeye_tool.h"
#include "editor/tools/rotate_angle_tool.h"
#include "editor/tools/subject.h"
#include "qt_environment.h"

namespace editor {
namespace {

// Static initialisation makes this call before main, so the environment is in place before the
// first test runs.
const auto* const kQt = picora::test::AddQtEnvironment();

using test::Mouse;

// Blue holds x, green y and red x + y, each modulo 256, so a pick that is off by one column or row
// gives another colour. Pixel (40, 30) is 40, 30, 70; column 256 starts again at blue 0. The view
// gets a bare pointer to the picture, so the caller has to keep the result alive.
std::unique_ptr<imaging::Dib> Pattern(int w, int h) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = dib->RowFromTop(y) + 3 * x;
      p[0] = BYTE(x), p[1] = BYTE(y), p[2] = BYTE(x + y);
    }
  return dib;
}

// ---- the subject -----------------------------------------------------------------------------

struct Listener : IObserver {
  explicit Listener(std::vector<int>* l, int i) : log(l), id(i) {}
  void OnNotify(int code, void*) override {
    // Packs who heard and what: listener 2 hearing code 7 logs 207. The entry is written before
    // the hook runs, so it is there even when the hook deletes the subject.
    log->push_back(id * 100 + code);
    if (onNotify) onNotify();
  }
  std::vector<int>* log;
  int id;
  std::function<void()> onNotify;
};

TEST(EditToolSubject, ObserversHearInAttachOrderUntilDetached) {
  std::vector<int> log;
  Listener a(&log, 1), b(&log, 2);
  CSubject subject;
  subject.Attach(&a);
  subject.Attach(&b);
  // Attaching twice is not merged: a is called once per entry, in its places before and after b.
  subject.Attach(&a);
  subject.Notify(7, nullptr);
  EXPECT_EQ(log, (std::vector<int>{107, 207, 107}));
  // Every entry of a goes.
  subject.Detach(&a);
  EXPECT_EQ(subject.GetObserverCount(), 1);
  log.clear();
  subject.Notify(3, nullptr);
  EXPECT_EQ(log, (std::vector<int>{203}));
}

TEST(EditToolSubject, ObserverMayDetachOthersOrDeleteTheSubject) {
  std::vector<int> log;
  Listener a(&log, 1), b(&log, 2), c(&log, 3);
  auto subject = std::make_unique<CSubject>();
  subject->Attach(&a);
  subject->Attach(&b);
  subject->Attach(&c);
  a.onNotify = [&] { subject->Detach(&b); };
  // Listener a removes b while the list is being walked. b must be skipped although it was
  // attached when Notify began, and c must still be reached.
  subject->Notify(1, nullptr);
  EXPECT_EQ(log, (std::vector<int>{101, 301}));
  // The page releases the tool (deletes the subject) while hearing it: no one further is
  // called and nothing of the subject is touched after (asan).
  log.clear();
  // The subject is destroyed inside its own Notify. With b attached again, c and b are both still
  // waiting behind a, and neither may be called.
  a.onNotify = [&] { subject.reset(); };
  subject->Attach(&b);
  subject->Notify(2, nullptr);
  EXPECT_EQ(log, (std::vector<int>{102}));
}

// ---- the GUID table --------------------------------------------------------------------------

template <class Tool>
bool Is(const CEditViewTool* tool) {
  // A null tool gives false, so a GUID the factory does not know fails the check instead of
  // crashing it.
  return dynamic_cast<const Tool*>(tool) != nullptr;
}

TEST(EditToolFactory, GuidsNameTheirTools) {
  struct Case {
    const char* text;
    const ToolGuid* guid;
    bool (*isTool)(const CEditViewTool*);
  };
  const Case cases[] = {
      {"{8E7EA6F1-853E-4320-9CE0-E05188581007}", &kColorSelectToolGuid, &Is<CColorSelectTool>},
      {"{94B0599A-C9A2-4A0D-B6F4-3D72A1106767}", &kRedeyeToolGuid, &Is<CRedeyeTool>},
      {"{DD7B12CE-BB99-449C-8416-780FFA7FCA6A}", &kCropToolGuid, &Is<CCropTool>},
      {"{8E7EA6F1-853E-4320-9CE0-E05188581008}", &kPointSelectToolGuid, &Is<CPointSelectTool>},
      {"{B8AE2CE5-C6A4-4C09-99A3-B878C5930F4D}", &kBubbleTextToolGuid, &Is<CBubbleTextTool>},
      {"{42FAE5C0-EED8-46D7-BBE7-692787BC2FB1}", &kRotateAngleToolGuid, &Is<CRotateAngleTool>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // RFC 4122 order is the order in which the text shows the bytes, so the table's GUIDs must be
    // stored that way and not with the swapped leading fields of a Windows GUID in memory.
    const QByteArray bytes = QUuid::fromString(QString::fromLatin1(c.text)).toRfc4122();
    ASSERT_EQ(bytes.size(), 16);
    EXPECT_EQ(std::memcmp(bytes.constData(), c.guid->data(), 16), 0);
    auto tool = CreateEditViewTool(*c.guid);
    EXPECT_TRUE(c.isTool(tool.get()));
  }
  // The two pickers differ in their last byte only: every byte counts.
  ToolGuid other = kColorSelectToolGuid;
  // The colour picker ends in 07 and the point picker in 08, so 09 belongs to neither.
  other[15] = 0x09;
  EXPECT_EQ(CreateEditViewTool(other), nullptr);
  other = kColorSelectToolGuid;
  other[0] ^= 1;
  EXPECT_EQ(CreateEditViewTool(other), nullptr);
}

TEST(EditToolFactory, UnknownGuidLeavesTheViewAsWithoutTools) {
  auto image = Pattern(1200, 900);
  test::ViewWindow w;
  w.view->SetImage(image.get(), false);
  ToolGuid unknown{};
  auto tool = CreateEditViewTool(unknown);
  // SetTool answers 0 when there is no tool to set, and 1 when it takes one.
  EXPECT_EQ(w.view->SetTool(tool.get()), 0);
  EXPECT_EQ(w.view->GetTool(), nullptr);
  const POINT p0 = w.view->GetScrollPosition();
  test::Drag(w.view, Qt::LeftButton, 200, 200, 150, 170);
  // The picture follows the pointer: dragging 50 left and 30 up raises the scroll position by 50
  // and 30.
  EXPECT_EQ(w.view->GetScrollPosition(), (POINT{p0.x + 50, p0.y + 30}));
}

// ---- pixels ----------------------------------------------------------------------------------

TEST(EditToolPixels, EveryDepthReadsAsBlueGreenRed) {
  // make builds a picture whose pixel (2, 1) has a known colour in its own format, and bgr is what
  // GetDibPixel must return for it. All cases read that same pixel.
  struct Case {
    const char* name;
    std::function<imaging::Dib()> make;
    BYTE bgr[3];
  };
  auto fill = [](imaging::Dib& d, auto&& f) {
    for (int y = 0; y < d.GetHeight(); ++y) f(d.RowFromTop(y), y);
  };
  const Case cases[] = {
      {"24-bit",
       [&] {
         imaging::Dib d;
         d.Create(4, 3, 24);
         // The number is read as red, green, blue from the high byte down: 0x12 is red and 0x56 is
         // blue.
         d.SetPixel24(2, 1, 0x123456);
         return d;
       },
       {0x56, 0x34, 0x12}},
      {"64-bit: the high byte of each channel",
       [&] {
         imaging::Dib d;
         d.Create(4, 3, 64);
         // A pixel is four 16-bit channels, so column 2 starts at element 8.
         auto* p = reinterpret_cast<std::uint16_t*>(d.RowFromTop(1)) + 4 * 2;
         p[0] = 0xAB01, p[1] = 0xCD02, p[2] = 0xEF03;  // red, green, blue
         return d;
       },
       {0xEF, 0xCD, 0xAB}},
      {"5-5-5 expanded",
       [&] {
         imaging::Dib d;
         d.Create(4, 3, 16);
         fill(d, [](BYTE* row, int y) {
           if (y != 1) return;
           // Gives 0x7E01, stored low byte first at offset 4, two bytes per pixel. Each 5-bit
           // channel is only shifted left by 3, so full red reads as 248 and not 255.
           const unsigned v = (31u << 10) | (16u << 5) | 1u;  // red 31, green 16, blue 1
           row[4] = BYTE(v), row[5] = BYTE(v >> 8);
         });
         return d;
       },
       {1 << 3, 16 << 3, 31 << 3}},
      {"palette",
       [&] {
         // RGBQUAD lists blue, green, red and a reserved byte, so entry 1 already has the order
         // expected in the result.
         imaging::RGBQUAD palette[2] = {{0, 0, 0, 0}, {0x11, 0x22, 0x33, 0}};
         imaging::Dib d;
         d.Create(4, 3, 8, 2, palette);
         fill(d, [](BYTE* row, int y) { row[2] = y == 1 ? 1 : 0; });
         return d;
       },
       {0x11, 0x22, 0x33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const imaging::Dib d = c.make();
    // 9 is in none of the expected colours, so a channel that GetDibPixel does not write shows up.
    BYTE out[3] = {9, 9, 9};
    GetDibPixel(&d, 2, 1, out);
    EXPECT_EQ(out[0], c.bgr[0]);
    EXPECT_EQ(out[1], c.bgr[1]);
    EXPECT_EQ(out[2], c.bgr[2]);
  }
}

// ---- the pickers -------------------------------------------------------------------------------

// What a page hears from a picker.
struct Page : IObserver {
  void OnNotify(int code, void* data) override {
    codes.push_back(code);
    // The data pointer has no type of its own: colour pickers pass three bytes, point pickers two
    // doubles. The flag must match the tool before the first report, or the bytes are misread. The
    // values are copied, so nothing refers to the tool's data later.
    if (colour) {
      const BYTE* b = static_cast<const BYTE*>(data);
      colours.push_back({b[0], b[1], b[2]});
    } else {
      const double* d = static_cast<const double*>(data);
      points.push_back({d[0], d[1]});
    }
    // Comes last because the hook may delete the tool that is reporting; data is not touched after
    // it.
    if (onNotify) onNotify();
  }
  bool colour = true;
  std::vector<int> codes;
  std::vector<std::array<BYTE, 3>> colours;
  std::vector<std::array<double, 2>> points;
  std::function<void()> onNotify;
};

// A 300 x 200 picture scrolled to its top-left corner in a 200 x 150 view at 1:1.
struct PickerWindow {
  // image is declared before w, so it is created first and destroyed last, and the view never
  // outlives the picture it points to.
  PickerWindow() : w(200, 150) {
    w.view->SetShowScrollBars(false);
    w.view->SetImage(image.get(), false);
    POINT origin{0, 0};
    w.view->CenterOn(&origin, false);
  }
  std::unique_ptr<imaging::Dib> image = Pattern(300, 200);
  test::ViewWindow w;
};

std::array<BYTE, 3> ImageColour(const imaging::Dib& d, POINT p) {
  // Holds for 24-bit pictures and points inside them; the bytes come in the order the colour
  // picker reports.
  const BYTE* b = d.RowFromTop(p.y) + 3 * p.x;
  return {b[0], b[1], b[2]};
}

TEST(EditToolPickers, ColourPickReportsTheImagePixelAndDragsContinuously) {
  PickerWindow pw;
  CColorSelectTool tool;
  Page page;
  tool.Attach(&page);
  ASSERT_EQ(pw.w.view->SetTool(&tool), 1);
  tool.SetPickMode(2);
  const POINT p0 = pw.w.view->GetScrollPosition();
  Mouse(pw.w.view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 40, 30);
  // In a move the first button argument is NoButton, as none changed, and the second holds the
  // buttons that are down. That second one makes this a drag.
  Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 50, 35);
  Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 60, 45);
  Mouse(pw.w.view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 60, 45);
  // A move without the button reports nothing.
  Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 70, 50);
  // The press and the two dragged moves report; the release does not.
  ASSERT_EQ(page.colours.size(), 3u);
  EXPECT_EQ(page.codes, (std::vector<int>{0, 0, 0}));
  const POINT at[3] = {pw.w.view->ViewToImage(40, 30), pw.w.view->ViewToImage(50, 35),
                       pw.w.view->ViewToImage(60, 45)};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page.colours[i], ImageColour(*pw.image, at[i]));
  // In a picking mode the drag is the tool's: the view did not pan.
  EXPECT_EQ(pw.w.view->GetScrollPosition(), p0);
  // page is destroyed before tool, and tool before the window, so the links are cut in that order
  // first.
  tool.Detach(&page);
  pw.w.view->SetTool(nullptr);
}

TEST(EditToolPickers, PickingOutsideTheImageReportsNothing) {
  auto image = Pattern(100, 80);
  test::ViewWindow w(300, 200);
  w.view->SetImage(image.get(), false);  // centred: the image at 100..199, 60..139
  CColorSelectTool colour;
  CPointSelectTool point;
  Page colourPage, pointPage;
  pointPage.colour = false;
  colour.Attach(&colourPage);
  point.Attach(&pointPage);
  for (CEditViewTool* tool :
       {static_cast<CEditViewTool*>(&colour), static_cast<CEditViewTool*>(&point)}) {
    w.view->SetTool(tool);
    // These lie left of and above the picture, right of it, below it, and on its first visible
    // column.
    for (POINT p : {POINT{20, 20}, POINT{250, 100}, POINT{150, 190}, POINT{100, 100}}) {
      Mouse(w.view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p.x, p.y);
      Mouse(w.view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p.x, p.y);
    }
  }
  // (100, 100) is image column -1 by the one-pixel term: outside too.
  EXPECT_TRUE(colourPage.codes.empty());
  EXPECT_TRUE(pointPage.codes.empty());
  w.view->SetTool(nullptr);
}

TEST(EditToolPickers, PointPickReportsFractionsFromTheBottom) {
  PickerWindow pw;
  CPointSelectTool tool;
  Page page;
  page.colour = false;
  tool.Attach(&page);
  pw.w.view->SetTool(&tool);
  tool.SetPickActive(1);
  const int h = pw.image->GetHeight();
  // The view over the bottom rows.
  POINT bottom{0, h};
  pw.w.view->CenterOn(&bottom, false);
  const POINT v = pw.w.view->ImageToView(0, h - 1);
  // Makes sure the chosen view point really is the bottom-left pixel before fractions are derived
  // from it.
  ASSERT_EQ(pw.w.view->ViewToImage(v.x, v.y), (POINT{0, h - 1}));
  const POINT p0 = pw.w.view->GetScrollPosition();
  test::Drag(pw.w.view, Qt::LeftButton, v.x, v.y, v.x + 30, v.y - 20);
  ASSERT_EQ(page.points.size(), 3u);  // the press and two moves
  EXPECT_DOUBLE_EQ(page.points[0][0], 0.0);
  // The height is 200, so the bottom row gives 1 - 199 / 200 = 0.005. The top row would give 1,
  // and no row gives exactly 0.
  EXPECT_DOUBLE_EQ(page.points[0][1], 1.0 - double(h - 1) / h);
  // At 1:1 this is image point (30, 179), so the last report should be 30 / 300 = 0.1 and 1 - 179
  // / 200 = 0.105.
  const POINT end = pw.w.view->ViewToImage(v.x + 30, v.y - 20);
  EXPECT_DOUBLE_EQ(page.points[2][0], double(end.x) / pw.image->GetWidth());
  EXPECT_DOUBLE_EQ(page.points[2][1], 1.0 - double(end.y) / h);
  // Active, the drag is the tool's.
  EXPECT_EQ(pw.w.view->GetScrollPosition(), p0);
  pw.w.view->SetTool(nullptr);
}

TEST(EditToolPickers, CursorsFollowModeAndActivity) {
  PickerWindow pw;
  CColorSelectTool colour;
  pw.w.view->SetTool(&colour);
  struct ModeCase {
    int mode;
    bool dropper;
  };
  for (const ModeCase c : {ModeCase{0, false}, ModeCase{1, true}, ModeCase{2, true},
                           ModeCase{3, true}, ModeCase{4, true}, ModeCase{5, false}}) {
    SCOPED_TRACE(c.mode);
    colour.SetPickMode(c.mode);
    // The cursor is chosen when the mouse moves, so a move has to follow SetPickMode; x changes
    // with the mode to make it a real change of position.
    Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 20 + c.mode, 20);
    const QCursor cursor = pw.w.view->cursor();
    if (c.dropper) {
      EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
      EXPECT_FALSE(cursor.pixmap().isNull());
      EXPECT_EQ(cursor.hotSpot(), QPoint(CColorSelectTool::kHotSpotX, CColorSelectTool::kHotSpotY));
    } else {
      EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
    }
  }
  // Black, grey and white droppers are three pictures; modes 1 and 3 share the grey one.
  auto picture = [&](int mode) {
    // Returns the dropper's image for a mode, again after a move so that the view asks the tool
    // for its cursor.
    colour.SetPickMode(mode);
    Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 40 + mode, 30);
    return pw.w.view->cursor().pixmap().toImage();
  };
  EXPECT_EQ(picture(1), picture(3));
  EXPECT_NE(picture(1), picture(2));
  EXPECT_NE(picture(2), picture(4));
  EXPECT_NE(picture(1), picture(4));
  // A request that is not over the client area is left to the view, which shows the arrow.
  EXPECT_EQ(colour.OnSetCursor(pw.w.view, HTNOWHERE, kCursorRequestMessage), 0);

  CPointSelectTool point;
  pw.w.view->SetTool(&point);
  Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 60, 30);
  EXPECT_EQ(pw.w.view->cursor().shape(), Qt::ArrowCursor);
  point.SetPickActive(1);
  Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 61, 30);
  EXPECT_EQ(pw.w.view->cursor().shape(), Qt::CrossCursor);
  pw.w.view->SetTool(nullptr);
  // No move comes in between: removing the tool must put the arrow back by itself.
  EXPECT_EQ(pw.w.view->cursor().shape(), Qt::ArrowCursor);
}

TEST(EditToolPickers, ReleasingTheToolDuringACapturedDrag) {
  // The page releases the tool from inside its report, as a page that is done picking does:
  // through the view (SetTool(null), then delete) or by deleting it alone.
  for (bool throughView : {true, false}) {
    SCOPED_TRACE(throughView ? "SetTool(null) and delete" : "delete");
    PickerWindow pw;
    // On the heap because the hook below deletes it in the middle of its own report.
    auto* tool = new CPointSelectTool;
    Page page;
    page.colour = false;
    tool->Attach(&page);
    pw.w.view->SetTool(tool);
    tool->SetPickActive(0);  // the press goes on to the view, which captures the mouse
    page.onNotify = [&] {
      // The press makes the first report and the move to (45, 45) the second, so the tool goes
      // during a move with the mouse already captured.
      if (page.points.size() != 2) return;
      if (throughView) pw.w.view->SetTool(nullptr);
      delete tool;
    };
    Mouse(pw.w.view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 50, 50);
    EXPECT_TRUE(pw.w.view->HasMouseCapture());
    Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 45, 45);  // released here
    // Must hold on both paths: when the tool is merely deleted, the view still has to lose its
    // pointer to it.
    EXPECT_EQ(pw.w.view->GetTool(), nullptr);
    EXPECT_FALSE(pw.w.view->HasMouseCapture());
    // Taken after the release, so the moves to (30, 30) and (20, 25) would show up as a difference
    // if the old drag still panned.
    const POINT p = pw.w.view->GetScrollPosition();
    // The drag goes on without a tool: nothing is called on the freed one and the ended
    // drag no longer pans.
    Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 30, 30);
    Mouse(pw.w.view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 20, 25);
    Mouse(pw.w.view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 20, 25);
    EXPECT_EQ(page.points.size(), 2u);
    EXPECT_EQ(pw.w.view->GetScrollPosition(), p);
  }
}

}  // namespace
}  // namespace editor
