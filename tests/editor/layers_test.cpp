/*
 * Exercises a CLayerList together with its view, tracker, layers and handlers. Mouse events sent
 * to the view reach the tracker, which selects, moves or resizes a layer and tells the layer's
 * handler; the list then composites the layers into its canvas, the image the view displays. Tests
 * read the result from the canvas, the rendered view or the recorded handler calls. Direct changes
 * to a layer are followed by a Composite call before the canvas is read. The last tests cover how
 * image content is rendered for a layer's size and how the drawing surface turns into a Dib.
 */
#include "editor/layers/layers.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cstring>
#include <string>
#include <vector>

#include "editor/layers/dib_layer_content.h"
#include "editor/views/layer_view.h"
#include "layer_view_fixture.h"
#include "qt_environment.h"
#include "ui/draw.h"

namespace editor {
namespace {

const auto* const kQt = picora::test::AddQtEnvironment();

// The colour is given in the byte order of a 24-bit row, blue first, so Solid(40, 30, 0, 0, 255)
// is red.
std::unique_ptr<imaging::Dib> Solid(int w, int h, BYTE b, BYTE g, BYTE r) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = dib->RowFromTop(y) + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return dib;
}

// Makes an 8-bit mask with one weight throughout. The grey palette maps each index to itself, so a
// stored byte and the grey it stands for are the same number.
std::unique_ptr<imaging::Dib> Mask(int w, int h, BYTE value) {
  imaging::RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(w, h, 8, 256, grey);
  // Fills the whole buffer at once, including any padding at the end of the rows.
  std::memset(dib->bits, value, std::size_t(dib->GetImageSize()));
  return dib;
}

// Records what a tool hears, in order.
class RecordingHandler : public CLayerHandler {
 public:
  void OnDoubleClick(int x, int y) override {
    calls.push_back("double " + std::to_string(x) + "," + std::to_string(y));
  }
  // The rectangle comes through a writable pointer. These overrides only read it, so the drag goes
  // on with the rectangle the tracker proposed.
  void OnMoveBegin(RECT* r) override { Note("move-begin", r); }
  void OnMoving(RECT* r) override { Note("moving", r); }
  void OnMoveEnd(RECT* r) override { Note("move-end", r); }
  void OnResizeBegin(RECT* r) override { Note("resize-begin", r); }
  void OnResizing(RECT* r) override { Note("resizing", r); }
  void OnResizeEnd(RECT* r) override { Note("resize-end", r); }
  // The numbers are turned into text at once, because the rectangle may change after the call. An
  // entry reads "moving 15,12,55,42": left, top, right, bottom.
  void Note(const char* what, const RECT* r) {
    calls.push_back(std::string(what) + " " + std::to_string(r->left) + "," +
                    std::to_string(r->top) + "," + std::to_string(r->right) + "," +
                    std::to_string(r->bottom));
  }
  std::vector<std::string> calls;
};

// A view at 1:1 without scroll bars over a 200 x 150 canvas, scrolled to (0, 0): image point
// (x, y) is view point (x + 1, y + 1).
class LayersTest : public testing::Test {
 protected:
  void SetUp() override {
    view.resize(200, 150);
    view.SetShowScrollBars(false);
    // The list attaches itself to the view in its constructor, so no further call is needed to
    // connect the two. The canvas is then given the view's size, which leaves nothing to scroll.
    list = std::make_unique<CLayerList>(&view);
    list->SetCanvasSize(200, 150);
    view.show();
  }
  // The list detaches from the view when it is destroyed, so it has to go while the view still
  // exists.
  void TearDown() override { list.reset(); }

  // Adds a layer the way most tests need it. The tests use flags 3 for a layer that can be
  // selected and moved, and 1 for one that can only be selected. Image, mask and handler are
  // passed as plain pointers and stay owned by the caller.
  CLayer* Add(const imaging::Dib* image, const imaging::Dib* mask, int x, int y, int flags,
              CLayerHandler* handler = nullptr) {
    CLayer* layer = list->AddLayer(new DibLayerContent(image, mask), handler, true);
    layer->AddFlags(flags);
    layer->SetPosition(x, y);
    return layer;
  }
  // Mouse events at image points.
  void Press(int x, int y) {
    test::Mouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x + 1, y + 1);
  }
  void Move(int x, int y) {
    // For a move Qt reports no button as the cause but lists the left one as held; that held
    // button is what makes it part of a drag.
    test::Mouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x + 1, y + 1);
  }
  void Release(int x, int y) {
    // The reverse of a move: the left button caused the event and is no longer among those held.
    test::Mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x + 1, y + 1);
  }

  // Declared before the list, so it is also destroyed after it.
  CLayerView view;
  std::unique_ptr<CLayerList> list;
};

