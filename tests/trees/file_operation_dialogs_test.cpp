// Copies and moves through the hub with the real progress window and the real replace
// confirmation, over real files in temporary folders and a real catalog: questions are
// answered by pressing the dialogs' own buttons from a timer, errors come from a full disk
// (a small tmpfs where one can be mounted, else an injected one) and a refused folder.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "model/file_operation_request.h"
#include "model/file_operations.h"
#include "platform/file_copy.h"
#include "plugins/image/image.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/dialogs/file_operation_progress.h"
#include "trees/dialogs/replace_confirmation.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/help.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using trees::ReplaceConfirmation;

// Two borrowed pointers into one dialog. Either may be null when there is no preview, so the test
// asserts both before use.
struct MCImageViewPair {
  trees::MCImageView* target;
  trees::MCImageView* source;
};

constexpr UINT kApplyToAll = ReplaceConfirmation::kApplyToAllId;
constexpr UINT kIncomingName = ReplaceConfirmation::kIncomingNameId;

// FNV-1a over the file's bytes: what the disk holds, compared between runs.
std::uint64_t Checksum(const fs::path& path) {
  // FNV-1a's 64-bit offset basis; an empty file hashes to this value. The product is meant to
  // wrap, which is defined for unsigned types. Reading bytes as unsigned char keeps values from
  // 0x80 up from being sign-extended into the upper bits.
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : picora::test::ReadFile(path)) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Takes in whatever the folder holds, so a leftover temporary or partial file turns up as an extra
// name in the comparisons. A missing folder makes the iterator throw.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The format follows the extension, so "b.png" comes out as a PNG. Parent folders are made first,
// because convert does not create them.
void MakeJpeg(const fs::path& path, const std::string& size, const std::string& colour) {
  fs::create_directories(path.parent_path());
  const std::string command =
      "convert -size " + size + " xc:" + colour + " '" + path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Presses the buttons of every replace confirmation that comes up, as `answer` says; the
// dialogs are counted.
class Answerer {
 public:
  // The timer is what makes answering possible at all: the copy blocks inside the dialog's own
  // event loop, where ticks still arrive. The lambda holds `this`, so the object must stay put and
  // must live through the run.
  explicit Answerer(std::function<void(ReplaceConfirmation&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(5);
  }
  int asked = 0;
  std::vector<std::string> lines;  // the difference lines shown
  std::vector<UINT> templates;     // the templates used

 private:
  void Look() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<ReplaceConfirmation*>(w);
      // Every question is a new dialog, though it may stand where the last one stood.
      if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool()) continue;
      // Marked before the answer runs. An answer may leave the dialog open, as a rejected name
      // does, and the next tick must not answer it again. The mark is a property of the dialog, so
      // a new one at the same address starts unmarked.
      dialog->setProperty("answered", true);
      ++asked;
      // Read before answer_, whose button press may close the dialog.
      lines.push_back(dialog->GetDlgItemText(ReplaceConfirmation::kDifferenceId));
      templates.push_back(dialog->GetTemplateId());
      answer_(*dialog);
    }
  }
  std::function<void(ReplaceConfirmation&)> answer_;
  QTimer timer_;
};

// A click on a disabled button does nothing, and the run would then wait on its dialog; the
// assertion names the button instead.
void Press(ui::Dialog& dialog, UINT id) {
  auto* button = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_TRUE(button) << id;
  ASSERT_TRUE(button->isEnabled()) << id;
  button->click();
}

class FileOperationDialogs : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // Options stored under this key outlive a test, for instance the showImages choice made in the
    // zoom test, and would steer the next one.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
    OpenCatalog();
    // Kept before the registration replaces it. Tests also put their own factories here, and
    // TearDown restores this one.
    savedFactory_ = FileOperationProgressDlgFactory();
    trees::RegisterFileOperationProgressDlg();
    root = picora::test::MakeTempDir("file-op-dialogs");
    from = root / "from";
    to = root / "to";
    fs::create_directories(from);
    fs::create_directories(to);
    owner = std::make_unique<ui::Wnd>();
    owner->resize(400, 300);
    owner->show();
    // Message boxes: the delete question is answered yes, the error box as the test says.
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      // Text and type are pushed together, so boxes[i] and boxTypes[i] describe the same box.
      boxes.push_back(r.text);
      boxTypes.push_back(r.type);
      // The type word also holds icon and default-button bits, so the mask is needed before the
      // button set can be compared.
      if ((r.type & ui::MB_TYPEMASK) == ui::MB_YESNO) return ui::IDYES;
      if ((r.type & ui::MB_TYPEMASK) == ui::MB_ABORTRETRYIGNORE)
        return errorAnswer ? errorAnswer(r) : ui::IDIGNORE;
      return ui::IDOK;
    });
  }
  void TearDown() override {
    // Cleared first: a test's fault hook may refer to locals of the test body, such as `tries`,
    // which no longer exist by now.
    platform::SetCopyFaultHook(nullptr);
    ui::SetMessageBoxHook(previousBox_);
    owner.reset();
    FileOperationProgressDlgFactory() = savedFactory_;
    BrowserWindowFixture::TearDown();
  }

  DirEntryRefCountPtr Item(const fs::path& p) { return hub->LookupItem(p.string()); }

  // A catalogued file with a caption; the caption as the catalog holds it now.
  void Catalogue(const fs::path& p, const std::string& caption) {
    // The row must exist before the caption is set, hence the check for an id above zero. The
    // assertions leave this helper only.
    DirEntryRefCountPtr item = Item(p);
    ASSERT_TRUE(item);
    ASSERT_GT(item->GetAssetId(2), 0) << p;
    item->SetCaption(caption, 1);
  }
  std::string CaptionOf(const fs::path& p) {
    // A fresh item reads the row: the hub's item may still hold an earlier file's memory.
    DirEntryRefCountPtr item = Item(p);
    if (!item) return "<none>";
    hub->RemoveItem(item, false, false);
    item = Item(p);
    return item ? item->GetCaption(2) : "<none>";
  }

  // Runs a copy or move of the files into `target` through the hub with progress on;
  // answers whether the run succeeded and leaves the folder's answer in `result`.
  bool Run(FileOperationKind kind, const std::vector<fs::path>& files, const fs::path& target,
           int* result = nullptr, HWND ownerWindow = nullptr,
           std::vector<std::string>* created = nullptr) {
    // The request lives for this call only, which is why the created targets are copied out below
    // before it goes.
    FileOperationRequest request;
    request.operation = kind;
    // Without a window of its own a test runs under `owner`, whose enabled state then shows
    // whether the run has let go of it.
    request.ownerWindow = ownerWindow ? ownerWindow : owner->GetSafeHwnd();
    for (const fs::path& f : files) request.items.push_back(Item(f));
    request.targetFolder = hub->GetFolder(target.string(), nullptr, {});
    int answer = 0;
    // Two answers come back: the return value says whether the run succeeded, `answer` gives the
    // reason. A skipped file, for example, yields false together with kFileOperationCopySkipped.
    const bool done = hub->ExecuteFileOperation(&request, &options, true, &answer);
    if (result) *result = answer;
    if (created) *created = request.createdTargets;
    return done;
  }

  void SetCollideAction(int action) {
    // As the collision table shows, 0 asks, 1 renames the incoming file, 2 replaces the existing
    // one and 3 skips.
    options.GetMoveCopyOptions().Access()->collideAction = action;
  }

  // Shared with the zoom test, which opens further COptions on the same key to read back what was
  // stored.
  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\FileOperationDialogs";
  app::COptions options{kOptionsKey};
  fs::path root, from, to;
  std::unique_ptr<ui::Wnd> owner;
  std::vector<std::string> boxes;
  std::vector<UINT> boxTypes;
  // Left empty, abort/retry/ignore boxes are answered with Ignore.
  std::function<int(const ui::MessageBoxRequest&)> errorAnswer;

 private:
  std::function<std::unique_ptr<CFileOperationProgressDlg>()> savedFactory_;
  ui::MessageBoxHook previousBox_;
};

