// The Search pane's properties group in the real browser window over a real catalog: JPEGs
// made by ImageMagick whose dates, ISO numbers and exposure times exiftool wrote, rated,
// captioned and tagged in the catalog as the Properties pane does it. Criteria are added
// through the field picker, edited through their links (the operator box, the value boxes,
// the ratio, date and lookup-list dialogs) and searched for with Start; each search is
// checked against what the catalog holds. The Calendar pane's selected days become the date
// criterion.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "calendar_window_fixture.h"
#include "display_host.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/group_list_wnd.h"
#include "model/data_manager_host.h"
#include "model/metadata_field.h"
#include "panes/calendar/calendar_view.h"
#include "panes/pane_bars.h"
#include "panes/search/search_advanced_dlg.h"
#include "panes/search/search_advanced_list.h"
#include "panes/search/search_control_buttons_dlg.h"
#include "panes/search/search_main_wnd.h"
#include "panes/search/search_quick_dlg.h"
#include "panes/search/search_rational_dlg.h"
#include "properties/field_picker.h"
#include "properties/picker_dialogs.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/multi_selection_dialog.h"
#include "ui/controls/edit.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using L = CSearchAdvancedListView;
using picora::test::PumpUntil;

struct Shot {
  const char* name;
  int rating;
  const char* taken;
  int iso;
  const char* exposure;
  const char* keyword;
  const char* caption;
};
constexpr Shot kShots[] = {
    {"r1.jpg", 1, "2004:05:01 10:00:00", 100, "1/250", "sea", R"(rock; pool, c:\tide)"},
    {"r2.jpg", 2, "2004:05:02 12:00:00", 800, "1/60", "sky", R"(say "hi"; a,b c:\dir)"},
    {"r4.jpg", 4, "2004:05:03 23:00:00", 1600, "1/250", "tree", "plain"},
    {"none.jpg", 0, "2005:01:01 08:00:00", 200, "1/1000", "", ""},
};

// Client fields the criteria test.
constexpr int kTextGroup = 2;
constexpr int kCaptionField = 19;
constexpr int kKeywordsField = 22;
constexpr int kTakenField = 61;
constexpr int kExposureField = 54;
constexpr int kIsoField = 58;

void MakeShot(const fs::path& folder, const Shot& s, int shade) {
  const std::string file = "'" + (folder / s.name).string() + "'";
  const std::string command = "convert -size 16x16 xc:'#" + std::to_string(303030 + shade) + "' " +
                              file + " && exiftool -q -overwrite_original" +
                              " -DateTimeOriginal='" + s.taken + "' -ISO=" + std::to_string(s.iso) +
                              " -ExposureTime=" + s.exposure + " " + file + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Answers modal dialogs as they open, in order, each once: a dialog is marked when answered,
// so one made at the address of the last still gets its turn.
class DialogScript {
 public:
  using Step = std::function<void(QWidget*)>;
  DialogScript() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  void Then(Step step) { steps_.push_back(std::move(step)); }
  std::size_t Left() const { return steps_.size(); }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || steps_.empty() || modal->property("answered").toBool()) return;
    modal->setProperty("answered", true);
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
  }
  QTimer timer_;
  std::deque<Step> steps_;
};

// Closes a dialog a step did not expect, so that no test waits on it.
void Dismiss(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

// The window's search requests.
class Recorder : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    std::lock_guard lock(mutex_);
    if (event->code == kBrowserEventBrowseResults) ++ends;
    if (event->code == kBrowserEventSearch)
      if (const CSearchRecord* search = static_cast<BrowserSearchEvent*>(event)->search)
        requests.push_back(*search);
    return 1;
  }
  int Ends() {
    std::lock_guard lock(mutex_);
    return ends;
  }
  std::vector<CSearchRecord> requests;

 private:
  int ends = 0;
  std::mutex mutex_;
};