TEST_F(LayersTest, ListAttachesItselfAndShowsItsCanvas) {
  EXPECT_EQ(view.GetLayerList(), list.get());
  EXPECT_EQ(view.GetLayerTracker(), list->GetTracker());
  EXPECT_EQ(view.GetImage(), list->GetCanvas());
  // Destroying the list must clear all three pointers in the view. Otherwise the next paint or
  // mouse event would use a canvas or tracker that is gone.
  list.reset();
  EXPECT_EQ(view.GetLayerList(), nullptr);
  EXPECT_EQ(view.GetLayerTracker(), nullptr);
  EXPECT_EQ(view.GetImage(), nullptr);
}

TEST_F(LayersTest, CompositesLayersAndOnlyWhatChanged) {
  auto red = Solid(40, 30, 0, 0, 255);
  // Weight 128 of 255 over black leaves red at about 128. The bounds of 100 and 160 below leave
  // room for rounding in the blend.
  auto half = Mask(40, 30, 128);
  CLayer* layer = Add(red.get(), half.get(), 10, 20, 3);
  list->Composite();
  imaging::Dib* canvas = list->GetCanvas();
  EXPECT_EQ(test::DibPixel(*canvas, 5, 5) & 0xFFFFFF, 0u);
  const QRgb blended = test::DibPixel(*canvas, 20, 30);
  EXPECT_GT(qRed(blended), 100);
  EXPECT_LT(qRed(blended), 160);
  // Nothing changed: a second composite touches no pixel.
  canvas->RowFromTop(30)[3 * 20] = 77;
  list->Composite();
  EXPECT_EQ(canvas->RowFromTop(30)[3 * 20], 77);
  // A change recomposites its rectangle.
  layer->SetOpacity(100);
  list->Composite();
  EXPECT_EQ(canvas->RowFromTop(30)[3 * 20], 0);
  EXPECT_FALSE(list->IsDirty());
}

TEST_F(LayersTest, HighlightTintFollowsSelection) {
  auto grey = Solid(40, 40, 100, 100, 100);
  CLayer* layer = Add(grey.get(), nullptr, 50, 50, 3);
  layer->highlightSelected = 1;
  list->Composite();
  const QRgb plain = test::DibPixel(*list->GetCanvas(), 60, 60);
  // A press and release at the same point selects the layer without moving it. The canvas is read
  // below without a call to Composite, so the click has to bring it up to date itself.
  Press(60, 60);
  Release(60, 60);
  ASSERT_EQ(layer->selected, 1);
  const COLORREF h = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  const QRgb tinted = test::DibPixel(*list->GetCanvas(), 60, 60);
  // Layer colour and highlight are halved separately and then added: for a highlight channel of
  // 215 the result is 50 + 107 = 157. A COLORREF keeps red in the low byte and blue in the third,
  // hence the shift by 16 for blue.
  EXPECT_EQ(qRed(tinted), 100 / 2 + int(h & 0xFF) / 2);
  EXPECT_EQ(qBlue(tinted), 100 / 2 + int((h >> 16) & 0xFF) / 2);
  // A click elsewhere keeps the selection; deselecting repaints it plain.
  layer->SetSelected(0);
  list->Composite();
  EXPECT_EQ(test::DibPixel(*list->GetCanvas(), 60, 60), plain);
}

TEST_F(LayersTest, HitTestLooksThroughWeakMaskBytes) {
  auto below = Solid(60, 60, 0, 255, 0);
  auto above = Solid(60, 60, 255, 0, 0);
  struct Case {
    BYTE mask;
    bool topHit;
  };
  // Weights 25 and 26 sit on either side of the limit: 25 still lets the click through to the
  // layer below and 26 stops it. 0 and 255 are the two ends.
  for (const Case c : {Case{25, false}, Case{26, true}, Case{0, false}, Case{255, true}}) {
    // Starts each round with an empty list, so only the two layers added below can be hit.
    list->RemoveAll();
    auto mask = Mask(60, 60, c.mask);
    CLayer* bottom = Add(below.get(), nullptr, 0, 0, 3);
    // Added last, so it lies above the other layer and is asked first.
    CLayer* top = Add(above.get(), mask.get(), 0, 0, 3);
    EXPECT_EQ(list->HitTest(30, 30), c.topHit ? top : bottom) << int(c.mask);
    // Without looking at the mask the whole rectangle counts.
    top->hitByMask = 0;
    EXPECT_EQ(list->HitTest(30, 30), top);
  }
  // Outside both 60 x 60 rectangles, so there is no layer to return.
  EXPECT_EQ(list->HitTest(100, 100), nullptr);
}

