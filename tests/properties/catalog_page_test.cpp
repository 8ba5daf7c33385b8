// The catalog page of the Properties pane in the running window over a real catalog: JPEGs
// made by ImageMagick, catalogued as the window browses them; their caption, date, author,
// rating, notes and keywords edited through the page and read back from the catalog. Also the
// page's worker, its keyword field, the keyword picker and the master keyword list.
#include "properties/catalog_page.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <atomic>
#include <chrono>
#include <deque>
#include <latch>
#include <thread>

#include "browse/metadata_manager.h"
#include "dialog_script.h"
#include "foundation/controls/rating_popup.h"
#include "model/metadata_value.h"
#include "properties/catalog_page_worker.h"
#include "properties/keyword_field.h"
#include "properties/keyword_picker.h"
#include "properties/master_keyword_list.h"
#include "properties_pane_fixture.h"
#include "resources/strings.h"
#include "ui/controls/rich_edit.h"
#include "ui/message_box.h"

namespace properties_test {
namespace {

// Group and field number together address the keyword list in GetFieldValue; CatalogKeywords needs
// both.
constexpr int kCatalogGroup = 2;
constexpr int kKeywords = 22;
// The setters in these tests pass 1 and the checks read back with this mode, so an expectation
// looks at what reached the catalog and not at a value an item still holds in memory.
constexpr int kReload = 2;  // read mode: from the catalog again

// Expected texts come from the string resources by id, so the tests hold no wording of their own
// and keep passing when a string is reworded.
std::string Text(UINT id) {
  return resources::LoadString(id);
}

// The keyword texts an item holds in the catalog, in its order.
std::vector<std::string> CatalogKeywords(const DirEntryRefCountPtr& item) {
  // A failed read and an item without keywords both come back as an empty vector, so an empty
  // result alone does not tell the two apart.
  MetadataValue value;
  LookupListValue list;
  std::vector<std::string> out;
  if (item->GetFieldValue(kCatalogGroup, kKeywords, value, kReload) && value.GetList(list))
    for (const auto& entry : list) out.push_back(KeywordEntryText(entry));
  // The sort replaces the stored order with plain byte order. Expected lists must be written that
  // way, capitals first: "New York" stands before "harbour".
  std::sort(out.begin(), out.end());
  return out;
}

// Tests drive the real page and answer its questions through a hook. Message boxes raised through
// that hook never block: each text goes into `asked` and the reply comes from `answers`. The page
// fills and writes with some delay, so the helpers pump events before a test looks at the result.
class CatalogPageTest : public PropertiesPaneFixture {
 protected:
  void SetUp() override {
    PropertiesPaneFixture::SetUp();
    // The catalog tab is the one shown, as it is by default.
    options.GetPropertiesOptions().Access()->defaultTab = kPropertyTabDatabase;
    ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      asked.push_back(r.text);
      // With no answer queued the reply is Yes, so a test that needs No has to queue it before the
      // step that asks.
      if (answers.empty()) return int(ui::IDYES);
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  // The pictures, browsed and catalogued.
  void OpenPictures(const std::vector<std::string>& names) {
    // The files must exist before Open, which is given their count. Cataloguing then goes on in
    // the background, so each item is waited for; the setters and catalog reads of the tests rely
    // on it. A failed ASSERT returns from this helper only, not from the calling test.
    for (const std::string& name : names) MakeImage(name);
    Open(names.size());
    for (const std::string& name : names)
      ASSERT_TRUE(PumpUntil([&] { return Item(name)->IsCatalogued(); }, 20000)) << name;
  }
  // Linear search by exact name over the items now in the window. The result is null when no item
  // has that name, so callers use it after OpenPictures has brought the item in.
  DirEntryRefCountPtr Item(const std::string& name) const {
    for (const DirEntryRefCountPtr& item : Items())
      if (item->GetName() == name) return item;
    return nullptr;
  }
  CPropsDatabaseDlg* Page() const { return FindPage<CPropsDatabaseDlg>(); }
  CMetadataManager* Manager() const { return MetadataManagerOf(hub.get()); }
  // A refused add is reported by EXPECT, so the caller still gets an id back and goes on.
  std::int64_t AddKeyword(const std::string& text) {
    std::int64_t id = 0;
    EXPECT_TRUE(Manager()->AddKeyword(text, &id));
    return id;
  }
  // The keywords of the catalog's list (added when missing), by their ids: one keyword is
  // one entry however many items carry it.
  void GiveKeywords(const std::string& name, const std::vector<std::string>& keywords) {
    // The keywords of one call should differ from each other: `entries` is not refreshed inside
    // the loop, so a new keyword given twice would reach AddKeyword twice. Across calls the lookup
    // works: "cat" added for a.jpg is found by text and its id reused for b.jpg.
    std::vector<catalog::CDBLookupListItemRec> entries;
    ASSERT_TRUE(Manager()->GetKeywordItems(entries));
    std::vector<AssignedKeyword> assigned;
    for (const std::string& keyword : keywords) {
      const auto known = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
        return KeywordEntryText(e) == keyword;
      });
      assigned.push_back({known != entries.end() ? known->id : AddKeyword(keyword), 0, 0});
    }
    // Read a second time because the loop may have added keywords. ApplyKeywords gets the ids and
    // the entries side by side, and the first reading would lack the new ones.
    ASSERT_TRUE(Manager()->GetKeywordItems(entries));
    ASSERT_TRUE(ApplyKeywords(0, {Item(name)}, assigned, entries, hub.get()));
  }
  // Selects and waits until the page shows what `shown` looks for.
  void SelectAndWait(const std::vector<std::string>& names, const std::function<bool()>& shown) {
    // The page's worker gathers the fields after the selection changes, so `shown` should test
    // something that becomes true only once the results for these items have arrived.
    Select(names);
    ASSERT_TRUE(PumpUntil(shown, 10000));
  }
  // Gives the focus to a field of the page and lets queued questions run: with answers
  // waiting, until one is asked (a loaded machine may take its time to post it).
  // The user's click or tab into the field finds its window active.
  void FocusField(QWidget* field) {
    // Taken before the focus moves, so that only a question raised by this entry ends the wait;
    // `asked` may already hold earlier ones.
    const std::size_t before = asked.size();
    ASSERT_TRUE(picora::test::ActivateWindowOf(field));
    field->setFocus(Qt::TabFocusReason);
    // With no answer queued no question is expected. Pumping for 50 ms on a condition that is
    // never true gives an unwanted one time to show up in `asked`.
    if (answers.empty()) {
      PumpUntil([] { return false; }, 50);
      return;
    }
    // The page asks once the focus has settled in the field. A window activation still on
    // its way can take the focus elsewhere first: then the field is entered again.
    for (int tries = 0; tries < 5 && !PumpUntil([&] { return asked.size() > before; }, 1000);
         ++tries) {
      // Focus goes to the file list first because setFocus on a widget that already has the focus
      // sends no new focus event, and the page would not ask again. There are at most five waits
      // of one second each.
      browser->GetFileListController()->GetList()->setFocus(Qt::OtherFocusReason);
      QApplication::processEvents();
      ASSERT_TRUE(picora::test::ActivateWindowOf(field));
      field->setFocus(Qt::TabFocusReason);
    }
  }
  void LeaveField() {
    // Taking the focus out of the field is what makes the page commit a pending edit. The events
    // are processed before returning so that the caller can read the catalog straight away.
    browser->GetFileListController()->GetList()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  // Used from the front, one for each box. Tests assign a new list before each step, which also
  // drops answers left over.
  std::deque<int> answers;
  // Grows over the whole test and is not cleared between steps, so a second question is checked as
  // a size of 2.
  std::vector<std::string> asked;
};

// ---------------------------------------------------------------- text fields

TEST_F(CatalogPageTest, MixedAuthorAsksBeforeItIsOverwrittenForEveryItem) {
  OpenPictures({"a.jpg", "b.jpg"});
  Item("a.jpg")->SetAuthor("Ann", 1);
  Item("b.jpg")->SetAuthor("Bob", 1);
  CPropsDatabaseDlg* page = Page();
  ASSERT_NE(page, nullptr);
  // String 748 is what a field shows while the items disagree; the date editor uses the same one.
  // Waiting for it proves that both authors have been gathered.
  SelectAndWait({"a.jpg", "b.jpg"},
                [&] { return page->AuthorField()->text().toStdString() == Text(748); });
  EXPECT_TRUE(page->AuthorField()->font().italic());
  // No: nothing changes, and leaving the field writes nothing.
  answers = {ui::IDNO};
  FocusField(page->AuthorField());
  ASSERT_EQ(asked, std::vector<std::string>{Text(749)});
  // The field still holds the mixed text at this point. If leaving it counted as an edit, that
  // text would be written to both items as their author.
  LeaveField();
  EXPECT_EQ(Item("a.jpg")->GetAuthor(kReload), "Ann");
  EXPECT_EQ(Item("b.jpg")->GetAuthor(kReload), "Bob");
  EXPECT_EQ(page->AuthorField()->text().toStdString(), Text(748));
  // Yes: the field empties, takes the typing and writes it to both items as the focus leaves.
  answers = {ui::IDYES};
  // LeaveField has taken the focus away in between, so this is a new entry and the question comes
  // again, although it was answered with No before.
  FocusField(page->AuthorField());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(page->AuthorField()->text().isEmpty());
  EXPECT_FALSE(page->AuthorField()->font().italic());
  QTest::keyClicks(page->AuthorField(), "Cy");
  LeaveField();
  EXPECT_EQ(Item("a.jpg")->GetAuthor(kReload), "Cy");
  EXPECT_EQ(Item("b.jpg")->GetAuthor(kReload), "Cy");
}

// Values that differ only in case count as one, not as mixed, and the spelling of the first
// selected item is shown.
TEST_F(CatalogPageTest, CaptionsDifferingInCaseShowTheFirstUpright) {
  OpenPictures({"a.jpg", "b.jpg", "c.jpg"});
  Item("a.jpg")->SetCaption("Harbour", 1);
  Item("b.jpg")->SetCaption("HARBOUR", 1);
  Item("c.jpg")->SetCaption("harbour", 1);
  CPropsDatabaseDlg* page = Page();
  SelectAndWait({"a.jpg", "b.jpg", "c.jpg"},
                [&] { return !page->CaptionField()->text().isEmpty(); });
  EXPECT_EQ(page->CaptionField()->text().toStdString(), "Harbour");
  EXPECT_FALSE(page->CaptionField()->font().italic());
  // Tabbing through a field that is not mixed asks nothing and writes nothing.
  FocusField(page->CaptionField());
  LeaveField();
  EXPECT_TRUE(asked.empty());
  // An unwanted write would have put the shown "Harbour" here, so the capitals prove that nothing
  // was stored.
  EXPECT_EQ(Item("b.jpg")->GetCaption(kReload), "HARBOUR");
}

TEST_F(CatalogPageTest, PendingEditIsWrittenBeforeTheSelectionChanges) {
  OpenPictures({"a.jpg", "b.jpg"});
  // A note of its own tells when the page has read the item: the typing comes after that,
  // as a user's would.
  Item("a.jpg")->SetNotes("ebb", 1);
  CPropsDatabaseDlg* page = Page();
  SelectAndWait({"a.jpg"}, [&] { return page->NotesField()->toPlainText() == "ebb"; });
  FocusField(page->NotesField());
  // Everything is selected first so that the typing replaces "ebb"; without it the new text would
  // be added to the old note.
  page->NotesField()->selectAll();
  QTest::keyClicks(page->NotesField(), "low tide");
  // The window's selection moves on without the field losing the focus first.
  browser->SelectItems({Item("b.jpg")});
  browser->FocusChanged({Item("b.jpg")});
  ASSERT_TRUE(PumpUntil([&] { return Bar()->GetFirstItem() == Item("b.jpg"); }));
  EXPECT_EQ(Item("a.jpg")->GetNotes(kReload), "low tide");
  // The empty note proves that the pending text went to the item it was typed for and not to the
  // one selected by the time of the write.
  EXPECT_EQ(Item("b.jpg")->GetNotes(kReload), "");
}

// ---------------------------------------------------------------- date and rating

TEST_F(CatalogPageTest, MixedDateSetFromThePickerWritesBothItems) {
  OpenPictures({"a.jpg", "b.jpg"});
  // SYSTEMTIME runs year, month, weekday, day, hour, minute, second, millisecond. The values are
  // therefore 4 May 2020 10:30 and 9 July 2021 8:00, with the weekday left at 0.
  SYSTEMTIME first{2020, 5, 0, 4, 10, 30, 0, 0}, second{2021, 7, 0, 9, 8, 0, 0, 0};
  FILETIME ft{};
  platform::SystemTimeToFileTime(&first, &ft);
  Item("a.jpg")->SetDatabaseTime(catalog::DBDateTime(ft), 1);
  platform::SystemTimeToFileTime(&second, &ft);
  Item("b.jpg")->SetDatabaseTime(catalog::DBDateTime(ft), 1);
  CPropsDatabaseDlg* page = Page();
  SelectAndWait({"a.jpg", "b.jpg"}, [&] { return page->IsDateMixed() != 0; });
  CDBDateTimeCtrl* date = page->DateField();
  EXPECT_EQ(date->editor()->text().toStdString(), Text(748));
  EXPECT_FALSE(date->noneBox()->isChecked());
  EXPECT_TRUE(date->font().italic());
  answers = {ui::IDYES};
  // The check box is part of the date control, and entering it is enough to raise the question
  // about mixed dates; the editor itself need not be entered.
  FocusField(date->noneBox());
  ASSERT_EQ(asked, std::vector<std::string>{Text(751)});
  // The calendar opens, the check box is ticked and a day chosen.
  date->editor()->calendarWidget()->show();
  date->noneBox()->click();
  date->editor()->setDate(QDate(2019, 3, 14));
  QApplication::processEvents();
  // LeaveField is not called before this check: a chosen day is written while the focus is still
  // on the page. Both items must hold the new day, in place of their two different ones.
  for (const char* name : {"a.jpg", "b.jpg"}) {
    catalog::DBDateTime stored;
    ASSERT_TRUE(Item(name)->GetDatabaseTime(stored, kReload)) << name;
    const SYSTEMTIME read = stored.ToSystemTime();
    EXPECT_EQ(read.wYear, 2019) << name;
    EXPECT_EQ(read.wMonth, 3) << name;
    EXPECT_EQ(read.wDay, 14) << name;
  }
}

TEST_F(CatalogPageTest, RatingOfMixedItemsIsKeptUnlessTheUserConfirms) {
  OpenPictures({"a.jpg", "b.jpg"});
  Item("a.jpg")->SetRating(3, 1);
  Item("b.jpg")->SetRating(5, 1);
  CPropsDatabaseDlg* page = Page();
  SelectAndWait({"a.jpg", "b.jpg"}, [&] { return page->IsRatingMixed() != 0; });
  CRatingPopup* rating = page->RatingControl();
  // Ratings 3 and 5 have no common value, so the control shows 0 and the page keeps the mixed
  // state apart from it.
  EXPECT_EQ(rating->GetRating(), 0);
  // Escape reports nothing; a click is confirmed first, and No leaves both ratings.
  QTest::keyClick(rating, Qt::Key_Escape);
  answers = {ui::IDNO};
  QTest::mouseClick(rating, Qt::LeftButton, {}, QPoint(8, 9));
  // Comparing the whole list, and not just its last entry, also shows that the Escape before the
  // click asked nothing.
  EXPECT_EQ(asked, std::vector<std::string>{Text(27701)});
  EXPECT_EQ(Item("a.jpg")->GetRating(kReload), 3);
  EXPECT_EQ(Item("b.jpg")->GetRating(kReload), 5);
  // Yes rates both with the star clicked (the second).
  answers = {ui::IDYES};
  // The stars are 16 pixels apart: x = 8 falls in the first, 16 + 8 = 24 in the second, which
  // gives rating 2 below.
  QTest::mouseClick(rating, Qt::LeftButton, {}, QPoint(16 + 8, 9));
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(Item("a.jpg")->GetRating(kReload), 2);
  EXPECT_EQ(Item("b.jpg")->GetRating(kReload), 2);
}

// ---------------------------------------------------------------- keywords

TEST_F(CatalogPageTest, PartialKeywordStaysOnItsItemWhenTheFieldIsEdited) {
  OpenPictures({"a.jpg", "b.jpg"});
  GiveKeywords("a.jpg", {"cat", "dog"});
  GiveKeywords("b.jpg", {"cat"});
  CPropsDatabaseDlg* page = Page();
  // The keywords were added through the manager and not through the page, so the page has to read
  // its own copy of the list again before it is used.
  page->ReloadKeywordList();
  CKeywordRichEditCtrl* field = page->KeywordField();
  SelectAndWait({"a.jpg", "b.jpg"}, [&] { return field->GetPlainText() == "cat, dog"; });
  // Two keywords and a separator make two runs, because the separator shares the upright format of
  // "cat". Only "dog", which one of the two items lacks, is set in italics.
  const std::vector<RichSegment> runs = field->GetRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "cat, ");
  EXPECT_FALSE(runs[0].italic);
  EXPECT_EQ(runs[1].text, "dog");
  EXPECT_TRUE(runs[1].italic);
  // cat deleted, bird typed (a keyword the catalog does not have yet).
  field->setFocus();
  QTextCursor cursor = field->textCursor();
  // Positions 0 to 5 cover "cat, ": three letters, the comma and the blank. Deleting them leaves
  // "dog" in italics, and the typing then goes on at the end.
  cursor.setPosition(0);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  field->setTextCursor(cursor);
  QTest::keyClick(field, Qt::Key_Delete);
  field->moveCursor(QTextCursor::End);
  QTest::keyClicks(field, ", bird");
  ASSERT_EQ(field->GetPlainText(), "dog, bird");
  LeaveField();
  EXPECT_EQ(CatalogKeywords(Item("a.jpg")), (std::vector<std::string>{"bird", "dog"}));
  // b.jpg loses "cat" and gains "bird" but not "dog", although "dog" stood in the text that was
  // committed. An italic keyword stays with the items that had it and is not spread to the others.
  EXPECT_EQ(CatalogKeywords(Item("b.jpg")), std::vector<std::string>{"bird"});
  std::vector<std::string> list;
  ASSERT_TRUE(Manager()->GetKeywordList(list));
  EXPECT_NE(std::find(list.begin(), list.end(), "bird"), list.end());
}

TEST_F(CatalogPageTest, KeywordWithABlankSurvivesACommitOfTheField) {
  OpenPictures({"a.jpg"});
  AddKeyword("New York");
  GiveKeywords("a.jpg", {"New York"});
  CPropsDatabaseDlg* page = Page();
  // Splitting the field's text keeps a keyword with a blank whole only if the list contains it.
  // Without "New York" in the page's list the commit would yield "New" and "York".
  page->ReloadKeywordList();
  CKeywordRichEditCtrl* field = page->KeywordField();
  SelectAndWait({"a.jpg"}, [&] { return field->GetPlainText() == "New York"; });
  field->setFocus();
  field->moveCursor(QTextCursor::End);
  // A semicolon separates keywords just as a comma does; the field itself writes commas.
  QTest::keyClicks(field, "; harbour");
  LeaveField();
  EXPECT_EQ(CatalogKeywords(Item("a.jpg")), (std::vector<std::string>{"New York", "harbour"}));
  std::vector<std::string> list;
  ASSERT_TRUE(Manager()->GetKeywordList(list));
  EXPECT_EQ(std::count(list.begin(), list.end(), "New"), 0);
  EXPECT_EQ(std::count(list.begin(), list.end(), "York"), 0);
}

TEST_F(CatalogPageTest, KeywordsTypedAndEndedByEnterReachTheCatalogAndItsList) {
  OpenPictures({"a.jpg"});
  CPropsDatabaseDlg* page = Page();
  CKeywordRichEditCtrl* field = page->KeywordField();
  SelectAndWait({"a.jpg"}, [&] { return field->GetPlainText().empty(); });
  ASSERT_TRUE(picora::test::ActivateWindowOf(field));
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(field, "harbour, boats");
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  // Enter ends the edit: the field gives up the focus and writes what was typed.
  EXPECT_FALSE(field->hasFocus());
  EXPECT_EQ(CatalogKeywords(Item("a.jpg")), (std::vector<std::string>{"boats", "harbour"}));
  std::vector<std::string> list;
  ASSERT_TRUE(Manager()->GetKeywordList(list));
  for (const char* keyword : {"boats", "harbour"})
    EXPECT_NE(std::find(list.begin(), list.end(), keyword), list.end()) << keyword;
}

TEST(CatalogPageSplit, KeepsListedKeywordsWithSeparatorsWhole) {
  std::vector<catalog::CDBLookupListItemRec> list(2);
  list[0].value = "New York";
  list[1].value = "York";
  // A listed keyword is kept only where it ends at a word boundary: "New York" stays whole, while
  // in "New Yorker" it would end inside a word, so the blank splits. Commas, semicolons and blanks
  // all separate, and runs of them give no empty entries: "a;b,,c  d" yields four keywords.
  const struct {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"New York, York", {"New York", "York"}},
      {"New Yorker", {"New", "Yorker"}},
      {"a;b,,c  d", {"a", "b", "c", "d"}},
      {"Old New York", {"Old", "New York"}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CPropsDatabaseDlg::SplitKeywords(c.text, list), c.expected) << c.text;
}

TEST_F(CatalogPageTest, CtrlKFocusesTheKeywordFieldWithTheCaretAtTheEnd) {
  OpenPictures({"a.jpg"});
  GiveKeywords("a.jpg", {"cat", "dog"});
  CPropsDatabaseDlg* page = Page();
  SelectAndWait({"a.jpg"}, [&] { return page->KeywordField()->GetPlainText() == "cat, dog"; });
  // The command is sent straight to the window, so this covers what the command does and not the
  // mapping of the key to it.
  browser->SendMessage(ui::WM_COMMAND, 2436, 0);
  QApplication::processEvents();
  EXPECT_TRUE(page->KeywordField()->hasFocus());
  // "cat, dog" has eight characters, so position 8 is just behind the last one.
  EXPECT_EQ(page->KeywordField()->textCursor().position(), 8);
}

TEST_F(CatalogPageTest, PageDownInAFieldMovesToTheNextImage) {
  OpenPictures({"a.jpg", "b.jpg"});
  CPropsDatabaseDlg* page = Page();
  Select({"a.jpg"});
  browser->SetFocusItem(Item("a.jpg"));
  auto* list = browser->GetFileListController()->GetList();
  // A search from -1 starts before the first row and returns the focused one, or -1 if there is
  // none. The position is kept because the key should move it by exactly one.
  const int before = list->GetNextItem(-1, ui::LVNI_FOCUSED);
  ASSERT_GE(before, 0);
  page->CaptionField()->setFocus();
  // The key goes to the edit field, not to the list, so the list can move only if the page passes
  // the key on.
  QTest::keyClick(page->CaptionField(), Qt::Key_PageDown);
  ASSERT_TRUE(PumpUntil([&] { return list->GetNextItem(-1, ui::LVNI_FOCUSED) == before + 1; }));
  EXPECT_EQ(Items()[std::size_t(before + 1)]->GetName(), "b.jpg");
}

TEST_F(CatalogPageTest, CategoryFieldListsPartialCategoriesInItalics) {
  OpenPictures({"a.jpg", "b.jpg"});
  CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* top = CCategoryTree::GetFirstChild(tree->GetRootNode());
  ASSERT_NE(top, nullptr);
  CCategoryTreeNode* all = tree->CreateNode(top, "Coast", 0);
  CCategoryTreeNode* some = tree->CreateNode(top, "Boats", 0);
  ASSERT_TRUE(all && some);
  // "Coast" is on both items and should show upright; "Boats" is on one of the two and should show
  // in italics.
  ASSERT_TRUE(tree->AddItemsToCategory(all, {Item("a.jpg"), Item("b.jpg")}));
  ASSERT_TRUE(tree->AddItemsToCategory(some, {Item("a.jpg")}));
  CPropsDatabaseDlg* page = Page();
  SelectAndWait({"a.jpg", "b.jpg"}, [&] {
    return page->CategoryField()->GetWindowText().find("Boats") != std::string::npos;
  });
  // Both start as false, so a name that does not appear in the field fails the test just as a
  // wrong format does.
  bool boatsItalic = false, coastUpright = false;
  for (QTextBlock b = page->CategoryField()->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      // A fragment is a stretch of text with one character format, which is why the italics can be
      // read name by name.
      const QTextFragment f = it.fragment();
      if (f.text().contains("Boats")) boatsItalic = f.charFormat().fontItalic();
      if (f.text().contains("Coast")) coastUpright = !f.charFormat().fontItalic();
    }
  EXPECT_TRUE(boatsItalic);
  EXPECT_TRUE(coastUpright);
}

// ---------------------------------------------------------------- the worker

// Receives the worker's posts as the page does.
class Recorder : public ui::Wnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The range check relies on the messages from WM_PROPS_CAPTION to WM_PROPS_CATEGORIES being
    // numbered without foreign ones between them.
    if (msg >= WM_PROPS_CAPTION && msg <= WM_PROPS_CATEGORIES) {
      // The message carries only a key in wParam. Take hands over the payload together with its
      // ownership; a post that yields no payload is not recorded, so `got` counts delivered
      // results.
      if (std::unique_ptr<PropsResult> payload = worker->Take(wParam))
        got.push_back({msg, std::move(payload)});
      return 0;
    }
    return ui::Wnd::WindowProc(msg, wParam, lParam);
  }
  template <class T>
  const T* Result(UINT msg, int nth = 0) const {
    // nth counts from 0 and goes down only on a matching message, because the kind is tested
    // first. The result is null when there are too few matches or the payload is of another type,
    // and it still belongs to `got`.
    for (const auto& [m, payload] : got)
      if (m == msg && nth-- == 0) return dynamic_cast<const T*>(payload.get());
    return nullptr;
  }
  int Count(UINT msg) const {
    return int(
        std::count_if(got.begin(), got.end(), [msg](const auto& g) { return g.first == msg; }));
  }
  // Not owned. It has to be set before the worker starts, since WindowProc uses it for the first
  // post that arrives.
  CPropsDatabaseRequestManager* worker = nullptr;
  std::vector<std::pair<UINT, std::unique_ptr<PropsResult>>> got;
};

