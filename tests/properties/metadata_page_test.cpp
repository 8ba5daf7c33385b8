// The metadata pages in the running window over a real catalog: JPEGs whose tags exiftool
// wrote, shown under the tab "EXIF" and in the file tab's summary, and edited in place into
// the file and the catalog.
#include "properties/metadata_page.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "model/image_metadata_io.h"
#include "model/metadata_value.h"
#include "platform/registry.h"
#include "properties_pane_fixture.h"

namespace properties_test {
namespace {

using picora::CPropertyList;
using picora::CPropertyListItem;

constexpr const char* kOptionsKey = "Software\\PicoraTest\\PropertiesPane";
constexpr int kCameraGroup = 7;
constexpr int kImageGroup = 8;
constexpr int kArtist = 47;
constexpr int kDateTaken = 61;
constexpr int kExifWidth = 82;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A value read back from the catalog (reload mode), as text; empty when there is none.
std::string CatalogText(const DirEntryRefCountPtr& item, int group, int code) {
  MetadataValue value;
  std::string text;
  if (item->GetFieldValue(group, code, value, 2)) value.FormatExifValue(text);
  return text;
}

// Sets the process's time zone for one test and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Counts the window's "items changed" events.
class ChangeCounter : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event && event->code == kBrowserEventItemsChanged) ++changes;
    return 1;
  }
  std::atomic<int> changes{0};
};

class MetadataPageTest : public PropertiesPaneFixture {
 protected:
  void SetUp() override {
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
    PropertiesPaneFixture::SetUp();
  }
  void TearDown() override {
    if (browser) browser->RemoveObserver(&counter);
    PropertiesPaneFixture::TearDown();
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
  }
  // A JPEG with the tags exiftool writes from `tags` ("-Tag=value ...").
  void MakeTagged(const std::string& name, const std::string& tags) {
    MakeImage(name);
    Shell("exiftool -q -overwrite_original " + tags + " '" + (root / name).string() + "'");
  }
  void OpenOnExif(std::size_t count) {
    options.GetPropertiesOptions().Access()->defaultTab = kPropertyTabExif;
    Open(count);
    browser->AddObserver(&counter);
  }
  CPropsMetadataDlg* Page(int mode) const {
    const auto& pages = Bar()->GetPageSet().metadataPages;
    for (PropertyPage* page : pages)
      if (auto* found = dynamic_cast<CPropsMetadataDlg*>(page); found && found->GetMode() == mode)
        return found;
    return nullptr;
  }
  CPropertyList* Grid(int mode = CPropsMetadataDlg::kFullMode) const {
    return Page(mode)->GetGrid();
  }
  int RowOf(int code, int mode = CPropsMetadataDlg::kFullMode) const {
    CPropertyList* grid = Grid(mode);
    for (int i = 0; i < grid->GetRowCount(); ++i)
      if (!grid->GetRow(i)->IsHeader() && grid->GetRow(i)->fieldId == code) return i;
    return -1;
  }
  int HeaderOf(int group) const {
    CPropertyList* grid = Grid();
    for (int i = 0; i < grid->GetRowCount(); ++i)
      if (grid->GetRow(i)->IsHeader() && grid->GetRow(i)->fieldGroup == group) return i;
    return -1;
  }
  DirEntryRefCountPtr Item(const std::string& name) const {
    for (const DirEntryRefCountPtr& item : Items())
      if (item->GetName() == name) return item;
    return nullptr;
  }
  // Selects the file and waits until the window has catalogued it, so writes reach its row.
  void SelectCatalogued(const std::string& name) {
    ASSERT_TRUE(PumpUntil([&] { return Item(name)->IsCatalogued(); }, 20000));
    Select({name});
  }
  // Opens the editor of the row the way the user does: select it, then Enter.
  void StartEdit(int row, int mode = CPropsMetadataDlg::kFullMode) {
    CPropertyList* grid = Grid(mode);
    grid->setFocus();
    grid->SelectRow(row);
    QTest::keyClick(grid, Qt::Key_Return);
  }
  // The middle of a row's caption in the grid's client coordinates.
  QPoint ClientPointOf(int row) const {
    return Grid()->GetRow(row)->captionRect.center() -
           QPoint(0, Grid()->GetScrollPosition() * Grid()->GetRowHeight());
  }
  std::string ExifTool(const std::string& tag, const std::string& name) const {
    return Output("exiftool -s3 -" + tag + " '" + (root / name).string() + "'");
  }

