// The editing tools over the 24 MP (6000 x 4000) photograph in a 1920 x 1080 edit view at fit
// (27:100), through the real edit manager.
//
// Apply/<tool>: the manager's Apply of a group running the library operation the tool's page
// uses, up to the committed result: crop (a 4000 x 3000 rectangle), red eye (a 300 x 200
// ellipse), rotate by the drawn 3.5 degrees, and a 600 x 300 bubble composited through its
// mask. Undo/<tool>: the undo after it, the host handing the manager the previous image
// (goal <= 50 ms each).
// Peers, on the same pixels written once per run uncompressed: ImageMagick `convert`
// (-crop, -region 300x200+X+Y -modulate 100,0, -rotate 3.5, -composite) and `vips` (crop,
// rotate). Goals: crop <= 1.0x both, red eye <= 1.0x convert, rotate <= 1.0x vips, bubble
// <= 1.0x convert.
// CropDragStep, RedEyeRender, BubbleMove: one interactive step, each repainted into an
// off-screen picture of the view (goal <= 16 ms each).
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "editor/layers/layers.h"
#include "editor/manager/edit_mgr.h"
#include "editor/manager/filter_group_table.h"
#include "editor/tools/bubble_text_tool.h"
#include "editor/tools/crop_tool.h"
#include "editor/tools/redeye_tool.h"
#include "editor/tools/text_bubble.h"
#include "frames/host_app_cb.h"
#include "imaging/colour/blend.h"
#include "imaging/effects/red_eye_rotate.h"
#include "imaging/photo_source.h"
#include "imaging/resize.h"
#include "support/vips_command.h"