TEST_F(CatalogPageTest, WorkerReducesEachFieldToOneValue) {
  OpenPictures({"a.jpg", "b.jpg"});
  Item("a.jpg")->SetRating(3, 1);
  Item("b.jpg")->SetRating(5, 1);
  Item("a.jpg")->SetNotes("Low tide", 1);
  Item("b.jpg")->SetNotes("low TIDE", 1);
  GiveKeywords("a.jpg", {"b", "a"});
  GiveKeywords("b.jpg", {"a"});
  CPropsDatabaseRequestManager worker(hub.get());
  Recorder recorder;
  recorder.worker = &worker;
  ASSERT_TRUE(worker.Start(recorder.GetSafeHwnd()));
  ASSERT_TRUE(
      worker.Submit(std::make_unique<CDirRefTable>(CDirRefTable{Item("a.jpg"), Item("b.jpg")})));
  // One request gives seven posts, one for each field, in the fixed order checked below.
  ASSERT_TRUE(PumpUntil([&] { return recorder.got.size() == 7; }));
  std::vector<UINT> order;
  for (const auto& g : recorder.got) order.push_back(g.first);
  EXPECT_EQ(order,
            (std::vector<UINT>{WM_PROPS_CAPTION, WM_PROPS_DATE, WM_PROPS_AUTHOR, WM_PROPS_RATING,
                               WM_PROPS_NOTES, WM_PROPS_KEYWORDS, WM_PROPS_CATEGORIES}));
  const auto* rating = recorder.Result<PropsRatingResult>(WM_PROPS_RATING);
  EXPECT_EQ(rating->rating, 0);
  EXPECT_EQ(rating->mixed, 1);
  const auto* notes = recorder.Result<PropsTextResult>(WM_PROPS_NOTES);
  EXPECT_EQ(notes->text, "Low tide");
  EXPECT_EQ(notes->mixed, 0);
  const auto* keywords = recorder.Result<PropsKeywordsResult>(WM_PROPS_KEYWORDS);
  // "a" comes first and upright because both items have it, although a.jpg was given "b" before
  // it. "b" is on one item and is wrapped in the italic switches.
  EXPECT_EQ(keywords->richText, "{\\rtf1 a, \\i b\\i0 }");
  EXPECT_EQ(keywords->occurrences, (std::map<std::string, int>{{"a", 2}, {"b", 1}}));
  // Stopped while the recorder still exists: locals are destroyed in reverse order, so its window
  // would otherwise go before the worker does.
  EXPECT_TRUE(worker.Stop());
}

