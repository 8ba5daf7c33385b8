// The Search pane in the real browser window over a real catalog: JPEGs made by ImageMagick and
// catalogued by the window, captioned and tagged in the catalog, plus a folder the catalog has
// not seen.
// F3, text and file-name searches whose texts carry quotes, apostrophes, semicolons,
// backslashes and wildcards, a keyword typed and Enter, every control shown whole at the pane's
// default width with the Chinese desktop's fonts, the whole-catalog question, the pre-scan of an
// uncatalogued folder (and Stop during it), the request the dialogs write, Stop of a running
// search, and the histories across a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "display_host.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/group_list_wnd.h"
#include "foundation/controls/icon_controls.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "model/data_manager_host.h"
#include "panes/pane_bars.h"
#include "panes/search/search_basic_dlg.h"
#include "panes/search/search_control_buttons_dlg.h"
#include "panes/search/search_main_wnd.h"
#include "panes/search/search_messages.h"
#include "panes/search/search_pre_scan_dlg.h"
#include "panes/search/search_quick_dlg.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"
#include "ui/views/list_ctrl.h"
#include "widget_fit.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// The names, captions and keywords are UTF-8. The name goes to disk as it stands; caption and
// keyword reach only the items whose name SetUp finds in the file list.
struct Picture {
  const char* name;
  const char* caption;
  const char* keyword;
};
// Each row carries one difficulty. The second picture has no "beach" in its caption, only in its
// name and keyword and in another letter case, so finding it shows that case is ignored. The third
// puts double quotes, an apostrophe, a semicolon and a backslash into one caption.
constexpr Picture kCatalogued[] = {
    {"beach 1.jpg", "Sunny beach at noon", "sand"},
    {"Beach-2.jpg", "Walk", "BEACH"},
    {"o'brien;x.jpg", R"(The "pub" o'brien; c:\bar)", "pub"},
    {"城市.jpg", "城市 夜景", "夜"},
};
// Only the name of this one is used: SetUp makes the file but sets no caption or keyword on it, so
// tests look for it by file name.
constexpr Picture kFresh = {"beach 3.jpg", "Beach party", "party"};

// Every search request and end the window's observers hear.
class Recorder : public foundation::Observer {
 public:
  // The event code decides the cast: a kBrowserEventSearch event is taken as a BrowserSearchEvent.
  // The record is copied, so a test can read it after the notification has returned. An event
  // without a record still counts in codes.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    std::lock_guard lock(mutex_);
    codes.push_back(event->code);
    if (event->code == kBrowserEventSearch)
      if (const CSearchRecord* search = static_cast<BrowserSearchEvent*>(event)->search)
        requests.push_back(*search);
    return 1;
  }
  // Codes pile up for the whole test, so a caller takes the count before its action and waits for
  // it to grow. Waiting for a nonzero count would be satisfied by an earlier search.
  int Count(int code) {
    std::lock_guard lock(mutex_);
    return int(std::count(codes.begin(), codes.end(), code));
  }
  std::vector<int> codes;
  std::vector<CSearchRecord> requests;

 private:
  std::mutex mutex_;
};

// Sees every pre-scan dialog that is shown.
class PreScanWatch : public QObject {
 public:
  // Installed on the application, this sees the events of every widget, so the dialog need not
  // exist yet when the watch begins. It returns false so that the event still reaches the dialog.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && dynamic_cast<CSearchPreScanDlg*>(watched)) ++shown;
    return false;
  }
  int shown = 0;
};

