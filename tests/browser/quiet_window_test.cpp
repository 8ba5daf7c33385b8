// A browser window that has nothing new to show paints nothing: over a catalogued folder,
// settled (every item listed, catalogued and its thumbnail drawn, the scan done, the status
// bar's total and the Properties pane's dates in), a modal dialog opened over it leaves every
// widget of the window unpainted while it stays open, with the application's idle passes
// running as the program runs them. The one exception is a change the window must show: the
// folder tree watches the open folders, and the test's folder lies below the system's
// temporary folder, where other programs make and remove folders; a tree whose items changed
// may repaint its pane, a tree whose items stayed may not.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "panes/property_bar.h"
#include "properties/no_selection_page.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/folder_tree_ctrl.h"
#include "ui/app.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// The program's idle handler: the base's command-state updates, then the window's own step.
class IdleApp : public ui::App {
 public:
  explicit IdleApp(CBrowser* browser) : browser_(browser) {}
  bool OnIdle(LONG count) override {
    bool more = ui::App::OnIdle(count);
    return browser_->OnIdle(count) || more;
  }

 private:
  CBrowser* browser_;
};

// Counts the paints of the widgets of one window, by widget, leaving out those of the pane
// `exempt` (and the window's own background behind it) while `exemptOn` answers true.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) {
    QApplication::instance()->installEventFilter(this);
  }
  ~PaintCounter() override { QApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return false;
    ++any;
    if (exempt && exemptOn && exemptOn() &&
        (widget == window_ || widget == exempt || exempt->isAncestorOf(widget)))
      return false;
    ++total;
    std::string name = widget->metaObject()->className();
    for (QWidget* up = widget->parentWidget(); up && up != window_; up = up->parentWidget())
      name = std::string(up->metaObject()->className()) +
             (up->objectName().isEmpty() ? "" : "#" + up->objectName().toStdString()) + "/" + name;
    ++byWidget[name];
    return false;
  }
  std::string Report() const {
    std::ostringstream out;
    for (const auto& [name, count] : byWidget) out << "\n  " << count << " x " << name;
    return out.str();
  }
  void Reset() {
    total = 0;
    byWidget.clear();
  }

  QWidget* exempt = nullptr;
  std::function<bool()> exemptOn;
  int total = 0;
  int any = 0;  // every paint, exempt or not
  std::map<std::string, int> byWidget;

 private:
  QWidget* window_;
};

class QuietWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("quiet") / "Pictures";
    fs::create_directories(folder);
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(
          std::system(("convert -size 80x60 xc:'rgb(" + std::to_string(40 * i) + ",90,160)' '" +
                       (folder / ("p" + std::to_string(i) + ".jpg")).string() + "'")
                          .c_str()),
          0);
  }
  void TearDown() override {
    app.reset();
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  CPropsNoSel* Summary() const {
    for (const auto& page : browser->GetPropertyBar()->GetPageSet().pages)
      if (auto* none = dynamic_cast<CPropsNoSel*>(page.get())) return none;
    return nullptr;
  }
  // Every item listed and catalogued, each with its thumbnail, the list's busy bar gone, no
  // scan running, the status bar's total size and the Properties pane's dates in.
  bool Settled() {
    CFileListController* list = List();
    if (!list || list->GetItemCount(true) != 6) return false;
    for (int i = 0; i < 6; ++i) {
      if (list->GetItem(i)->GetLastScanValue() == 0) return false;
      imaging::SharedDib* thumbnail = list->GetItemThumbnail(i, false);
      if (!thumbnail) return false;
      thumbnail->Release();
    }
    auto* ctrl = dynamic_cast<CFileListCtrl*>(list->GetListCtrl());
    if (!ctrl || (ctrl->GetBusyIndicator() && ctrl->GetBusyIndicator()->isVisible())) return false;
    if (hub->GetBrowseAndScanManager()->HasActiveJobs()) return false;
    if (browser->GetTotalSizeText().empty()) return false;
    CPropsNoSel* summary = Summary();
    return summary && summary->DatesReady();
  }

  fs::path folder;
  app::COptions options{"Software\\PicoraTest\\QuietWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  std::unique_ptr<IdleApp> app;
};

// Counts the folder tree's refresh passes as they end (on the tree's refresh thread).
class RefreshPasses : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kFolderTreeRefreshEnded) ++ended;
    return 1;
  }
  std::atomic<int> ended{0};
};