TEST_F(CatalogPageTest, RequestReplacedDuringTheCaptionPostsNothingForIt) {
  OpenPictures({"a.jpg", "b.jpg", "c.jpg"});
  Item("a.jpg")->SetCaption("first", 1);
  Item("b.jpg")->SetCaption("first", 1);
  Item("c.jpg")->SetCaption("second", 1);
  CPropsDatabaseRequestManager worker(hub.get());
  Recorder recorder;
  recorder.worker = &worker;
  std::atomic<bool> replaced{false};
  // Looked up beforehand because the hook runs on the worker's thread, and Item walks the window's
  // item list.
  DirEntryRefCountPtr c = Item("c.jpg");
  // Caption and held caption: the items hold them in memory already.
  worker.SetItemHook([&](int field, std::size_t index) {
    // Field 0 is the caption and index 1 the second item, so the new request arrives after the
    // first caption has been read and before the result is posted. The exchange makes sure it is
    // submitted once.
    if (field == 0 && index == 1 && !replaced.exchange(true))
      worker.Submit(std::make_unique<CDirRefTable>(CDirRefTable{c}));
  });
  ASSERT_TRUE(worker.Start(recorder.GetSafeHwnd()));
  worker.Submit(std::make_unique<CDirRefTable>(CDirRefTable{Item("a.jpg"), Item("b.jpg")}));
  ASSERT_TRUE(PumpUntil([&] { return recorder.got.size() == 7; }));
  // Seven posts are what one request yields. The extra 100 ms would bring in late posts of the
  // replaced request, which the next line would then count.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(recorder.got.size(), 7u);
  ASSERT_EQ(recorder.Count(WM_PROPS_CAPTION), 1);
  EXPECT_EQ(recorder.Result<PropsTextResult>(WM_PROPS_CAPTION)->text, "second");
  worker.Stop();
}