  ChangeCounter counter;
};

TEST_F(MetadataPageTest, ExifTabGroupsFieldsUnderHeadersAndRemembersCollapsedGroups) {
  MakeTagged("camera.jpg",
             "-Make=Lumen -Model=L1 -ExposureTime=1/125 -FNumber=4 -ISO=200 "
             "'-DateTimeOriginal=2021:05:06 07:08:09' -Artist=Someone "
             "-GPSLatitude=25.03 -GPSLatitudeRef=N -GPSLongitude=121.56 -GPSLongitudeRef=E");
  OpenOnExif(1);
  Select({"camera.jpg"});
  ASSERT_EQ(Bar()->GetCurrentTab(), kPropertyTabExif);
  CPropertyList* grid = Grid();
  ASSERT_TRUE(Page(CPropsMetadataDlg::kFullMode)->isVisible());

  // Every header has rows under it; the tags written show in their groups.
  std::vector<int> groups;
  for (int i = 0; i < grid->GetRowCount(); ++i) {
    const CPropertyListItem* row = grid->GetRow(i);
    if (!row->IsHeader()) continue;
    groups.push_back(row->fieldGroup);
    const CPropertyListItem* next = grid->GetRow(i + 1);
    ASSERT_NE(next, nullptr) << row->caption;
    EXPECT_FALSE(next->IsHeader()) << row->caption << " has no rows";
  }
  EXPECT_NE(HeaderOf(kCameraGroup), -1);
  EXPECT_NE(HeaderOf(kImageGroup), -1);
  EXPECT_NE(HeaderOf(9), -1);  // GPS
  // The maker-note groups and the interoperability group hold nothing here: no header.
  for (int empty : {6, 13, 14, 15, 16, 17})
    EXPECT_EQ(std::count(groups.begin(), groups.end(), empty), 0) << empty;
  ASSERT_NE(RowOf(40), -1);
  EXPECT_EQ(grid->GetRow(RowOf(40))->GetValueText(), "L1");
  EXPECT_EQ(grid->GetRow(RowOf(kArtist))->GetValueText(), "Someone");
  EXPECT_EQ(grid->GetRow(RowOf(40))->parentHeader, grid->GetRow(HeaderOf(kCameraGroup)));

  // Collapsing the camera group hides its rows from the arrows.
  const int camera = HeaderOf(kCameraGroup);
  grid->setFocus();
  grid->SelectRow(camera);
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_TRUE(grid->GetRow(camera)->IsCollapsed());
  EXPECT_TRUE(grid->GetRow(RowOf(40))->IsHidden());
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_TRUE(grid->GetRow(grid->GetSelectedIndex())->IsHeader());
  EXPECT_EQ(grid->GetSelectedIndex(), HeaderOf(kImageGroup));
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(grid->GetSelectedIndex(), camera);
  QTest::keyClick(grid, Qt::Key_End);
  EXPECT_FALSE(grid->GetRow(grid->GetSelectedIndex())->IsHidden());
  EXPECT_EQ(grid->GetSelectedIndex(), grid->GetRowCount() - 1);
  int shown = 0;
  for (int i = 0; i < grid->GetRowCount(); ++i) shown += grid->GetRow(i)->IsHidden() ? 0 : 1;
  EXPECT_EQ(grid->GetVisibleLines(), shown);

  // The 96-byte table is stored at once and comes back in the next window.
  CloseWindow(browser);
  {
    app::COptions fresh{kOptionsKey};
    auto stored = fresh.GetPropertiesOptions().Access();
    bool cameraCollapsed = false;
    for (int i = 0; i < 12; ++i)
      if (stored->groupStates[2 * i] == kCameraGroup)
        cameraCollapsed = stored->groupStates[2 * i + 1];
    EXPECT_TRUE(cameraCollapsed);
  }
  Open(1);
  Select({"camera.jpg"});
  EXPECT_TRUE(Grid()->GetRow(HeaderOf(kCameraGroup))->IsCollapsed());
  EXPECT_FALSE(Grid()->GetRow(HeaderOf(kImageGroup))->IsCollapsed());
}