TEST_F(LayersTest, MoveTellsTheHandlerInOrder) {
  auto image = Solid(40, 30, 0, 0, 255);
  RecordingHandler handler;
  CLayer* layer = Add(image.get(), nullptr, 10, 10, 3, &handler);
  // The layer keeps its distance to the pointer. From (20, 20) to (25, 22) is +5, +2, so the
  // corner goes from (10, 10) to (15, 12); at (30, 30) it is +10, +10 from the press, giving (20,
  // 20).
  Press(20, 20);
  Move(25, 22);
  Move(25, 22);  // a repeat is dropped
  Move(30, 30);
  Release(30, 30);
  EXPECT_EQ(layer->GetPosition(), (POINT{20, 20}));
  // Five mouse events give four entries: begin is reported with the old rectangle, and the
  // repeated move is missing.
  const std::vector<std::string> expected = {"move-begin 10,10,50,40", "moving 15,12,55,42",
                                             "moving 20,20,60,50", "move-end 20,20,60,50"};
  EXPECT_EQ(handler.calls, expected);
  EXPECT_EQ(view.GetFrameRect(), (RECT{20, 20, 60, 50}));
  EXPECT_TRUE(view.HasFrameHandles());
  // The composite follows the layer.
  EXPECT_EQ(qRed(test::DibPixel(*list->GetCanvas(), 55, 45)), 255);
  EXPECT_EQ(test::DibPixel(*list->GetCanvas(), 12, 12) & 0xFFFFFF, 0u);
}

TEST_F(LayersTest, AHandlerGoneBeforeItsLayerIsLetGo) {
  auto image = Solid(40, 30, 0, 0, 255);
  CLayer* layer = nullptr;
  {
    // The inner scope ends the handler's life while the layer stays in the list. The layer's
    // pointer has to be cleared at that moment, or the drag below would call into a destroyed
    // object.
    RecordingHandler handler;
    layer = Add(image.get(), nullptr, 10, 10, 3, &handler);
  }
  EXPECT_EQ(layer->handler, nullptr);
  // A drag of the layer reaches no handler now; the layer still moves.
  Press(20, 20);
  Move(30, 30);
  Release(30, 30);
  EXPECT_EQ(layer->GetPosition(), (POINT{20, 20}));
}

TEST_F(LayersTest, LayerWithoutMoveFlagSelectsButStays) {
  auto image = Solid(40, 30, 0, 0, 255);
  RecordingHandler handler;
  // Flag 1 without the move flag: the press still makes the layer selected and current, but the
  // drag neither shifts it nor reaches the handler.
  CLayer* layer = Add(image.get(), nullptr, 10, 10, 1, &handler);
  Press(20, 20);
  Move(40, 40);
  Release(40, 40);
  EXPECT_EQ(layer->selected, 1);
  EXPECT_EQ(list->GetTracker()->GetCurrent(), layer);
  EXPECT_EQ(layer->GetPosition(), (POINT{10, 10}));
  EXPECT_TRUE(handler.calls.empty());
}