TEST_F(CatalogPageTest, StopEndsALongGatherWithoutKillingIt) {
  OpenPictures({"a.jpg"});
  // One item repeated 5000 times makes a long gather without 5000 files; at 2 ms for each one, a
  // single field takes 10 s.
  CDirRefTable many(5000, Item("a.jpg"));
  auto worker = std::make_unique<CPropsDatabaseRequestManager>(hub.get());
  auto recorder = std::make_unique<Recorder>();
  recorder->worker = worker.get();
  std::atomic<std::size_t> seen{0};
  worker->SetItemHook([&](int, std::size_t) {
    ++seen;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  ASSERT_TRUE(worker->Start(recorder->GetSafeHwnd()));
  worker->Submit(std::make_unique<CDirRefTable>(many));
  // More than 100 items seen means that Stop meets the worker in the middle of its gather and not
  // before it has begun.
  ASSERT_TRUE(PumpUntil([&] { return seen > 100; }));
  EXPECT_TRUE(worker->Stop());
  // The gather (10 s of items) ended where it was: the stop did not wait for its end.
  EXPECT_LT(seen.load(), many.size());
  EXPECT_FALSE(worker->IsRunning());
  EXPECT_FALSE(worker->Submit(std::make_unique<CDirRefTable>(many)));
  // The page goes; nothing more arrives for it.
  worker.reset();
  // The recorder holds a plain pointer to the worker, which is already gone here. No events run
  // between the two resets, so WindowProc cannot use it.
  recorder.reset();
  QApplication::processEvents();
}

TEST_F(CatalogPageTest, PageDestroyedWhileTheWorkerIsHeldUpLosesOnlyThePosts) {
  OpenPictures({"a.jpg"});
  auto worker = std::make_unique<CPropsDatabaseRequestManager>(hub.get());
  auto recorder = std::make_unique<Recorder>();
  recorder->worker = worker.get();
  // `entered` tells the test that the worker is inside the hook, and `release` keeps it there
  // until both the worker object and the window are gone.
  std::latch entered(1), release(1);
  std::atomic<bool> once{false};
  // A catalog read that takes longer than Stop waits.
  worker->SetItemHook([&](int, std::size_t) {
    if (!once.exchange(true)) {
      entered.count_down();
      release.wait();
    }
  });
  // The weak pointer is the test's only way to see the end of the thread once the worker object
  // has been destroyed, and it does not itself keep the shared state alive.
  std::weak_ptr<CPropsDatabaseRequestManager::Shared> shared = worker->GetShared();
  ASSERT_TRUE(worker->Start(recorder->GetSafeHwnd()));
  worker->Submit(std::make_unique<CDirRefTable>(CDirRefTable{Item("a.jpg")}));
  entered.wait();
  EXPECT_FALSE(worker->Stop());  // still held up: not killed, left to end by itself
  worker.reset();
  recorder.reset();
  release.count_down();
  // The state expires when its last holder lets go of it. The wait also keeps the latches, which
  // the hook uses by reference, alive until then.
  ASSERT_TRUE(PumpUntil([&] { return shared.expired(); }));
}

// ---------------------------------------------------------------- the rich-text form

TEST(CatalogPageRtf, SegmentsRoundTripAndHostileInputStaysText) {
  // Braces and the backslash have a meaning in the rich-text form, so they are written with a
  // backslash in front and must come back as plain characters.
  const std::vector<RichSegment> runs = {{"a{b}", false}, {", ", false}, {"c\\d", true}};
  const std::string rtf = MakeSegmentRtf(runs);
  EXPECT_EQ(rtf, "{\\rtf1 a\\{b\\}, \\i c\\\\d\\i0 }");
  const std::vector<RichSegment> back = ParseSegmentRtf(rtf);
  // Three segments go in and two come out: neighbouring segments of the same format are read back
  // as one, here "a{b}" and ", ".
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].text, "a{b}, ");
  EXPECT_EQ(back[1].text, "c\\d");
  EXPECT_TRUE(back[1].italic);
  // Cut-off escapes, groups that are never closed and a number too large for an int must neither
  // hang the parser nor blow up the text; what exactly they yield is left open.
  for (const char* hostile : {"{\\rtf1 \\", "{\\rtf1 \\i", "{\\rtf1 {{{{",
                              "{\\rtf1 \\i99999999999999999 x}", "plain {text}", ""})
    for (const RichSegment& run : ParseSegmentRtf(hostile)) EXPECT_LT(run.text.size(), 32u);
  // Without the rich-text header the input is taken as it stands, braces included.
  EXPECT_EQ(ParseSegmentRtf("plain {text}").at(0).text, "plain {text}");
}