// The window's search pane with its criteria, and the ways a user reaches them.
struct PaneDriver {
  CSearchMainWnd* pane = nullptr;
  CSearchAdvancedDlg* Dlg() const { return pane->GetAdvancedDlg(); }
  L* List() const { return Dlg()->List(); }
  int Count() const { return List()->GetItemCount(); }
  CSearchProperty& Criterion(int row) const { return *List()->GetItem(row)->criterion; }
  // The zone's centre, the list scrolled sideways first when the pane is narrower.
  QPoint Zone(int row, L::Zone zone) const {
    L* list = List();
    list->Compose();
    QRect r = list->ZoneRect(row, zone);
    const int overflow = r.right() + 2 - list->viewport()->width();
    if (overflow > 0) {
      list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->value() + overflow);
      r = list->ZoneRect(row, zone);
    }
    EXPECT_FALSE(r.isEmpty()) << "zone " << zone << " of row " << row;
    return r.center();
  }
  void Click(int row, L::Zone zone) const {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, Zone(row, zone));
  }
  // The operator box at the operator link: the entry with the operator is chosen.
  void ChooseOperator(int row, int op) const {
    Click(row, L::kOperatorZone);
    QComboBox* box = List()->OperatorBox();
    ASSERT_TRUE(box->isVisible());
    const int index = box->findData(op);
    ASSERT_GE(index, 0) << op;
    box->setCurrentIndex(index);
    emit box->activated(index);
    ASSERT_FALSE(box->isVisible());
  }
  // The value box at a value link: the text typed and Enter pressed.
  void TypeValue(int row, bool second, const std::string& text) const {
    Click(row, second ? L::kSecondZone : L::kFirstZone);
    QLineEdit* box = List()->ValueBox(second);
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(box->hasSelectedText() || box->text().isEmpty()) << "the old value is selected";
    QTest::keyClicks(box, QString::fromStdString(text));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_FALSE(box->isVisible());
  }
};

class SearchCriteriaWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    RegisterPickerDialogs();
    RegisterBrowserDialogs();
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    previousHost_ = DataManagerHostSlot();
    DataManagerHostSlot() = &displayHost_;
    OpenCatalog();
    folder = picora::test::MakeTempDir("search-criteria") / "Shots";
    fs::create_directories(folder);
    int shade = 0;
    for (const Shot& s : kShots) MakeShot(folder, s, shade += 111111);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (list->GetItemCount(false) != int(std::size(kShots))) return false;
          for (int i = 0; i < list->GetItemCount(false); ++i)
            if (list->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
    for (int i = 0; i < list->GetItemCount(false); ++i) {
      const DirEntryRefCountPtr item = list->GetItem(i);
      for (const Shot& s : kShots) {
        if (item->GetName() != s.name) continue;
        if (s.rating) {
          ASSERT_TRUE(item->SetRating(s.rating)) << s.name;
        }
        if (*s.caption) {
          ASSERT_TRUE(item->SetCaption(s.caption)) << s.name;
        }
        if (*s.keyword) {
          ASSERT_TRUE(item->SetKeywords({s.keyword})) << s.name;
        }
      }
    }
    metadata = MetadataManagerOf(hub.get());
    ASSERT_NE(metadata, nullptr);
    exifGroup = metadata->GetGroupOf(kIsoField);
    takenGroup = metadata->GetGroupOf(kTakenField);
    browser->AddObserver(&recorder);
    // The Search pane, over the whole catalog.
    browser->activateWindow();
    QTest::keyClick(browser.get(), Qt::Key_F3);
    CSearchBar* bar = browser->GetSearchBar();
    ASSERT_TRUE(PumpUntil([&] { return bar && bar->isVisible() && bar->GetSearchWnd(); }));
    driver.pane = bar->GetSearchWnd();
    driver.pane->GetQuickDlg()->SetSearchType(0);
    ASSERT_TRUE(driver.pane->GetGroupList()->IsGroupVisible(driver.pane->GetPropertiesGroup()));
  }
  void TearDown() override {
    if (browser) browser->RemoveObserver(&recorder);
    CloseWindow(browser);
    DataManagerHostSlot() = previousHost_;
    BrowserWindowFixture::TearDown();
  }
  QAbstractButton* Start() const {
    return driver.pane->GetButtons()->GetDlgItem<QAbstractButton>(
        CSearchControlButtonsDlg::kStartId);
  }
  std::set<std::string> PressStartAndWait() {
    const int ends = recorder.Ends();
    QTest::mouseClick(Start(), Qt::LeftButton);
    EXPECT_TRUE(PumpUntil(
        [&] { return recorder.Ends() > ends && !driver.pane->GetButtons()->IsBusy(); }, 20000));
    std::set<std::string> names;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; i < list->GetItemCount(false); ++i) names.insert(list->GetItem(i)->GetName());
    return names;
  }
  // The last request's phrases made by criteria: the quick search's "images only" phrase on
  // the asset type is not one of them.
  std::vector<catalog::CDBQueryPhraseRec> CriterionPhrases() const {
    std::vector<catalog::CDBQueryPhraseRec> phrases;
    if (recorder.requests.empty()) {
      ADD_FAILURE() << "no search request";
      return phrases;
    }
    for (const catalog::CDBQueryPhraseRec& phrase : recorder.requests.back().phrases)
      if (phrase.fieldName != "AssetTypeID") phrases.push_back(phrase);
    return phrases;
  }
  // The names of the shots that meet `test`, as the catalog holds them.
  template <class Test>
  std::set<std::string> Expected(Test test) {
    std::set<std::string> names;
    for (const Shot& s : kShots)
      if (test(s)) names.insert(s.name);
    return names;
  }
  // The criterion of one field alone.
  void Only(int group, int code) {
    driver.Dlg()->RemoveCriteria(false);
    ASSERT_TRUE(driver.Dlg()->AddCriteria({group}, {code}));
    ASSERT_EQ(driver.Count(), 1);
  }
  std::int64_t KeywordId(const std::string& text) {
    std::vector<catalog::CDBLookupListItemRec> items;
    EXPECT_TRUE(metadata->GetKeywordItems(items));
    for (const auto& item : items)
      if (item.value == text) return item.id;
    ADD_FAILURE() << "no keyword " << text;
    return 0;
  }

  app::COptions options{"Software\\PicoraTest\\SearchCriteria"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  Recorder recorder;
  CMetadataManager* metadata = nullptr;
  int exifGroup = -1;
  int takenGroup = -1;
  PaneDriver driver;

 private:
  panes_test::DisplayHost displayHost_;
  DataManagerHost* previousHost_ = nullptr;
};

