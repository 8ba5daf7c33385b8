// Progressive decoding in the display control: bands as they arrive, the end message, the
// decode thread against images replaced under it, a decoder deaf to the stop, zooming past
// the decoded size, and animation.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>

#include "../image/scripted_decoder.h"
#include "../picture_util.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"
#include "view_fixture.h"

namespace picora::test {
namespace {

using plugins::Image;
using plugins::ImageView;

// The message the views are told to send when a decode ends. The tests read its wParam as the
// outcome: 1 for a complete picture, 0 for a failure.
constexpr UINT kDecodeDone = ui::WM_APP + 77;

// The colour the scripted decoder gives a pixel, worked out from the same script, so tests can
// check any position without a reference file.
QRgb ScriptPixel(const DecoderScript& s, int x, int y) {
  return qRgb(s.Red(x, y), s.Green(x, y), s.Blue(x, y));
}

// Fixture for views fed by a decoder whose size, speed and failures each test sets. The script is
// a 40x30 picture unless a test changes it before decoding.
class ScriptedView : public ::testing::Test {
 protected:
  ScriptedView() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.AddPlugIn(std::make_unique<ScriptedDecoder>(&manager_));
    Image::SetPlugInManager(&manager_);
    // The decoder works from this address, so a test may go on changing script_ after the
    // constructor.
    SetDecoderScript(&script_);
    script_.width = 40;
    script_.height = 30;
  }
  ~ScriptedView() override {
    Image::SetPlugInManager(nullptr);
    SetDecoderScript(nullptr);
  }

  // Each call makes a separate, undecoded image. It is shared because the test, the view and a
  // decode thread may hold it at the same time, and the last one to let go frees it.
  std::shared_ptr<Image> MakeImage() {
    return std::make_shared<Image>("", bytes_, sizeof bytes_);  // nameless: every decoder is asked
  }

  // Counts the end messages with the given outcome since the host was made. The list is not
  // emptied in between, so a second decode in the same test is awaited as a count of 2.
  int Ends(const RecordingHost& host, int complete) const {
    int n = 0;
    for (const auto& m : host.messages) n += m.msg == kDecodeDone && int(m.wParam) == complete;
    return n;
  }

  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
  DecoderScript script_;
  const uint8_t bytes_[4] = {1, 2, 3, 4};
};

// Runs the decode on the test's own thread, step by step, so that the half-finished picture can be
// examined at a known row.
TEST_F(ScriptedView, BandsShowAsTheyAreDecoded) {
  RecordingHost host(40, 30);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  view->SetImage(MakeImage());
  // The first call begins the decode; each step brings one row of this decoder.
  ASSERT_TRUE(view->DecodeSteps(12, true));
  QApplication::processEvents();
  const QImage part = Grab(view);
  for (int y : {0, 11})
    for (int x : {0, 17, 39})
      EXPECT_EQ(part.pixel(x, y), ScriptPixel(script_, x, y)) << x << "," << y;
  // Rows that have not arrived are black, and no complete message may have been sent for a picture
  // in this state.
  for (int y : {12, 29}) EXPECT_EQ(part.pixel(5, y), qRgb(0, 0, 0)) << y;
  EXPECT_EQ(Ends(host, 1), 0);

  // 18 rows remain, so steps of 7 need about three rounds. The loop also ends if a step reports
  // false.
  while (view->DecodeSteps(7, true) && view->GetImage()->IsDecoding()) {
  }
  // The message may come after the last step has returned, so it is waited for.
  ASSERT_TRUE(WaitFor([&] { return Ends(host, 1) == 1; }));
  const QImage whole = Grab(view);
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 40; x += 9) EXPECT_EQ(whole.pixel(x, y), ScriptPixel(script_, x, y));
}

TEST_F(ScriptedView, TheDecodeThreadEndsWithACompleteMessage) {
  // Whatever mode the background decode is started with, it has to end the same way: one complete
  // message, a finished thread and the whole picture.
  for (const int mode : {-1, -2, 3}) {
    SCOPED_TRACE(mode);
    RecordingHost host(40, 30);
    auto* view = new ImageView(&host);
    view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
    view->SetImage(MakeImage());
    view->StartBackgroundDecode(0, mode);
    ASSERT_TRUE(WaitFor([&] { return Ends(host, 1) == 1; }));
    // The message can arrive while the thread is still winding up, so the end of the thread is a
    // separate wait.
    ASSERT_TRUE(WaitFor([&] { return !view->IsDecodeThreadRunning(); }));
    // This pixel lies near the bottom right corner, so a decode that stopped early would not have
    // reached it.
    EXPECT_EQ(Grab(view).pixel(33, 27), ScriptPixel(script_, 33, 27));
  }
}

