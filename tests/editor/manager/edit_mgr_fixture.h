/*
 * Lets a test drive a real CEditMgr from end to end and read back what happened. EditMgrTest
 * attaches the manager to fakes of its surroundings; a group's Change reports to the manager,
 * FakeFilterHost's timer calls OnPreviewTimer, and the manager then runs the group's Apply.
 * Groups, host and filter host append to one shared log, so its order shows the order of calls
 * across them, while plain fields keep a last value or a count. The timer fires only while events
 * are processed, as WaitFor and Settle do, and a group must be installed before it can be opened.
 */
#pragma once
// What the edit manager tests share: test filter groups installed in the group table, a
// recording host, recording fakes of the panel, the filter host and the selection pages, a
// preview bar of two real views and a real edit view in a shown window.
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../edit_view_fixture.h"
#include "../layer_view_fixture.h"
#include "editor/cached_scaled_image_factory.h"
#include "editor/document/settings_blob.h"
#include "editor/layers/layers.h"
#include "editor/manager/edit_mgr.h"
#include "editor/manager/filter_group_table.h"
#include "frames/host_app_cb.h"
#include "imaging/colour/levels.h"
#include "imaging/resize.h"
#include "platform/process_state.h"
#include "ui/message_box.h"

namespace editor::test {

// ---- test groups ---------------------------------------------------------------------------

// What a group saw of one Apply call.
struct ApplyCall {
  int width = 0, height = 0;  // of the source
  int bitCount = 0;
  RECT rect{};
  int num = 0, den = 0;
  // Holds -1 when Apply got no flag pointer, which keeps that case apart from a flag of 0.
  int previewFlag = 0;
  int brightness = 0;  // the settings it ran with
};

// A group over the library's levels operation: its one setting is the brightness.
class BrightnessGroup : public IFilterBase {
 public:
  BrightnessGroup(std::string groupName, Log* l) : name(std::move(groupName)), log(l) {}
  // Deletion is logged so that tests can place the end of a group against the end of its render. A
  // null log is allowed here and keeps the group silent.
  ~BrightnessGroup() override {
    if (log) log->push_back("group deleted");
  }
  void Initialize(FilterInfo* state, IFilterCB* cb) override {
    IFilterBase::Initialize(state, cb);
    // Runs after the base has filled in its defaults, so initFlags replaces them as a whole.
    // Because 0 means "leave them alone", a state with no flags at all can't be asked for this
    // way.
    if (initFlags) state->flags = initFlags;
  }
  void KeepOnlyCurrentPage() override {
    if (log) log->push_back("keep only current page");
  }
  // The window becomes a child of `parent` and the group keeps no pointer to it; FakeFilterHost
  // takes it over.
  int CreateWindow(QWidget* parent, QWidget** window) override {
    *window = new QWidget(parent);
    return 1;
  }
  void SetSourceImage(const imaging::Dib* image) override { sourceSet = image; }
  int Apply(const imaging::Dib* source, imaging::Dib** output, RECT* rect, int num, int den,
            imaging::DibProgressProc progress, imaging::DibProgressContext context,
            int* previewFlag) override {
    // The call is recorded before the work starts. A change that arrives during Run leaves this
    // entry alone: a run begun at brightness 20 stays listed as 20 even if the setting is 70 when
    // it ends.
    calls.push_back({source->GetWidth(), source->GetHeight(), source->GetBitCount(), *rect, num,
                     den, previewFlag ? *previewFlag : -1, brightness});
    if (log) log->push_back("apply " + std::to_string(brightness));
    return Run(source, output, progress, context);
  }
  // The part subclasses replace. Their calls still come in through Apply, so they are recorded and
  // logged like those of this class.
  virtual int Run(const imaging::Dib* source, imaging::Dib** output,
                  imaging::DibProgressProc progress, imaging::DibProgressContext context) {
    imaging::LevelsParams params;
    params.brightness = brightness;
    *output = imaging::LevelsDib(source, params, progress, context);
    return *output ? 1 : 0;
  }
  std::string GetDescription(int flag) override {
    lastDescriptionFlag = flag;
    return description;
  }
  std::string GetPresetKeyName() override { return "Brightness"; }
  void WriteSettings(SettingsBlob* blob) override {
    const std::string text = "<brightness value=\"" + std::to_string(brightness) + "\"/>";
    // The length counts the closing zero: for brightness 5 the text has 23 characters and 24 bytes
    // are stored.
    blob->SetData(int(text.size()) + 1, text.c_str());
  }
  void ResetToDefaults() override {
    brightness = 0;
    if (log) log->push_back("reset to defaults");
  }
  int IsModified() override { return brightness != 0 ? 1 : 0; }
  // Formats other than 40 and 48 are refused; the tests probe with 72 to see the manager pass that
  // refusal on.
  int SupportsImageFormat(int format) override { return format == 40 || format == 48 ? 1 : 0; }
  int OnImageChanged() override {
    if (log) log->push_back("image changed");
    return 1;
  }
  void SavePresets() override {
    if (log) log->push_back("save presets");
  }
  int LoadPresets(const std::string& n) override {
    if (log) log->push_back("load presets " + n);
    // The answer is 0 for every name, the case in which the tests expect the default presets to be
    // loaded as well.
    return 0;
  }
  void LoadDefaultPresets() override {
    if (log) log->push_back("default presets");
  }
  std::string GetName() override { return name; }