// Returns void because ASSERT_EQ needs that. The shade is added to a decimal number whose six
// digits are then read as a hex colour: 303030 + 111111 gives #414141, the next one #525252.
void MakePicture(const fs::path& folder, const Picture& p, int shade) {
  const fs::path file = folder / p.name;
  // Single-quoted for the shell; the apostrophe of a name is closed and escaped.
  const auto quote = [](std::string s) {
    // The name o'brien;x.jpg becomes 'o'\''brien;x.jpg': quote closed, escaped apostrophe, quote
    // opened again. The semicolon stays inside quotes, where the shell does not take it as the end
    // of the command.
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  const std::string command =
      "convert -size 16x16 xc:'#" + std::to_string(303030 + shade) + "' " + quote(file.string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class SearchPaneTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // The slot is shared beyond this fixture, so the earlier host is kept here and put back in
    // TearDown.
    previousHost_ = DataManagerHostSlot();
    DataManagerHostSlot() = &displayHost_;
    OpenCatalog();
    const fs::path root = picora::test::MakeTempDir("search-pane");
    folder = root / "Catalogued";
    fresh = root / "Fresh";
    fs::create_directories(folder);
    fs::create_directories(fresh);
    int shade = 0;
    // The shade grows before it is passed on, so the four pictures get 111111 to 444444 and the
    // fresh one, with 0, differs from them all.
    for (const Picture& p : kCatalogued) MakePicture(folder, p, shade += 111111);
    MakePicture(fresh, kFresh, 0);
    // Set before the window is made, as OpenBrowser hands it these options and shows it.
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    OpenBrowser();
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    // Both conditions are needed: an empty or half-filled list would pass the scan check on its
    // own. The captions below are set only after every item has a scan value.
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (list->GetItemCount(false) != int(std::size(kCatalogued))) return false;
          for (int i = 0; i < list->GetItemCount(false); ++i)
            if (list->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
    // The catalog keeps captions and keywords of its own (a file's description is not one of
    // them): they are set as the Properties pane sets them.
    for (int i = 0; i < list->GetItemCount(false); ++i) {
      const DirEntryRefCountPtr item = list->GetItem(i);
      // Items are matched by name because the order of the file list need not be that of the
      // table.
      for (const Picture& p : kCatalogued)
        if (item->GetName() == p.name) {
          ASSERT_TRUE(item->SetCaption(p.caption)) << p.name;
          ASSERT_TRUE(item->SetKeywords({p.keyword})) << p.name;
        }
    }
    // Added last, so the browsing done above leaves nothing in the recorder and each test starts
    // with no requests.
    browser->AddObserver(&recorder);
  }
  void TearDown() override {
    // TearDown also runs when SetUp has failed, possibly before there was a window, hence the
    // check. The observer leaves first, so that closing the window notifies nobody here.
    if (browser) browser->RemoveObserver(&recorder);
    CloseWindow(browser);
    // displayHost_ dies with the fixture; without this the slot would keep pointing at it.
    DataManagerHostSlot() = previousHost_;
    BrowserWindowFixture::TearDown();
  }
  // Called again by the history test after the first window has closed. Both windows get the same
  // options object, which is how settings pass from one to the next.
  void OpenBrowser() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
  }
  // F3 with the focus in the file list: the Search pane shows.
  CSearchMainWnd* ShowSearchPane() {
    browser->activateWindow();
    QTest::keyClick(browser.get(), Qt::Key_F3);
    CSearchBar* bar = browser->GetSearchBar();
    // An EXPECT, since a function that returns a value cannot use ASSERT. On failure the result
    // may be null, so callers check it before going on.
    EXPECT_TRUE(PumpUntil([&] { return bar && bar->isVisible() && bar->GetSearchWnd(); }));
    return bar ? bar->GetSearchWnd() : nullptr;
  }
  // Types the texts and presses Start; waits for the end of the search.
  std::set<std::string> Search(CSearchMainWnd* pane, const std::string& text,
                               const std::string& name = {}) {
    // Both boxes are written every time, an empty text included, so nothing from the previous
    // search stays in the one the caller left out.
    CSearchQuickDlg* quick = pane->GetQuickDlg();
    quick->TextBox()->SetWindowText(text);
    quick->NameBox()->SetWindowText(name);
    return PressStartAndWait(pane);
  }
  std::set<std::string> PressStartAndWait(CSearchMainWnd* pane) {
    // Taken before the click, so that only the results of this search end the wait.
    const int ends = recorder.Count(kBrowserEventBrowseResults);
    QTest::mouseClick(StartButton(pane), Qt::LeftButton);
    EXPECT_TRUE(PumpUntil(
        [&] {
          // The results event alone is not enough: callers check the buttons right afterwards, so
          // the wait also lasts until they are idle.
          return recorder.Count(kBrowserEventBrowseResults) > ends && !pane->GetButtons()->IsBusy();
        },
        20000));
    return Listed();
  }
  // A set makes the comparison independent of the sort order, but it merges equal names. A test
  // that cares about the number of items asks the list itself.
  std::set<std::string> Listed() {
    std::set<std::string> names;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; i < list->GetItemCount(false); ++i) names.insert(list->GetItem(i)->GetName());
    return names;
  }
  static QAbstractButton* StartButton(CSearchMainWnd* pane) {
    return pane->GetButtons()->GetDlgItem<QAbstractButton>(CSearchControlButtonsDlg::kStartId);
  }
  static QAbstractButton* StopButton(CSearchMainWnd* pane) {
    return pane->GetButtons()->GetDlgItem<QAbstractButton>(CSearchControlButtonsDlg::kStopId);
  }
  static QAbstractButton* ClearButton(CSearchMainWnd* pane) {
    return pane->GetButtons()->GetDlgItem<QAbstractButton>(CSearchControlButtonsDlg::kClearId);
  }
  // Replaces the hook, so a later call changes the answer. The recorded texts are not cleared by
  // that and go on adding up in boxes.
  void AnswerBoxes(int answer) {
    ui::SetMessageBoxHook([this, answer](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }

  app::COptions options{"Software\\PicoraTest\\SearchPane"};
  app::CPicoraColorManager colors;
  // Declared after options and colors, to which it holds pointers, so it is destroyed before them.
  // The recorder comes later and dies earlier, which is why TearDown takes it off the window
  // first.
  std::unique_ptr<CBrowser> browser;
  fs::path folder, fresh;
  Recorder recorder;

 private:
  panes_test::DisplayHost displayHost_;
  DataManagerHost* previousHost_ = nullptr;
};

TEST_F(SearchPaneTest, TextsReachTheCatalogAsTyped) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  // F3 in the file list prepared a search of its chosen folders; none is chosen.
  EXPECT_EQ(pane->GetQuickDlg()->GetSearchType(), 1);
  // Type 0 searches the whole catalog and type 1 the chosen folders and categories. Left at 1 with
  // nothing chosen, Start would put up the question instead of searching.
  pane->GetQuickDlg()->SetSearchType(0);
  // All cases run in one pane, one after the other. In "城?.jpg" the question mark must stand for
  // one character, not one byte: 市 takes three bytes in UTF-8. The last case expects an empty
  // list, so the results of the case before must be gone.
  const struct {
    const char* text;
    const char* name;
    std::set<std::string> found;
  } cases[] = {
      {"beach", "", {"beach 1.jpg", "Beach-2.jpg"}},
      {"", "o'brien;x*", {"o'brien;x.jpg"}},
      {"城市", "", {"城市.jpg"}},
      {R"("pub")", "", {"o'brien;x.jpg"}},
      {R"(c:\bar)", "", {"o'brien;x.jpg"}},
      {"o'brien;", "", {"o'brien;x.jpg"}},
      {"", "城?.jpg", {"城市.jpg"}},
      {"nowhere", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(pane, c.text, c.name), c.found) << c.text << " | " << c.name;
    // Guards the call to back(), which is undefined on an empty vector.
    ASSERT_FALSE(recorder.requests.empty());
    const CSearchRecord& sent = recorder.requests.back();
    // The pattern travels in the request unchanged: no quoting, escaping or added wildcards can be
    // seen in it.
    EXPECT_EQ(sent.namePatterns, c.name);
    EXPECT_TRUE(StartButton(pane)->isEnabled());
    EXPECT_FALSE(StopButton(pane)->isEnabled());
  }
}

TEST_F(SearchPaneTest, ChosenScopeWithoutFoldersAsksAndSearchesTheWholeCatalog) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  pane->GetQuickDlg()->SetSearchType(1);
  PumpUntil([&] { return pane->GetGroupList()->IsGroupVisible(pane->GetBasicGroup()); });
  // No: nothing is searched and the buttons are idle at once.
  AnswerBoxes(ui::IDNO);
  pane->GetQuickDlg()->TextBox()->SetWindowText("beach");
  // Clicked directly and not through PressStartAndWait, because after a No there is no results
  // event to wait for.
  QTest::mouseClick(StartButton(pane), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(CSearchMainWnd::kNoScopeString));
  EXPECT_TRUE(recorder.requests.empty());
  EXPECT_TRUE(StartButton(pane)->isEnabled());
  // A No leaves the chosen scope in place, so the next Start asks again.
  EXPECT_EQ(pane->GetQuickDlg()->GetSearchType(), 1);

  // The type is still 1, so the search below meets the question a second time and this time gets
  // Yes.
  AnswerBoxes(ui::IDYES);
  EXPECT_EQ(Search(pane, "beach"), (std::set<std::string>{"beach 1.jpg", "Beach-2.jpg"}));
  // One request in all: the Yes sent it and the No before it sent none.
  ASSERT_EQ(recorder.requests.size(), 1u);
  EXPECT_TRUE(recorder.requests[0].flags & kSearchRequestWholeCatalog);
  EXPECT_TRUE(recorder.requests[0].folders.empty());
  EXPECT_TRUE(recorder.requests[0].categoryIds.empty());
  // Yes does more than widen this one search: the pane switches to type 0, hides the folder and
  // category group and stores the type in the options.
  EXPECT_EQ(pane->GetQuickDlg()->GetSearchType(), 0);
  EXPECT_FALSE(pane->GetGroupList()->IsGroupVisible(pane->GetBasicGroup()));
  EXPECT_EQ(options.GetSearchOptions().Access()->searchType, 0);
}