TEST_F(MetadataPageTest, EnterWritesTheFileAndTheCatalogAndEscapeWritesNothing) {
  MakeTagged("artist.jpg", "-Artist=Someone -Make=Lumen");
  OpenOnExif(1);
  SelectCatalogued("artist.jpg");
  const DirEntryRefCountPtr item = Item("artist.jpg");
  ASSERT_NE(RowOf(kArtist), -1);
  ASSERT_TRUE(Grid()->GetRow(RowOf(kArtist))->editable);

  // Esc: the file keeps every byte, the catalog its value.
  const std::string before = Bytes(root / "artist.jpg");
  StartEdit(RowOf(kArtist));
  ASSERT_TRUE(Grid()->IsEditing());
  QTest::keyClicks(Grid()->GetTextEditor(), "Zed");
  QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Escape);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(Bytes(root / "artist.jpg"), before);
  EXPECT_EQ(CatalogText(item, kImageGroup, kArtist), "Someone");
  EXPECT_EQ(counter.changes, 0);

  // Enter: exiftool reads the new artist, the catalog holds it, the window heard of it.
  StartEdit(RowOf(kArtist));
  Grid()->GetTextEditor()->selectAll();
  QTest::keyClicks(Grid()->GetTextEditor(), "Lin");
  QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Return);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ExifTool("Artist", "artist.jpg"), "Lin");
  EXPECT_EQ(ExifTool("Make", "artist.jpg"), "Lumen");
  EXPECT_EQ(CatalogText(item, kImageGroup, kArtist), "Lin");
  EXPECT_TRUE(PumpUntil([&] { return counter.changes > 0; }));
  ASSERT_TRUE(PumpUntil([&] {
    const int row = RowOf(kArtist);
    return row >= 0 && Grid()->GetRow(row)->GetValueText() == "Lin";
  }));
}