// ---------------------------------------------------------------- collisions

struct CollisionCase {
  // One row of the collision table: the option and the answer go in, the rest is what the run must
  // leave behind.
  const char* name;
  int collideAction;
  // Null in the rows where the option decides and no question may come up.
  std::function<void(ReplaceConfirmation&)> answer;
  int questions;                // confirmations shown
  bool done;                    // the run answered success
  std::set<std::string> names;  // the target folder afterwards
  const char* targetHolds;      // "old" or "new": the bytes under a.jpg
  const char* targetCaption;    // the catalog row of a.jpg
  const char* renamedTo;        // a second file holding the new bytes, or null
};

// The table covers both ways to settle a collision, by question and by stored option, and holds
// each pair to the same outcome. A skip or an abort makes the run answer false even though nothing
// went wrong on disk.
TEST_F(FileOperationDialogs, CollisionsFollowTheOptionAndTheAnswers) {
  // The id is captured by value, since the inner lambda outlives the call that makes it.
  const auto answerWith = [](UINT id) { return [id](ReplaceConfirmation& d) { Press(d, id); }; };
  const auto renameTo = [](const char* name) {
    return [name](ReplaceConfirmation& d) {
      d.GetDlgItem<ui::Edit>(kIncomingName)->SetWindowText(name);
      Press(d, ReplaceConfirmation::kRenameIncomingId);
    };
  };
  const CollisionCase cases[] = {
      {"ask: replace",
       0,
       answerWith(trees::kReplaceReplace),
       1,
       true,
       {"a.jpg"},
       "new",
       "incoming",
       nullptr},
      {"ask: skip",
       0,
       answerWith(trees::kReplaceSkip),
       1,
       false,
       {"a.jpg"},
       "old",
       "existing",
       nullptr},
      {"ask: rename proposed",
       0,
       answerWith(ReplaceConfirmation::kRenameIncomingId),
       1,
       true,
       {"a.jpg", "a_2.jpg"},
       "old",
       "existing",
       "a_2.jpg"},
      {"ask: rename typed",
       0,
       renameTo("typed.jpg"),
       1,
       true,
       {"a.jpg", "typed.jpg"},
       "old",
       "existing",
       "typed.jpg"},
      {"ask: abort",
       0,
       answerWith(UINT(ui::IDCANCEL)),
       1,
       false,
       {"a.jpg"},
       "old",
       "existing",
       nullptr},
      {"rename all", 1, nullptr, 0, true, {"a.jpg", "a_2.jpg"}, "old", "existing", "a_2.jpg"},
      {"replace all", 2, nullptr, 0, true, {"a.jpg"}, "new", "incoming", nullptr},
      {"skip all", 3, nullptr, 0, false, {"a.jpg"}, "old", "existing", nullptr},
  };
  // Numbers the folders, so that each row starts with a fresh pair and cannot meet the files of
  // the one before.
  int n = 0;
  for (const CollisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = from / std::to_string(n) / "a.jpg";
    // The increment comes last, so source and target share a number: the first row uses from/0 and
    // to/0, the second from/1 and to/1.
    const fs::path target = to / std::to_string(n++);
    picora::test::WriteFile(source, "the incoming bytes, longer than the old");
    picora::test::WriteFile(target / "a.jpg", "the old bytes");
    // Both sums are taken before the run, because a replacement destroys the old bytes.
    const std::uint64_t oldSum = Checksum(target / "a.jpg"), newSum = Checksum(source);
    Catalogue(source, "incoming");
    Catalogue(target / "a.jpg", "existing");
    SetCollideAction(c.collideAction);
    // A row without an answer still gets one, pressing button 2 to cancel. An unexpected question
    // then fails the count of questions instead of blocking the run.
    Answerer answerer(c.answer ? c.answer : [](ReplaceConfirmation& d) { Press(d, 2); });
    EXPECT_EQ(Run(FileOperationKind::Copy, {source}, target), c.done);
    EXPECT_EQ(answerer.asked, c.questions);
    EXPECT_EQ(Names(target), c.names);
    EXPECT_EQ(Checksum(target / "a.jpg"), std::string(c.targetHolds) == "new" ? newSum : oldSum);
    EXPECT_EQ(Checksum(source), newSum) << "the source is untouched";
    EXPECT_EQ(CaptionOf(target / "a.jpg"), c.targetCaption);
    // The caption has to travel with the renamed copy, while the row of a.jpg keeps its own.
    if (c.renamedTo) {
      EXPECT_EQ(Checksum(target / c.renamedTo), newSum);
      EXPECT_EQ(CaptionOf(target / c.renamedTo), "incoming");
    }
    EXPECT_TRUE(owner->isEnabled());
  }
}

TEST_F(FileOperationDialogs, ATypedNameIsCheckedAndTheDialogStaysUntilItIsFree) {
  picora::test::WriteFile(from / "a.jpg", "new");
  picora::test::WriteFile(to / "a.jpg", "old");
  picora::test::WriteFile(to / "taken.jpg", "taken");
  std::vector<std::string> seen;
  // Called once for the whole dialog, so the four names are tried inside this one answer. The
  // message boxes are answered by the fixture's hook, so Press returns with the box already gone.
  Answerer answerer([&](ReplaceConfirmation& d) {
    auto* edit = d.GetDlgItem<ui::Edit>(kIncomingName);
    EXPECT_EQ(edit->GetWindowText(), "a_2.jpg") << "the proposed free name";
    // Three refusals in this order: a character not allowed in names, an empty name and a name
    // already in the folder. The box checks below rely on the order.
    for (const char* name : {"a?b.jpg", "", "taken.jpg"}) {
      edit->SetWindowText(name);
      Press(d, ReplaceConfirmation::kRenameIncomingId);
      EXPECT_TRUE(d.isVisible()) << name;
    }
    edit->SetWindowText("free.jpg");
    Press(d, ReplaceConfirmation::kRenameIncomingId);
  });
  ASSERT_TRUE(Run(FileOperationKind::Copy, {from / "a.jpg"}, to));
  // One box per refused name; "free.jpg" must pass without any.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], resources::LoadString(1119));
  EXPECT_EQ(boxTypes[0] & ui::MB_ICONMASK, ui::MB_ICONERROR);
  EXPECT_EQ(boxes[1], resources::LoadString(1142));
  EXPECT_EQ(boxes[2], "指定的檔名已存在。");
  EXPECT_EQ(boxTypes[2] & ui::MB_ICONMASK, ui::MB_ICONWARNING);
  EXPECT_EQ(Names(to), (std::set<std::string>{"a.jpg", "free.jpg", "taken.jpg"}));
  EXPECT_EQ(picora::test::ReadFile(to / "taken.jpg"), "taken");
  EXPECT_EQ(picora::test::ReadFile(to / "free.jpg"), "new");
}

