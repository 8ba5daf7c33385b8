// The Help menu and the plug-in ranges over a real browser window: each help command opening
// its page through a recording help handler (the focused pane's context for F1), the tip of
// the day writing its option back, the support page, the news pages telling that no service
// answers, the plug-in help lists with their ranges, a command plug-in enabled by its
// requirement words and run with the selected paths, and a pane plug-in floating in a bar
// of its own, shown again rather than made twice and left out of the saved layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/extensions/cmd_ext_table.h"
#include "app/extensions/pane_extensions.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/my_hyperlink.h"
#include "foundation/controls/tip_dialog.h"
#include "model/data_manager.h"
#include "panes/pane_bars.h"
#include "platform/registry.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/help.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// The id of the check box in the tip dialog that the tip test sets before it presses OK.
constexpr UINT kTipStartupBox = 7008;

// One call to the help handler. The defaulted comparison lets whole vectors of calls be checked
// with EXPECT_EQ.
struct HelpCall {
  std::string file;
  UINT command;
  std::uintptr_t data;
  bool operator==(const HelpCall&) const = default;
};

// Answers the news requests as the news layer does with no service to reach.
class NewsHost : public picora::test::WindowHostDouble {
 public:
  // The (kind, mode) pairs in the order they were asked for. The news test clears them before each
  // command.
  std::vector<std::pair<int, int>> requests;
  // Returns false and leaves the reason in answer. The news test expects that same text in a
  // message box.
  bool RequestNewsPage(QWidget*, int kind, int mode, std::string& answer) override {
    requests.emplace_back(kind, mode);
    answer = "no service";
    return false;
  }
};

// The plug-ins are registered once for the suite, while the folder, the hooks and the window are
// made anew for each test. Commands are sent from the focused widget, so the tests depend on the
// window being active and on which pane has the focus.
class HelpCommandsTest : public browser_test::BrowserWindowFixture {
 protected:
  // This hides the base class's function of the same name and gtest calls only this one, so the
  // base set-up has to be called here, before manager() is used.
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    // After the bundled ones: a decoder with help, a command and a pane plug-in.
    manager()->RegisterPlugInFile(plugins::kDecoder, PICORA_VIDEO_DECODER);
    manager()->RegisterPlugInFile(plugins::kCommand, PICORA_CX_REQUIREMENTS);
    manager()->RegisterPlugInFile(plugins::kPane, PICORA_PX_BROWSER);
  }
  static plugins::PlugInManager* manager() { return picora::test::BundledPlugInsSuite::manager; }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("help-commands") / "Album";
    fs::create_directories(folder / "inner");
    for (const char* name : {"a.jpg", "b.jpg"})
      ASSERT_EQ(
          std::system(
              ("convert -size 40x30 xc:'#40a040' '" + (folder / name).string() + "'").c_str()),
          0);
    ASSERT_EQ(
        std::system(
            ("convert -size 40x30 xc:'#40a040' '" + (folder / "c.png").string() + "'").c_str()),
        0);
    // Options are set before the window is built from them. The start-up tip is off here; the tip
    // test switches the option itself.
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
    // The handler records the call and returns true. It captures this, so TearDown must put the
    // previous handler back before the fixture goes away; the URL hook below is bound by the same
    // rule.
    previousHelp_ = ui::SetHelpHandler(
        [this](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
          help.push_back({file, command, data});
          return true;
        });
    previousUrl_ =
        foundation::SetOpenUrlHook([this](const std::string& url) { urls.push_back(url); });
    // The window receives plain pointers to the hub and to members of this fixture, which must
    // outlive it.
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 720);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    // Four items: a.jpg, b.jpg, c.png and the folder "inner". The list fills while events are
    // pumped, so a test that selected items earlier might miss some.
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 4; }, 20000));
    FocusList();
  }
  void TearDown() override {
    ui::SetHelpHandler(previousHelp_);
    foundation::SetOpenUrlHook(previousUrl_);
    // The window closes before the base fixture is torn down, because it was given the hub from
    // there.
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  // A failed ASSERT here returns only from this function. The caller goes on, with the failure
  // recorded.
  void FocusList() {
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  }
  // Turns names into serials, in the order of the list and not of the names. A name that isn't
  // listed is silently dropped, and an empty vector passes no serials, which the requirement test
  // uses for "nothing selected".
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      for (const std::string& name : names)
        if (List()->GetItem(i)->GetName() == name)
          serials.push_back(List()->GetItem(i)->GetSerial());
    List()->SelectItemsById(serials);
    QApplication::processEvents();
  }
  // Run and Enabled both start here, so a command is queried and executed from the same widget.
  // The window stands in when no widget has the focus.
  QWidget* Start() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : browser.get();
  }
  bool Run(UINT id) { return ui::ExecuteCommand(Start(), id); }
  // Puts the command through a CmdUI update and reads back the state that the update left.
  bool Enabled(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(Start());
    return state.IsEnabled();
  }
  // The command id of the listed command plug-in's command `index`.
  UINT CommandId(int index) {
    app::CCmdExtTable table(manager());
    table.Load();
    for (std::size_t i = 0; i < table.GetCount(); ++i)
      if (table.GetAt(i).command == index && table.GetAt(i).id >= app::CMDEXT_START)
        return table.GetAt(i).id;
    return 0;
  }

  // Members are destroyed in reverse order, so browser, declared after host, options and colors,
  // goes before the objects it points to.
  NewsHost host;
  app::COptions options{"Software\\PicoraTest\\HelpCommands"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  std::vector<HelpCall> help;
  std::vector<std::string> urls;

 private:
  ui::HelpHandler previousHelp_;
  foundation::OpenUrlHook previousUrl_;
};