TEST_F(SearchCriteriaWindowTest, CriteriaFindWhatTheCatalogHolds) {
  // Rating less than 3: the operator box and the value box, as a user sets them.
  Only(kTextGroup, kRatingField);
  EXPECT_EQ(driver.Criterion(0).GetKind(), kCriterionInt);
  driver.ChooseOperator(0, catalog::kPhraseLess);
  driver.TypeValue(0, false, "3");
  EXPECT_EQ(PressStartAndWait(),
            Expected([](const Shot& s) { return s.rating > 0 && s.rating < 3; }));
  const auto ratingPhrases = CriterionPhrases();
  ASSERT_EQ(ratingPhrases.size(), 1u);
  EXPECT_EQ(ratingPhrases[0].oper, catalog::kPhraseBetween);

  // Taken between two dates, inclusive.
  ASSERT_GE(takenGroup, 0);
  Only(takenGroup, kTakenField);
  auto& date = static_cast<CDateSearchProperty&>(driver.Criterion(0));
  driver.ChooseOperator(0, catalog::kPhraseBetween);
  date.lower = date.upper = SYSTEMTIME{};
  date.lower.wYear = date.upper.wYear = 2004;
  date.lower.wMonth = date.upper.wMonth = 5;
  date.lower.wDay = 1;
  date.upper.wDay = 2;
  date.upper.wHour = 23;
  date.upper.wMinute = date.upper.wSecond = 59;
  EXPECT_EQ(PressStartAndWait(), Expected([](const Shot& s) {
              return std::string(s.taken) >= "2004:05:01" && std::string(s.taken) < "2004:05:03";
            }));

  // ISO at least 800.
  ASSERT_GE(exifGroup, 0);
  Only(exifGroup, kIsoField);
  driver.ChooseOperator(0, catalog::kPhraseGreaterEqual);
  driver.TypeValue(0, false, "800");
  EXPECT_EQ(PressStartAndWait(), Expected([](const Shot& s) { return s.iso >= 800; }));

  // Exposure 1/250, typed in the ratio dialog.
  Only(exifGroup, kExposureField);
  EXPECT_EQ(driver.Criterion(0).GetKind(), kCriterionRatio);
  DialogScript script;
  script.Then([](QWidget* modal) {
    auto* dialog = dynamic_cast<CSearchRationalDlg*>(modal);
    if (!dialog) {
      ADD_FAILURE() << "not the ratio dialog";
      Dismiss(modal);
      return;
    }
    EXPECT_FALSE(dialog->GetDlgItem(ui::IDOK)->isEnabled()) << "no denominator yet";
    dialog->GetDlgItem<ui::Edit>(CSearchRationalDlg::kNumeratorId)->SetWindowText("1");
    dialog->GetDlgItem<ui::Edit>(CSearchRationalDlg::kDenominatorId)->SetWindowText("250");
    EXPECT_EQ(dialog->GetDlgItemText(CSearchRationalDlg::kPreviewId), "1/250");
    // A typed 0 gives way to the denominator accepted last.
    dialog->GetDlgItem<ui::Edit>(CSearchRationalDlg::kDenominatorId)->SetWindowText("0");
    EXPECT_EQ(dialog->GetDlgItemText(CSearchRationalDlg::kDenominatorId), "250");
    QTest::mouseClick(dialog->GetDlgItem<QAbstractButton>(ui::IDOK), Qt::LeftButton);
  });
  driver.Click(0, L::kFirstZone);
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(static_cast<CRationalSearchProperty&>(driver.Criterion(0)).GetBound(false).denominator,
            250);
  EXPECT_EQ(PressStartAndWait(),
            Expected([](const Shot& s) { return std::string(s.exposure) == "1/250"; }));

  // Keywords any of "sea" and "sky", chosen in the lookup-list dialog.
  Only(kTextGroup, kKeywordsField);
  const std::int64_t sea = KeywordId("sea"), sky = KeywordId("sky");
  script.Then([](QWidget* modal) {
    auto* dialog = dynamic_cast<CMultiSelectionDlg*>(modal);
    if (!dialog) {
      ADD_FAILURE() << "not the lookup-list dialog";
      Dismiss(modal);
      return;
    }
    ui::ListCtrl* available = dialog->AvailableList();
    for (int row = 0; row < available->GetItemCount(); ++row) {
      const std::string text = available->GetItemText(row, 0);
      if (text == "sea" || text == "sky")
        available->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    }
    QTest::mouseClick(dialog->GetDlgItem<QAbstractButton>(CMultiSelectionDlg::kAssignId),
                      Qt::LeftButton);
    EXPECT_EQ(dialog->ChosenList()->GetItemCount(), 2);
    QTest::mouseClick(dialog->GetDlgItem<QAbstractButton>(ui::IDOK), Qt::LeftButton);
  });
  driver.Click(0, L::kFirstZone);
  EXPECT_EQ(script.Left(), 0u);
  const auto& keywords = static_cast<CListSearchProperty&>(driver.Criterion(0));
  EXPECT_EQ(std::set<std::int64_t>(keywords.ids.begin(), keywords.ids.end()),
            (std::set<std::int64_t>{sea, sky}));
  driver.List()->Compose();
  EXPECT_NE(driver.List()->GetItem(0)->firstText.find("sea"), std::string::npos);
  EXPECT_EQ(PressStartAndWait(), Expected([](const Shot& s) {
              return std::string(s.keyword) == "sea" || std::string(s.keyword) == "sky";
            }));

  // Every criterion at once: all must hold.
  driver.Dlg()->RemoveCriteria(false);
  ASSERT_TRUE(driver.Dlg()->AddCriteria({kTextGroup, exifGroup}, {kRatingField, kIsoField}));
  driver.ChooseOperator(0, catalog::kPhraseGreaterEqual);
  driver.TypeValue(0, false, "2");
  driver.ChooseOperator(1, catalog::kPhraseLess);
  driver.TypeValue(1, false, "1000");
  EXPECT_EQ(PressStartAndWait(),
            Expected([](const Shot& s) { return s.rating >= 2 && s.iso < 1000; }));
  EXPECT_EQ(CriterionPhrases().size(), 2u);
}