TEST_F(FileOperationDialogs, SkipForAllSkipsEveryLaterCollisionOfTheSameCopy) {
  std::vector<fs::path> files;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    picora::test::WriteFile(from / name, std::string("new ") + name);
    // c.jpg gets no counterpart: a file that does not collide must still be copied after "skip for
    // all".
    if (std::string(name) != "c.jpg") picora::test::WriteFile(to / name, "old");
    files.push_back(from / name);
  }
  {
    Answerer answerer([](ReplaceConfirmation& d) {
      // One typed name cannot serve several files, so ticking the box must disable the name field.
      Press(d, kApplyToAll);
      EXPECT_FALSE(d.GetDlgItem(kIncomingName)->isEnabled());
      Press(d, trees::kReplaceSkip);
    });
    // Three of the four files are skipped, and that alone makes the run answer false, although
    // c.jpg arrives.
    EXPECT_FALSE(Run(FileOperationKind::Copy, files, to)) << "skipped files are not copied";
    EXPECT_EQ(answerer.asked, 1);
    EXPECT_EQ(picora::test::ReadFile(to / "c.jpg"), "new c.jpg");
    for (const char* name : {"a.jpg", "b.jpg", "d.jpg"})
      EXPECT_EQ(picora::test::ReadFile(to / name), "old") << name;
  }
  // The next operation asks again.
  Answerer again([](ReplaceConfirmation& d) { Press(d, trees::kReplaceReplace); });
  // The choice made for all must end with its copy: a.jpg collides once more and has to bring up a
  // new question.
  EXPECT_TRUE(Run(FileOperationKind::Copy, {from / "a.jpg"}, to));
  EXPECT_EQ(again.asked, 1);
  EXPECT_EQ(picora::test::ReadFile(to / "a.jpg"), "new a.jpg");
}

// The existing a.jpg keeps its name and bytes, the incoming file arrives as a_2.jpg, and the
// source goes because this is a move.
TEST_F(FileOperationDialogs, AMoveRenamedOnCollisionKeepsBothFiles) {
  picora::test::WriteFile(from / "a.jpg", "new");
  picora::test::WriteFile(to / "a.jpg", "old");
  Answerer answerer(
      [](ReplaceConfirmation& d) { Press(d, ReplaceConfirmation::kRenameIncomingId); });
  ASSERT_TRUE(Run(FileOperationKind::Move, {from / "a.jpg"}, to));
  EXPECT_FALSE(fs::exists(from / "a.jpg"));
  EXPECT_EQ(picora::test::ReadFile(to / "a.jpg"), "old");
  EXPECT_EQ(picora::test::ReadFile(to / "a_2.jpg"), "new");
}

// ---------------------------------------------------------------- cancel

// The real dialog whose callback, once the 50th file is copied, has Cancel pressed: the
// press is seen by the next callback's pump. What it saw goes to the test's record (the hub
// frees the dialog after the run).
struct CancelRecord {
  // Counts starts after the 50th file that were allowed to go on; it has to remain 0.
  int startsAfter50 = 0;
  bool pressed = false;
  // A QPointer turns null when its widget is destroyed, so the test can tell after the run that
  // the window is gone.
  QPointer<QWidget> window;
};

class CancelAfter50 : public trees::CFileOperationProgressDlg {
 public:
  explicit CancelAfter50(CancelRecord& record) : record_(record) {}
  // The callback is a plain function pointer, so the object comes back through the first argument
  // and Forward casts it to reach its record.
  int (*GetCallback())(void*, int, void*) override { return &Forward; }
  static int Forward(void* dialog, int kind, void* record) {
    auto* self = static_cast<CancelAfter50*>(dialog);
    CancelRecord& seen = self->record_;
    const auto& progress = *static_cast<FileOperationProgress*>(record);
    seen.window = self->GetWindow();
    // The real callback runs first. It handles waiting events, so a click queued during an earlier
    // report is already reflected in `answer` when the start is judged below.
    const int answer = Callback(dialog, kind, record);
    // A report with no bytes done marks a file's start, and a nonzero answer lets it proceed.
    if (answer != 0 && progress.kind == 0 && progress.bytesDone == 0 && progress.filesDone >= 50)
      ++seen.startsAfter50;
    // filesDone counts the files finished before the current one, so 49 with all bytes done is the
    // last report of the 50th file. Asking for more than 0 bytes keeps out the report of its
    // start.
    if (progress.kind == 0 && progress.filesDone == 49 && progress.bytesDone > 0 &&
        progress.bytesDone == progress.bytesTotal && !seen.pressed) {
      seen.pressed = true;
      QWidget* cancel = self->GetWindow()->GetDlgItem(UINT(ui::IDCANCEL));
      // Queued rather than clicked here, so the press arrives the way a user's would: through the
      // event loop, at a later report.
      QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
    }
    return answer;
  }

 private:
  CancelRecord& record_;
};

TEST_F(FileOperationDialogs, CancelStopsBeforeTheNextFileAndLeavesNoPartialFile) {
  std::vector<fs::path> files;
  for (int i = 0; i < 200; ++i) {
    // Dropping the leading 1 keeps the zeros: 1007 becomes "007". Names then sort in number order,
    // and the first 50 files are f000 to f049.
    const std::string number = std::to_string(1000 + i).substr(1);  // 000 .. 199: sorted
    const std::string name = "f" + number + ".jpg";
    // Sizes run from 1000 to 1199 bytes, so no two files are equal. None is empty, which the press
    // condition in CancelAfter50 needs.
    picora::test::WriteFile(from / name, std::string(std::size_t(1000 + i), char('a' + i % 26)));
    files.push_back(from / name);
  }
  CancelRecord seen;
  // `seen` is captured by reference and must outlive the run, since the dialog writes to it and is
  // freed by then.
  FileOperationProgressDlgFactory() = [&seen] {
    return std::unique_ptr<CFileOperationProgressDlg>(new CancelAfter50(seen));
  };
  int result = 0;
  EXPECT_FALSE(Run(FileOperationKind::Copy, files, to, &result));
  EXPECT_EQ(result, kFileOperationCancelled);
  EXPECT_TRUE(seen.pressed);
  EXPECT_EQ(seen.startsAfter50, 0);
  std::set<std::string> expected;
  for (int i = 0; i < 50; ++i) expected.insert(files[std::size_t(i)].filename());
  EXPECT_EQ(Names(to), expected) << "the 50th completes, no 51st starts, nothing partial";
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(Checksum(to / files[std::size_t(i)].filename()), Checksum(files[std::size_t(i)]));
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_TRUE(seen.window.isNull()) << "the progress window is gone";
}