TEST_F(SearchPaneTest, AnUncataloguedFolderIsCataloguedBeforeTheSearch) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  PreScanWatch watch;
  qApp->installEventFilter(&watch);
  DirEntryRefCountPtr freshItem = hub->GetItem(fresh.string());
  ASSERT_TRUE(freshItem);
  // An asset id of 0 means the folder is not in the catalog, though the hub can already give an
  // item for it.
  EXPECT_EQ(freshItem->GetAssetId(0), 0);

  // Categories only: nothing to catalogue.
  CSearchBasicDlg* basic = pane->GetBasicDlg();
  pane->GetQuickDlg()->SetSearchType(1);
  // Choice 1 of the folder options is search-only-catalogued. It is off here, so the missing
  // pre-scan is due to there being no folder, not to this option.
  basic->FolderOptions()->SetChoiceValue(1, 0);
  const CCategory people("People", 0, 1, 0);
  ASSERT_EQ(basic->AddCategory(&people, false), 1);
  // The result does not matter here; the search runs only to show that no pre-scan dialog appears.
  Search(pane, "beach");
  EXPECT_EQ(watch.shown, 0);

  // A folder with search-only-catalogued on: no pre-scan either, and nothing found there.
  basic->Clear();
  // Clear removes the category, so the folder added next is the whole scope.
  basic->FolderOptions()->SetChoiceValue(1, 1);
  ASSERT_EQ(basic->AddFolder(freshItem, false), 1);
  // Two catalogued files have "beach" in their names but lie in another folder. The empty result
  // shows that the scope holds as well as that the fresh file is still unknown.
  EXPECT_EQ(Search(pane, "", "beach"), std::set<std::string>{});
  EXPECT_EQ(watch.shown, 0);

  // Off: the folder is catalogued first and its file found.
  basic->FolderOptions()->SetChoiceValue(1, 0);
  // The scope and the name are those of the search before; only the option differs. The name has
  // no wildcard, yet it finds "beach 3.jpg", so part of a name is enough.
  EXPECT_EQ(Search(pane, "", "beach"), std::set<std::string>{kFresh.name});
  // The watch counts over all three searches, so 1 means that only the last one scanned.
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(pane->GetPreScan(), nullptr);
  CFileListController* list = browser->GetFileListController();
  // Counted in the list because Listed would hide a file that is shown twice.
  ASSERT_EQ(list->GetItemCount(false), 1);
  EXPECT_GT(list->GetItem(0)->GetAssetId(0), 0);
  ASSERT_FALSE(recorder.requests.empty());
  ASSERT_EQ(recorder.requests.back().folders.size(), 1u);
  qApp->removeEventFilter(&watch);
}