TEST_F(LayersTest, TopLeftHandleDraggedPastBottomRightContinuesWithHandleEight) {
  auto image = Solid(40, 40, 0, 0, 255);
  RecordingHandler handler;
  CLayer* layer = Add(image.get(), nullptr, 50, 50, 3, &handler);
  // Selecting puts the frame and its handles around the layer, so the press below can land on a
  // handle.
  list->GetTracker()->Select(layer);
  ASSERT_EQ(view.GetFrameRect(), (RECT{50, 50, 90, 90}));
  // Handle 1 of the frame, in view coordinates.
  const RECT v = view.ImageToViewRect(50, 50, 90, 90);
  const RECT h1 = CLayerView::GetHandleRect(v, 1);
  // Four pixels in from the handle's corner is inside it. At 1:1 a mouse step in the view is the
  // same step in the image, so the offsets below can be added directly to the rectangle.
  const int px = h1.left + 4, py = h1.top + 4;
  test::Mouse(&view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, px, py);
  ASSERT_TRUE(list->GetTracker()->IsResizing());
  ASSERT_EQ(list->GetTracker()->GetHandle(), 1);
  test::Mouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, px + 10, py + 5);
  // Handle 1 moves only the left and top edges, by 10 and 5; the bottom right corner stays at (90,
  // 90).
  EXPECT_EQ(layer->GetRect(), (RECT{60, 55, 90, 90}));
  // Past the bottom right corner: the rectangle turns over and handle 8 carries on.
  test::Mouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, px + 60, py + 70);
  EXPECT_EQ(list->GetTracker()->GetHandle(), 8);
  EXPECT_EQ(layer->GetRect(), (RECT{90, 90, 110, 120}));
  test::Mouse(&view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, px + 70, py + 75);
  // Steps still count from the original press: 50 + 70 = 120 and 50 + 75 = 125, now applied to the
  // right and bottom edges.
  EXPECT_EQ(layer->GetRect(), (RECT{90, 90, 120, 125}));
  test::Mouse(&view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, px + 70, py + 75);
  // Must stop the test if there are fewer entries, because the following lines index into the
  // list.
  ASSERT_GE(handler.calls.size(), 3u);
  EXPECT_EQ(handler.calls.front(), "resize-begin 50,50,90,90");
  EXPECT_EQ(handler.calls[1], "resizing 60,55,90,90");
  EXPECT_EQ(handler.calls.back(), "resize-end 90,90,120,125");
  // The content rendered itself at the new size.
  EXPECT_EQ(layer->image->GetWidth(), 30);
  EXPECT_EQ(layer->image->GetHeight(), 35);
}

TEST(LayerHandleTable, InvertedRectanglesSwapHandles) {
  CLayerTracker tracker;
  struct Case {
    int handle;
    RECT r;
    int expected;
  };
  // flipX has its right edge left of its left edge, flipY its bottom above its top, and both has
  // the two together. For corners the two swaps add up: flipX turns 1 into 3, and flipY turns 3
  // into 8, the same as both does for 1.
  const RECT flipX{10, 0, 5, 10}, flipY{0, 10, 10, 5}, both{10, 10, 5, 5}, fine{0, 0, 10, 10};
  // The middle handles appear only with the flip that affects them: 2 and 7 with flipY, 4 and 5
  // with flipX. The last case has its edges in order and must leave the handle as it is.
  const Case cases[] = {{1, flipX, 3}, {1, flipY, 6}, {1, both, 8},  {3, flipX, 1}, {3, flipY, 8},
                        {3, both, 6},  {6, flipX, 8}, {6, flipY, 1}, {6, both, 3},  {8, flipX, 6},
                        {8, flipY, 3}, {8, both, 1},  {2, flipY, 7}, {7, flipY, 2}, {4, flipX, 5},
                        {5, flipX, 4}, {5, fine, 5}};
  for (const Case& c : cases) {
    // The handle is set directly, so the table can be checked without a list, a view or a drag.
    tracker.handle = c.handle;
    tracker.AdjustHandle(c.r);
    EXPECT_EQ(tracker.handle, c.expected) << "handle " << c.handle;
  }
}

TEST_F(LayersTest, DoubleClickIsInTheLayersPixels) {
  auto image = Solid(40, 30, 0, 0, 255);
  RecordingHandler handler;
  Add(image.get(), nullptr, 10, 10, 3, &handler);
  Press(20, 25);
  Release(20, 25);
  // Drops whatever the preceding click recorded, leaving the double click as the sole entry.
  handler.calls.clear();
  test::Mouse(&view, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 21, 26);
  ASSERT_EQ(handler.calls.size(), 1u);
  // View point (21, 26) is image point (20, 25); less the layer's corner (10, 10) that gives (10,
  // 15).
  EXPECT_EQ(handler.calls[0], "double 10,15");
}

TEST_F(LayersTest, RightDragWithAnEnabledTrackerDoesNotPan) {
  auto big = std::make_unique<imaging::Dib>();
  // The canvas is now larger than the view, so there is room to scroll and an unchanged position
  // really means that the drag did not pan.
  list->SetCanvasSize(800, 600);
  const POINT before = view.GetScrollPosition();
  test::Drag(&view, Qt::RightButton, 100, 100, 40, 30);
  EXPECT_EQ(view.GetScrollPosition(), before);
  // With the tool disabled the same drag pans.
  view.SetToolEnabled(false);
  test::Drag(&view, Qt::RightButton, 100, 100, 40, 30);
  // From (100, 100) to (40, 30) the pointer goes 60 left and 70 up, which raises the scroll
  // position by the same amounts.
  EXPECT_EQ(view.GetScrollPosition(), (POINT{before.x + 60, before.y + 70}));
}