  // Sets the brightness as a page would and tells the manager.
  void Change(int value) {
    brightness = value;
    // callback_ must be set by then, so call Change only on an opened group. A test that assigns
    // `brightness` directly skips this notice and so requests no preview.
    callback_->OnSettingsChanged(0);
  }
  IFilterCB* Callback() const { return callback_; }

  std::string name;
  Log* log;
  int brightness = 0;
  std::string description = "亮度";
  int lastDescriptionFlag = -1;
  std::uint32_t initFlags = 0;  // the flags Initialize states, when not 0
  const imaging::Dib* sourceSet = nullptr;
  std::vector<ApplyCall> calls;
};

// A slow group: `steps` steps of `stepMs` each, the progress callback after each; `onStep`
// runs before the callback of every step (a user's click delivered by the pump).
class SleepingGroup : public BrightnessGroup {
 public:
  using BrightnessGroup::BrightnessGroup;
  int Run(const imaging::Dib* source, imaging::Dib** output, imaging::DibProgressProc progress,
          imaging::DibProgressContext context) override {
    // With the defaults a run lasts at least 20 x 10 = 200 ms, which leaves time for requests to
    // arrive while it is under way.
    for (int i = 0; i < steps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
      if (onStep) onStep(i);
      // Reads the source as a real group does: a freed source shows under asan.
      volatile BYTE touch = source->bits[std::size_t(i) % std::size_t(source->GetImageSize())];
      (void)touch;
      // Progress comes first in the condition, so the callback still runs at each step when
      // ignoreStop is set. A stop returns 0 before anything is written to *output.
      if (!progress(context, i + 1, steps) && !ignoreStop) {
        if (log) log->push_back("render stopped");
        return 0;
      }
    }
    // The levels pass gets no progress callback, so a stop can only take effect in the loop above.
    // It reads the brightness as it stands after the last step, not as it was on entry.
    return BrightnessGroup::Run(source, output, nullptr, 0);
  }
  int steps = 20;
  int stepMs = 10;
  int ignoreStop = 0;  // goes on and answers success when asked to stop
  std::function<void(int)> onStep;
};

// A group that is never modified.
class UnmodifiedGroup : public BrightnessGroup {
 public:
  using BrightnessGroup::BrightnessGroup;
  int IsModified() override { return 0; }
};

// A group that answers success with no picture.
class NullOutputGroup : public BrightnessGroup {
 public:
  using BrightnessGroup::BrightnessGroup;
  int Run(const imaging::Dib*, imaging::Dib** output, imaging::DibProgressProc,
          imaging::DibProgressContext) override {
    *output = nullptr;
    return 1;
  }
};

// ---- recording host and window fakes
// -------------------------------------------------------------

class EditHost : public IHostAppCB {
 public:
  // Unlike a group's log, this one may not be null: the methods write to it unchecked.
  explicit EditHost(Log* l) : log(l) {}
  int ReportProgress(int, int done, int total) override {
    ++progressCalls;
    if (onProgress) onProgress(done, total);
    // Setting progressAnswer to 0 plays the user's cancel; it stays in force until the test sets
    // it back.
    return progressAnswer;
  }
  int BeginProgress(int useDialog) override {
    log->push_back("begin progress " + std::to_string(useDialog));
    return 1;
  }
  void EndProgress() override { log->push_back("end progress"); }
  void CommitImage(std::unique_ptr<imaging::Dib> dib, int, const std::string& description,
                   int keepEditing) override {
    // The history owns each committed picture from here on. The manager goes on using the same one
    // as its current image, so entries must not be dropped while it is attached.
    history.push_back(std::move(dib));
    log->push_back("commit " + description + " " + std::to_string(keepEditing));
  }
  void EndEditOperation() override { log->push_back("exit edit mode"); }
  void Undo() override { log->push_back("undo"); }
  void Redo() override { log->push_back("redo"); }
  // Undo and Redo above only log, so this count grows with commits and doesn't fall.
  int GetUndoCount() override { return int(history.size()); }
  void ShowEditBar(int show) override { log->push_back("show edit bar " + std::to_string(show)); }
  void ShowEditTab(const std::string& text) override { log->push_back("edit tab " + text); }
  void FilterGroupOpened(const std::string& name) override { log->push_back("opened " + name); }
  // Counted instead of logged, so tab selections don't show up in checks on the order of log
  // entries.
  void SelectEditTab() override { ++editTabSelections; }
  void SetEditTabText(const std::string& text) override { log->push_back("tab text " + text); }
  int GetZoomLevel() override { return zoomLevel; }
  int SetZoomLevel(int level) override {
    zoomLevel = level;
    return 1;
  }