// Within one large file the chunks' reports handle the window's events now and then: Cancel
// pressed there stops the file before it is whole.
TEST_F(FileOperationDialogs, CancelIsHeardWithinTheChunksOfOneFile) {
  // No copy takes place: the test plays the copier and calls the callback itself, which lets it
  // control the byte counts.
  trees::CFileOperationProgressDlg dialog;
  ASSERT_TRUE(dialog.Create(owner->GetSafeHwnd(), 0, hub.get(), &options));
  picora::test::WriteFile(from / "big.jpg", "b");
  FileOperationProgress record;
  record.callbackData = &dialog;
  record.kind = 0;
  record.item = Item(from / "big.jpg");
  record.range = record.filesTotal = 1;
  // The record claims 2^40 bytes, whatever the one-byte file holds. At 4 MiB a report it would
  // take 262144 reports to finish, which leaves ample room for the Cancel to be heard.
  record.bytesTotal = std::uint64_t(1) << 40;
  record.bytesDone = 0;
  // 2 is the answer for going on, 0 the one for stopping.
  ASSERT_EQ(dialog.GetCallback()(&dialog, 0, &record), 2);
  QWidget* cancel = dialog.GetWindow()->GetDlgItem(UINT(ui::IDCANCEL));
  // Only queued: nothing happens until a later report handles the window's events.
  QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
  int answer = 2;
  // Bounds the loop, so a Cancel that is never heard fails the test after 20 seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answer != 0 && std::chrono::steady_clock::now() < end) {
    record.bytesDone += std::uint64_t(4) << 20;
    answer = dialog.GetCallback()(&dialog, 0, &record);
  }
  EXPECT_EQ(answer, 0) << "a chunk's report answers the Cancel";
  EXPECT_LT(record.bytesDone, record.bytesTotal);
  dialog.Destroy();
  EXPECT_TRUE(owner->isEnabled());
}

// ---------------------------------------------------------------- errors

TEST_F(FileOperationDialogs, AFullDiskAsksAbortRetryIgnoreNamingTheFile) {
  picora::test::WriteFile(from / "big.jpg", std::string(300000, 'b'));
  // Injected: the first try finds the disk full, the retry finds room.
  int tries = 0;
  // The hook returns an errno to inject, or 0 to let the copy proceed. The name is compared first,
  // so `tries` counts big.jpg alone: the first try gets ENOSPC, the second 0.
  platform::SetCopyFaultHook([&tries](const std::string& target) {
    return fs::path(target).filename() == "big.jpg" && tries++ == 0 ? ENOSPC : 0;
  });
  errorAnswer = [](const ui::MessageBoxRequest&) { return ui::IDRETRY; };
  EXPECT_TRUE(Run(FileOperationKind::Copy, {from / "big.jpg"}, to));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "\"big.jpg\": " + std::string(std::strerror(ENOSPC)));
  EXPECT_EQ(boxTypes[0] & ui::MB_TYPEMASK, ui::MB_ABORTRETRYIGNORE);
  // The second button of an abort/retry/ignore box is Retry, so pressing Enter must not abort.
  EXPECT_EQ(boxTypes[0] & ui::MB_DEFMASK, ui::MB_DEFBUTTON2);
  EXPECT_EQ(Checksum(to / "big.jpg"), Checksum(from / "big.jpg"));

  // A refused folder (injected: root writes anywhere), ignored: the file is left out and the
  // run says it failed.
  boxes.clear();
  // Removed so that the next copy meets no existing file; otherwise the collision question would
  // come up as well.
  fs::remove(to / "big.jpg");
  platform::SetCopyFaultHook([](const std::string&) { return EACCES; });
  errorAnswer = [](const ui::MessageBoxRequest&) { return ui::IDIGNORE; };
  // Ignoring the error lets the run finish, but the file that was left out makes it answer false.
  EXPECT_FALSE(Run(FileOperationKind::Copy, {from / "big.jpg"}, to));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "\"big.jpg\": " + std::string(std::strerror(EACCES)));
  EXPECT_TRUE(fs::exists(from / "big.jpg")) << "the source is untouched";
  EXPECT_TRUE(Names(to).empty());
  EXPECT_TRUE(owner->isEnabled());
}

TEST_F(FileOperationDialogs, ARealFullTmpfsIsRetriedOnceSpaceIsFreed) {
  const fs::path small = root / "small";
  fs::create_directories(small);
  // Mounting needs privileges the test may lack, in which case it is skipped.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  // Unmounts on each way out, a failed assertion included. MNT_DETACH takes the mount off the tree
  // even while something still uses it.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  // 700 KiB here and 500 KiB for the photo exceed the 1024 KiB of the tmpfs, while the photo alone
  // fits once the filler is gone.
  picora::test::WriteFile(small / "filler", std::string(700 * 1024, 'f'));
  picora::test::WriteFile(from / "photo.jpg", std::string(500 * 1024, 'p'));
  errorAnswer = [&](const ui::MessageBoxRequest&) {
    fs::remove(small / "filler");  // the user makes room, then retries
    return ui::IDRETRY;
  };
  EXPECT_TRUE(Run(FileOperationKind::Copy, {from / "photo.jpg"}, small));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "\"photo.jpg\": " + std::string(std::strerror(ENOSPC)));
  // The failed first try must have cleaned up after itself: after the retry the photo is the one
  // name in the folder.
  EXPECT_EQ(Names(small), std::set<std::string>{"photo.jpg"}) << "no temporary file left";
  EXPECT_EQ(Checksum(small / "photo.jpg"), Checksum(from / "photo.jpg"));
}

TEST_F(FileOperationDialogs, AReadOnlyFolderRefusesTheCopyWithTheSystemText) {
  // Permission bits do not bind root, so the refusal could not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  picora::test::WriteFile(from / "a.jpg", "a");
  // Read and execute still allow the folder to be listed and entered, but not a file to be created
  // in it.
  fs::permissions(to, fs::perms::owner_read | fs::perms::owner_exec);
  errorAnswer = [](const ui::MessageBoxRequest&) { return ui::IDABORT; };
  int result = 0;
  EXPECT_FALSE(Run(FileOperationKind::Copy, {from / "a.jpg"}, to, &result));
  // Given back before the assertions, as a failing one would leave the test with a folder nobody
  // can clean up.
  fs::permissions(to, fs::perms::owner_all);
  // Abort at an error is reported with the same code as Cancel in the progress window.
  EXPECT_EQ(result, kFileOperationCancelled);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "\"a.jpg\": " + std::string(std::strerror(EACCES)));
}