// ---------------------------------------------------------------- completion

class KeywordFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    field.show();
    field.activateWindow();
    field.setFocus();
  }
  void SetList(std::initializer_list<const char*> texts) {
    list.clear();
    for (const char* text : texts) {
      catalog::CDBLookupListItemRec entry;
      entry.id = std::int64_t(list.size()) + 1;
      entry.value = text;
      list.push_back(entry);
    }
    // The field is handed the address of the fixture's list, so the list is a member and not a
    // local of this function.
    field.SetKeywordList(&list);
  }
  std::string Selected() const { return field.textCursor().selectedText().toStdString(); }
  CKeywordRichEditCtrl field;
  std::vector<catalog::CDBLookupListItemRec> list;
};

TEST_F(KeywordFieldTest, CompletesTheTypedWordFromTheList) {
  SetList({"sunset", "sun"});
  // The steps build on each other in one field. "sunset" comes first in the list and wins even
  // when "sun" has been typed in full; the added letters are selected, so the next key replaces
  // them. "suno" matches nothing and stays as typed.
  const struct {
    const char* key;
    const char* text;
    const char* selected;
  } steps[] = {
      {"s", "sunset", "unset"}, {"u", "sunset", "nset"}, {"n", "sunset", "set"}, {"o", "suno", ""}};
  for (const auto& step : steps) {
    QTest::keyClicks(&field, step.key);
    EXPECT_EQ(field.GetPlainText(), step.text) << step.key;
    EXPECT_EQ(Selected(), step.selected) << step.key;
  }
}

