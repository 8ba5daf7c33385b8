/*
 * Fills a property grid with the metadata of a single picture. The constructor has the metadata
 * manager build a tree of field tables once, and each refresh empties the grid and walks that
 * tree: WalkNode hands every table it meets to AddGroup, which asks MakeRow for a row per field
 * and moves the rows that come back into the grid. A Walk carries the item, its writability and
 * its read mode down the recursion. Full and summary mode share this path and differ in headers,
 * field filter and row order.
 */
#include "properties/metadata_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "browse/metadata_manager.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "plugins/image/encode.h"

using picora::CPropertyListItem;
using picora::CPropertyListItemDate;
using picora::CPropertyListItemHeader;

namespace {

constexpr const char* kSummaryTitle = "EXIF 元資料 (概要):";
constexpr int kFieldMask = kFieldPropertiesTree;

// The summary's fields, and the two it shows in place of 65 and 66 when those are empty.
constexpr int kSummaryFields[] = {40, 65, 66, 58, 71, 68, 74, 73, 61, 188, 200, 205, 221, 100};
constexpr int kExposureTime = 54;
constexpr int kFNumber = 55;
// The image group keeps its summary rows in nine fixed places.
constexpr int kImageGroup = 8;
constexpr int kImagePositions[] = {61, 65, 66, 58, 68, 71, 73, 74, 100};
// Both places are indices into kImagePositions (65 is at index 1, 66 at index 2), so a change of
// order there must be repeated here.
constexpr std::size_t kShutterPlace = 1;   // 65, else 54
constexpr std::size_t kAperturePlace = 2;  // 66, else 55

bool InSummary(int code) {
  // 54 and 55 pass as well, because AddGroup needs their rows at hand in case 65 or 66 yields
  // none. The test looks at the code alone, whatever the group.
  return code == kExposureTime || code == kFNumber ||
         std::find(std::begin(kSummaryFields), std::end(kSummaryFields), code) !=
             std::end(kSummaryFields);
}

// The read modes of an item's fields: what memory holds, or the catalog and then the file.
constexpr int kReadHeld = 3;
constexpr int kReadCatalogOrFile = 0;

}  // namespace

// What one refresh knows about its item; it lives on the stack of RefreshFromSelection and is
// passed by reference through the recursion.
struct CPropsMetadataDlg::Walk {
  DirEntryRefCountPtr item;
  bool writable = false;
  int readMode = kReadCatalogOrFile;
};

CPropsMetadataDlg::CPropsMetadataDlg(CPropertyPageHost& host, IBrowser* browser, QWidget* parent,
                                     int mode)
    : CPropertyDialog(kTemplate, host, parent),
      browser_(browser),
      mode_(mode),
      fieldTree_(std::make_unique<MetadataFieldTree>()) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(4);
  grid_ = new picora::CPropertyList(browser, mode_ == kSummaryMode, this);
  ui::SetControlId(grid_, kGridId);
  grid_->setWindowTitle("Control");
  if (mode_ == kSummaryMode) {
    column->setContentsMargins(5, 7, 5, 0);
    AddHeader(column, QString::fromUtf8(kSummaryTitle));
    // Where the grid begins.
    marker_ = new QWidget(this);
    ui::SetControlId(marker_, kGridMarkerId);
    marker_->setFixedHeight(0);
    column->addWidget(marker_);
    // The grid measured its row height in its own constructor, so it is known here: rows of 18
    // pixels give a grid 180 high.
    grid_->setFixedHeight(kSummaryRows * grid_->GetRowHeight());
  } else {
    column->setContentsMargins(0, 0, 0, 0);
  }
  column->addWidget(grid_, 1);
  setFocusProxy(grid_);
  // Without a browser or a manager the tree receives no fields, and later refreshes find nothing
  // to list.
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  if (CMetadataManager* manager = MetadataManagerOf(hub))
    manager->BuildFieldTree(*fieldTree_, kFieldMask, nullptr, 0);
}

// As a child widget the grid would otherwise be deleted by the QWidget base, after the member
// fieldTree_ is gone. Deleting it here also takes it off the parent's list of children, so it is
// not deleted twice.
CPropsMetadataDlg::~CPropsMetadataDlg() {
  // The grid's rows and editors go before the field tree they were made from.
  delete grid_;
}

bool CPropsMetadataDlg::TestItems(const CDirRefTable& items) {
  if (items.size() != 1 || !items.front()) return false;
  const DirEntryRefCountPtr& item = items.front();
  return item->IsImage() && item->IsMetadataType();
}

int CPropsMetadataDlg::GetPageHeight() {
  if (mode_ == kFullMode || !grid_) return -1;
  return CPropertyDialog::GetPageHeight();
}

void CPropsMetadataDlg::EndInPlaceEdit() {
  if (grid_) grid_->EndEdit();
}

void CPropsMetadataDlg::OnSelectionEvent(int) {
  EndInPlaceEdit();
}