TEST_F(QuietWindowTest, AModalDialogOverASettledWindowLeavesItUnpainted) {
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  const fs::path notes = folder.parent_path() / "notes.txt";  // what the other program writes
  std::ofstream(notes) << "note";
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  app = std::make_unique<IdleApp>(browser.get());
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1024, 700);
  browser->ShowFirstTime();
  browser->BrowsePath(folder.string());
  ASSERT_TRUE(PumpUntil([&] { return Settled(); }, 60000));

  ASSERT_TRUE(browser->GetPropertyBar()->isVisible());

  // The folder tree's items changing (a folder made or removed in a folder it shows).
  auto* tree = browser->GetFolderBar()->findChild<QTreeWidget*>();
  ASSERT_TRUE(tree);
  auto* folderTree = dynamic_cast<CBaseFolderTreeCtrl*>(tree);
  ASSERT_TRUE(folderTree && folderTree->GetModel());
  bool treeChanged = false;
  QAbstractItemModel* model = tree->model();
  const auto changed = [&] { treeChanged = true; };
  QObject::connect(model, &QAbstractItemModel::rowsInserted, tree, changed);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, tree, changed);
  QObject::connect(model, &QAbstractItemModel::dataChanged, tree, changed);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, tree, changed);

  PaintCounter paints(browser.get());
  paints.exempt = browser->GetFolderBar();
  paints.exemptOn = [&] { return treeChanged; };
  QDialog dialog(browser.get());
  dialog.setWindowTitle("modal");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("over the window", &dialog));
  dialog.resize(300, 200);
  int seen = -1;
  constexpr int kWrites = 5;
  int looks = 0;
  bool dialogActive = false;
  bool settled = false;
  std::string report;
  QTimer::singleShot(0, &dialog, [&] {
    // What the dialog's coming changed (the window no longer the active one, its focus
    // widget without the focus) is painted first: Qt spreads those repaints over a few turns
    // of its own update timer. The window has taken them when a second went by without a
    // paint; a window that never goes a second without one fails here already.
    dialogActive = QTest::qWaitForWindowActive(&dialog);
    QElapsedTimer sinceLast;
    sinceLast.start();
    int last = 0;
    settled = PumpUntil(
        [&] {
          if (paints.total != last) {
            last = paints.total;
            sinceLast.restart();
          }
          return sinceLast.elapsed() >= 1000;
        },
        30000);
    // Another program writes a file now and then in the folder above the pictures, which the
    // tree shows open and watches: the tree looks again each time. Its first look may still
    // bring a node of its own in; after it the tree finds the same folders and shows what it
    // showed. A window that repaints on a timer, after every idle pass or after every look at
    // a watched folder paints in the span of the later looks; a quiet one not at all. Each
    // look is waited for.
    RefreshPasses passes;
    CFolderTree* model = folderTree ? folderTree->GetModel() : nullptr;
    if (model) model->AddObserver(&passes);
    const auto look = [&](int write) {
      const int before = passes.ended;
      std::ofstream(notes) << "note " << write;
      return PumpUntil([&] { return passes.ended > before; }, 30000);
    };
    const bool firstLook = model && look(0);
    // A second look finds what the first found; the tree takes the looks' ends in the order
    // they came, so what the first one changed has been taken when the second one's end is.
    // A write that comes while the first pass is still closing may be taken into it and bring
    // no pass of its own, so that end is waited for but not asked for.
    if (firstLook) look(0);
    // What the first look changed is painted over the next turns (the view's own zero-time
    // layout timer, then its update): on a busy machine those can come after the look's end
    // was seen. Turns are drained until two in a row bring no paint at all.
    for (int still = 0, turn = 0; firstLook && still < 2 && turn < 100; ++turn) {
      const int before = paints.any;
      bool turned = false;
      QTimer::singleShot(0, &dialog, [&] { turned = true; });
      PumpUntil([&] { return turned; }, 30000);
      still = paints.any == before ? still + 1 : 0;
    }
    paints.Reset();
    treeChanged = false;
    for (int write = 1; firstLook && write <= kWrites && looks == write - 1; ++write)
      if (look(write)) ++looks;
    // The tree takes each look's end on this thread in the order it was posted: a turn
    // queued now comes after the last of them.
    bool drained = false;
    QTimer::singleShot(0, &dialog, [&] { drained = true; });
    PumpUntil([&] { return drained; }, 30000);
    if (model) model->RemoveObserver(&passes);
    seen = paints.total;
    report = paints.Report();
    dialog.done(0);
  });
  dialog.exec();
  ASSERT_TRUE(dialogActive);
  EXPECT_TRUE(settled) << "the window kept painting behind the dialog";
  EXPECT_EQ(looks, kWrites) << "the folder tree did not look again at the folder it watches";
  EXPECT_EQ(seen, 0) << report;
}

}  // namespace