// The bars are moved only when the window is painted, a few times a second: a burst of
// reports leaves them at the last one by the next paint, and a question shows them current.
TEST_F(FileOperationDialogs, TheBarsShowTheLastReportAtEachPaint) {
  // The test drives the callback directly, so it decides when reports arrive relative to the paint
  // interval.
  trees::CFileOperationProgressDlg dialog;
  ASSERT_TRUE(dialog.Create(owner->GetSafeHwnd(), 0, hub.get(), &options));
  picora::test::WriteFile(from / "a.jpg", "a");
  auto* overall = dialog.GetWindow()->GetDlgItem<ui::ProgressCtrl>(
      trees::CFileOperationProgressDlg::kOverallBarId);
  ASSERT_NE(overall, nullptr);
  FileOperationProgress record;
  record.callbackData = &dialog;
  record.kind = 0;
  record.item = Item(from / "a.jpg");
  record.range = record.filesTotal = 100;
  record.bytesTotal = 1;
  // Fifty reports in a row, far quicker than the paint interval. The bar need not have followed
  // yet, so nothing is checked here.
  for (int i = 0; i < 50; ++i) {
    record.position = i;
    ASSERT_EQ(dialog.GetCallback()(&dialog, 0, &record), 2);
  }
  // The interval plus 50 ms, so that a report after the wait falls due for a paint.
  const int pastAPaint = int(trees::CFileOperationProgressDlg::kPaintInterval.count()) + 50;
  QTest::qWait(pastAPaint);
  record.position = 50;
  ASSERT_EQ(dialog.GetCallback()(&dialog, 0, &record), 2);
  QTest::qWait(pastAPaint);
  // After another full interval this report is painted at once, so the bar must hold 51 without a
  // further wait.
  record.position = 51;
  ASSERT_EQ(dialog.GetCallback()(&dialog, 0, &record), 2);
  EXPECT_EQ(overall->value(), 51) << "the paint's own report";
  // Follows immediately, inside the interval, so it is the question below that has to bring the
  // bar to 52.
  record.position = 52;
  ASSERT_EQ(dialog.GetCallback()(&dialog, 0, &record), 2);
  bool paintsUnderTheQuestion = false;
  errorAnswer = [&](const ui::MessageBoxRequest&) {
    // Sampled inside the box, the one moment at which the window stands under a question.
    paintsUnderTheQuestion = dialog.GetWindow()->updatesEnabled();
    return ui::IDIGNORE;
  };
  // Kind 2 reports an error. Ignore comes back as -1, which differs from the 2 for going on and
  // the 0 for stopping.
  record.kind = 2;
  record.errorCode = kFileOperationNoTargetFolder;
  EXPECT_EQ(dialog.GetCallback()(&dialog, 2, &record), -1);
  EXPECT_EQ(overall->value(), 52) << "current under the question";
  EXPECT_TRUE(paintsUnderTheQuestion) << "the window is drawn while the question waits";
  dialog.Destroy();
}

TEST_F(FileOperationDialogs, AnErrorWithoutSystemTextIsAskedAboutToo) {
  trees::CFileOperationProgressDlg dialog;
  ASSERT_TRUE(dialog.Create(owner->GetSafeHwnd(), 0, hub.get(), &options));
  EXPECT_FALSE(owner->isEnabled());
  picora::test::WriteFile(from / "a.jpg", "a");
  FileOperationProgress record;
  record.callbackData = &dialog;
  record.kind = 2;
  record.item = Item(from / "a.jpg");
  record.errorCode = kFileOperationNoTargetFolder;
  // Without an errno there is no system text, so the box must fall back on string 1138 after the
  // file's name.
  record.systemError = 0;
  const struct {
    // The reply given in the box and the callback's answer to it: ignore gives -1, retry 1, abort
    // 0. Abort stands last because IsCancelled is checked after the loop.
    int reply;
    int answer;
  } cases[] = {{ui::IDIGNORE, -1}, {ui::IDRETRY, 1}, {ui::IDABORT, 0}};
  for (const auto& c : cases) {
    boxes.clear();
    errorAnswer = [&c](const ui::MessageBoxRequest&) { return c.reply; };
    EXPECT_EQ(dialog.GetCallback()(&dialog, 2, &record), c.answer) << c.reply;
    ASSERT_EQ(boxes.size(), 1u) << "never a silent go-on";
    EXPECT_EQ(boxes[0], "\"a.jpg\": " + resources::LoadString(1138));
  }
  EXPECT_TRUE(dialog.IsCancelled());
  dialog.Destroy();
  EXPECT_TRUE(owner->isEnabled());
}

// A name is shown as it stands, also when it looks like markup: the source folder's name is
// not taken for an image, the target's not for bold type.
TEST_F(FileOperationDialogs, NamesThatLookLikeMarkupAreShownAsText) {
  const fs::path folder = from / "<img src=nothing>";
  fs::create_directories(folder);
  picora::test::WriteFile(folder / "a.jpg", "a");
  trees::CFileOperationProgressDlg dialog;
  ASSERT_TRUE(dialog.Create(owner->GetSafeHwnd(), 0, hub.get(), &options));
  FileOperationProgress record;
  record.callbackData = &dialog;
  record.kind = 0;
  record.item = Item(folder / "a.jpg");
  // This folder is never created; the window merely has to show its name.
  record.targetFolder = (to / "<b>bold").string();
  record.range = record.filesTotal = 1;
  record.bytesTotal = 1;
  ASSERT_EQ(dialog.GetCallback()(&dialog, 0, &record), 2);
  const struct {
    UINT id;
    QString name;
  } cases[] = {{trees::CFileOperationProgressDlg::kFromTextId, "<img src=nothing>"},
               {trees::CFileOperationProgressDlg::kToTextId, "<b>bold"}};
  for (const auto& c : cases) {
    auto* label = dynamic_cast<QLabel*>(dialog.GetWindow()->GetDlgItem(c.id));
    ASSERT_NE(label, nullptr) << c.id;
    EXPECT_EQ(label->text(), c.name);
    // Drawn as text, the ink spans the whole name (as markup it would be a small image or
    // the shorter bold word).
    const QImage drawn = label->grab().toImage();
    // The top right corner is taken as background: the letters are not expected to reach it.
    const QRgb background = drawn.pixel(drawn.width() - 1, 0);
    int inked = 0;
    // Columns are scanned left to right, so `inked` ends one past the last column that holds ink:
    // a last mark at x = 99 gives 100.
    for (int x = 0; x < drawn.width(); ++x)
      for (int y = 0; y < drawn.height(); ++y)
        if (drawn.pixel(x, y) != background) inked = x + 1;
    // The advance includes the blank margin beside the last letter, where no ink falls, so four
    // pixels are allowed for it.
    EXPECT_GE(inked, label->fontMetrics().horizontalAdvance(c.name) - 4) << c.id;
  }
  dialog.Destroy();
}

// What the progress window showed at each file's start.
struct ShownRecord {
  // Gets one entry per file started. The other fields are overwritten each time and end with the
  // last file's values.
  std::vector<std::string> left;
  std::string caption, action;
  bool modal = false, ownerDisabled = false;
};

class ProgressRecorder : public trees::CFileOperationProgressDlg {
 public:
  explicit ProgressRecorder(ShownRecord& record) : record_(record) {}
  int (*GetCallback())(void*, int, void*) override { return &Record; }
  static int Record(void* dialog, int kind, void* record) {
    auto* self = static_cast<ProgressRecorder*>(dialog);
    // The base callback runs first, so the window already shows this file when its texts are read.
    const int answer = Callback(dialog, kind, record);
    if (static_cast<FileOperationProgress*>(record)->bytesDone == 0) {
      ShownRecord& r = self->record_;
      r.left.push_back(
          self->GetWindow()->GetDlgItemText(trees::CFileOperationProgressDlg::kFilesLeftId));
      r.caption = self->GetWindow()->windowTitle().toStdString();
      r.action = self->GetWindow()->GetDlgItemText(trees::CFileOperationProgressDlg::kActionTextId);
      // Modal, visible and enabled together: the window must block the rest of the application and
      // still take the Cancel press itself.
      r.modal = self->GetWindow()->windowModality() == Qt::ApplicationModal &&
                self->GetWindow()->isVisible() && self->GetWindow()->isEnabled();
      r.ownerDisabled = self->GetOwner() && !self->GetOwner()->isEnabled();
    }
    return answer;
  }

 private:
  ShownRecord& record_;
};