TEST_F(KeywordFieldTest, NothingAfterASeparatorOrAfterBackspace) {
  SetList({"cat", "sunset"});
  QTest::keyClicks(&field, "cat, ");
  EXPECT_EQ(field.GetPlainText(), "cat, ");
  QTest::keyClicks(&field, "s");
  EXPECT_EQ(field.GetPlainText(), "cat, sunset");
  // Backspace deletes the selected rest "unset" and must not complete again, or the suggestion
  // could never be removed. The second one takes the "s" as well, and typing it again completes as
  // before.
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(field.GetPlainText(), "cat, s");
  QTest::keyClick(&field, Qt::Key_Backspace);
  QTest::keyClicks(&field, "s");
  EXPECT_EQ(field.GetPlainText(), "cat, sunset");
}

TEST_F(KeywordFieldTest, CompletionKeepsPartialKeywordsInItalics) {
  SetList({"dog", "cat"});
  const std::vector<std::string> partial = {"dog"};
  field.SetPartialKeywords(1, &partial);
  field.SetRichText("cat, ");
  field.moveCursor(QTextCursor::End);
  QTest::keyClicks(&field, "d");
  EXPECT_EQ(field.GetPlainText(), "cat, dog");
  EXPECT_EQ(Selected(), "og");
  const std::vector<RichSegment> runs = field.GetRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].text, "dog");
  // The typed "d" turns italic together with the completed "og", because the whole keyword is one
  // that only some of the items have.
  EXPECT_TRUE(runs[1].italic);
  EXPECT_FALSE(runs[0].italic);
}