TEST_F(MetadataPageTest, LeavingAnEditorUnchangedOrEmptiedWritesNothing) {
  MakeTagged("plain.jpg", "-Make=Lumen -ExifImageWidth=64");
  OpenOnExif(1);
  SelectCatalogued("plain.jpg");
  const DirEntryRefCountPtr item = Item("plain.jpg");
  const std::string before = Bytes(root / "plain.jpg");
  const std::string catalogDate = CatalogText(item, kImageGroup, kDateTaken);

  // The date taken is shown even without a value; clicking into it and away writes nothing.
  const int date = RowOf(kDateTaken);
  ASSERT_NE(date, -1);
  CPropertyListItem* dateRow = Grid()->GetRow(date);
  ASSERT_EQ(dateRow->GetEditorKind(), 1);
  ASSERT_TRUE(dateRow->editable);
  EXPECT_EQ(dateRow->GetValueText(), "");
  StartEdit(date);
  ASSERT_FALSE(Grid()->GetDateEditor()->isHidden());
  EXPECT_FALSE(Grid()->GetDateEditor()->noneBox()->isChecked());
  ASSERT_NE(RowOf(39), -1);
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, ClientPointOf(RowOf(39)));
  EXPECT_EQ(Grid()->GetSelectedIndex(), RowOf(39));
  EXPECT_TRUE(Grid()->GetDateEditor()->isHidden());
  EXPECT_EQ(Bytes(root / "plain.jpg"), before);
  EXPECT_EQ(CatalogText(item, kImageGroup, kDateTaken), catalogDate);
  EXPECT_EQ(ExifTool("DateTimeOriginal", "plain.jpg"), "");

  // Esc in the date editor cancels as well, even with a date chosen.
  StartEdit(date);
  Grid()->GetDateEditor()->noneBox()->click();
  QTest::keyClick(Grid()->GetDateEditor()->editor(), Qt::Key_Escape);
  EXPECT_TRUE(Grid()->GetDateEditor()->isHidden());
  EXPECT_EQ(Bytes(root / "plain.jpg"), before);

  // An integer field takes digits only, and an emptied one keeps its value.
  const int width = RowOf(kExifWidth);
  ASSERT_NE(width, -1);
  ASSERT_TRUE(Grid()->GetRow(width)->numeric);
  StartEdit(width);
  Grid()->GetTextEditor()->selectAll();
  QTest::keyClicks(Grid()->GetTextEditor(), "12abc");
  EXPECT_EQ(Grid()->GetTextEditor()->text().toStdString(), "12");
  // A paste goes in whole or not at all: letters never, nor more digits than a field holds.
  for (const char* pasted : {"3x", "1234567890"}) {
    QApplication::clipboard()->setText(pasted);
    Grid()->GetTextEditor()->paste();
    EXPECT_EQ(Grid()->GetTextEditor()->text().toStdString(), "12") << pasted;
  }
  QApplication::clipboard()->setText("34");
  Grid()->GetTextEditor()->paste();
  EXPECT_EQ(Grid()->GetTextEditor()->text().toStdString(), "1234");
  Grid()->GetTextEditor()->selectAll();
  QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Delete);
  QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Return);
  EXPECT_EQ(Bytes(root / "plain.jpg"), before);
  EXPECT_EQ(ExifTool("ExifImageWidth", "plain.jpg"), "64");
  EXPECT_TRUE(boxes.empty());

  // Enter on a text left as it was writes nothing: neither file nor catalog nor the window.
  const int make = RowOf(39);
  ASSERT_TRUE(Grid()->GetRow(make)->editable);
  StartEdit(make);
  ASSERT_TRUE(Grid()->IsEditing());
  QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Return);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(Bytes(root / "plain.jpg"), before);
  EXPECT_EQ(counter.changes, 0);
}