TEST_F(SearchPaneTest, StopDuringThePreScanEndsTheCataloguingAndDropsTheSearch) {
  // Enough files that the cataloguing is still at work when Stop arrives.
  const fs::path many = fresh.parent_path() / "Many";
  fs::create_directories(many);
  for (int i = 0; i < 400; ++i)
    fs::copy_file(fresh / kFresh.name, many / ("copy " + std::to_string(i) + ".jpg"));
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  CSearchBasicDlg* basic = pane->GetBasicDlg();
  pane->GetQuickDlg()->SetSearchType(1);
  basic->FolderOptions()->SetChoiceValue(1, 0);
  ASSERT_EQ(basic->AddFolder(hub->GetItem(many.string()), false), 1);
  pane->GetQuickDlg()->NameBox()->SetWindowText("copy");
  // Stop is pressed as soon as the pre-scan shows.
  struct StopOnShow : QObject {
    CSearchMainWnd* pane = nullptr;
    int shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && dynamic_cast<CSearchPreScanDlg*>(watched)) {
        ++shown;
        // Posted instead of acted on inside the filter, so the dialog gets its Show event before
        // the stop is handled.
        pane->PostMessage(WM_SEARCH_COMMAND, kSearchStop);
      }
      return false;
    }
  } stopOnShow;
  // Must be set before the filter is installed, as the filter uses the pointer without a check.
  stopOnShow.pane = pane;
  qApp->installEventFilter(&stopOnShow);
  QTest::mouseClick(StartButton(pane), Qt::LeftButton);
  // Idle buttons alone could also mean that nothing has started yet; the shown count proves that
  // the pre-scan was reached.
  EXPECT_TRUE(PumpUntil([&] { return stopOnShow.shown == 1 && !pane->GetButtons()->IsBusy(); }));
  qApp->removeEventFilter(&stopOnShow);
  EXPECT_EQ(pane->GetPreScan(), nullptr);
  EXPECT_TRUE(recorder.requests.empty()) << "the search is dropped";
  EXPECT_TRUE(StartButton(pane)->isEnabled());
  EXPECT_FALSE(StopButton(pane)->isEnabled());
  // The job ended on its quit flag: most of the folder never reached the catalog.
  int catalogued = 0;
  for (int i = 0; i < 400; ++i)
    if (DirEntryRefCountPtr item =
            hub->GetItem((many / ("copy " + std::to_string(i) + ".jpg")).string()))
      catalogued += item->GetAssetId(0) > 0;
  // How far the job gets depends on timing, so the check asks only that at least one of the 400
  // files was left out. Files without an item count as not catalogued.
  EXPECT_LT(catalogued, 400);
}