// ---------------------------------------------------------------- keyword dialogs

// The real catalog's keyword calls, with adds of one text refused.
class RefusingCatalog : public KeywordCatalog {
 public:
  RefusingCatalog(DataManager* hub, std::string refused)
      : real_(MakeKeywordCatalog(hub)), refused_(std::move(refused)) {}
  bool GetKeywords(std::vector<catalog::CDBLookupListItemRec>& out) override {
    return real_->GetKeywords(out);
  }
  bool Add(const std::string& text, std::int64_t& id) override {
    // The comparison comes first, so the refused text never reaches the real catalog and `id` is
    // left unchanged.
    return text != refused_ && real_->Add(text, id);
  }
  bool Delete(std::int64_t id) override { return real_->Delete(id); }
  bool Rename(std::int64_t id, const std::string& text) override { return real_->Rename(id, text); }

 private:
  std::unique_ptr<KeywordCatalog> real_;
  std::string refused_;
};

class KeywordDialogTest : public CatalogPageTest {
 protected:
  std::vector<std::string> List() {
    std::vector<std::string> out;
    Manager()->GetKeywordList(out);
    std::sort(out.begin(), out.end());
    return out;
  }
  static QListWidgetItem* Row(QListWidget* list, const char* text) {
    // The match is exact and respects case; value(0) gives null when there is no such row. Callers
    // that use the row directly need it to exist.
    return list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).value(0);
  }
  void TypeAndAdd(CMasterKeywordPickerDialog* d, const char* text) {
    d->GetNewKeywordEdit()->setText(text);
    d->OnAdd();
  }
};