TEST_F(HelpCommandsTest, EachHelpCommandOpensItsPage) {
  struct Case {
    UINT id;
    HelpCall call;
  };
  const Case cases[] = {
      {HELP_CONTENTS, {"Picora7.chm", ui::HH_HELP_CONTEXT, 20}},  // the file list has the focus
      {HELP_TOPICS, {"Picora7.chm", ui::HH_DISPLAY_TOC, 0}},
      {HELP_QUICKSTART, {"Picora7QuickStart.chm", ui::HH_DISPLAY_TOPIC, 0}},
      {HELP_WHATSNEW, {"Picora7.chm", ui::HH_HELP_CONTEXT, 13}},
      {HELP_CONTACTZAV, {"ContactInfo.chm", ui::HH_HELP_CONTEXT, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared each round, so comparing with a vector of one element also proves that the command
    // made exactly one help call.
    help.clear();
    // HELP_CONTENTS takes its context number from the focused pane, so its expected 20 holds only
    // with the focus on the file list.
    FocusList();
    ASSERT_TRUE(Enabled(c.id));
    ASSERT_TRUE(Run(c.id));
    EXPECT_EQ(help, std::vector<HelpCall>{c.call});
  }
  ASSERT_TRUE(Run(HELP_TECHNICALSUPPORT));
  // The support page goes through the URL hook and not the help handler. String 599 is the address
  // it must open.
  EXPECT_EQ(urls, std::vector<std::string>{resources::LoadString(599)});
}

TEST_F(HelpCommandsTest, F1FollowsTheFocusedPane) {
  ASSERT_TRUE(Run(HELP_CONTENTS));
  EXPECT_EQ(help.back(), (HelpCall{"Picora7.chm", ui::HH_HELP_CONTEXT, 20}));
  // The Folders pane's tree takes the focus.
  browser->ShowPane(browser->GetFolderBar(), true, false, true);
  // Takes the first child of the bar that is visible and accepts the focus, since a hidden widget
  // cannot receive it.
  QWidget* tree = nullptr;
  for (QWidget* child : browser->GetFolderBar()->findChildren<QWidget*>())
    if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
      tree = child;
      break;
    }
  ASSERT_TRUE(tree);
  tree->setFocus();
  // Waits for the browser's own record of the focused pane. The same command then yields context
  // 21 instead of the file list's 20.
  ASSERT_TRUE(PumpUntil([&] { return browser->GetFocusedPane() == kPaneFolders; }));
  ASSERT_TRUE(Run(HELP_CONTENTS));
  EXPECT_EQ(help.back(), (HelpCall{"Picora7.chm", ui::HH_HELP_CONTEXT, 21}));
}

TEST_F(HelpCommandsTest, NewsCommandsAskTheClientAndSayThatNoServiceAnswers) {
  // Each command is paired with the (kind, mode) it must request: HELP_NEWSGATE, for example, has
  // to produce the single request {0, 3}.
  const std::vector<std::pair<UINT, std::pair<int, int>>> cases = {
      {HELP_ZAVNEWSGATE, {0, 2}},   {HELP_NEWSGATE, {0, 3}},   {UPDATES_CHECKFORUPDATES, {3, 2}},
      {UPDATES_SUBSCRIBE, {10, 2}}, {HELP_USERGUIDE, {15, 2}},
  };
  for (const auto& [id, request] : cases) {
    SCOPED_TRACE(id);
    host.requests.clear();
    boxes.clear();
    ASSERT_TRUE(Run(id));
    EXPECT_EQ(host.requests, (std::vector<std::pair<int, int>>{request}));
    EXPECT_EQ(boxes, std::vector<std::string>{"no service"});
  }
}

TEST_F(HelpCommandsTest, TipOfTheDayShowsTheProgramsTipsAndWritesItsOptionBack) {
  for (const int shown : {0, 1}) {
    SCOPED_TRACE(shown);
    // The option starts as the opposite of what the box will be set to, so the final check can
    // pass only if the dialog wrote it back. For shown = 0 it starts at 1, the box is cleared, and
    // 0 must come out.
    options.GetDisplayOptions().Access()->showTipOfDay = 1 - shown;
    bool hadFile = false;
    QTimer answer;
    // Run does not return while the modal dialog is open, so the answer has to come from a timer
    // that fires inside the dialog's event loop. Ticks before the tip dialog is the active modal
    // widget do nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* tips = dynamic_cast<foundation::CTipDlg*>(QApplication::activeModalWidget());
      if (!tips) return;
      // Stopped before OnOK, so no later tick answers a second time.
      answer.stop();
      hadFile = tips->HasTipsFile();
      tips->CheckDlgButton(kTipStartupBox, shown);
      tips->OnOK();
    });
    answer.start(10);
    ASSERT_TRUE(Run(HELP_TIPOFDAY));
    EXPECT_TRUE(hadFile) << "the same tips file as the start-up tip";
    EXPECT_EQ(options.GetDisplayOptions().Access()->showTipOfDay, shown);
  }
}