TEST_F(MetadataPageTest, PngAndWebpShowAndEditTheirMetadataAndOtherFormatsHaveNoExifTab) {
  // PNG with an eXIf chunk and an XMP packet, WebP with EXIF, a PNG with nothing yet, a BMP.
  MakeImage("tagged.png");
  Shell(
      "exiftool -q -overwrite_original -EXIF:Artist=Someone -EXIF:Make=Lumen "
      "-XMP-dc:Title=Harbour '" +
      (root / "tagged.png").string() + "'");
  MakeImage("tagged.webp");
  Shell("exiftool -q -overwrite_original -EXIF:Artist=Someone -EXIF:Make=Lumen '" +
        (root / "tagged.webp").string() + "'");
  MakeImage("bare.png");
  MakeImage("flat.bmp");
  OpenOnExif(4);

  for (const char* name : {"tagged.png", "tagged.webp"}) {
    SCOPED_TRACE(name);
    SelectCatalogued(name);
    ASSERT_EQ(Bar()->GetCurrentTab(), kPropertyTabExif);
    const DirEntryRefCountPtr item = Item(name);
    ASSERT_NE(RowOf(39), -1);
    EXPECT_EQ(Grid()->GetRow(RowOf(39))->GetValueText(), "Lumen");
    ASSERT_NE(RowOf(kArtist), -1);
    EXPECT_EQ(Grid()->GetRow(RowOf(kArtist))->GetValueText(), "Someone");
    ASSERT_TRUE(Grid()->GetRow(RowOf(kArtist))->editable);
    StartEdit(RowOf(kArtist));
    Grid()->GetTextEditor()->selectAll();
    QTest::keyClicks(Grid()->GetTextEditor(), "Lin");
    QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Return);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ExifTool("EXIF:Artist", name), "Lin");
    EXPECT_EQ(ExifTool("EXIF:Make", name), "Lumen");
    EXPECT_EQ(CatalogText(item, kImageGroup, kArtist), "Lin");
  }
  EXPECT_EQ(ExifTool("XMP-dc:Title", "tagged.png"), "Harbour");

  // A PNG without metadata shows the fields always listed and takes its first value.
  SelectCatalogued("bare.png");
  ASSERT_EQ(Bar()->GetCurrentTab(), kPropertyTabExif);
  const int date = RowOf(kDateTaken);
  ASSERT_NE(date, -1);
  ASSERT_TRUE(Grid()->GetRow(date)->editable);
  StartEdit(date);
  Grid()->GetDateEditor()->noneBox()->click();
  SYSTEMTIME when{2020, 1, 0, 2, 3, 4, 5, 0};
  Grid()->GetDateEditor()->SetTime(&when);
  QTest::keyClick(Grid()->GetDateEditor()->editor(), Qt::Key_Return);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ExifTool("DateTimeOriginal", "bare.png"), "2020:01:02 03:04:05");

  // A format that keeps no metadata gets no tab "EXIF".
  Select({"flat.bmp"});
  EXPECT_NE(Bar()->GetCurrentTab(), kPropertyTabExif);
  EXPECT_EQ(Grid()->GetRowCount(), 0);
}

TEST_F(MetadataPageTest, DateEditorChangesTheTimeOfDayInAnyTimeZone) {
  // Away from UTC, where a time carried through the machine's zone would move.
  const ZoneGuard taipei("Asia/Taipei");
  MakeTagged("taken.jpg", "'-DateTimeOriginal=2021:05:06 07:08:09'");
  OpenOnExif(1);
  SelectCatalogued("taken.jpg");
  const int date = RowOf(kDateTaken);
  ASSERT_NE(date, -1);
  StartEdit(date);
  QDateTimeEdit* editor = Grid()->GetDateEditor()->editor();
  ASSERT_FALSE(Grid()->GetDateEditor()->isHidden());
  EXPECT_TRUE(editor->displayedSections() & QDateTimeEdit::HourSection);
  EXPECT_EQ(editor->dateTime().time(), QTime(7, 8, 9));
  editor->setCurrentSection(QDateTimeEdit::HourSection);
  QTest::keyClick(editor, Qt::Key_Up);
  editor->setCurrentSection(QDateTimeEdit::MinuteSection);
  QTest::keyClick(editor, Qt::Key_Up);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ExifTool("DateTimeOriginal", "taken.jpg"), "2021:05:06 08:09:09");
  ASSERT_TRUE(PumpUntil([&] {
    SYSTEMTIME shown{};
    return RowOf(kDateTaken) >= 0 && Grid()->GetRow(RowOf(kDateTaken))->GetDate(shown) &&
           shown.wHour == 8 && shown.wMinute == 9 && shown.wSecond == 9;
  }));
}