TEST_F(ScriptedView, AFailingDecoderEndsWithAFailureMessage) {
  // The decoder gives up at band 5 of a picture with 30 rows, when part of it has already been
  // delivered.
  script_.failAtBand = 5;
  RecordingHost host(40, 30);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  view->SetImage(MakeImage());
  view->StartBackgroundDecode(0, -1);
  ASSERT_TRUE(WaitFor([&] { return Ends(host, 0) == 1; }));
  EXPECT_EQ(Ends(host, 1), 0);
}

// A stress test for images swapped while a thread is at work. The picture is larger here, so that
// a swap is likely to fall inside a decode.
TEST_F(ScriptedView, ReplacingTheImageDuringADecodeAgainAndAgain) {
  script_.width = 300;
  script_.height = 400;
  RecordingHost host(100, 100);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  auto other = PatternImage(30, 20);
  for (int i = 0; i < 20; ++i) {
    auto image = MakeImage();
    // The flag keeps the pages of the image being replaced. It is used both when an image comes in
    // and when it is put aside half decoded.
    view->SetImage(image, plugins::kKeepOldPages);
    view->StartBackgroundDecode(0, i % 2 ? -1 : 2);
    // The condition is never true, so this waits for its full time. The lengths i % 4 and i % 3
    // run through all 12 pairings within the 20 rounds and shift the moment of each swap.
    WaitFor([] { return false; }, i % 4);
    view->SetImage(other, plugins::kKeepOldPages);
    view->SetImage(image);
    view->StartBackgroundDecode(0, -1);
    WaitFor([] { return false; }, i % 3);
  }
  // Earlier rounds may or may not have finished their decode, so at least one complete message is
  // asked for and not an exact number.
  ASSERT_TRUE(WaitFor([&] { return Ends(host, 1) >= 1 && !view->IsDecodeThreadRunning(); }));
  delete view;
}

// An image whose page came in whole while it was shown before: its next decode still ends
// with a complete message, though there is nothing left to decode.
TEST_F(ScriptedView, APageDecodedBeforeStillEndsItsNextDecode) {
  RecordingHost host(40, 30);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  auto image = MakeImage();
  view->SetImage(image);
  view->StartBackgroundDecode(0, -2);
  ASSERT_TRUE(WaitFor([&] { return Ends(host, 1) == 1 && !view->IsDecodeThreadRunning(); }));
  // The flag matters here: it leaves the decoded page in the outgoing image, which the
  // IsPageDecoded check below relies on.
  view->SetImage(PatternImage(30, 20), plugins::kKeepOldPages);
  view->SetImage(image);
  ASSERT_TRUE(image->IsPageDecoded());
  view->StartBackgroundDecode(0, -1);
  // The first message is still in the list, so the second decode has to bring the count to 2.
  EXPECT_TRUE(WaitFor([&] { return Ends(host, 1) == 2 && !view->IsDecodeThreadRunning(); }));
  EXPECT_EQ(Grab(view).pixel(33, 27), ScriptPixel(script_, 33, 27));
}

TEST_F(ScriptedView, ADecoderDeafToTheStopNeverHoldsTheWindowUp) {
  // The decoder sleeps in its band until the test opens the gate (a minute at most): a call
  // that waited for the thread would return only once the sleep had ended on its own.
  std::atomic<bool> inSlowBand{false}, gate{false}, left{false};
  // These fields hold the thread inside the decoder and report where it is: inSlowBand says it has
  // gone in, the gate lets it out, and leftSlowBand says it has come out.
  script_.slowBand = 2;
  script_.slowBandMs = 60000;
  script_.inSlowBand = &inSlowBand;
  script_.slowBandGate = &gate;
  script_.leftSlowBand = &left;
  RecordingHost host(40, 30);
  auto* view = new ImageView(&host);
  // A weak pointer shows when the last owner lets go without being an owner itself.
  std::weak_ptr<Image> watched;
  {
    // The inner block drops the test's own reference, which leaves the view and the thread as the
    // holders of the image.
    auto image = MakeImage();
    watched = image;
    view->SetImage(image, plugins::kOwnImage);
  }
  view->StartBackgroundDecode(0, 1);
  // Replacing the image before the thread is inside the slow band would prove nothing, so the test
  // waits for it to get there.
  ASSERT_TRUE(WaitFor([&] { return inSlowBand.load(); }));

  view->SetImage(PatternImage(10, 10));
  EXPECT_FALSE(left) << "the new image waited for the thread";
  // The thread still holds the image it decodes; it lets go when it ends.
  EXPECT_FALSE(watched.expired());
  gate = true;
  Grab(view);
  // Once the gate is open the thread can end, and with it goes the last reference to the old
  // image.
  ASSERT_TRUE(WaitFor([&] { return watched.expired(); }, 60000));

  // And a view deleted while its thread sleeps in the decoder.
  inSlowBand = false;
  // The flags are reset after the first thread has released its image, so its progress cannot be
  // mistaken for that of the second.
  gate = false;
  left = false;
  auto image = MakeImage();
  watched = image;
  // The image is moved in, so here too the test keeps no reference that would hold watched alive.
  view->SetImage(std::move(image));
  view->StartBackgroundDecode(0, 1);
  ASSERT_TRUE(WaitFor([&] { return inSlowBand.load(); }));
  delete view;
  EXPECT_FALSE(left) << "the deletion waited for the thread";
  gate = true;
  // This wait also protects the test itself: the decoder holds pointers to the local atomics and
  // the fixture's script, so the thread must be done with the image before they go.
  ASSERT_TRUE(WaitFor([&] { return watched.expired(); }, 60000));
}