TEST_F(SearchCriteriaWindowTest, TextValuesReachTheCatalogWhole) {
  Only(kTextGroup, kCaptionField);
  auto& caption = static_cast<CStringSearchProperty&>(driver.Criterion(0));
  const struct {
    int op;
    const char* text;
    std::set<std::string> found;
  } cases[] = {
      {catalog::kPhraseIs, R"(say "hi"; a,b c:\dir)", {"r2.jpg"}},
      {catalog::kPhraseContains, R"("hi"; a,b c:\)", {"r2.jpg"}},
      {catalog::kPhraseAnyOf, R"(nothing "rock; pool, c:\tide")", {"r1.jpg"}},
      {catalog::kPhraseAnyOf, R"("rock; pool, c:\tide" plain)", {"r1.jpg", "r4.jpg"}},
      {catalog::kPhraseStartsWith, "rock; p", {"r1.jpg"}},
      {catalog::kPhraseIsNot, "plain", {"r1.jpg", "r2.jpg", "none.jpg"}},
  };
  for (const auto& c : cases) {
    driver.ChooseOperator(0, c.op);
    driver.TypeValue(0, false, c.text);
    EXPECT_EQ(caption.text, c.text);
    EXPECT_EQ(PressStartAndWait(), c.found) << c.op << " " << c.text;
  }
}