TEST_F(MetadataPageTest, AValueOfSeveralLinesEditsInSeveralLines) {
  MakeTagged("lines.jpg", "\"-Artist=$(printf 'First\\nSecond')\" -Make=Lumen");
  OpenOnExif(1);
  SelectCatalogued("lines.jpg");
  ASSERT_EQ(Output("exiftool -b -Artist '" + (root / "lines.jpg").string() + "'"), "First\nSecond");
  const int artist = RowOf(kArtist);
  ASSERT_NE(artist, -1);
  ASSERT_EQ(Grid()->GetRow(artist)->GetValueText(), "First\nSecond");

  // Enter ends the edit; Ctrl+Enter starts a new line.
  StartEdit(artist);
  picora::CPropertyEdit* editor = Grid()->GetTextEditor();
  EXPECT_TRUE(editor->IsMultiLine());
  EXPECT_GE(editor->height(), 2 * Grid()->GetRowHeight());
  editor->moveCursor(QTextCursor::End);
  QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(Grid()->IsEditing());
  QTest::keyClicks(editor, "Third");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Output("exiftool -b -Artist '" + (root / "lines.jpg").string() + "'"),
            "First\nSecond\nThird");

  // A one-line value stays one line: Ctrl+Enter ends that edit as Enter does.
  StartEdit(RowOf(39));
  EXPECT_FALSE(editor->IsMultiLine());
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, "s");
  QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(ExifTool("Make", "lines.jpg"), "Lumens");
}

TEST_F(MetadataPageTest, AFileThatCannotBeWrittenIsReadOnlyOrReportsTheFailure) {
  MakeTagged("locked.jpg", "-Artist=Someone");
  MakeTagged("open.jpg", "-Artist=Someone");
  // A file without its write bit is read-only, for root as well.
  fs::permissions(root / "locked.jpg", fs::perms(0444));
  OpenOnExif(2);
  Select({"locked.jpg"});
  for (int mode : {CPropsMetadataDlg::kFullMode, CPropsMetadataDlg::kSummaryMode}) {
    ASSERT_GT(Grid(mode)->GetRowCount(), 0);
    for (int i = 0; i < Grid(mode)->GetRowCount(); ++i)
      EXPECT_FALSE(Grid(mode)->GetRow(i)->editable) << Grid(mode)->GetRow(i)->caption;
  }
  StartEdit(RowOf(kArtist));
  EXPECT_FALSE(Grid()->IsEditing());
  fs::permissions(root / "locked.jpg", fs::perms(0644));

  // A writer that fails: message 870, the file as it was, the catalog too.
  SelectCatalogued("open.jpg");
  const DirEntryRefCountPtr item = Item("open.jpg");
  const std::string before = Bytes(root / "open.jpg");
  ImageMetadataWriter writer = ImageMetadataWriterSlot();
  ImageMetadataWriterSlot() = [](const std::string&, int, const MetadataValue&, ItemMetadata*) {
    return false;
  };
  StartEdit(RowOf(kArtist));
  Grid()->GetTextEditor()->selectAll();
  QTest::keyClicks(Grid()->GetTextEditor(), "Lin");
  QTest::keyClick(Grid()->GetTextEditor(), Qt::Key_Return);
  ImageMetadataWriterSlot() = writer;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front(), "更新 EXIF 值失敗。");
  EXPECT_EQ(Bytes(root / "open.jpg"), before);
  EXPECT_EQ(CatalogText(item, kImageGroup, kArtist), "Someone");
  EXPECT_EQ(counter.changes, 0);
  // The next refresh shows the stored value again.
  Select({"locked.jpg"});
  Select({"open.jpg"});
  EXPECT_EQ(Grid()->GetRow(RowOf(kArtist))->GetValueText(), "Someone");
}