// Two threads must not decode one image at the same time. Without a gate, the slow band ends by
// itself after its set time, and only then can the second decode go on.
TEST_F(ScriptedView, AnImageShownAgainWaitsForTheThreadStillInsideIt) {
  std::atomic<bool> inSlowBand{false};
  script_.slowBand = 2;
  script_.slowBandMs = 1000;
  script_.inSlowBand = &inSlowBand;
  RecordingHost host(40, 30);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  auto image = MakeImage();
  view->SetImage(image);
  view->StartBackgroundDecode(0, 1);
  ASSERT_TRUE(WaitFor([&] { return inSlowBand.load(); }));
  view->SetImage(PatternImage(10, 10));
  view->SetImage(image);
  // The thread told to stop is still inside the image: the new one starts after it.
  view->StartBackgroundDecode(0, -1);
  EXPECT_TRUE(view->IsDecodeThreadRunning());
  // Two decodes were started but one complete message is expected, since the first was stopped.
  // The longer limit leaves room for the slow band to run out.
  ASSERT_TRUE(WaitFor([&] { return Ends(host, 1) == 1 && !view->IsDecodeThreadRunning(); }, 10000));
  EXPECT_EQ(Grab(view).pixel(33, 27), ScriptPixel(script_, 33, 27));
}

// The page is drawn from its vector picture at the zoom in use, not enlarged from a 40x30 bitmap.
// The red part is 20 of 40 units wide, so at zoom 2 its edge falls at x 40, and the test looks 5
// pixels to either side of it.
TEST_F(ScriptedView, AVectorPageIsDrawnFromItsPictureAtTheZoom) {
  script_.svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
      "<rect x='0' y='0' width='20' height='30' fill='#ff0000'/></svg>";
  RecordingHost host(80, 60);
  auto* view = new ImageView(&host);
  view->SetImage(MakeImage());
  view->SetZoom(2.0);
  ASSERT_TRUE(view->DecodeSteps(1, true)) << view->GetImage()->GetLastError();
  // The page's picture is there after a single step, as a vector page does not arrive row by row.
  ASSERT_NE(view->GetImage()->GetPageMetafile(), nullptr);
  const QImage shot = Grab(view);
  // The left half red, the right half the window colour, at twice the size.
  EXPECT_EQ(shot.pixel(35, 50), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(45, 10), qRgb(255, 255, 255));
}

// ---- against the bundled codec ---------------------------------------------------------

class CodecView : public ::testing::Test {
 protected:
  // The real codec is loaded from the folder of the test program, so these tests see its true
  // banding, scaling and frame delays.
  CodecView() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.RegisterPlugIns(-1);
    Image::SetPlugInManager(&manager_);
  }
  ~CodecView() override { Image::SetPlugInManager(nullptr); }

  static std::shared_ptr<Image> Open(const char* name) {
    return std::make_shared<Image>(DataPath(std::string("plugins/") + name).c_str());
  }

  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
};

// The same count as ScriptedView::Ends, as a free function for the tests on the other fixture.
int EndsOf(const RecordingHost& host, int complete) {
  int n = 0;
  for (const auto& m : host.messages) n += m.msg == kDecodeDone && int(m.wParam) == complete;
  return n;
}