TEST_F(SearchCriteriaWindowTest, AddingThroughThePickerOneCriterionPerField) {
  DialogScript script;
  const std::string ratingName = resources::LoadString(1192);
  // The picker with the rating ticked; then the rating again, refused, and the picker opens
  // once more until it is cancelled.
  const auto tickRating = [ratingName](QWidget* modal) {
    auto* picker = dynamic_cast<CMultiplePropertyPickerDialog*>(modal);
    if (!picker) {
      ADD_FAILURE() << "not the field picker";
      Dismiss(modal);
      return;
    }
    EXPECT_EQ(picker->windowTitle().toStdString(),
              resources::LoadString(CSearchAdvancedDlg::kPickerCaptionString));
    CMultiplePropertyPickerDialogTree* tree = picker->GetTree();
    bool ticked = false;
    for (ui::HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextItem(item))
      if (tree->GetItemText(item) == ratingName) {
        tree->SetCheck(item, true);
        ticked = true;
        break;
      }
    EXPECT_TRUE(ticked);
    if (!ticked) {
      Dismiss(modal);
      return;
    }
    QTest::mouseClick(picker->GetDlgItem<QAbstractButton>(ui::IDOK), Qt::LeftButton);
  };
  script.Then(tickRating);
  QTest::mouseClick(driver.Dlg()->GetDlgItem<QAbstractButton>(CSearchAdvancedDlg::kAddId),
                    Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !QApplication::activeModalWidget(); }));
  ASSERT_EQ(driver.Count(), 1);
  EXPECT_TRUE(driver.Criterion(0).IsRating());
  // A new integer criterion reads "is 0".
  driver.List()->Compose();
  EXPECT_EQ(driver.List()->GetItem(0)->firstText, "0");
  EXPECT_EQ(driver.List()->GetItem(0)->operatorText, resources::LoadString(1225));

  boxes.clear();
  script.Then(tickRating);
  script.Then([](QWidget* modal) { static_cast<ui::Dialog*>(modal)->EndDialog(ui::IDCANCEL); });
  QTest::mouseClick(driver.Dlg()->GetDlgItem<QAbstractButton>(CSearchAdvancedDlg::kAddId),
                    Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !QApplication::activeModalWidget() && script.Left() == 0; }));
  EXPECT_EQ(driver.Count(), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(CSearchAdvancedDlg::kDuplicateString));

  // Two fields whose catalog ids share their low 16 bits are two fields.
  MetadataField* caption = metadata->GetField(kTextGroup, kCaptionField);
  MetadataField* rating = metadata->GetField(kTextGroup, kRatingField);
  const std::int64_t captionId = caption->fieldSetFieldId;
  caption->fieldSetFieldId = rating->fieldSetFieldId + 0x10000;
  boxes.clear();
  EXPECT_TRUE(driver.Dlg()->AddCriteria({kTextGroup}, {kCaptionField}));
  caption->fieldSetFieldId = captionId;
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(driver.Count(), 2);

  // Remove takes the selected criteria and selects the next one.
  auto* remove = driver.Dlg()->GetDlgItem<QAbstractButton>(CSearchAdvancedDlg::kRemoveId);
  EXPECT_FALSE(remove->isEnabled());
  const int rowHeight = driver.List()->GetRowHeight();
  QTest::mouseClick(driver.List()->viewport(), Qt::LeftButton, {}, QPoint(8, rowHeight / 2));
  EXPECT_TRUE(driver.List()->IsSelected(0));
  EXPECT_TRUE(remove->isEnabled());
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_EQ(driver.Count(), 1);
  EXPECT_EQ(driver.Criterion(0).GetField()->code, kCaptionField);
  EXPECT_TRUE(driver.List()->IsSelected(0));
  // The rating can be added again now.
  EXPECT_TRUE(driver.Dlg()->AddCriteria({kTextGroup}, {kRatingField}));
}