  Log* log;
  int progressAnswer = 1;
  int progressCalls = 0;
  std::function<void(int, int)> onProgress;
  std::vector<std::unique_ptr<imaging::Dib>> history;
  int editTabSelections = 0;
  int zoomLevel = 999999;
};

// Stands in for the dialog around a group's window and supplies the preview timer. The show and
// enable calls just store their argument, so a test reads the last state asked for.
class FakeFilterHost : public IFilterHostDlg {
 public:
  explicit FakeFilterHost(Log* l) : log(l) {
    timer.setInterval(10);
    // The timer is a member, so the connection ends with it and `this` can't be outlived. Ticks
    // before SetEditMgr, or after it was given null, do nothing.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (manager) manager->OnPreviewTimer();
    });
  }
  void SetEditMgr(CEditMgr* m) override { manager = m; }
  void SetHostKind(int kind) override { hostKind = kind; }
  int AttachFilter(IFilterBase* f) override {
    // This address stays after the window is destroyed and the group is gone, so compare it only
    // while the group is open.
    attached = f;
    QWidget* window = nullptr;
    f->CreateWindow(&parent, &window);
    filterWindow.reset(window);
    return 0;
  }
  void DestroyFilterWindow() override {
    filterWindow.reset();
    log->push_back("window destroyed");
  }
  void ShowDoneButton(int s) override { doneShown = s; }
  void ShowCancelButton(int s) override { cancelShown = s; }
  void ShowApplyButton(int s) override { applyShown = s; }
  void ShowUndoRedoButtons(int s) override { undoRedoShown = s; }
  void UpdateUndoRedoButtons() override { ++undoRedoUpdates; }
  void EnableApplyButton(int e) override { applyEnabled = e; }
  void ShowPreviewBarCheck(int s) override { barCheckShown = s; }
  void SetPreviewBarCheck(int checked, int) override { barChecked = checked; }
  void SavePreviewBarState() override { log->push_back("save bar state"); }
  int RestorePreviewBarState() override {
    log->push_back("restore bar state");
    return 0;
  }
  void SetPreviewTimer(int periodMs) override {
    // The timer repeats until KillPreviewTimer. Starting it while it runs begins the period anew,
    // so a tick that was nearly due is put off by a full period.
    timer.setInterval(periodMs);
    timer.start();
  }
  void KillPreviewTimer() override { timer.stop(); }

  Log* log;
  CEditMgr* manager = nullptr;
  // Must stay declared before filterWindow. Members go in reverse order, so the filter window is
  // deleted first and leaves its parent; the other way round the parent would delete it and the
  // unique_ptr would do so again.
  QWidget parent;
  std::unique_ptr<QWidget> filterWindow;
  IFilterBase* attached = nullptr;
  QTimer timer;
  int hostKind = -1;
  int doneShown = 0, cancelShown = 0, applyShown = 0, undoRedoShown = 0, undoRedoUpdates = 0;
  int applyEnabled = 0, barCheckShown = 0, barChecked = 0;
};

// The starting values of -1 tell "not called yet" from a real 0, which is the host kind the
// fixture passes.
class FakeSelection : public IGroupSelectionPage {
 public:
  void SetEditMgr(CEditMgr* m) override { manager = m; }
  void SetHostKind(int kind) override { hostKind = kind; }
  void SetImageFormat(int f) override { format = f; }
  void UpdateGroupButtons() override { ++buttonUpdates; }
  CEditMgr* manager = nullptr;
  int hostKind = -1, format = -1, buttonUpdates = 0;
};