TEST_F(CodecView, AJpegDecodedOnTheThreadShowsThePicture) {
  const RgbPicture reference = ReadPnm(DataPath("plugins/ref/photo.jpg.ppm"));
  // The window has exactly the size of the picture, so a window pixel and a reference sample share
  // the same coordinates.
  RecordingHost host(reference.width, reference.height);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  view->SetImage(Open("photo.jpg"));
  view->StartBackgroundDecode(0, -1);
  ASSERT_TRUE(WaitFor([&] { return EndsOf(host, 1) == 1; }));
  const QImage shot = Grab(view);
  // Keeps the largest difference found in any channel of any pixel, so the check at the end covers
  // the whole picture.
  int worst = 0;
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x) {
      // The samples lie row after row with three bytes to a pixel: in a picture 48 wide, pixel (2,
      // 1) begins at (1 * 48 + 2) * 3 = 150. The cast makes the product a size_t before it can
      // grow large.
      const size_t i = (size_t(y) * reference.width + x) * 3;
      const QRgb p = shot.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - int(reference.samples[i])),
                        std::abs(qGreen(p) - int(reference.samples[i + 1])),
                        std::abs(qBlue(p) - int(reference.samples[i + 2]))});
    }
  // JPEG decoders may round differently, so one step per channel is allowed.
  EXPECT_LE(worst, 1);
}

// The same kind of stress with real files: two images take turns, each replaced 0 to 2 time units
// after its decode began. Whatever state the turns leave behind, the last decode must bring the
// whole of a.
TEST_F(CodecView, SwitchingImagesDuringDecodesAndBack) {
  RecordingHost host(160, 120);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  auto a = Open("scaled.jpg");
  auto b = Open("photo.jpg");
  for (int i = 0; i < 20; ++i) {
    // The last round has i = 19 and shows a, so the SetImage after the loop gives the view the
    // image it already has.
    view->SetImage(i % 2 ? a : b);
    view->StartBackgroundDecode(0, -1);
    WaitFor([] { return false; }, i % 3);
  }
  view->SetImage(a);
  view->StartBackgroundDecode(0, -1);
  ASSERT_TRUE(WaitFor([&] { return !view->IsDecodeThreadRunning(); }));
  // The end of the thread does not by itself prove that the page came in whole, so the image is
  // asked as well.
  ASSERT_TRUE(WaitFor([&] { return a->IsPageDecoded() && !a->IsDecoding(); }));
  EXPECT_EQ(a->GetDecodedWidth(), 320);
  delete view;
}

TEST_F(CodecView, ZoomingPastTheDecodedSizeDecodesAgainOverThePlaceholder) {
  RecordingHost host(160, 120);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  auto image = Open("scaled.jpg");  // 320 x 240
  view->SetImage(image);
  // The smaller of 40/320 and 40/240 decides, which gives the zoom of 0.125. The decode follows
  // the zoom and makes a bitmap just 40 wide.
  view->FitToSize(40, 40);
  view->StartBackgroundDecode(0, -1);
  ASSERT_TRUE(WaitFor([&] { return EndsOf(host, 1) == 1 && !view->IsDecodeThreadRunning(); }));
  EXPECT_EQ(image->GetDecodedWidth(), 40);
  EXPECT_DOUBLE_EQ(view->GetZoom(), 0.125);
  const QImage small = Grab(view);

  view->SetPlaceholder(nullptr, 2);  // the mode the old bitmap is shown in
  // Half of 320 is 160 pixels, four times the decoded width, so the small bitmap no longer
  // suffices.
  view->SetZoom(0.5);
  // The old bitmap became the placeholder and a new decode runs at the new size.
  EXPECT_NE(view->GetPlaceholder(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return EndsOf(host, 1) == 2 && !view->IsDecodeThreadRunning(); }));
  EXPECT_EQ(image->GetDecodedWidth(), 160);
  // The percentage is 100 although the zoom was set to 0.5: 160 pixels are shown from a bitmap
  // that is now 160 wide.
  EXPECT_EQ(view->GetZoomPercent(), 100);
  // The placeholder has done its work once the new decode is complete, and the view lets go of it.
  EXPECT_EQ(view->GetPlaceholder(), nullptr);
  EXPECT_NE(Grab(view), small);
}

TEST_F(CodecView, ThePlaceholderCoversWhatIsNotDecodedYet) {
  RecordingHost host(160, 120);
  auto* view = new ImageView(&host);
  auto image = Open("scaled.jpg");
  view->SetImage(image);
  imaging::Dib white;
  // A tiny white bitmap with the 4:3 shape of the image. Plain white is easy to tell from the
  // photo even after it is stretched to 160x120.
  white.Create(8, 6, 24);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) white.SetPixel24(x, y, 0xFFFFFF);
  view->SetPlaceholder(plugins::OwnedBitmap(white.ToDIBSection()), 2);
  view->SetZoom(0.5);
  // One step is enough to begin the decode but does not reach the bottom rows, which is where the
  // next check looks.
  ASSERT_TRUE(view->DecodeSteps(1, true));
  const QImage shot = Grab(view);
  // The bottom rows are not decoded: the stretched placeholder shows there.
  EXPECT_EQ(shot.pixel(80, 115), qRgb(255, 255, 255));
  while (view->DecodeSteps(50, true) && image->IsDecoding()) {
  }
  EXPECT_NE(Grab(view).pixel(80, 115), qRgb(255, 255, 255));
}