TEST_F(MetadataPageTest, SummaryShowsItsFixedFieldsAndOnlyForOnePicture) {
  // 65 (shutter speed) wins over 54 (exposure time) in the second place; alone, 54 shows.
  MakeTagged("both.jpg",
             "-Model=L1 -ExposureTime=1/125 -ShutterSpeedValue=1/125 -FNumber=4 -ApertureValue=4");
  MakeTagged("exposure.jpg", "-Model=L1 -ExposureTime=1/60 -FNumber=2.8 -Artist=Someone");
  Open(2);
  auto imageRows = [&] {
    std::vector<int> codes;
    CPropertyList* grid = Grid(CPropsMetadataDlg::kSummaryMode);
    for (int i = 0; i < grid->GetRowCount(); ++i) {
      EXPECT_FALSE(grid->GetRow(i)->IsHeader());
      if (grid->GetRow(i)->fieldGroup == kImageGroup) codes.push_back(grid->GetRow(i)->fieldId);
    }
    return codes;
  };

  Select({"both.jpg"});
  ASSERT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  CPropsMetadataDlg* summary = Page(CPropsMetadataDlg::kSummaryMode);
  EXPECT_TRUE(summary->isVisible());
  EXPECT_EQ(FieldText(summary, 3366), "EXIF 元資料 (概要):");
  std::vector<int> codes = imageRows();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], kDateTaken);
  EXPECT_EQ(codes[1], 65);
  EXPECT_EQ(codes[2], 66);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 54), 0);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 55), 0);
  EXPECT_EQ(Grid(CPropsMetadataDlg::kSummaryMode)->GetRow(0)->fieldId, 40);
  EXPECT_EQ(
      Grid(CPropsMetadataDlg::kSummaryMode)->height(),
      CPropsMetadataDlg::kSummaryRows * Grid(CPropsMetadataDlg::kSummaryMode)->GetRowHeight());

  Select({"exposure.jpg"});
  codes = imageRows();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], kDateTaken);
  EXPECT_EQ(codes[1], 54);
  EXPECT_EQ(codes[2], 55);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kArtist), 0);  // not a summary field

  // Two pictures: no tab "EXIF", no summary, both grids empty.
  Select({"both.jpg", "exposure.jpg"});
  for (int i = 0; i < Bar()->GetTabStrip()->GetCount(); ++i) {
    Bar()->GetTabStrip()->SelectNext();
    EXPECT_NE(Bar()->GetTabStrip()->GetSelectedId(), kPropertyTabExif);
  }
  EXPECT_FALSE(summary->isVisible());
  EXPECT_EQ(Grid(CPropsMetadataDlg::kFullMode)->GetRowCount(), 0);
  EXPECT_EQ(Grid(CPropsMetadataDlg::kSummaryMode)->GetRowCount(), 0);
}

// ---------------------------------------------------------------- the grid alone

class PropertyGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.resize(300, 200);
    grid = new CPropertyList(nullptr, false, &parent);
    grid->setGeometry(0, 0, 300, 200);
    auto* header = new picora::CPropertyListItemHeader(8, "Group");
    grid->AddRow(std::unique_ptr<CPropertyListItem>(header));
    for (int i = 0; i < 40; ++i) {
      const std::string caption = i == 3 ? std::string(80, 'W') : "F" + std::to_string(i);
      const std::string value = i == 5 ? std::string(200, 'v') : "v";
      grid->AddRow(
          std::make_unique<CPropertyListItem>(header, 8, 100 + i, caption, value, false, false));
    }
    grid->Refresh();
    grid->SetLabelWidth(100);
    parent.show();
    QApplication::processEvents();
  }
  QPoint CaptionOf(int row) const {
    return grid->GetRow(row)->captionRect.center() -
           QPoint(0, grid->GetScrollPosition() * grid->GetRowHeight());
  }

  QWidget parent;
  CPropertyList* grid;
};

TEST_F(PropertyGridTest, DividerDragStopsShortOfBothEdges) {
  QWidget* view = grid->viewport();
  const int right = view->width();
  struct Case {
    int to;
    int expected;
  };
  // From the divider (x 101) to: inside; 9 pixels from the left (ignored, the width stays at
  // the last accepted move); 11 pixels from the right (likewise); 12 from the right, where
  // the painting keeps 20 pixels for the values.
  const Case cases[] = {{150, 149}, {9, 149}, {right - 11, 149}, {right - 12, right - 20}};
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(101, 5));
  for (const Case& c : cases) {
    QTest::mouseMove(view, QPoint(c.to, 5));
    EXPECT_EQ(grid->GetLabelWidth(), c.expected) << c.to;
  }
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(right - 12, 5));
  EXPECT_TRUE(grid->IsLabelWidthKnown());
}