// Holds its host and pages by value, so the pointers it hands out are good for as long as the
// panel lives.
class FakePanel : public IEditPanel {
 public:
  explicit FakePanel(Log* l) : filterHost(l) {}
  IFilterHostDlg* GetFilterDlg() override { return &filterHost; }
  IGroupSelectionPage* GetSelectionDlg() override { return &selection; }
  IGroupSelectionPage* GetAltSelectionDlg() override { return &altSelection; }
  void SetMode(int m) override { mode = m; }
  FakeFilterHost filterHost;
  FakeSelection selection, altSelection;
  int mode = -1;
};

// Two real views in a shown window.
class FakePreviewBar : public IEditPreviewBar {
 public:
  // Both views are children of `top`, which deletes them; the raw pointers own nothing. They sit
  // side by side, 200 x 200 each, in the 400 x 200 window.
  FakePreviewBar() {
    top.resize(400, 200);
    before = new CEditDIBView(&top);
    after = new CEditDIBView(&top);
    before->setGeometry(0, 0, 200, 200);
    after->setGeometry(200, 0, 200, 200);
    before->SetInPreviewBar(1);
    after->SetInPreviewBar(1);
    top.show();
  }
  CEditDIBView* GetBeforeView() override { return before; }
  CEditDIBView* GetAfterView() override { return after; }
  void SetBeforeImage(imaging::Dib* i) override { before->SetImage(i, true); }
  void SetAfterImage(imaging::Dib* i) override { after->SetImage(i, true); }
  void SetSmoothReduce(int on) override {
    before->SetSmoothReduce(on != 0);
    after->SetSmoothReduce(on != 0);
  }
  bool IsBarVisible() override { return visible; }
  QWidget top;
  CEditDIBView* before;
  CEditDIBView* after;
  // Set by the test alone. Neither showing `top` nor a call from the manager changes it, so a test
  // that wants bar previews has to set it first.
  bool visible = false;
};

// ---- the assembled editor ----------------------------------------------------------------------

class EditMgrTest : public ::testing::Test {
 protected:
  EditMgrTest() : host(&log), panel(&log) {
    // The hook goes in before the manager exists, so no message box can open and block the test.
    // Each request is kept in `boxes` instead.
    previousHook = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r);
      return 1;  // IDOK
    });
    manager.reset(new CEditMgr);
    manager->Attach(window.view, &panel, &bar, &host, 0);
  }
  ~EditMgrTest() override {
    // The manager goes first, by hand, while the hook, the views and the pictures are still there.
    // Left to member order it would go after `images`, which is declared below it.
    manager.reset();
    ui::SetMessageBoxHook(previousHook);
  }

  // Installs a group of type G under `name`; `made` receives each new group.
  template <class G>
  void Install(const std::string& name, G** made = nullptr) {
    // The factory runs at each opening and keeps the address in `made`, so the caller's pointer
    // must outlive later openings of that name. The manager owns the group; *made dangles once the
    // group is closed.
    FilterGroupTable::Current().Install(
        name, [this, name, made](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
          auto group = std::make_unique<G>(name, &log);
          if (made) *made = group.get();
          return group;
        });
  }

  // A picture of ImageMagick's as the image being edited.
  imaging::Dib* LoadImage(int width, int height) {
    const QImage picture = MakePicture(
        "-size " + std::to_string(width) + "x" + std::to_string(height) + " gradient:red-blue",
        "photo.png");
    // Pictures are kept until the fixture goes, since the manager gets a bare pointer. An earlier
    // picture therefore stays valid after the next LoadImage.
    images.push_back(Dib24(picture));
    manager->SetImage(images.back().get());
    return images.back().get();
  }

  // Processes events until `done`, or a limit only a fault reaches, passed.
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }
  // Lets the posted work and a pending preview timer run.
  static void Settle() { QTest::qWait(40); }

  // Counts whole entries that match exactly, over everything since the last clear; a test with
  // several cases clears the log between them.
  int Count(const std::string& entry) const {
    return int(std::count(log.begin(), log.end(), entry));
  }

  platform::OwnedProcessState state;
  // Declared before the host, the panel and the manager so that it outlives them: a group still
  // writes its "group deleted" entry while it is being destroyed.
  Log log;
  EditHost host;
  FakePanel panel;
  FakePreviewBar bar;
  ViewWindow window{400, 300};
  std::unique_ptr<CEditMgr, CEditMgr::Deleter> manager;
  std::vector<std::unique_ptr<imaging::Dib>> images;
  std::vector<ui::MessageBoxRequest> boxes;
  ui::MessageBoxHook previousHook;
};

}  // namespace editor::test