namespace {

// Times each editing operation twice, once through the edit manager and once as an outside command
// on the same pixels. Editor wires a view, a Host and a manager together and installs a ToolGroup
// as the filter that the manager opens. The manager's Apply reaches ToolGroup::Apply, the result
// lands in Host's history, and an undo steps that history back. The interactive benchmarks drive a
// selected tool directly and repaint the view after each step. The command benchmarks share files
// that are written on first use, outside their timed loops.
constexpr int kViewWidth = 1920, kViewHeight = 1080;
// At 27:100 the 6000 x 4000 photograph becomes 1620 x 1080, which fills the view's height exactly.
constexpr int kFitNum = 27, kFitDen = 100;
// Right and bottom are exclusive: 5000 - 1000 = 4000 wide and 3500 - 500 = 3000 high. Convert and
// Vips spell the same geometry out in their argument strings, so the two must change together.
constexpr RECT kCrop{1000, 500, 5000, 3500};
constexpr RECT kEye{2800, 1900, 3100, 2100};
constexpr double kAngle = 3.5;
constexpr RECT kBubble{2000, 1000, 2600, 1300};

// The values travel as integer benchmark arguments and are cast back with Op(state.range(0)).
enum Op { kOpCrop, kOpRedEye, kOpRotate, kOpBubble };

editor::TextBubble BubbleDescription() {
  editor::TextBubble b;
  b.style = editor::TextBubble::kSpeech;
  b.fontName = "DejaVu Sans";
  b.fontSize = 36;
  b.borderWidth = 3;
  b.text = "Picora";
  b.rect = kBubble;
  return b;
}

// The group a tool's page opens, running the library operation of the tool.
class ToolGroup : public editor::IFilterBase {
 public:
  int CreateWindow(QWidget*, QWidget** window) override {
    *window = nullptr;
    return 1;
  }
  void SetSourceImage(const imaging::Dib*) override {}
  // Returns 1 with a newly allocated image in *output, or 0 when an operation yields nothing. The
  // source is const, so the operations that change only a part work on a full copy of it.
  int Apply(const imaging::Dib* source, imaging::Dib** output, RECT*, int, int,
            imaging::DibProgressProc progress, imaging::DibProgressContext context, int*) override {
    switch (op) {
      case kOpCrop:
        *output = imaging::CropDib(source, kCrop, progress, context);
        break;
      case kOpRedEye: {
        // The page corrects the ellipse's box in place on a copy of the image.
        *output = nullptr;
        // Only the 300 x 200 box is cut out and corrected. The ellipse's rectangle is therefore
        // given in the box's own coordinates, 0,0 to 300,200, and the settings below put the
        // result back at 2800,1900.
        std::unique_ptr<imaging::Dib> box(imaging::CropDib(source, kEye));
        const RECT whole{0, 0, kEye.right - kEye.left, kEye.bottom - kEye.top};
        std::unique_ptr<imaging::Dib> fixed(
            box ? imaging::RedEyeDib(box.get(), 100, &whole, imaging::kEyeGrey, 0) : nullptr);
        // Leaving before the full copy is allocated means that nothing has to be released here.
        if (!fixed) return 0;
        auto* copy = new imaging::Dib;
        copy->Copy(*source);
        imaging::BlendSettings settings;
        settings.x = kEye.left;
        settings.y = kEye.top;
        imaging::BlendLayer(copy, nullptr, fixed.get(), nullptr, settings);
        *output = copy;
        break;
      }
      case kOpRotate:
        *output = imaging::RotateDibByAngle(source, kAngle, 1, 0, progress, context);
        break;
      case kOpBubble: {
        const editor::TextBubble b = BubbleDescription();
        // The same description is rendered twice: 0 gives the picture and 1 the mask that
        // BlendLayer takes beside it.
        std::unique_ptr<imaging::Dib> picture(editor::RenderTextBubble(b, 0));
        std::unique_ptr<imaging::Dib> mask(editor::RenderTextBubble(b, 1));
        if (!picture || !mask) return 0;
        auto* copy = new imaging::Dib;
        copy->Copy(*source);
        imaging::BlendSettings settings;
        settings.x = kBubble.left;
        settings.y = kBubble.top;
        imaging::BlendLayer(copy, nullptr, picture.get(), mask.get(), settings);
        *output = copy;
        break;
      }
    }
    return *output ? 1 : 0;
  }
  std::string GetDescription(int) override { return "Tool"; }
  std::string GetPresetKeyName() override { return "Tool"; }
  void WriteSettings(editor::SettingsBlob*) override {}
  void ResetToDefaults() override {}
  int IsModified() override { return 1; }
  // The name matches the key used by Install and OpenFilter, whichever operation runs; op alone
  // selects the work.
  std::string GetName() override { return "CROP"; }
  Op op = kOpCrop;
};

// The viewer's side: the history of committed images, an undo handing the previous one back.
class Host : public IHostAppCB {
 public:
  // Takes ownership of the result, so the last entry of the history is the current image.
  void CommitImage(std::unique_ptr<imaging::Dib> dib, int, const std::string&, int) override {
    history.push_back(std::move(dib));
  }
  // The first entry is the original photograph and is never removed. With {photo, crop}, the crop
  // moves to undone and the manager is given the photo again.
  void Undo() override {
    if (history.size() < 2) return;
    // The image being undone is kept alive while the manager switches to the previous one. It is
    // freed only when the next undo overwrites this pointer, or with the host.
    undone = std::move(history.back());
    history.pop_back();
    manager->SetImage(history.back().get());
  }
  editor::CEditMgr* manager = nullptr;
  std::vector<std::unique_ptr<imaging::Dib>> history;
  std::unique_ptr<imaging::Dib> undone;
};

struct Editor {
  explicit Editor(Op op = kOpCrop) {
    // The factory captures this in order to record the group it makes, so it may run only while
    // this Editor exists.
    editor::FilterGroupTable::Current().Install(
        "CROP", [this, op](int, editor::IFilterCB*) -> std::unique_ptr<editor::IFilterBase> {
          auto g = std::make_unique<ToolGroup>();
          g->op = op;
          group = g.get();
          return g;
        });
    view.resize(kViewWidth, kViewHeight);
    view.SetShowScrollBars(false);
    view.SetZoom(kFitNum, kFitDen, false);
    manager.reset(new editor::CEditMgr);
    manager->Attach(&view, nullptr, nullptr, &host, 0);
    host.manager = manager.get();
    auto photo = std::make_unique<imaging::Dib>();
    // The history needs an image of its own, because the shared photograph is read by the other
    // benchmarks too.
    photo->Copy(bench::PhotoSource());
    host.history.push_back(std::move(photo));
    manager->SetImage(host.history.back().get());
    // Opening the filter is what should run the factory above. If it did not run, group stays
    // null, which Apply and Undo check before timing.
    manager->OpenFilter("CROP", 0);
  }
  // One paint of the whole view, as the screen would get it.
  void Repaint() {
    // The picture is allocated on the first repaint and reused while the view keeps its size.
    if (frame.size() != view.size()) frame = QImage(view.size(), QImage::Format_RGB32);
    view.render(&frame);
  }
  editor::CEditDIBView view;
  Host host;
  // Not owned: the factory hands the group over in a unique_ptr and keeps only this pointer.
  ToolGroup* group = nullptr;
  // Declared after view and host, so it is destroyed before them; the manager is attached to both.
  std::unique_ptr<editor::CEditMgr, editor::CEditMgr::Deleter> manager;
  QImage frame;
};

void Apply(benchmark::State& state) {
  Editor e(Op(state.range(0)));
  if (!e.group) {
    state.SkipWithError("the group did not open");
    return;
  }
  for (auto _ : state) {
    if (!e.manager->Apply(1)) {
      state.SkipWithError("the apply failed");
      return;
    }
    state.PauseTiming();
    // Untimed, this puts the photograph back. Otherwise the second crop would start from a 4000 x
    // 3000 image, and the history would grow by one image per iteration.
    e.manager->Undo();
    state.ResumeTiming();
  }
}

void Undo(benchmark::State& state) {
  Editor e(Op(state.range(0)));
  if (!e.group) {
    state.SkipWithError("the group did not open");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Each undo needs a fresh result to take back, so the apply is repeated with the clock
    // stopped.
    if (!e.manager->Apply(1)) {
      state.SkipWithError("the apply failed");
      return;
    }
    state.ResumeTiming();
    e.manager->Undo();
  }
}

// ---- the interactive steps -------------------------------------------------------------------

void CropDragStep(benchmark::State& state) {
  Editor e;
  e.manager->SelectTool(editor::kCropToolGuid);
  auto* tool = dynamic_cast<editor::CCropTool*>(e.manager->GetTool());
  if (!tool) {
    state.SkipWithError("no crop tool");
    return;
  }
  tool->SetRect(kCrop.left, kCrop.top, kCrop.right, kCrop.bottom);
  // The tool takes mouse positions in view coordinates, so the crop's corner is converted before
  // the button is pressed on it.
  const RECT v = e.view.ImageToViewRect(kCrop.left, kCrop.top, kCrop.right, kCrop.bottom);
  tool->OnButtonDown(editor::MK_LBUTTON, v.right, v.bottom);
  int step = 0;
  for (auto _ : state) {
    // d runs from -20 to 19 and then starts again. It is added to the fixed corner, not to the
    // last position, so the drag never drifts.
    const int d = (step++ % 40) - 20;
    tool->OnMouseMove(editor::MK_LBUTTON, v.right + d, v.bottom + d / 2);
    e.Repaint();
  }
  tool->OnButtonUp(editor::MK_LBUTTON, v.right, v.bottom);
}

void RedEyeRender(benchmark::State& state) {
  Editor e;
  e.view.SetSelection(&kEye);
  e.manager->SelectTool(editor::kRedeyeToolGuid);
  auto* tool = dynamic_cast<editor::CRedeyeTool*>(e.manager->GetTool());
  if (!tool) {
    state.SkipWithError("no red-eye tool");
    return;
  }
  tool->OnMoveEnd(nullptr);  // settled: the correction shows
  int amount = 0;
  for (auto _ : state) {
    // The amounts run 51 to 99, then 50, and repeat, so no two successive steps ask for the same
    // correction.
    tool->SetAmount(50 + (++amount % 50));
    e.Repaint();
  }
}

void BubbleMove(benchmark::State& state) {
  Editor e;
  e.view.SetSelection(&kBubble);
  e.manager->SelectTool(editor::kBubbleTextToolGuid);
  auto* tool = dynamic_cast<editor::CBubbleTextTool*>(e.manager->GetTool());
  if (!tool || !tool->GetLayer()) {
    state.SkipWithError("no text-bubble tool");
    return;
  }
  tool->SetBubble(new editor::TextBubble(BubbleDescription()));
  editor::CLayer* layer = tool->GetLayer();
  int step = 0;
  for (auto _ : state) {
    // The shifts alternate between (-12, -6) and (12, 6) and cancel in pairs, so the bubble stays
    // near its place however many iterations run.
    const int d = (step++ % 2) ? 12 : -12;
    layer->Offset(d, d / 2);
    layer->list->Composite();
    e.Repaint();
  }
}

// ---- the peers -------------------------------------------------------------------------------

bench::VipsFiles& Files() {
  static bench::VipsFiles files(bench::PhotoSource(), "edit-tools");
  return files;
}

const std::filesystem::path& Ppm() {
  // Initialised once, on the first call; Files() supplies the folder and is therefore constructed
  // first.
  static const std::filesystem::path path = [] {
    const auto p = Files().folder / "photo.ppm";
    bench::VipsFiles::WritePpm(p, bench::PhotoSource());
    return p;
  }();
  return path;
}

const std::filesystem::path& BubblePpm() {
  static const std::filesystem::path path = [] {
    const auto p = Files().folder / "bubble.ppm";
    std::unique_ptr<imaging::Dib> picture(editor::RenderTextBubble(BubbleDescription(), 0));
    // If the bubble cannot be rendered no file is written, and convert then fails on the missing
    // input.
    if (picture) bench::VipsFiles::WritePpm(p, *picture);
    return p;
  }();
  return path;
}

int Threads() {
  // hardware_concurrency may return 0 when the count is unknown; that becomes 1 thread.
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

void Convert(benchmark::State& state) {
  const std::string src = Ppm().string();
  std::vector<std::string> args = {"convert", src};
  switch (state.range(0)) {
    case kOpCrop:
      // +repage drops the canvas offset that -crop leaves on the image.
      args.insert(args.end(), {"-crop", "4000x3000+1000+500", "+repage"});
      break;
    case kOpRedEye:
      // -region confines the next operation to the eye's box; 100,0 keeps the brightness and
      // removes the saturation, leaving grey.
      args.insert(args.end(), {"-region", "300x200+2800+1900", "-modulate", "100,0"});
      break;
    case kOpRotate:
      args.insert(args.end(), {"-rotate", "3.5"});
      break;
    case kOpBubble:
      args.insert(args.end(), {BubblePpm().string(), "-geometry", "+2000+1000", "-composite"});
      break;
  }
  // null: discards the result, so no time goes into encoding or writing it. Starting the process
  // and reading the source still count.
  args.push_back("null:");
  for (auto _ : state) {
    if (bench::VipsFiles::Run(args) != 0) {
      state.SkipWithError("ImageMagick's convert is missing or failed");
      return;
    }
  }
}

void Vips(benchmark::State& state) {
  if (!Files().ready) {
    state.SkipWithError("the vips command is missing (Debian libvips-tools)");
    return;
  }
  const std::string src = Files().source.string(), out = Files().output.string();
  // Only crop and rotate are registered for vips, so everything that is not a crop is a rotation.
  // The crop's arguments are left, top, width and height.
  if (state.range(0) == kOpCrop)
    bench::RunVips(state, {"vips", "crop", src, out, "1000", "500", "4000", "3000"}, Threads());
  else
    bench::RunVips(state, {"vips", "rotate", src, out, "3.5"}, Threads());
}

void VipsStartup(benchmark::State& state) {
  bench::RunVipsStartup(state, Files(), {});
}

void Ops(benchmark::internal::Benchmark* b) {
  b->ArgNames({"op"})->Args({kOpCrop})->Args({kOpRedEye})->Args({kOpRotate})->Args({kOpBubble});
  // Wall time is reported because convert works in a child process and the operations may use
  // several threads.
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

// The second Apply is the library's own method, which calls Ops to add the four operations; it is
// not the benchmark function above.
BENCHMARK(Apply)->MeasureProcessCPUTime()->Apply(Ops);
BENCHMARK(Undo)->MeasureProcessCPUTime()->Apply(Ops);
BENCHMARK(Convert)->MeasureProcessCPUTime()->Apply(Ops)->Iterations(3);
BENCHMARK(Vips)->MeasureProcessCPUTime()->Arg(kOpCrop)->Arg(kOpRotate)->Apply(bench::VipsTiming);
// Uses the thread count that Vips passes to its runs, so the start-up figure can be set against
// them.
BENCHMARK(VipsStartup)->MeasureProcessCPUTime()->Arg(Threads())->Apply(bench::VipsTiming);
BENCHMARK(CropDragStep)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RedEyeRender)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BubbleMove)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