TEST_F(SearchPaneTest, TheDialogsWriteTheRequest) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  CSearchQuickDlg* quick = pane->GetQuickDlg();
  foundation::CChoiceWindowBtn* choices = quick->TextOptions();
  // Puts every text choice into a known state for each case, whatever the options held before. It
  // also turns images-only off, which would otherwise add a phrase to each request.
  const auto only = [&](std::initializer_list<int> on) {
    for (int i = 0; i < choices->GetChoiceCount(); ++i) choices->SetChoiceValue(i, 0);
    for (int i : on) choices->SetChoiceValue(i, 1);
    quick->NameOptions()->SetChoiceValue(0, 0);
  };
  using Q = CSearchQuickDlg;
  quick->SetSearchType(1);
  // Blank text keeps only the two word-mode flags, 0x0040 | 0x0080 = 0x00C0, and drops the chosen
  // fields. With a word, each field choice sets 0x0010; categories add 0x0020 and folders 0x0800.
  // Caption and notes name a text field each, while keywords go into lookupFieldId.
  const struct {
    const char* text;
    std::initializer_list<int> choices;
    std::vector<std::string> words;
    std::uint16_t flags;
    std::size_t textFields;
    bool keywordField;
  } cases[] = {
      {"   ",
       {Q::kAllWords, Q::kOnlyAllWords, Q::kCaption, Q::kCategories, Q::kFolders},
       {},
       0x00C0,
       0,
       false},
      {" sea  pier ", {}, {"sea", "pier"}, 0, 0, false},
      {"a", {Q::kAllWords}, {"a"}, 0x0040, 0, false},
      {"a", {Q::kOnlyAllWords}, {"a"}, 0x0080, 0, false},
      {"a", {Q::kCaption}, {"a"}, 0x0010, 1, false},
      {"a", {Q::kNotes}, {"a"}, 0x0010, 1, false},
      {"a", {Q::kKeywords}, {"a"}, 0x0010, 0, true},
      {"a", {Q::kCategories}, {"a"}, 0x0030, 0, false},
      {"a", {Q::kFolders}, {"a"}, 0x0810, 0, false},
  };
  for (const auto& c : cases) {
    only(c.choices);
    quick->TextBox()->SetWindowText(c.text);
    // A new record for every case, so no words, flags or fields carry over from the one before.
    CSearchRecord request;
    quick->FillRequest(request);
    EXPECT_EQ(request.searchWords, c.words) << "'" << c.text << "'";
    EXPECT_EQ(request.flags, c.flags) << "'" << c.text << "'";
    EXPECT_EQ(request.textFieldIds.size(), c.textFields) << "'" << c.text << "'";
    EXPECT_EQ(request.lookupFieldId != 0, c.keywordField) << "'" << c.text << "'";
    EXPECT_TRUE(request.phrases.empty());
  }
  // Images only: one phrase on the asset type.
  quick->NameOptions()->SetChoiceValue(0, 1);
  CSearchRecord images;
  quick->FillRequest(images);
  ASSERT_EQ(images.phrases.size(), 1u);

  // The basic dialog: its flags, and a duplicate folder refused with 1236.
  CSearchBasicDlg* basic = pane->GetBasicDlg();
  basic->CategoryOptions()->SetChoiceValue(0, 1);
  basic->FolderOptions()->SetChoiceValue(0, 1);
  // The second argument tells an addition by the user (true) from a preset (false). Both refuse a
  // duplicate with 0, but only the first puts up a message.
  ASSERT_EQ(basic->AddFolder(hub->GetItem(folder.string()), true), 1);
  EXPECT_EQ(basic->AddFolder(hub->GetItem(folder.string()), true), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(CSearchBasicDlg::kDuplicateString));
  EXPECT_EQ(basic->AddFolder(hub->GetItem(folder.string()), false), 0);
  EXPECT_EQ(boxes.size(), 1u) << "a preset is refused silently";
  CSearchRecord scoped;
  EXPECT_EQ(basic->FillRequest(scoped), 1);
  EXPECT_EQ(scoped.flags, kSearchRequestSubfolders | kSearchRequestSubcategories);
  ASSERT_EQ(scoped.folders.size(), 1u);
  EXPECT_EQ(basic->FolderList()->GetItemCount(), 1);
  basic->Clear();
  CSearchRecord none;
  // FillRequest tells whether there is a scope: 1 with the folder above, 0 once Clear has emptied
  // the lists.
  EXPECT_EQ(basic->FillRequest(none), 0);
  // Read after Clear, which empties the scope but leaves the stored option flags alone.
  EXPECT_EQ(options.GetSearchOptions().Access()->basicFlags, 3);
}