TEST_F(PropertyGridTest, NarrowClientShrinksTheLabelWidth) {
  grid->resize(90, 200);
  grid->grab();
  EXPECT_EQ(grid->GetLabelWidth(), grid->viewport()->width() - 20);
}

TEST_F(PropertyGridTest, TipsOnlyForClippedTextAlsoWhenScrolled) {
  std::string text;
  EXPECT_FALSE(grid->ToolTipAt(CaptionOf(1), &text, nullptr));
  EXPECT_TRUE(grid->ToolTipAt(CaptionOf(4), &text, nullptr));
  EXPECT_EQ(text, std::string(80, 'W'));
  const QPoint value(150, CaptionOf(6).y());
  EXPECT_TRUE(grid->ToolTipAt(value, &text, nullptr));
  EXPECT_EQ(text, std::string(200, 'v'));
  // Scrolled by three rows, the clipped caption is three rows higher and still has its tip.
  grid->verticalScrollBar()->setValue(3);
  ASSERT_EQ(grid->GetScrollPosition(), 3);
  EXPECT_EQ(grid->RowFromPoint(CaptionOf(4)), 4);
  EXPECT_TRUE(grid->ToolTipAt(CaptionOf(4), &text, nullptr));
  EXPECT_EQ(text, std::string(80, 'W'));
  EXPECT_FALSE(grid->ToolTipAt(CaptionOf(7), &text, nullptr));
}

TEST(PropertyGridLines, ARowOfSeveralLinesEditsInAnEditorAsTallAsTheRow) {
  struct TallRow : CPropertyListItem {
    using CPropertyListItem::CPropertyListItem;
    int GetLineCount() const override { return 3; }
  };
  QWidget parent;
  parent.resize(300, 200);
  auto* grid = new CPropertyList(nullptr, false, &parent);
  grid->setGeometry(0, 0, 300, 200);
  grid->AddRow(std::make_unique<CPropertyListItem>(nullptr, 8, 100, "One", "a", true, false));
  grid->AddRow(std::make_unique<TallRow>(nullptr, 8, 101, "Three", "b", true, false));
  grid->AddRow(std::make_unique<TallRow>(nullptr, 8, 102, "Number", "7", true, true));
  grid->Refresh();
  parent.show();
  QApplication::processEvents();
  EXPECT_EQ(grid->GetVisibleLines(), 7);
  struct Case {
    int row;
    bool multiLine;
    int height;  // in rows
  };
  // A number is one line whatever its row; Ctrl+Enter in a one-line editor ends the edit.
  for (const Case c : {Case{0, false, 1}, Case{1, true, 3}, Case{2, false, 3}}) {
    grid->setFocus();
    grid->SelectRow(c.row);
    QTest::keyClick(grid, Qt::Key_Return);
    picora::CPropertyEdit* editor = grid->GetTextEditor();
    ASSERT_TRUE(grid->IsEditing()) << c.row;
    EXPECT_EQ(editor->IsMultiLine(), c.multiLine) << c.row;
    EXPECT_EQ(editor->height(), c.height * grid->GetRowHeight() + 2) << c.row;
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(grid->IsEditing(), c.multiLine) << c.row;
    if (c.multiLine) {
      EXPECT_EQ(editor->text().toStdString(), "\n");  // the selected value replaced
      QTest::keyClick(editor, Qt::Key_Escape);
    }
    EXPECT_FALSE(grid->IsEditing()) << c.row;
  }
}

TEST_F(PropertyGridTest, ReadOnlyRowsNeverOpenAnEditor) {
  grid->setFocus();
  grid->SelectRow(2);
  QTest::keyClick(grid, Qt::Key_Return);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CaptionOf(2));
  EXPECT_FALSE(grid->IsEditing());
  EXPECT_EQ(grid->GetSelectedIndex(), 2);
}

}  // namespace
}  // namespace properties_test