TEST_F(SearchCriteriaWindowTest, EditorsCommitCheckAndCancel) {
  Only(kTextGroup, kRatingField);
  boxes.clear();
  // Not a number: string 1371 and the old value stays.
  driver.TypeValue(0, false, "x");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(kNotANumberString));
  EXPECT_EQ(static_cast<CIntSearchProperty&>(driver.Criterion(0)).GetLower(), 0);
  // Escape leaves the value as it was.
  driver.Click(0, L::kFirstZone);
  QLineEdit* box = driver.List()->ValueBox(false);
  QTest::keyClicks(box, "4");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(driver.List()->GetEditedItem(), nullptr);
  EXPECT_EQ(static_cast<CIntSearchProperty&>(driver.Criterion(0)).GetLower(), 0);
  // The second value is a link only for between.
  driver.List()->Compose();
  EXPECT_TRUE(driver.List()->ZoneRect(0, L::kSecondZone).isEmpty());
  driver.TypeValue(0, false, "4");
  driver.ChooseOperator(0, catalog::kPhraseBetween);
  auto& rating = static_cast<CIntSearchProperty&>(driver.Criterion(0));
  EXPECT_EQ(rating.GetUpper(), 4) << "the upper bound was raised to the lower";
  driver.TypeValue(0, true, "5");
  EXPECT_EQ(rating.GetUpper(), 5);
  driver.List()->Compose();
  EXPECT_FALSE(driver.List()->ZoneRect(0, L::kSecondZone).isEmpty());
  EXPECT_NE(driver.List()->GetItem(0)->sentence.find(resources::LoadString(1221)),
            std::string::npos);

  // The hand cursor over links only. The pointer's moves are handed to the list as the
  // window system hands them: moving the offscreen cursor reaches whichever top-level window
  // the platform finds at that point, not necessarily this one.
  L* list = driver.List();
  const auto hover = [list](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
  };
  hover(driver.Zone(0, L::kFirstZone));
  EXPECT_TRUE(
      PumpUntil([&] { return list->viewport()->cursor().shape() == Qt::PointingHandCursor; }));
  hover(QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2));
  EXPECT_TRUE(
      PumpUntil([&] { return list->viewport()->cursor().shape() != Qt::PointingHandCursor; }));
}