TEST_F(SearchPaneTest, StopEndsARunningSearch) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  // The window's observers hold the search back as a slow catalog would: the buttons are
  // busy until the browser tells of the end.
  pane->GetQuickDlg()->TextBox()->SetWindowText("beach");
  // No search is really started. The busy state is set by hand, so Stop can be tested without
  // racing against a search that ends quickly.
  pane->GetButtons()->SetBusy(true);
  EXPECT_FALSE(StartButton(pane)->isEnabled());
  EXPECT_TRUE(StopButton(pane)->isEnabled());
  EXPECT_TRUE(pane->GetButtons()->Snake()->isVisible());
  const int stops = recorder.Count(kBrowserEventSearchStopped);
  QTest::mouseClick(StopButton(pane), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !pane->GetButtons()->IsBusy(); }));
  // Exactly one more than before the click: a Stop that was announced twice would fail here.
  EXPECT_EQ(recorder.Count(kBrowserEventSearchStopped), stops + 1);
  EXPECT_TRUE(StartButton(pane)->isEnabled());
  EXPECT_FALSE(StopButton(pane)->isEnabled());
  EXPECT_FALSE(pane->GetButtons()->Snake()->isVisible());
}

TEST_F(SearchPaneTest, HistoriesSurviveARestartAndKeepAHundred) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  CSearchQuickDlg* quick = pane->GetQuickDlg();
  for (int i = 0; i < 105; ++i) {
    quick->TextBox()->SetWindowText("字" + std::to_string(i));
    quick->NameBox()->SetWindowText("n" + std::to_string(i));
    CSearchRecord request;
    // FillRequest is what puts the texts into the histories, so 105 entries need no search at all.
    quick->FillRequest(request);
  }
  // The name box takes 260 characters at most.
  quick->NameBox()->SetWindowText(std::string(300, 'x'));
  EXPECT_EQ(quick->NameBox()->GetWindowText().size(), 260u);
  browser->RemoveObserver(&recorder);
  CloseWindow(browser);

  OpenBrowser();
  browser->AddObserver(&recorder);
  pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  ui::ComboBox* text = pane->GetQuickDlg()->TextBox();
  ASSERT_EQ(text->GetCount(), CSearchQuickDlg::kHistoryLimit);
  EXPECT_EQ(text->GetLBText(0), "字104");
  // The newest entry comes first, so index 99 holds 104 - 99 = 5. The five oldest, 0 to 4, have
  // fallen out.
  EXPECT_EQ(text->GetLBText(99), "字5");
  ASSERT_EQ(pane->GetQuickDlg()->NameBox()->GetCount(), CSearchQuickDlg::kHistoryLimit);
  EXPECT_EQ(pane->GetQuickDlg()->NameBox()->GetLBText(0), "n104");
}

}  // namespace