TEST_F(KeywordDialogTest, MasterListRefusesSeparatorsInAddsAndRenames) {
  AddKeyword("Paris");
  CMasterKeywordPickerDialog dialog(hub.get(), nullptr);
  picora::test::DialogScript script;
  // The steps are set up before DoModal, which does not return until the dialog ends; they run
  // inside its event loop and have to end it themselves.
  script.Then([&](QWidget*) {
    TypeAndAdd(&dialog, "a b");
    TypeAndAdd(&dialog, "PARIS");
    EXPECT_FALSE(dialog.OnEndLabelEdit(Row(dialog.GetList(), "Paris"), "New York"));
    EXPECT_EQ(Row(dialog.GetList(), "New York"), nullptr);
    EXPECT_TRUE(dialog.OnEndLabelEdit(Row(dialog.GetList(), "Paris"), "Lyon"));
    dialog.EndDialog(ui::IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  // One text for each refusal in order: "a b" contains a separator, "PARIS" equals "Paris" apart
  // from case, and the rename to "New York" contains a separator again.
  EXPECT_EQ(asked, (std::vector<std::string>{Text(1536), Text(1086), Text(1536)}));
  EXPECT_EQ(List(), std::vector<std::string>{"Paris"});  // cancel applies nothing
}

TEST_F(KeywordDialogTest, FailedAddStopsTheLogAndOnlyAppliedStepsCount) {
  AddKeyword("Paris");
  CMasterKeywordPickerDialog dialog(hub.get(), nullptr);
  dialog.SetCatalog(std::make_unique<RefusingCatalog>(hub.get(), "bad"));
  picora::test::DialogScript script;
  script.Then([&](QWidget*) {
    TypeAndAdd(&dialog, "good");
    TypeAndAdd(&dialog, "bad");
    // Renaming "bad" succeeds here because the dialog only notes its steps; the catalog does not
    // see them until OnOK.
    ASSERT_TRUE(dialog.OnEndLabelEdit(Row(dialog.GetList(), "bad"), "worse"));
    ASSERT_TRUE(dialog.OnEndLabelEdit(Row(dialog.GetList(), "Paris"), "Lyon"));
    dialog.OnOK();
  });
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  // The log holds four steps: add "good", add "bad", rename "bad", rename "Paris". The second is
  // refused and the rest are not tried, so one is applied, "Paris" keeps its name and the changed
  // flag stays 0.
  EXPECT_EQ(dialog.GetAppliedCount(), 1u);
  EXPECT_EQ(dialog.GetChanged(), 0);
  EXPECT_EQ(asked, std::vector<std::string>{Text(27700)});
  EXPECT_EQ(List(), (std::vector<std::string>{"Paris", "good"}));
}

TEST_F(KeywordDialogTest, AddThenRemoveIsAppliedInOrderAndSetsChanged) {
  AddKeyword("Paris");
  CMasterKeywordPickerDialog dialog(hub.get(), nullptr);
  picora::test::DialogScript script;
  script.Then([&](QWidget*) {
    TypeAndAdd(&dialog, "temp");
    // OnRemove works on the selected rows, so the selection is cleared first to leave "temp" as
    // the only one.
    dialog.GetList()->clearSelection();
    Row(dialog.GetList(), "temp")->setSelected(true);
    dialog.OnRemove();
    dialog.OnOK();
  });
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_EQ(dialog.GetChanged(), 1);
  // The add and the removal both go to the catalog; they are not cancelled against each other, so
  // the changed flag is set although the list ends as it began.
  EXPECT_EQ(dialog.GetAppliedCount(), 2u);
  EXPECT_EQ(List(), std::vector<std::string>{"Paris"});
}

// A catalog of fixed entries, ids past 32 bits among them.
class FixedCatalog : public KeywordCatalog {
 public:
  explicit FixedCatalog(std::vector<catalog::CDBLookupListItemRec> entries)
      : entries_(std::move(entries)) {}
  bool GetKeywords(std::vector<catalog::CDBLookupListItemRec>& out) override {
    out = entries_;
    return true;
  }
  // The catalog can only be read: each edit reports failure, and the picker test below needs none.
  bool Add(const std::string&, std::int64_t&) override { return false; }
  bool Delete(std::int64_t) override { return false; }
  bool Rename(std::int64_t, const std::string&) override { return false; }

 private:
  std::vector<catalog::CDBLookupListItemRec> entries_;
};

TEST_F(KeywordDialogTest, KeywordIdsPast32BitsRoundTripThePicker) {
  OpenPictures({"a.jpg"});
  // This is 4294967303. Cut to 32 bits it becomes 7, the id of "sea", so an id narrowed anywhere
  // on the way would turn "sky" into "sea".
  constexpr std::int64_t kBig = (std::int64_t(1) << 32) + 7;
  std::vector<catalog::CDBLookupListItemRec> entries(2);
  entries[0].id = kBig;
  entries[0].value = "sky";
  entries[1].id = 7;  // the big id's low half
  entries[1].value = "sea";
  CKeywordPickerDialog picker(hub.get(), {Item("a.jpg")}, 22, 2, nullptr);
  picker.SetCatalog(std::make_unique<FixedCatalog>(entries));
  picora::test::DialogScript script;
  script.Then([&](QWidget*) {
    Row(picker.GetAvailableList(), "sky")->setSelected(true);
    picker.OnAssign();
    picker.EndDialog(ui::IDCANCEL);
  });
  picker.DoModal();
  // The table is read after the dialog was cancelled: it keeps what was assigned, although nothing
  // was written to the catalog.
  const std::vector<AssignedKeyword> table = picker.AssignedTable();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].id, kBig);
  const auto list = KeywordListFor(table, entries, nullptr);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, "sky");
  EXPECT_EQ(list[0].id, kBig);
}

TEST_F(KeywordDialogTest, PickerKeepsPartialKeywordsOnTheirItems) {
  OpenPictures({"a.jpg", "b.jpg"});
  GiveKeywords("a.jpg", {"cat", "dog"});
  GiveKeywords("b.jpg", {"cat"});
  AddKeyword("bird");
  CKeywordPickerDialog picker(hub.get(), {Item("a.jpg"), Item("b.jpg")}, 22, 2, nullptr);
  picora::test::DialogScript script;
  script.Then([&](QWidget*) {
    QListWidget* assigned = picker.GetAssignedList();
    EXPECT_EQ(Row(assigned, "dog")->data(CKeywordPickerDialog::kPartialRole).toInt(), 1);
    EXPECT_EQ(Row(assigned, "cat")->data(CKeywordPickerDialog::kPartialRole).toInt(), 0);
    Row(assigned, "cat")->setSelected(true);
    picker.OnRemove();
    // Both selections are cleared so that the assign step takes "bird" alone.
    assigned->clearSelection();
    picker.GetAvailableList()->clearSelection();
    Row(picker.GetAvailableList(), "bird")->setSelected(true);
    picker.OnAssign();
    picker.OnOK();
  });
  EXPECT_EQ(picker.DoModal(), ui::IDOK);
  EXPECT_EQ(CatalogKeywords(Item("a.jpg")), (std::vector<std::string>{"bird", "dog"}));
  // The same rule as in the keyword field: the partial "dog" stays on a.jpg, while "cat" goes from
  // both items and "bird" comes to both.
  EXPECT_EQ(CatalogKeywords(Item("b.jpg")), std::vector<std::string>{"bird"});
}

}  // namespace
}  // namespace properties_test