TEST_F(FileOperationDialogs, AMoveOfTenFilesCountsTheFilesDown) {
  std::vector<fs::path> files;
  for (int i = 0; i < 10; ++i) {
    files.push_back(from / ("m" + std::to_string(i) + ".jpg"));
    picora::test::WriteFile(files.back(), "x");
  }
  ShownRecord shown;
  FileOperationProgressDlgFactory() = [&shown] {
    return std::unique_ptr<CFileOperationProgressDlg>(new ProgressRecorder(shown));
  };
  ASSERT_TRUE(Run(FileOperationKind::Move, files, to));
  ASSERT_EQ(shown.left.size(), 10u);
  // The file being moved still counts as left, so the line runs from 10 at the first file to 1 at
  // the last, never to 0.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(shown.left[std::size_t(i)], "檔案剩餘: " + std::to_string(10 - i));
  EXPECT_EQ(shown.caption, "移動檔案中...");
  EXPECT_EQ(shown.action, "移動檔案:\n\nm9.jpg");
  EXPECT_TRUE(shown.modal);
  EXPECT_TRUE(shown.ownerDisabled);
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(Names(to).size(), 10u);
}

// ---------------------------------------------------------------- the comparison

std::shared_ptr<plugins::Image> OpenImage(const fs::path& path) {
  // Null for a file that does not open as an image, such as notes.txt. The dialog then uses
  // template 220, which has no previews.
  auto image = std::make_shared<plugins::Image>(path.c_str());
  return image->EnsureOpen() ? image : nullptr;
}

// Gives the second file the first one's time. Files written one after the other differ in age, and
// the dialog would report that difference too. Call it after the last write, which sets the time
// anew.
void SameTime(const fs::path& from, const fs::path& to) {
  fs::last_write_time(to, fs::last_write_time(from));
}

class ReplaceComparison : public FileOperationDialogs {
 protected:
  // The dialog was given the owner, the hub and the options, so it goes before the base class
  // takes them down.
  void TearDown() override {
    dialog.reset();
    FileOperationDialogs::TearDown();
  }
  // The dialog for `incoming` meeting the file of its name in `to`, shown modeless.
  ReplaceConfirmation& Confirm(const fs::path& incoming) {
    // The old dialog goes first: it was handed `proposed`, which is assigned anew on the next
    // line.
    dialog.reset();
    // Goes in as the target folder and comes back as the full proposed path, here to/free.jpg. The
    // dialog writes into it, so it is a member that outlives the dialog.
    proposed = to.string();
    const fs::path existing = to / incoming.filename();
    dialog = std::make_unique<ReplaceConfirmation>(
        owner.get(), Item(incoming), incoming.string(), proposed, incoming.filename().string(),
        "free.jpg", OpenImage(existing), OpenImage(incoming), hub.get(), &options);
    // Shown modeless, so the call returns and the test can read the controls without a timer.
    dialog->Create(owner.get());
    return *dialog;
  }
  std::string Line() { return dialog->GetDlgItemText(ReplaceConfirmation::kDifferenceId); }
  // An invalid colour means that the label has no colour of its own.
  QColor Colour(UINT id) { return dialog->GetLabelColour(id); }

  std::string proposed;
  std::unique_ptr<ReplaceConfirmation> dialog;
};

TEST_F(ReplaceComparison, EqualFilesSayNothingDiffers) {
  MakeJpeg(from / "a.jpg", "40x30", "navy");
  fs::copy_file(from / "a.jpg", to / "a.jpg");
  SameTime(from / "a.jpg", to / "a.jpg");
  Confirm(from / "a.jpg");
  // Template 221 is the one with image facts and previews; the text file below gets 220.
  EXPECT_EQ(dialog->GetTemplateId(), 221u);
  EXPECT_EQ(Line(), "目標和原始檔案屬性完全相同。");
  EXPECT_FALSE(Colour(ReplaceConfirmation::kTargetFactsId).isValid());
  EXPECT_EQ(proposed, (to / "free.jpg").string());
  EXPECT_EQ(dialog->GetDlgItemText(kIncomingName), "free.jpg");
  EXPECT_NE(dialog->GetDlgItemText(ReplaceConfirmation::kSourceImageFactsId).find("40x30"),
            std::string::npos);

  picora::test::WriteFile(from / "notes.txt", "same words");
  fs::copy_file(from / "notes.txt", to / "notes.txt");
  SameTime(from / "notes.txt", to / "notes.txt");
  Confirm(from / "notes.txt");
  EXPECT_EQ(dialog->GetTemplateId(), 220u);
  EXPECT_EQ(Line(), "目標與原始檔案內容相同。");
  // The rename of the existing file has no handling: it is not offered.
  EXPECT_FALSE(dialog->GetDlgItem(ReplaceConfirmation::kRenameExistingId)->isVisible());
  EXPECT_FALSE(dialog->GetDlgItem(ReplaceConfirmation::kExistingNameId)->isVisible());
  EXPECT_FALSE(dialog->GetTargetView());
}

TEST_F(ReplaceComparison, LargerIsGreenAndNewerIsRedOverIt) {
  picora::test::WriteFile(to / "a.txt", "short");
  picora::test::WriteFile(from / "a.txt", "a longer incoming file");
  // With equal times the size, 5 bytes against 22, is the only thing left to report.
  SameTime(to / "a.txt", from / "a.txt");
  Confirm(from / "a.txt");
  EXPECT_EQ(Line(), "來源檔案較大。");
  EXPECT_EQ(Colour(ReplaceConfirmation::kTargetFactsId), QColor(0, 255, 0));
  EXPECT_EQ(Colour(ReplaceConfirmation::kSourceFactsId), QColor(0, 255, 0));

  // One hour newer on top of being larger: both sentences appear, and the red for age takes the
  // place of the green for size.
  fs::last_write_time(from / "a.txt", fs::last_write_time(to / "a.txt") + std::chrono::hours(1));
  Confirm(from / "a.txt");
  EXPECT_EQ(Line(), "來源檔案較大。 來源檔案較新。");
  EXPECT_EQ(Colour(ReplaceConfirmation::kTargetFactsId), QColor(255, 0, 0));
  EXPECT_EQ(Colour(ReplaceConfirmation::kSourceFactsId), QColor(255, 0, 0));
  EXPECT_NE(dialog->GetDlgItemText(ReplaceConfirmation::kSourceFactsId).find(" 位元組， "),
            std::string::npos);

  fs::last_write_time(to / "a.txt", fs::last_write_time(from / "a.txt") + std::chrono::hours(1));
  picora::test::WriteFile(to / "a.txt", "the existing file is the longer one now");
  // Writing the text has just stamped the file with the present time, so its lead of one hour over
  // the source is set again.
  fs::last_write_time(to / "a.txt", fs::last_write_time(from / "a.txt") + std::chrono::hours(1));
  Confirm(from / "a.txt");
  EXPECT_EQ(Line(), "目標檔案較大。 目標檔案較新。");
}

TEST_F(ReplaceComparison, ImagesCompareTypeAndDimensions) {
  MakeJpeg(to / "a.jpg", "32x24", "red");
  MakeJpeg(from / "a.jpg", "64x48", "red");
  SameTime(to / "a.jpg", from / "a.jpg");
  Confirm(from / "a.jpg");
  EXPECT_NE(Line().find("來源圖像比目標圖像大。"), std::string::npos) << Line();
  EXPECT_EQ(Colour(ReplaceConfirmation::kTargetImageFactsId), QColor(0, 255, 255));
  MakeJpeg(from / "b.png", "32x24", "red");
  // JPEG data under a .png name against a real PNG of the same 32x24: the type has to come from
  // the content, since name and dimensions agree.
  fs::copy_file(to / "a.jpg", to / "b.png");
  SameTime(to / "b.png", from / "b.png");
  Confirm(from / "b.png");
  EXPECT_NE(Line().find("圖像類型不同。"), std::string::npos) << Line();
  EXPECT_EQ(Colour(ReplaceConfirmation::kSourceImageFactsId), QColor(0, 255, 0));
}