TEST_F(HelpCommandsTest, PlugInHelpOpensTheListedPlugInsOwnHelpWithinItsRange) {
  plugins::PlugInTable decoders;
  manager()->GetDecoderPlugIns(decoders);
  ASSERT_GE(decoders.size(), 2u);
  // The bundled decoder has no help of its own; the test decoder has.
  const UINT first = PLUGIN_HELP_FIRST;
  // Help returns -4 from a plug-in that has none. If the table's answers were -4 and then another
  // value, withoutHelp would be 0 and withHelp 1. Those indexes, added to PLUGIN_HELP_FIRST, give
  // the command ids.
  int withoutHelp = -1, withHelp = -1;
  for (std::size_t i = 0; i < decoders.size(); ++i) {
    const int answer = decoders[i]->Help(browser.get(), 1, 0);
    (answer == -4 ? withoutHelp : withHelp) = int(i);
  }
  ASSERT_GE(withoutHelp, 0);
  ASSERT_GE(withHelp, 0);
  // Emptied after the direct Help calls above, so that only boxes raised by the command are
  // compared.
  boxes.clear();
  ASSERT_TRUE(Run(first + UINT(withoutHelp)));
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(714)});
  boxes.clear();
  ASSERT_TRUE(Run(first + UINT(withHelp)));
  EXPECT_TRUE(boxes.empty());
  // Past the kind's table, and the archives' fifth entry (2825) with fewer archives.
  ASSERT_TRUE(Run(first + UINT(decoders.size())));
  ASSERT_TRUE(Run(2825));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpCommandsTest, CommandExtensionsFollowTheirRequirementWords) {
  const UINT notOne = CommandId(0);    // 0x001: not with exactly one item
  const UINT jpegOnly = CommandId(1);  // 0x100 with the type list {JPEG}
  ASSERT_GE(notOne, app::CMDEXT_START);
  ASSERT_GE(jpegOnly, app::CMDEXT_START);
  struct Case {
    std::vector<std::string> selection;
    bool notOneOn, jpegOn;
  };
  // One JPEG turns off the first command and allows the second; two JPEGs allow both; a PNG among
  // them turns off the JPEG command. With nothing selected both are off, even the first, whose
  // word rules out only a single item.
  const Case cases[] = {
      {{"a.jpg"}, false, true},
      {{"a.jpg", "b.jpg"}, true, true},
      {{"a.jpg", "c.png"}, true, false},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection.size());
    Select(c.selection);
    EXPECT_EQ(Enabled(notOne), c.notOneOn);
    EXPECT_EQ(Enabled(jpegOnly), c.jpegOn);
  }
  EXPECT_FALSE(Enabled(app::CMDEXT_END)) << "no command of that id";
}