TEST_F(SearchCriteriaWindowTest, ACriterionWithoutValueAsksFirst) {
  Only(kTextGroup, kCaptionField);
  // Cancel: no search, and the criterion's value box opens.
  boxes.clear();
  ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return ui::IDCANCEL;
  });
  const std::size_t requests = recorder.requests.size();
  QTest::mouseClick(Start(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(CSearchAdvancedListView::GetLabel(*driver.List()->GetItem(0))),
            std::string::npos);
  EXPECT_EQ(recorder.requests.size(), requests);
  EXPECT_TRUE(Start()->isEnabled());
  EXPECT_TRUE(driver.List()->ValueBox(false)->isVisible());
  EXPECT_EQ(driver.List()->GetEditedItem(), driver.List()->GetItem(0));
  QTest::keyClick(driver.List()->ValueBox(false), Qt::Key_Escape);

  // No: the criterion goes and the search runs without it.
  ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDNO; });
  EXPECT_EQ(PressStartAndWait(), Expected([](const Shot&) { return true; }));
  EXPECT_EQ(driver.Count(), 0);
  EXPECT_TRUE(CriterionPhrases().empty());

  // A ratio without denominator says in its sentence that it is not searched, and is left out.
  ASSERT_TRUE(driver.Dlg()->AddCriteria({exifGroup}, {kExposureField}));
  driver.List()->Compose();
  EXPECT_NE(driver.List()->GetItem(0)->sentence.find(
                resources::LoadString(CSearchAdvancedListView::kNotSearchedString)),
            std::string::npos);
  EXPECT_EQ(PressStartAndWait(), Expected([](const Shot&) { return true; }));
  EXPECT_TRUE(CriterionPhrases().empty());
}

// The Calendar pane's days, in the window over dated pictures.
class SearchCalendarTest : public panes_test::CalendarWindowFixture {
 protected:
  SearchCalendarTest()
      : CalendarWindowFixture("Software\\PicoraTest\\SearchCalendar",
                              {"2004:05:01 10:00:00", "2004:05:02 09:00:00", "2004:05:03 12:00:00",
                               "2004:05:07 08:00:00"}) {}
  void SetUpCalendarOptions(app::CCalendarViewOptions& calendar) override { calendar.viewMode = 1; }
};

TEST_F(SearchCalendarTest, SelectedDaysBecomeTheDateCriterion) {
  using foundation::DateTimeFields;
  // Two days picked in the calendar, handed to the window as the calendar hands them.
  View()->Selection() = {{DateTimeFields(2004, 5, 1), DateTimeFields(2004, 5, 1, 23, 59, 59)},
                         {DateTimeFields(2004, 5, 3), DateTimeFields(2004, 5, 3, 23, 59, 59)}};
  Shown()->SendSelection(false);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return browser->GetScopeDateRangeCount() == 2; }));
  bool calendar = false;
  browser->IsCalendarMode(calendar);
  ASSERT_TRUE(calendar);

  browser->ShowPane(browser->GetSearchBar(), true);
  CSearchMainWnd* pane = browser->GetSearchBar()->GetSearchWnd();
  ASSERT_NE(pane, nullptr);
  pane->PrepareSearch(CSearchMainWnd::kPrepareCalendar);
  L* list = pane->GetAdvancedDlg()->List();
  ASSERT_EQ(list->GetItemCount(), 1);
  auto& date = static_cast<CDateSearchProperty&>(*list->GetItem(0)->criterion);
  EXPECT_EQ(date.GetOperator(), catalog::kPhraseBetween);
  EXPECT_EQ(CDateSearchProperty::FormatValue(date.lower), "05/01/2004 00:00:00");
  EXPECT_EQ(CDateSearchProperty::FormatValue(date.upper), "05/03/2004 23:59:59");
  EXPECT_EQ(date.GetField()->code, kTakenCode);

  // Another selection updates the same criterion.
  View()->Selection() = {{DateTimeFields(2004, 5, 7), DateTimeFields(2004, 5, 7, 23, 59, 59)}};
  Shown()->SendSelection(false);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return browser->GetScopeDateRangeCount() == 1; }));
  pane->GetAdvancedDlg()->SyncCalendarDates(false);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(CDateSearchProperty::FormatValue(date.lower), "05/07/2004 00:00:00");
  EXPECT_EQ(CDateSearchProperty::FormatValue(date.upper), "05/07/2004 23:59:59");

  // Only the calendar's criterion goes when the pane takes the browser's scope again.
  ASSERT_TRUE(pane->GetAdvancedDlg()->AddCriteria({2}, {kRatingField}));
  pane->GetAdvancedDlg()->RemoveCriteria(true);
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_TRUE(list->GetItem(0)->criterion->IsRating());
}

}  // namespace