TEST_F(ReplaceComparison, MetadataIsComparedOnlyForFewPages) {
  const auto tiff = [](const fs::path& path, int pages, const char* comment) {
    const std::string command = "convert -size 8x8 xc:gray -set comment '" + std::string(comment) +
                                "' -duplicate " + std::to_string(pages - 1) + " '" + path.string() +
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  };
  tiff(to / "few.tif", 2, "first words");
  tiff(from / "few.tif", 2, "other words");
  SameTime(to / "few.tif", from / "few.tif");
  Confirm(from / "few.tif");
  EXPECT_NE(Line().find("元資料"), std::string::npos) << Line();
  // The comments differ here as well, so a missing metadata sentence shows that the comparison was
  // left out. The test places the limit somewhere between 2 and 100 pages.
  tiff(to / "many.tif", 100, "first words");
  tiff(from / "many.tif", 100, "other words");
  SameTime(to / "many.tif", from / "many.tif");
  Confirm(from / "many.tif");
  EXPECT_EQ(Line().find("元資料"), std::string::npos) << Line();
}

TEST_F(ReplaceComparison, ZoomStepsBySquareRootOfTwoUpToOneHundred) {
  MakeJpeg(to / "a.jpg", "64x48", "green");
  MakeJpeg(from / "a.jpg", "64x48", "blue");
  Confirm(from / "a.jpg");
  ASSERT_TRUE(dialog->GetTargetView() && dialog->GetSourceView());
  for (UINT id : {ReplaceConfirmation::kZoomInId, ReplaceConfirmation::kZoomOutId,
                  ReplaceConfirmation::kZoomFitId, ReplaceConfirmation::kOptionsMenuId}) {
    auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->icon().isNull()) << id;
  }
  // A known start, because the zoom chosen on opening depends on the size of the boxes.
  dialog->GetTargetView()->SetZoom(1.0);
  dialog->GetSourceView()->SetZoom(1.0);
  // Eight steps of the square root of two multiply to 2^4, hence 16.
  for (int i = 0; i < 8; ++i) Press(*dialog, ReplaceConfirmation::kZoomInId);
  EXPECT_NEAR(dialog->GetTargetView()->GetZoom(), 16.0, 1e-9);
  EXPECT_NEAR(dialog->GetSourceView()->GetZoom(), 16.0, 1e-9);
  EXPECT_TRUE(dialog->GetDlgItem(ReplaceConfirmation::kZoomInId)->isEnabled());
  int presses = 0;
  // From 16 five steps reach about 90.5, and the sixth would be 128 but is capped at 100, where
  // the button goes grey. The count of 20 ends the loop should the button never be disabled.
  while (dialog->GetDlgItem(ReplaceConfirmation::kZoomInId)->isEnabled() && presses++ < 20)
    Press(*dialog, ReplaceConfirmation::kZoomInId);
  EXPECT_DOUBLE_EQ(dialog->GetTargetView()->GetZoom(), 100.0);
  EXPECT_TRUE(dialog->GetDlgItem(ReplaceConfirmation::kZoomOutId)->isEnabled());

  // The options menu's choices are stored at once.
  dialog->SendCommand(ReplaceConfirmation::kNoImagesId);
  EXPECT_FALSE(dialog->GetDlgItem(ReplaceConfirmation::kZoomInId)->isEnabled());
  EXPECT_FALSE(dialog->GetTargetView()->isVisible());
  // A second object on the same key reads what was stored, not what the dialog's own options hold
  // in memory.
  app::COptions stored{kOptionsKey};
  EXPECT_EQ(stored.GetMoveCopyOptions().Access()->showImages, 0);
  dialog->SendCommand(ReplaceConfirmation::kActualSizeId);
  EXPECT_TRUE(dialog->GetDlgItem(ReplaceConfirmation::kZoomInId)->isEnabled());
  dialog->SendCommand(ReplaceConfirmation::kScrollUnisonId);
  // Opened anew, so that the choices made since `stored` was read are seen: 2 for actual size, and
  // scrolling in unison switched off.
  app::COptions again{kOptionsKey};
  EXPECT_EQ(again.GetMoveCopyOptions().Access()->showImages, 2);
  EXPECT_EQ(again.GetMoveCopyOptions().Access()->scrollUnison, 0);
}

TEST_F(ReplaceComparison, PreviewsScrollTogetherAndAClickInASelectionZoomsBoth) {
  MakeJpeg(to / "a.jpg", "200x150", "green");
  MakeJpeg(from / "a.jpg", "400x300", "blue");
  Confirm(from / "a.jpg");
  dialog->ShowPreviews();
  MCImageViewPair views{dialog->GetTargetView(), dialog->GetSourceView()};
  ASSERT_TRUE(views.target && views.source);
  // At zoom 4 the pictures measure 800x600 and 1600x1200 pixels, large enough to scroll in their
  // boxes. The different sizes also give the two views different scroll ranges.
  for (auto* view : {views.target, views.source}) {
    view->SetZoom(4.0);
    view->Layout();
  }
  ASSERT_TRUE(views.target->IsScrollable() && views.source->IsScrollable());
  // Presses, moves 60 to the left and 40 up in two steps, and releases, as a hand would pan the
  // picture.
  const auto drag = [](QWidget* view) {
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(70, 80));
    QTest::mouseMove(view, QPoint(40, 60));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 60));
  };
  drag(views.target);
  const POINT moved = views.target->GetScrollPos();
  ASSERT_TRUE(moved.x > 0 || moved.y > 0) << "the drag pans the view";
  const POINT own = views.target->GetScrollRange(), theirs = views.source->GetScrollRange();
  // The partner takes the same share of its own range, not the same offset: 60 of 100 here would
  // be 180 of 300 there. Integer division rounds down, and a view with no range on an axis puts
  // the partner at 0.
  EXPECT_EQ(views.source->GetScrollPos().x, own.x ? moved.x * theirs.x / own.x : 0);
  EXPECT_EQ(views.source->GetScrollPos().y, own.y ? moved.y * theirs.y / own.y : 0);

  // Without scrolling in unison the partner stays.
  dialog->SendCommand(ReplaceConfirmation::kScrollUnisonId);
  // Taken after unison is switched off, so the second drag can be shown to leave the partner
  // alone.
  const POINT partnerBefore = views.source->GetScrollPos();
  drag(views.target);
  EXPECT_EQ(views.source->GetScrollPos().x, partnerBefore.x);
  EXPECT_EQ(views.source->GetScrollPos().y, partnerBefore.y);

  // A click in a selection of 50 x 30 image pixels zooms both views to fit it in the box.
  views.target->SetSelectionRect(RECT{10, 10, 59, 39});
  views.target->OnClickInSelection();
  const QSize box = views.target->GetBox()->contentsRect().size();
  // The tighter axis decides. A box of 300 x 240 would give min(6, 8) = 6. The selection's edges
  // are inclusive: 10 to 59 is 50 pixels, 10 to 39 is 30.
  const double expected = std::min(box.width() / 50.0, box.height() / 30.0);
  EXPECT_DOUBLE_EQ(views.target->GetZoom(), expected);
  EXPECT_DOUBLE_EQ(views.source->GetZoom(), expected);
  // The click must also use up the selection, leaving one of zero width.
  const RECT cleared = views.target->GetSelectionRect(1);
  EXPECT_EQ(cleared.right - cleared.left, 0);
}