// The view keeps its scaled picture of the canvas between paints: a layer moved, or the view
// scrolled and zoomed, must show as it now is and never as the kept picture was.
TEST_F(LayersTest, PaintsFollowTheCanvasAtAReducedZoom) {
  view.resize(200, 150);
  view.SetSmoothReduce(true);
  list->SetCanvasSize(400, 300);
  // At half size the 400 x 300 canvas fills the 200 x 150 view exactly, so both sample points are
  // visible.
  view.SetZoom(1, 2, false);
  auto red = Solid(60, 40, 0, 0, 255);
  CLayer* layer = Add(red.get(), nullptr, 40, 40, 3);
  list->Composite();
  // Renders the view afresh on each call and reads the pixel that shows image point (x, y).
  // Mapping through ImageToView keeps the sample points valid when the zoom changes.
  const auto shownAt = [&](int x, int y) {
    QImage frame(view.size(), QImage::Format_RGB32);
    view.render(&frame);
    const POINT p = view.ImageToView(x, y);
    return frame.pixel(p.x, p.y) & 0xFFFFFF;
  };
  // The layer covers (40, 40) to (100, 80), which holds the first point; after the move it covers
  // (240, 190) to (300, 230), which holds the second.
  EXPECT_EQ(shownAt(70, 60), 0xFF0000u);
  EXPECT_EQ(shownAt(270, 210), 0u);
  layer->SetPosition(240, 190);
  list->Composite();
  EXPECT_EQ(shownAt(70, 60), 0u);
  EXPECT_EQ(shownAt(270, 210), 0xFF0000u);
  // Another zoom and another canvas draw afresh.
  view.SetZoom(1, 3, false);
  EXPECT_EQ(shownAt(270, 210), 0xFF0000u);
  // The new canvas has the same size as the old one, so comparing dimensions alone would not
  // reveal that the kept picture is out of date.
  list->SetCanvasSize(400, 300);
  layer->SetPosition(40, 40);
  list->Composite();
  EXPECT_EQ(shownAt(70, 60), 0xFF0000u);
  EXPECT_EQ(shownAt(270, 210), 0u);
}

TEST_F(LayersTest, LayersBeforeTheCanvasAreHarmless) {
  CLayerView other;
  CLayerList early(&other);
  auto image = Solid(10, 10, 1, 2, 3);
  // No canvas size has been set yet, so adding, moving and compositing have to work without a
  // canvas, and nothing may remain marked as changed.
  CLayer* layer = early.AddLayer(new DibLayerContent(image.get(), nullptr), nullptr, true);
  layer->SetPosition(5, 5);
  early.Composite();
  EXPECT_FALSE(early.IsDirty());
  early.SetCanvasSize(20, 20);
  // From (5, 5) to (6, 6), so pixel (7, 7) lies inside the layer. Its red is 3, the last value
  // given to Solid.
  layer->Offset(1, 1);
  early.Composite();
  EXPECT_EQ(qRed(test::DibPixel(*early.GetCanvas(), 7, 7)), 3);
}

// ---- image content and the drawing surface ------------------------------------------------