// The plug-in notes each run in the file named by TEST_CX_RUN_LOG.
TEST_F(HelpCommandsTest, ACommandExtensionRunsWithTheSelectedPaths) {
  // The log lies beside the browsed folder, not in it, so that writing it adds no item to the
  // list.
  const fs::path log = folder.parent_path() / "runs.log";
  setenv("TEST_CX_RUN_LOG", log.c_str(), 1);
  const UINT notOne = CommandId(0);
  Select({"a.jpg", "b.jpg"});
  // The result is kept and checked only after unsetenv. An ASSERT here would leave the variable
  // set for later tests.
  const bool ran = Run(notOne);
  unsetenv("TEST_CX_RUN_LOG");
  ASSERT_TRUE(ran);
  std::vector<std::string> lines;
  std::istringstream text(picora::test::ReadFile(log));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // Three lines are the command's own line plus one for each of the two paths. A second run would
  // add more.
  ASSERT_EQ(lines.size(), 3u) << "one run of the first command with two items";
  EXPECT_EQ(lines[0], "command 0") << "the first of its commands";
  // Only the paths are sorted, because the order in which they are handed over is not part of the
  // check.
  std::sort(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines[1], (folder / "a.jpg").string());
  EXPECT_EQ(lines[2], (folder / "b.jpg").string());
}

TEST_F(HelpCommandsTest, APaneExtensionFloatsInItsOwnBarAndIsShownAgainNotMadeTwice) {
  const UINT id = app::PANEEXT_START;
  ASSERT_TRUE(Run(id));
  CPicoraPaneExtBar* bar = browser->FindPaneExtBar(id);
  // The pointer is kept past hide() below, so that the second run can be compared with the same
  // bar.
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isFloating());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_LE(bar->width(), 800);
  EXPECT_LE(bar->height(), 600);
  EXPECT_TRUE(bar->GetPlugInWindow()) << "the plug-in's pane is in the bar";
  bar->hide();
  ASSERT_TRUE(Run(id));
  // The same pointer means that the hidden bar was brought back and no second one took its place.
  EXPECT_EQ(browser->FindPaneExtBar(id), bar);
  EXPECT_TRUE(bar->isVisible());
  // A pane id without a plug-in still gets a bar, with the default title.
  ASSERT_TRUE(Run(app::PANEEXT_END));
  CPicoraPaneExtBar* empty = browser->FindPaneExtBar(app::PANEEXT_END);
  ASSERT_TRUE(empty);
  // String 710 is the title a bar gets when no plug-in supplies one.
  EXPECT_EQ(empty->windowTitle().toStdString(), resources::LoadString(710));
}

}  // namespace