TEST_F(ReplaceComparison, HelpOpensTheDialogsTopics) {
  picora::test::WriteFile(from / "a.txt", "new");
  picora::test::WriteFile(to / "a.txt", "old");
  Confirm(from / "a.txt");
  std::vector<std::pair<UINT, std::uintptr_t>> calls;
  std::string file;
  auto previous =
      ui::SetHelpHandler([&](QWidget*, const std::string& f, UINT command, std::uintptr_t data) {
        file = f;
        calls.emplace_back(command, data);
        return true;
      });
  // The Help button asks for the dialog's topic as a whole, number 500; the message below asks
  // about one control.
  Press(*dialog, UINT(ui::IDHELP));
  ui::HELPINFO info;
  info.item = dialog->GetDlgItem(ReplaceConfirmation::kDeleteSourceId);
  info.ctrlId = ReplaceConfirmation::kDeleteSourceId;
  // The message is handled before SendMessage returns, so a pointer to the local record is good
  // for long enough.
  dialog->SendMessage(ui::WM_HELP, 0, LPARAM(&info));
  // Put back before the assertions, as the handler refers to locals that are gone once one of them
  // leaves the test.
  ui::SetHelpHandler(previous);
  EXPECT_EQ(file, "Picora7.chm");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::pair<UINT, std::uintptr_t>{ui::HH_HELP_CONTEXT, 500}));
  EXPECT_EQ(calls[1].first, ui::HH_TP_HELP_WM_HELP);
  // The table pairs each control with its topic, ended by two zeros.
  std::map<DWORD, DWORD> topics;
  // The data is a flat run of control id and topic, read two at a time until an id of 0.
  for (auto* pair = reinterpret_cast<const DWORD*>(calls[1].second); pair[0]; pair += 2)
    topics[pair[0]] = pair[1];
  EXPECT_EQ(topics[ReplaceConfirmation::kDeleteSourceId], 508u);
  EXPECT_EQ(topics[ReplaceConfirmation::kTargetBoxId], 501u);
  EXPECT_EQ(topics[2], 514u);
  EXPECT_EQ(topics.size(), 18u);
}

TEST_F(FileOperationDialogs, DeletingTheExistingFileSkipsAndTrashesIt) {
  picora::test::WriteFile(from / "a.jpg", "new");
  picora::test::WriteFile(to / "a.jpg", "old");
  Catalogue(to / "a.jpg", "existing");
  const std::int64_t oldId = Item(to / "a.jpg")->GetAssetId(1);
  ASSERT_GT(oldId, 0);
  int answer = 0;
  Answerer answerer(
      [&](ReplaceConfirmation& d) { Press(d, ReplaceConfirmation::kDeleteTargetId); });
  // The delete question is answered yes by the fixture's hook. Nothing is copied even though the
  // name is free afterwards, so the run answers false with "skipped".
  EXPECT_FALSE(Run(FileOperationKind::Copy, {from / "a.jpg"}, to, &answer));
  EXPECT_EQ(answer, kFileOperationCopySkipped);
  EXPECT_EQ(answerer.asked, 1);
  EXPECT_FALSE(fs::exists(to / "a.jpg"));
  // The trash lies below XDG_DATA_HOME, in Trash/files as the desktop standard lays it out, so the
  // variable has to be set for this test.
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(data);
  EXPECT_EQ(picora::test::ReadFile(fs::path(data) / "Trash/files/a.jpg"), "old");
  EXPECT_EQ(picora::test::ReadFile(from / "a.jpg"), "new");
  // The row went with the file: a new file of that name starts without a caption.
  picora::test::WriteFile(to / "a.jpg", "another");
  EXPECT_EQ(CaptionOf(to / "a.jpg"), "");
}

// ---------------------------------------------------------------- in the browser window

TEST_F(FileOperationDialogs, ACopyIntoTheBrowsedFolderAsksAndTheListShowsTheRenamedFile) {
  MakeJpeg(from / "a.jpg", "32x24", "red");
  MakeJpeg(from / "b.jpg", "32x24", "yellow");
  MakeJpeg(to / "a.jpg", "40x30", "blue");
  // Declared before the browser, which keeps its address, so it is still there when the window
  // closes.
  app::CPicoraColorManager colors;
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  auto browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1000, 700);
  browser->ShowFirstTime();
  browser->BrowsePath(to.string());
  // Answers an empty set while there is no list controller, so the waits below can poll from the
  // start.
  const auto listed = [&] {
    std::set<std::string> names;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; list && i < list->GetItemCount(true); ++i)
      if (DirEntryRefCountPtr item = list->GetItem(i)) names.insert(item->GetName());
    return names;
  };
  // The list has to be settled before the copy starts, so that later changes in it come from the
  // copy.
  ASSERT_TRUE(PumpUntil([&] { return listed() == std::set<std::string>{"a.jpg"}; }, 15000));

  bool browserDisabled = false;
  Answerer answerer([&](ReplaceConfirmation& d) {
    // Sampled during the question, as the window is enabled again by the time Run returns.
    browserDisabled = !browser->isEnabled();
    Press(d, ReplaceConfirmation::kRenameIncomingId);
  });
  // As a paste runs it: the window's folder watch rests while the files arrive, then the new
  // items enter the window's scope and the list is sorted again.
  browser->StopFolderWatch();
  std::vector<std::string> created;
  // Runs under the browser window instead of the fixture's owner, so it is the browser that must
  // be disabled. Only a.jpg collides; b.jpg arrives without a question.
  const bool done = Run(FileOperationKind::Copy, {from / "a.jpg", from / "b.jpg"}, to, nullptr,
                        browser->GetSafeHwnd(), &created);
  CDirRefTable arrived;
  // The run reports paths, while the window's scope takes items, so each path is looked up in the
  // hub.
  for (const std::string& path : created) arrived.push_back(hub->LookupItem(path));
  browser->AddItemsToScope(hub->LookupItem(to.string()), arrived, 0);
  browser->StartFolderWatch();
  browser->Refresh(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(answerer.asked, 1);
  ASSERT_EQ(answerer.templates.size(), 1u);
  // Both files are images, so the template with previews is expected.
  EXPECT_EQ(answerer.templates[0], ReplaceConfirmation::kLargeTemplateId);
  EXPECT_TRUE(browserDisabled) << "the window takes no input while the copy runs";
  EXPECT_TRUE(browser->isEnabled());
  EXPECT_EQ(Checksum(to / "a_2.jpg"), Checksum(from / "a.jpg"));
  EXPECT_EQ(Checksum(to / "b.jpg"), Checksum(from / "b.jpg"));
  EXPECT_TRUE(PumpUntil(
      [&] {
        return listed() == std::set<std::string>{"a.jpg", "a_2.jpg", "b.jpg"};
      },
      15000))
      << listed().size();
  // Closed inside the test, because the local colours and the fixture's hub must still exist while
  // the window goes.
  CloseWindow(browser);
}

}  // namespace