// ---- animation -------------------------------------------------------------------------

class AnimationView : public CodecView, public ::testing::WithParamInterface<const char*> {};

// Checks both the order of the frames and the time between them. The pages are all decoded first,
// so that no frame is delayed by its own decode.
TEST_P(AnimationView, FramesFollowInOrderWithTheirDelays) {
  RecordingHost host(64, 48);
  auto* view = new ImageView(&host);
  view->SetNotifyTarget(host.GetSafeHwnd(), kDecodeDone);
  auto image = Open(GetParam());
  view->SetImage(image);
  view->StartBackgroundDecode(0, -1);
  ASSERT_TRUE(WaitFor([&] { return EndsOf(host, 1) == 1 && !view->IsDecodeThreadRunning(); }));
  const int count = image->GetPageCount();
  ASSERT_GE(count, 2);
  for (int i = 0; i < count; ++i) EXPECT_EQ(image->GetPage(i)->pageInfo.frameDelay, 200);

  // Restart at frame 0 and watch the frames change.
  ASSERT_TRUE(view->StartAnimation());
  std::vector<int> frames;
  std::vector<qint64> times;
  QElapsedTimer clock;
  clock.start();
  // The starting frame is not recorded, only the changes after it.
  int shown = view->GetShownFrame();
  WaitFor(
      [&] {
        if (view->GetShownFrame() != shown) {
          shown = view->GetShownFrame();
          frames.push_back(shown);
          times.push_back(clock.elapsed());
        }
        // One change more than there are frames takes the animation past its end: with 3 frames
        // the list reads 1, 2, 0, 1, which is what (i + 1) % count gives below.
        return frames.size() >= size_t(count + 1);
      },
      3000);
  // The list must be complete before the loops and times[0] index into it.
  ASSERT_EQ(frames.size(), size_t(count + 1));
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], int(i + 1) % count);
  // A frame stays up for its delay (timers are never early by more than a little).
  EXPECT_GE(times[0], 180);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 180);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AnimationView, ::testing::Values("anim.gif", "anim.webp"));

// The timer can fall due before the next frame has been decoded. The view must then stay on the
// current frame, remember that it is waiting and go on by itself when the frame is there.
TEST_F(CodecView, AnAnimationWaitsForAFrameStillDecoding) {
  RecordingHost host(64, 48);
  auto* view = new ImageView(&host);
  auto image = Open("anim.gif");
  view->SetImage(image);
  // Decode on this thread until frame 0 is in and frame 1 is on its way.
  ASSERT_TRUE(view->DecodeSteps(1, true));
  // One step at a time, so the loop stops as soon as the decoder moves on to frame 1 and does not
  // run through it.
  while (image->IsDecoding() && image->GetCurrentPage() == 0)
    ASSERT_TRUE(view->DecodeSteps(1, true));
  // The loop above also ends when the whole decode is over; these two checks make sure that it
  // stopped in the middle of frame 1.
  ASSERT_TRUE(image->IsDecoding());
  ASSERT_EQ(image->GetCurrentPage(), 1);

  // The handler is called directly, so the test does not depend on when a real timer would fire.
  view->OnTimer(plugins::kAnimationTimer);
  EXPECT_EQ(view->GetShownFrame(), 0);
  EXPECT_TRUE(view->IsAnimationWaiting());
  // No timer runs during the wait: it is the arriving frame that sets the animation going again.
  EXPECT_FALSE(view->HasTimer(plugins::kAnimationTimer));

  // The decode wakes the animation once the frame has arrived.
  while (image->IsDecoding() && image->GetCurrentPage() == 1)
    ASSERT_TRUE(view->DecodeSteps(1, true));
  ASSERT_TRUE(WaitFor([&] { return view->GetShownFrame() == 1; }, 60000));
  EXPECT_FALSE(view->IsAnimationWaiting());
  // With frame 1 on show the timer is back, now for the change to the frame after it.
  EXPECT_TRUE(view->HasTimer(plugins::kAnimationTimer));
}

}  // namespace
}  // namespace picora::test
