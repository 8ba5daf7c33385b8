// The file page in the running window: the numbers of files and folders, the folder-size walk
// that counts a sparse 5 GB file and ends over a symbolic-link loop, the common folder, the
// read-only flag changed on disk for every item with one click, and the boxes of a disc.
#include "properties/file_page.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <fstream>

#include "foundation/util/format_helpers.h"
#include "properties/no_selection_page.h"
#include "properties_pane_fixture.h"

namespace properties_test {
namespace {

bool Writable(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR);
}

class FilePageTest : public PropertiesPaneFixture {
 protected:
  void TearDown() override {
    CPropsFileDlg::SetDiscTestForTests(nullptr);
    PropertiesPaneFixture::TearDown();
  }
  CPropsFileDlg* Page() const { return FindPage<CPropsFileDlg>(); }
  std::string Field(UINT id) const { return FieldText(Page(), id); }
};

TEST_F(FilePageTest, TheWalkCountsASparseGiantAndEndsOverALinkLoop) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) MakeImage(name);
  fs::create_directory(root / "big");
  Shell("truncate -s 5G '" + (root / "big" / "sparse.bin").string() + "'");
  // A hard link to the same 5 GB counts once.
  fs::create_hard_link(root / "big" / "sparse.bin", root / "big" / "again.bin");
  fs::create_directory(root / "loop");
  fs::create_directory_symlink(root, root / "loop" / "up");
  Open(5);
  Select({"a.jpg", "b.jpg", "c.jpg", "big", "loop"});
  EXPECT_EQ(Field(CPropsFileDlg::kNameId), "3 個檔案，2 個資料夾");
  EXPECT_EQ(Field(CPropsFileDlg::kLocationId), "全部在" + root.string());
  // The walk starts a second after the selection settles and ends: the total is the three
  // pictures and the 5 GB file once, nothing through the link.
  std::int64_t pictures = 0;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) pictures += fs::file_size(root / name);
  const std::string expected = foundation::FormatFileSize(pictures + (std::int64_t(5) << 30));
  ASSERT_TRUE(PumpUntil([&] { return Field(CPropsFileDlg::kSizeId) == expected; }, 10000))
      << Field(CPropsFileDlg::kSizeId) << " != " << expected;
  EXPECT_TRUE(PumpUntil([&] { return Page()->RunningWalks() == 0; }));
}

TEST_F(FilePageTest, OneItemShowsItsFolderTypeAndDatesAndItsDateCopies) {
  MakeImage("a.jpg");
  fs::create_directory(root / "sub");
  MakeImage("sub/x.jpg");
  Open(2);
  Select({"a.jpg"});
  EXPECT_EQ(Field(CPropsFileDlg::kNameId), "a.jpg");
  EXPECT_EQ(Field(CPropsFileDlg::kLocationId), root.string());
  EXPECT_FALSE(Field(CPropsFileDlg::kTypeId).empty());
  CDBDateEdit* modified = Page()->GetDateEdit(CPropsFileDlg::kModifiedId);
  ASSERT_NE(modified->text().toStdString(), "---");
  // Ctrl+C in the date puts both the program's date and the text on the clipboard.
  QApplication::clipboard()->clear();
  modified->setFocus();
  QTest::keyClick(modified, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasText());
  bool privateFormat = false;
  for (const QString& format : data->formats())
    if (format.contains("PicoraSYSTEMTIME", Qt::CaseInsensitive))
      privateFormat = data->data(format).size() == 16;
  EXPECT_TRUE(privateFormat) << data->formats().join(",").toStdString();
  // Several items: no dates, the type of all of them.
  Select({"a.jpg", "sub"});
  EXPECT_EQ(modified->text().toStdString(), "---");
  EXPECT_EQ(Field(CPropsFileDlg::kNameId), "1 個檔案，1 個資料夾");
  EXPECT_EQ(Field(CPropsFileDlg::kTypeId), "多重類型");
  // The location link browses the folder holding the first item.
  Page()->OnLocationClicked();
  EXPECT_TRUE(PumpUntil([&] { return Items().size() == 2; }));
}

TEST_F(FilePageTest, OneClickClearsReadOnlyOnEveryItemAndASecondSetsIt) {
  MakeImage("a.jpg");
  MakeImage("b.jpg");
  fs::permissions(root / "a.jpg", fs::perms::owner_write, fs::perm_options::remove);
  Open(2);
  Select({"a.jpg", "b.jpg"});
  QCheckBox* box = Page()->GetReadOnlyBox();
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(Page()->GetHiddenBox()->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(Writable(root / "a.jpg"));
  EXPECT_TRUE(Writable(root / "b.jpg"));
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(Writable(root / "a.jpg"));
  EXPECT_FALSE(Writable(root / "b.jpg"));
  EXPECT_EQ(box->checkState(), Qt::Checked);
  fs::permissions(root / "a.jpg", fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(root / "b.jpg", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FilePageTest, ItemsOnADiscCannotChangeTheirFlags) {
  MakeImage("a.jpg");
  CPropsFileDlg::SetDiscTestForTests([](const std::string&) { return true; });
  Open(1);
  Select({"a.jpg"});
  EXPECT_FALSE(Page()->GetReadOnlyBox()->isEnabled());
  EXPECT_FALSE(Page()->GetHiddenBox()->isEnabled());
}

TEST_F(FilePageTest, TheNoSelectionPageDescribesTheList) {
  fs::create_directory(root / "empty");
  MakeImage("a.jpg");
  MakeImage("b.jpg");
  Open(3);
  Select({});
  EXPECT_EQ(Bar()->GetTabStrip()->GetCount(), 1);
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabNoSelection);
  EXPECT_EQ(Title(), "內容");
  auto* page = FindPage<CPropsNoSel>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(FieldText(page, CPropsNoSel::kFoldersId), "1");
  EXPECT_EQ(FieldText(page, CPropsNoSel::kFilesId), "2");
  // One item has a catalog date: it is both the earliest and the latest. (Cataloguing dates
  // every picture: the other's date is taken away again.)
  FILETIME date = FILETIME::From(133000000000000000ull);
  for (const DirEntryRefCountPtr& item : Items()) {
    if (item->IsFolder()) continue;
    ASSERT_TRUE(PumpUntil([&] { return item->IsCatalogued(); }, 20000)) << item->GetName();
    if (item->GetName() == "b.jpg")
      ASSERT_TRUE(item->SetDatabaseTime(date));
    else
      ASSERT_TRUE(item->SetDatabaseTime(catalog::DBDateTime(), 1));
  }
  page->RefreshFromSelection();
  // The dates come from the page's worker.
  const std::string text = foundation::FormatFileTimeLocal(date, true, true);
  ASSERT_TRUE(PumpUntil([&] { return FieldText(page, CPropsNoSel::kFirstDateId) == text; }));
  EXPECT_EQ(FieldText(page, CPropsNoSel::kLastDateId), text);

  // An empty folder: both counts 0, no dates.
  browser->BrowsePath((root / "empty").string());
  ASSERT_TRUE(PumpUntil([&] { return FieldText(page, CPropsNoSel::kFilesId) == "0"; }, 10000));
  EXPECT_EQ(FieldText(page, CPropsNoSel::kFoldersId), "0");
  EXPECT_EQ(FieldText(page, CPropsNoSel::kLastDateId), "");
}

}  // namespace
}  // namespace properties_test