int CPropsMetadataDlg::RefreshFromSelection() {
  // This must come first: a commit writes through the grid's selected row and its item, and both
  // are gone after the next two calls.
  EndInPlaceEdit();
  grid_->DeleteRows();
  grid_->SetItem(nullptr);
  CDirRefTable items;
  Host().CopyItems(items);
  if (!TestItems(items)) {
    grid_->Refresh();
    return 0;
  }
  Walk walk;
  walk.item = items.front();
  const std::string path = walk.item->GetPath();
  walk.writable = !walk.item->IsReadOnly() && plugins::CanWriteMetadata(path.c_str());
  // One read of the file's metadata serves every field; without it each field missing from
  // the catalog would read the file again.
  walk.readMode = walk.item->ReadFieldFromFile(-1, -1) ? kReadHeld : kReadCatalogOrFile;
  WalkNode(fieldTree_->GetRoot(), walk);
  grid_->SetItem(walk.item);
  // AddRow only appends; the collapsed groups, line count and scroll range are worked out here, so
  // this follows the last row.
  grid_->Refresh();
  return 1;
}

// Visits a node before its children and the children in sibling order, so the order of the tree
// becomes the order of the rows. A node without a table is only passed through.
void CPropsMetadataDlg::WalkNode(CTree::Node* node, Walk& walk) {
  if (!node) return;
  auto* fieldNode = static_cast<MetadataFieldTree::MetadataFieldTreeNode*>(node);
  if (fieldNode->table) AddGroup(*fieldNode->table, walk);
  for (CTree::Node* child = node->firstChild; child; child = child->nextSibling)
    WalkNode(child, walk);
}

void CPropsMetadataDlg::AddGroup(const MetadataFieldTable& table, Walk& walk) {
  using Row = std::unique_ptr<CPropertyListItem>;
  const int group = table.GetGroupIndex();
  const bool summary = mode_ == kSummaryMode;
  // Rows keep a raw pointer to this header. Moving the unique_ptr into the grid later leaves the
  // object where it is, so the pointer stays good. In the summary it is null, and such rows cannot
  // be collapsed.
  auto header =
      summary ? nullptr : std::make_unique<CPropertyListItemHeader>(group, table.GetGroupName());
  std::vector<Row> rows;
  std::array<Row, std::size(kImagePositions)> places;
  Row exposure, aperture;
  for (int i = 0; i < table.GetCount(); ++i) {
    const MetadataField* field = table.GetAt(i);
    if (!field || (summary && !InSummary(field->code))) continue;
    Row row = MakeRow(*field, group, header.get(), walk);
    if (!row) continue;
    if (!summary || group != kImageGroup) {
      rows.push_back(std::move(row));
      continue;
    }
    if (field->code == kExposureTime) exposure = std::move(row);
    if (field->code == kFNumber) aperture = std::move(row);
    const auto* place =
        std::find(std::begin(kImagePositions), std::end(kImagePositions), field->code);
    if (row && place != std::end(kImagePositions))
      places[std::size_t(place - std::begin(kImagePositions))] = std::move(row);
  }
  // The exposure row steps in only if 65 made no row; if both exist, the row of 54 is dropped with
  // its unique_ptr. The aperture pair works the same way.
  if (!places[kShutterPlace]) places[kShutterPlace] = std::move(exposure);
  if (!places[kAperturePlace]) places[kAperturePlace] = std::move(aperture);
  for (Row& row : places)
    if (row) rows.push_back(std::move(row));
  // A group without rows leaves here before its header is added, so no empty heading appears.
  if (rows.empty()) return;
  if (header) grid_->AddRow(std::move(header));
  for (Row& row : rows) grid_->AddRow(std::move(row));
}

// Returns null for a field the grid has no editor for, and for an empty one unless the field asks
// to be listed. The field's type decides how the value is read, its editor kind which row class is
// made.
std::unique_ptr<CPropertyListItem> CPropsMetadataDlg::MakeRow(const MetadataField& field, int group,
                                                              CPropertyListItemHeader* header,
                                                              Walk& walk) {
  if (field.editorKind != kEditorText && field.editorKind != kEditorDateTime) return nullptr;
  MetadataValue value;
  std::string text;
  SYSTEMTIME date{};
  if (walk.item->GetFieldValue(group, field.code, value, walk.readMode)) {
    FILETIME time{};
    if (field.type == kMetaDateTime) {
      // Dates are shown as they are stored, without a time-zone conversion.
      if (value.GetDateTime(time) && time.Value() != 0 &&
          platform::FileTimeToSystemTime(&time, &date))
        text = foundation::FormatDateTime(date, true, true);
    } else {
      value.FormatExifValue(text);
    }
  }
  if (!field.listedWhenEmpty && text.empty()) return nullptr;
  const bool editable = walk.writable && !field.readOnly;
  // A date row formats its own text from the date; the text made above served only the test for
  // emptiness.
  if (field.editorKind == kEditorDateTime)
    return std::make_unique<CPropertyListItemDate>(header, group, field.code, field.GetName(), date,
                                                   editable);
  return std::make_unique<CPropertyListItem>(header, group, field.code, field.GetName(), text,
                                             editable, field.type == kMetaInt);
}

void CPropsMetadataDlg::keyPressEvent(QKeyEvent* event) {
  // Escape would otherwise reach the window and end more than an edit.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  CPropertyDialog::keyPressEvent(event);
}