TEST(DibLayerContentTest, OwnSizeIsAnExactCopyOtherSizesAreResampled) {
  // A list without a view still renders its layers, which is all that these tests need.
  CLayerList list(nullptr);
  list.SetCanvasSize(100, 100);
  imaging::RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  imaging::Dib eight;
  eight.Create(30, 20, 8, 256, grey);
  for (int i = 0; i < eight.GetImageSize(); ++i) eight.bits[i] = BYTE(i * 7);
  auto mask = Mask(30, 20, 200);
  // One byte differs from the rest, so a mask merely filled with a single weight would not pass as
  // a copy.
  mask->RowFromTop(0)[0] = 10;
  CLayer* layer = list.AddLayer(new DibLayerContent(&eight, mask.get()), nullptr, true);
  ASSERT_TRUE(layer->image && layer->mask);
  EXPECT_EQ(layer->image->GetBitCount(), 8);
  EXPECT_EQ(std::memcmp(layer->image->bits, eight.bits, std::size_t(eight.GetImageSize())), 0);
  EXPECT_EQ(std::memcmp(layer->mask->bits, mask->bits, std::size_t(mask->GetImageSize())), 0);
  // Another size: a 24-bit picture and an 8-bit mask with the weights resampled.
  RECT bigger{0, 0, 60, 40};
  layer->SetBounds(&bigger);
  EXPECT_EQ(layer->image->GetBitCount(), 24);
  EXPECT_EQ(layer->image->GetWidth(), 60);
  ASSERT_TRUE(layer->mask);
  EXPECT_EQ(layer->mask->GetBitCount(), 8);
  EXPECT_EQ(layer->mask->GetWidth(), 60);
  // This point lies far from the corner with weight 10, so resampling must leave it at 200.
  EXPECT_EQ(layer->mask->RowFromTop(30)[50], 200);
  EXPECT_TRUE(layer->HitTest(50, 30, 25));
  // No width: no picture, no mask, never hit.
  RECT flat{10, 10, 10, 40};
  layer->SetBounds(&flat);
  EXPECT_EQ(layer->image, nullptr);
  EXPECT_EQ(layer->mask, nullptr);
  EXPECT_FALSE(layer->HitTest(10, 20, 0));
}

TEST(DibLayerContentTest, DeepImageAtOwnSizeIsTwentyFourBit) {
  CLayerList list(nullptr);
  list.SetCanvasSize(10, 10);
  imaging::Dib deep;
  deep.Create(4, 3, 64);
  // 4 x 3 pixels with four 16-bit samples each make 48 values, the largest being 47000, which fits
  // into 16 bits without wrapping.
  for (int i = 0; i < deep.GetImageSize() / 2; ++i)
    reinterpret_cast<std::uint16_t*>(deep.bits)[i] = std::uint16_t(i * 1000);
  CLayer* layer = list.AddLayer(new DibLayerContent(&deep, nullptr), nullptr, true);
  ASSERT_TRUE(layer->image);
  // The library's own conversion is the reference, and the layer's picture must match it byte for
  // byte.
  std::unique_ptr<imaging::Dib> wide(deep.ConvertRgb64To24());
  EXPECT_EQ(layer->image->GetBitCount(), 24);
  EXPECT_EQ(std::memcmp(layer->image->bits, wide->bits, std::size_t(wide->GetImageSize())), 0);
}

TEST(DibSectionDCTest, NewGreySurfaceIsBlackAndDrawsRightSideUp) {
  // At 33 pixels a grey row does not end on a four-byte boundary, so row padding is involved as
  // well; the zero check below runs over the whole buffer.
  DibSectionDC surface(33, 20, true);
  ASSERT_TRUE(surface.IsValid());
  std::unique_ptr<imaging::Dib> blank(surface.ToDib());
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->GetBitCount(), 8);
  ASSERT_EQ(blank->GetColorCount(), 256);
  for (int i = 0; i < 256; ++i) {
    const imaging::RGBQUAD e = blank->GetPalette()[i];
    EXPECT_TRUE(e.rgbRed == i && e.rgbGreen == i && e.rgbBlue == i) << i;
  }
  for (int i = 0; i < blank->GetImageSize(); ++i) ASSERT_EQ(blank->bits[i], 0) << i;
  // What the painter draws at the top lands in the picture's top rows.
  surface.GetDC()->fillRect(QRect(0, 0, 33, 5), QColor(200, 200, 200));
  // A second Dib is taken because the first was made before the fill. The palette is an identity,
  // so grey 200 is stored as index 200. Row 2 lies in the filled rows 0 to 4 and row 10 does not.
  std::unique_ptr<imaging::Dib> drawn(surface.ToDib());
  EXPECT_EQ(drawn->RowFromTop(2)[10], 200);
  EXPECT_EQ(drawn->RowFromTop(10)[10], 0);
  DibSectionDC colour(8, 8, false);
  colour.GetDC()->fillRect(QRect(0, 0, 8, 2), QColor(10, 20, 30));
  std::unique_ptr<imaging::Dib> rgb(colour.ToDib());
  EXPECT_EQ(rgb->GetBitCount(), 24);
  // 10, 20 and 30 are 0A, 14 and 1E in hex, so the channels kept their order. The fill covers rows
  // 0 and 1, which leaves row 5 black.
  EXPECT_EQ(test::DibPixel(*rgb, 3, 1) & 0xFFFFFF, 0x0A141Eu);
  EXPECT_EQ(test::DibPixel(*rgb, 3, 5) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace editor