TEST_F(SearchPaneTest, EveryControlShowsAtThePaneDefaultWidth) {
  if (!picora::test::InChineseDesktop()) return;
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  // Every group shown and open: the chosen-scope search shows the folders and categories.
  pane->GetQuickDlg()->SetSearchType(1);
  foundation::CGroupListWnd* groups = pane->GetGroupList();
  // A collapsed group would hide its controls and leave them out of the fit check.
  for (int g = 0; g < groups->GetGroupCount(); ++g) groups->ExpandGroup(g, true);
  ASSERT_TRUE(PumpUntil([&] { return groups->IsGroupVisible(pane->GetBasicGroup()); }));
  QApplication::processEvents();
  CSearchBar* bar = browser->GetSearchBar();
  // A wider pane would let the checks below pass without proving anything about the default width.
  EXPECT_LE(bar->width(), 240) << "the pane is not at its default width";
  EXPECT_THAT(picora::test::FitProblems(bar), testing::IsEmpty());
  // The text box stands in the view, as wide as most of it.
  ui::ComboBox* text = pane->GetQuickDlg()->TextBox();
  // Measured in the viewport's coordinates: a control can count as visible for Qt and still lie
  // scrolled or cut off outside the viewport.
  const QRect shown(text->mapTo(groups->viewport(), QPoint(0, 0)), text->size());
  EXPECT_TRUE(groups->viewport()->rect().contains(shown)) << shown.x() << "," << shown.width();
  EXPECT_GT(shown.width(), groups->viewport()->width() / 2);
  // Start, Stop and Clear read whole, side by side at the bar's right.
  for (QAbstractButton* b : {StartButton(pane), StopButton(pane), ClearButton(pane)}) {
    // TextShowMnemonic leaves the ampersand of a shortcut out of the width, since it is drawn as
    // an underline and not as a character.
    EXPECT_GE(b->width(), b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width())
        << b->text().toStdString();
    EXPECT_TRUE(pane->rect().contains(QRect(b->mapTo(pane, QPoint(0, 0)), b->size())));
  }
}

TEST_F(SearchPaneTest, AKeywordTypedAndEnterRunsTheSearch) {
  CSearchMainWnd* pane = ShowSearchPane();
  ASSERT_NE(pane, nullptr);
  // Whole catalog, so that Enter leads straight to a search and no question comes up.
  pane->GetQuickDlg()->SetSearchType(0);
  // The keys go to the line edit inside the combo box, as a user's would, instead of through
  // SetWindowText.
  QLineEdit* edit = pane->GetQuickDlg()->TextBox()->lineEdit();
  ASSERT_NE(edit, nullptr);
  // Without an active window the edit cannot hold the keyboard focus.
  ASSERT_TRUE(picora::test::ActivateWindowOf(edit));
  QTest::mouseClick(edit, Qt::LeftButton);
  QTest::keyClicks(edit, "beach");
  const int ends = recorder.Count(kBrowserEventBrowseResults);
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil(
      [&] {
        return recorder.Count(kBrowserEventBrowseResults) > ends && !pane->GetButtons()->IsBusy();
      },
      20000));
  EXPECT_EQ(Listed(), (std::set<std::string>{"beach 1.jpg", "Beach-2.jpg"}));
  // Exactly one request: Enter must not start the search a second time, for instance through a
  // default button.
  ASSERT_EQ(recorder.requests.size(), 1u);
  EXPECT_EQ(recorder.requests[0].searchWords, std::vector<std::string>{"beach"});
  // Escape in the pane leaves its groups where they are.
  QTest::keyClick(edit, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(pane->GetQuickDlg()->isVisible());
  EXPECT_TRUE(edit->isVisible());
}
