/*
 * Shows the current scope as a tree of three fixed sections (folders; image well, uncategorized,
 * ratings and categories; date ranges) and turns clicks on it into selections in the file list.
 * Browser events arrive in OnNotify, which refills a section through the Fill methods or adjusts
 * the nodes already there. Each node carries a NodeRecord; the delegate paints from that record
 * and asks the tree for header texts, counts and the lit state at paint time. Mouse presses go to
 * ClickNode or RightClickNode, which keep the context node that GetContextNode reports. Create has
 * to run before a fill, because it makes the model and the roots that entries hang from.
 */
#include "browser/selective/selective_browsing_tree.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/settings/options.h"
#include "browser/selective/scope_range_label.h"
#include "browser/selective/selective_browsing_host.h"
#include "browser/viewfilter/history_item.h"
#include "catalog/services/search.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/controls/category_icons.h"
#include "foundation/controls/theme.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/item_images_icons.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"

namespace {

// Mode bits of the view filter that light each section.
constexpr unsigned kModeFolders = 0x01;
constexpr unsigned kModeCategories = 0x02;
constexpr unsigned kModeCalendar = 0x04;

// Strings of the headers, groups, entries and tips.
constexpr UINT kFoldersOne = 785, kFoldersMany = 815;
// The singular or plural word of each header is picked by GetHeaderText from the counts of the
// last fill.
constexpr UINT kOrganizeOne = 795, kOrganizeMany = 825;
constexpr UINT kCalendarOne = 787, kCalendarMany = 813;
constexpr UINT kNotInScope = 810;
constexpr UINT kMatchAll = 811, kMatchAny = 812;
constexpr UINT kCategoryWord = 786, kCategoriesWord = 814;
constexpr UINT kRatingWord = 797, kRatingsWord = 829;
constexpr UINT kImageWellText = 1398, kUncategorizedText = 1399, kNoRatingText = 1397;
// Base for both the string and the icon of a rating: rating 1 uses 2115 and rating 5 uses 2119, so
// 2114 itself is not used for an entry.
constexpr UINT kFirstRatingCommand = 2114;
constexpr UINT kTipFolderRoot = 16, kTipOrganizeRoot = 17, kTipCalendarRoot = 18;
constexpr UINT kTipFolder = 19, kTipCategory = 20, kTipRating = 21, kTipRange = 22;
constexpr UINT kTipCategoryGroup = 23, kTipRatingGroup = 24;
// Icons: the category icons start at 342; image well, uncategorized and no rating.
constexpr UINT kFirstCategoryIcon = 342, kImageWellIcon = 353, kUncategorizedIcon = 354;
constexpr UINT kNoRatingIcon = 355;

constexpr int kRecordRole = Qt::UserRole + 1;

// A command string's short form: what follows its prompt's line break.
std::string ShortText(UINT id) {
  const std::string text = resources::LoadString(id);
  // Cuts at the last line break: "Prompt\nTip" gives "Tip". A string without a break is returned
  // whole.
  const auto cut = text.rfind('\n');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Ratings 1 to 5 take the short form of their command string, so 3 loads string 2117. Anything
// else, 0 included, reads as "no rating".
std::string RatingText(int rating) {
  return rating >= 1 && rating <= 5 ? ShortText(kFirstRatingCommand + UINT(rating))
                                    : resources::LoadString(kNoRatingText);
}

// Takes root kinds and entry kinds alike, so that a root and its entries light up and dim
// together. Kinds not listed here fall to the categories bit; a new folder or calendar kind has to
// be added to its case.
unsigned SectionBit(int kind) {
  switch (kind) {
    case 0:
    case 3:
      return kModeFolders;
    case 2:
    case 10:
      return kModeCalendar;
    default:
      return kModeCategories;
  }
}

QColor Colour(COLORREF c) {
  return ui::ToQColor(c);
}

COLORREF Caption() {
  return ui::GetSysColor(ui::COLOR_GRADIENTINACTIVECAPTION);
}

// Cut to at most `bytes` bytes of UTF-8 without splitting a character.
std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte that would be dropped, and it exists because the text is longer
  // than the limit. While it is a continuation byte the cut lies inside a character and moves
  // back: with a limit of 519 and a three-byte character at 518 to 520, end goes from 519 to 518
  // and the whole character is left out.
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

// ---------------------------------------------------------------- nodes

class CSelectiveBrowsingTree::Node : public QStandardItem {
 public:
  // The item's own text is the label, and the record says what the row stands for. Rows are not
  // selectable because highlighting comes from the record's hot flag and the tree's context node.
  explicit Node(NodeRecord record) : record(std::move(record)) {
    setEditable(false);
    setSelectable(false);
  }
  // The tag that NodeAt checks before it casts a QStandardItem to Node; the two values must stay
  // the same.
  int type() const override { return UserType + 1; }
  NodeRecord record;
};

// Gives null for an invalid index, an index of another model or an item that is not a Node, so
// callers can pass a stale or empty index and test the result.
CSelectiveBrowsingTree::Node* CSelectiveBrowsingTree::NodeAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model_) return nullptr;
  QStandardItem* item = model_->itemFromIndex(index);
  return item && item->type() == QStandardItem::UserType + 1 ? static_cast<Node*>(item) : nullptr;
}

// The pointer leads into the node itself and lives as long as its row. Refilling the section
// deletes it, so don't hold it across a call that may change the tree.
const CSelectiveBrowsingTree::NodeRecord* CSelectiveBrowsingTree::RecordOf(
    const QModelIndex& index) const {
  Node* node = NodeAt(index);
  return node ? &node->record : nullptr;
}

// ---------------------------------------------------------------- drawing

class CSelectiveBrowsingTree::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CSelectiveBrowsingTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const NodeRecord* record = tree_->RecordOf(index);
    // A root has three rows: a blank one as the gap above the section and two for the header. A
    // group has one or two, to fit the lines of GetGroupText.
    const int rows = record ? record->rows : 1;
    return {std::max(option.rect.width(), 40), rows * kItemHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const NodeRecord* record = tree_->RecordOf(index);
    if (!record) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The paint methods change pen, brush, font and opacity, and the view uses the same painter
    // for the next rows, so the state is put back afterwards.
    painter->save();
    if (record->kind <= 2)
      PaintRoot(*painter, option.rect, *record, index);
    else if (record->kind == 6 || record->kind == 8)
      PaintGroup(*painter, option.rect, *record, index);
    else
      PaintLeaf(*painter, option.rect, *record, index);
    painter->restore();
  }

 private:
  // A 9-pixel box with a minus; the upright stroke that makes it a plus is added while the node is
  // collapsed. Callers pass y as the row's centre minus 8, which is also the top of the click
  // square in ExpandButtonHit.
  void Glyph(QPainter& p, int x, int y, bool expanded) const {
    p.setPen(Colour(ui::GetSysColor(ui::COLOR_HOTLIGHT)));
    p.drawRect(x + 3, y + 3, 9, 9);
    p.drawLine(x + 5, y + 7, x + 10, y + 7);
    if (!expanded) p.drawLine(x + 7, y + 5, x + 7, y + 10);
  }

  void PaintRoot(QPainter& p, QRect r, const NodeRecord& record, const QModelIndex& index) const {
    // Leaves the top row blank as the gap between sections. ExpandButtonHit and GetRootMenuArea
    // shift by the same kItemHeight; change all three together or clicks miss what is drawn.
    r.setTop(r.top() + kItemHeight);
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, Colour(foundation::BlendColor(Caption(), 0x00FFFFFF, 0.4)));
    fill.setColorAt(1, Colour(Caption()));
    p.fillRect(r, fill);
    const int centre = r.top() + r.height() / 2;
    Glyph(p, r.left() + 2, centre - 8, tree_->isExpanded(index));
    const QRect box = r.adjusted(14, 6, -2, -6);
    if (record.hot) {
      QLinearGradient hot(box.topLeft(), box.bottomLeft());
      hot.setColorAt(0, QColor(254, 252, 227));
      hot.setColorAt(1, QColor(253, 219, 148));
      p.fillRect(box, hot);
      p.setPen(Colour(ui::GetSysColor(ui::COLOR_ACTIVECAPTION)));
      // One pixel less in width and height, since drawRect with a one-pixel pen draws its right
      // and bottom edges just outside the given size.
      p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    const bool lit = tree_->IsSectionLit(record.kind);
    QFont font = tree_->font();
    font.setBold(lit);
    p.setFont(font);
    p.setPen(Colour(ui::GetSysColor(ui::COLOR_HOTLIGHT)));
    // Keeps 22 pixels free at the right for the menu arrow, which spans from 15 to 10 pixels left
    // of the box's right edge.
    const QRect textBox = box.adjusted(4, 0, -22, 0);
    const QString header = QString::fromStdString(tree_->GetHeaderText(record.kind));
    if (lit) {
      p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                 p.fontMetrics().elidedText(header, Qt::ElideRight, textBox.width()));
    } else {
      // An unlit section stacks two lines around the centre: the header above it and the "not in
      // scope" notice below, red normally and blue while the mouse is on the header.
      const int h = p.fontMetrics().height();
      p.drawText(QRect(textBox.left(), centre - h, textBox.width(), h), Qt::AlignLeft, header);
      font.setBold(false);
      p.setFont(font);
      p.setPen(record.hot ? QColor(0, 0, 255) : QColor(255, 0, 0));
      p.drawText(QRect(textBox.left(), centre, textBox.width(), h), Qt::AlignLeft,
                 QString::fromStdString(resources::LoadString(kNotInScope)));
    }
    // The menu arrow.
    p.setPen(Colour(ui::GetSysColor(ui::COLOR_HOTLIGHT)));
    p.setBrush(Colour(ui::GetSysColor(ui::COLOR_HOTLIGHT)));
    const int ax = box.right() - 20 + 5;
    const QPoint arrow[3] = {{ax, centre - 4}, {ax + 5, centre}, {ax, centre + 4}};
    p.drawPolygon(arrow, 3);
  }

  void PaintGroup(QPainter& p, const QRect& r, const NodeRecord& record,
                  const QModelIndex& index) const {
    p.fillRect(r, record.hot ? QColor(255, 238, 194)
                             : Colour(foundation::BlendColor(Caption(), 0x00FFFFFF, 0.3)));
    const int middle = r.top() + r.height() / 2;
    Glyph(p, r.left() + 12, middle - 8, tree_->isExpanded(index));
    p.setFont(tree_->font());
    p.setPen(Colour(ui::GetSysColor(ui::COLOR_HOTLIGHT)));
    // With the indentation of 16 set in Create the text starts at 28, just where the 16-pixel
    // click square of the glyph, starting at 12, ends.
    const QRect text = r.adjusted(tree_->indentation() + 12, 0, 0, 0);
    // No single-line flag here: GetGroupText may hold a line break, and the second line needs it.
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(tree_->GetGroupText(record.kind)));
  }

  void PaintLeaf(QPainter& p, const QRect& r, const NodeRecord& record,
                 const QModelIndex& index) const {
    const bool context = tree_->contextNode_ == index;
    if (record.hot || context) {
      // The darker orange marks an entry that is both under the mouse and the context node; either
      // one alone gets the light fill. The outline goes with the mouse.
      p.fillRect(r, record.hot && context ? QColor(255, 173, 85) : QColor(255, 238, 194));
      if (record.hot) {
        p.setPen(Colour(ui::GetSysColor(ui::COLOR_ACTIVECAPTION)));
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
    }
    // Entries stay visible when their section's mode bit is off, but with a half-transparent icon
    // and grey text.
    const bool dimmed = !tree_->IsSectionLit(record.kind);
    const QPixmap icon = IconOf(record);
    if (!icon.isNull()) {
      p.setOpacity(dimmed ? 0.5 : 1.0);
      p.drawPixmap(QRect(r.left() + tree_->indentation(), r.top() + 2, 16, 16), icon);
      // Back to full opacity before the text, which shows dimming by its colour instead.
      p.setOpacity(1.0);
    }
    p.setFont(tree_->font());
    p.setPen(dimmed ? Colour(ui::GetSysColor(ui::COLOR_GRAYTEXT)) : QColor(0, 0, 0));
    // The icon takes 16 pixels from the indentation on, so an offset of 20 leaves a gap of 4
    // before the text.
    const QRect text = r.adjusted(tree_->indentation() + 20, 0, -2, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
  }

  // A null pixmap means that no icon is drawn; the text keeps its place all the same.
  QPixmap IconOf(const NodeRecord& record) const {
    switch (record.kind) {
      case ITEM_FOLDER:
        if (record.missing) return QIcon::fromTheme("dialog-warning").pixmap(16, 16);
        return ItemIconList::Instance().IconAt(record.image).pixmap(16, 16);
      case ITEM_IMAGE_WELL:
        return CategoryIconPixmap(kImageWellIcon);
      case ITEM_UNCATEGORIZED:
        return CategoryIconPixmap(kUncategorizedIcon);
      case ITEM_CATEGORY:
        // The icon number was settled by FillOrganize, so painting does not look into the category
        // tree.
        return record.category ? CategoryIconPixmap(UINT(record.image)) : QPixmap();
      case ITEM_RATING:
        return record.rating >= 1 && record.rating <= 5
                   ? CategoryIconPixmap(kFirstRatingCommand + UINT(record.rating))
                   : CategoryIconPixmap(kNoRatingIcon);
      case ITEM_CALENDAR:
        return record.range ? QIcon::fromTheme("x-office-calendar").pixmap(16, 16) : QPixmap();
      default:
        return {};
    }
  }

  CSelectiveBrowsingTree* tree_;
};

// ---------------------------------------------------------------- life

CSelectiveBrowsingTree::CSelectiveBrowsingTree(IBrowser* host, ISelectiveBrowsingHost* services)
    : host_(host), services_(services) {
  // Registered before Create has made the model, so an event may come in early; OnNotify and the
  // Fill methods test model_ for that reason.
  if (host_) host_->AddObserver(this);
}

CSelectiveBrowsingTree::~CSelectiveBrowsingTree() {
  // The host is used here, so it has to outlive the tree.
  if (host_) host_->RemoveObserver(this);
}

bool CSelectiveBrowsingTree::Create(QWidget* parent) {
  setParent(parent);
  setObjectName(QStringLiteral("SelectiveBrowsingTree"));
  ui::SetControlId(this, kId);
  RegisterCategoryIcons();
  model_ = new QStandardItemModel(this);
  setModel(model_);
  delegate_ = new Delegate(this);
  setItemDelegate(delegate_);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  // Must stay off: rows are one, two or three item heights tall, and with uniform heights the view
  // would apply one height to them all.
  setUniformRowHeights(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(false);
  // A click leaves the keyboard focus where it is; SelectEntry asks the services to move it to the
  // file list.
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, move events come only while a button is held, and the hot highlight would
  // not follow the mouse.
  setMouseTracking(true);
  setIndentation(16);
  // The root kinds are consecutive from 0 and double as index into roots_ and as row number, which
  // RootItem and the "kind <= ROOT_CALENDAR" tests build on.
  for (int kind = ROOT_FOLDER; kind <= ROOT_CALENDAR; ++kind) {
    NodeRecord record;
    record.kind = kind;
    record.rows = 3;
    auto* node = new Node(std::move(record));
    model_->appendRow(node);
    roots_[kind] = node;
    expand(node->index());
  }
  show();
  return true;
}

// A kind outside 0 to 2 gives null, which GetRootIndex turns into an invalid index.
QStandardItem* CSelectiveBrowsingTree::RootItem(int rootKind) const {
  return rootKind >= 0 && rootKind <= 2 ? roots_[rootKind] : nullptr;
}

QModelIndex CSelectiveBrowsingTree::GetRootIndex(int rootKind) const {
  QStandardItem* root = RootItem(rootKind);
  return root ? root->index() : QModelIndex();
}

// Any kind other than the rating group answers with the category group. The index is invalid when
// that group is not in the tree.
QModelIndex CSelectiveBrowsingTree::GetGroupIndex(int kind) const {
  return kind == ITEM_GROUP_RATING ? QModelIndex(ratingGroupNode_)
                                   : QModelIndex(categoryGroupNode_);
}

CSelectiveBrowsingTree::Node* CSelectiveBrowsingTree::AddNode(QStandardItem* parent,
                                                              NodeRecord record,
                                                              const std::string& text,
                                                              bool sorted) {
  auto* node = new Node(std::move(record));
  const QString label = QString::fromStdString(text);
  node->setText(label);
  // An unsorted node is appended. A sorted one goes before the first sibling with a greater label:
  // "Mango" among "Apple" and "Pear" gets row 1. An equal label goes after the one already there.
  int row = parent->rowCount();
  if (sorted) {
    // Sorted among the sorted siblings; a group node appended after them stays last.
    for (int i = 0; i < parent->rowCount(); ++i) {
      // The cast holds because the children of roots and groups are all made by this method.
      auto* sibling = static_cast<Node*>(parent->child(i));
      if (sibling->record.kind == ITEM_GROUP_RATING ||
          sibling->record.kind == ITEM_GRUOP_CATEGORY ||
          QString::localeAwareCompare(label, sibling->text()) < 0) {
        row = i;
        break;
      }
    }
  }
  // The model owns the node from here on; the returned pointer is good until the row is removed.
  parent->insertRow(row, node);
  // Opens the parent on each insertion, so a refill also reopens a section that was collapsed.
  expand(parent->index());
  return node;
}

// Deletes the nodes with everything below them. Persistent indexes to those rows, such as the hot
// ones, become invalid by themselves.
void CSelectiveBrowsingTree::RemoveChildren(QStandardItem* parent) {
  if (parent) parent->removeRows(0, parent->rowCount());
}

// Does nothing for an invalid index, so callers can pass an old node without checking that its row
// still exists.
void CSelectiveBrowsingTree::RedrawRow(const QModelIndex& index) {
  if (index.isValid()) viewport()->update(visualRect(index));
}

// ---------------------------------------------------------------- filling

void CSelectiveBrowsingTree::ClearFolders() {
  RemoveChildren(roots_[ROOT_FOLDER]);
}

void CSelectiveBrowsingTree::ClearOrganize() {
  RemoveChildren(roots_[ROOT_ORGANIZE]);
}

void CSelectiveBrowsingTree::ClearDateRanges() {
  RemoveChildren(roots_[ROOT_CALENDAR]);
}

// A null table leaves the section as it is and returns 0; an empty one clears it.
int CSelectiveBrowsingTree::FillFolders(const CDirRefTable* folders) {
  if (!folders || !model_) return 0;
  ClearFolders();
  // The header shows the size of the table, so folders that are gone count too.
  folderCount_ = int(folders->size());
  for (const DirEntryRefCountPtr& entry : *folders) {
    if (!entry) continue;
    DirEntryRefCountPtr item = entry;
    // A shortcut is shown as its target. If there is no target, item becomes null and the entry's
    // own path is shown further down.
    if (item->IsShortcut()) item = item->GetShortcutTarget();
    NodeRecord record;
    record.kind = ITEM_FOLDER;
    std::string text;
    std::error_code error;
    FolderPtr folder = item ? item->GetFolder() : FolderPtr();
    const std::string path = item ? item->GetPath() : entry->GetPath();
    // Three cases count as gone: a shortcut without target, an entry without folder object, and a
    // file-system path that is no directory. The overload with an error code returns false instead
    // of throwing when the path can't be read. Entries outside the file system skip the directory
    // test.
    if (!item || !folder || (item->IsFileSystem() && !std::filesystem::is_directory(path, error))) {
      // A folder that is gone stays in the scope: it is shown by its path, and the folders
      // after it are shown too, so the tree tells the scope as it is.
      record.missing = true;
      // Keeps the entry as it came, not the shortcut's target, which may be null here.
      record.folder = entry;
      text = path;
    } else {
      record.folder = item;
      record.image = item->GetIconIndex(false);
      text = item->GetDisplayName();
    }
    AddNode(roots_[ROOT_FOLDER], std::move(record), text, true);
  }
  RedrawRow(GetRootIndex(ROOT_FOLDER));
  return 1;
}

// Bit 1 of flags adds the image well, bit 2 uncategorized and bit 4 the rating group. Categories
// have no bit: their group appears when the list is not empty. The two single entries go in first
// and the groups are appended after them.
int CSelectiveBrowsingTree::FillOrganize(unsigned flags, const std::vector<CCategory>& categories,
                                         const std::vector<int>& ratings) {
  if (!model_) return 0;
  ClearOrganize();
  organizeCount_ = 0;
  ratingCount_ = 0;
  categoryCount_ = 0;
  QStandardItem* root = roots_[ROOT_ORGANIZE];
  if (flags & 1) {
    NodeRecord record;
    record.kind = ITEM_IMAGE_WELL;
    imageWellNode_ =
        AddNode(root, std::move(record), resources::LoadString(kImageWellText), true)->index();
    ++organizeCount_;
  }
  if (flags & 2) {
    NodeRecord record;
    record.kind = ITEM_UNCATEGORIZED;
    uncategorizedNode_ =
        AddNode(root, std::move(record), resources::LoadString(kUncategorizedText), true)->index();
    ++organizeCount_;
  }
  if (flags & 4) {
    ratingCount_ = int(ratings.size());
    if (ratingCount_ > 0) {
      // The header counts entries, not group rows: image well, two ratings and three categories
      // make 6.
      organizeCount_ += ratingCount_;
      NodeRecord group;
      group.kind = ITEM_GROUP_RATING;
      // Must agree with GetGroupText, which gives one line for a single entry and two for more.
      group.rows = ratingCount_ == 1 ? 1 : 2;
      // The group has no text of its own; PaintGroup fetches it from GetGroupText on each paint,
      // so a changed match option shows after a plain redraw.
      Node* groupNode = AddNode(root, std::move(group), std::string(), false);
      ratingGroupNode_ = groupNode->index();
      for (int rating : ratings) {
        NodeRecord record;
        record.kind = ITEM_RATING;
        record.rating = rating;
        AddNode(groupNode, std::move(record), RatingText(rating), true);
      }
    }
  }
  categoryCount_ = int(categories.size());
  if (categoryCount_ > 0) {
    organizeCount_ += categoryCount_;
    NodeRecord group;
    group.kind = ITEM_GRUOP_CATEGORY;
    group.rows = categoryCount_ == 1 ? 1 : 2;
    Node* groupNode = AddNode(root, std::move(group), std::string(), false);
    categoryGroupNode_ = groupNode->index();
    DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
    CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
    // Each step may give null; the categories are then still listed, with the default icon.
    CCategoryTree* tree = manager ? manager->BuildCategoryTree() : nullptr;
    for (const CCategory& category : categories) {
      NodeRecord record;
      record.kind = ITEM_CATEGORY;
      record.category = category;
      // A category whose root records no icon shows the default one.
      int icon = 0;
      // Accepts 342 to 352. The next number, 353, is the image well's icon, so a root that records
      // it gets 345 like one with no icon.
      if (!tree || !tree->LookupRootIconById(category.GetRootID(), icon) ||
          icon < int(kFirstCategoryIcon) || icon > int(kFirstCategoryIcon) + 10)
        icon = 345;
      record.image = icon;
      AddNode(groupNode, std::move(record), category.GetName(), true);
    }
  }
  RedrawRow(GetRootIndex(ROOT_ORGANIZE));
  return 1;
}

// Null leaves the section unchanged, while an empty list clears it.
int CSelectiveBrowsingTree::FillDateRanges(const std::vector<catalog::CCalendarDateRange>* ranges) {
  if (!ranges || !model_) return 0;
  ClearDateRanges();
  dateRangeCount_ = int(ranges->size());
  const bool use24 = Use24HourClock();
  for (const catalog::CCalendarDateRange& range : *ranges) {
    NodeRecord record;
    record.kind = ITEM_CALENDAR;
    record.range = range;
    // The place among the ranges follows from the label's text, as AddNode compares labels and not
    // dates.
    AddNode(roots_[ROOT_CALENDAR], std::move(record), FormatScopeRangeLabel(range, use24), true);
  }
  RedrawRow(GetRootIndex(ROOT_CALENDAR));
  return 1;
}

bool CSelectiveBrowsingTree::Use24HourClock() const {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  // The option can only switch the 24-hour clock on. When it is off the locale decides: one
  // without an AM text is taken as 24-hour.
  if (options && options->GetCalendarViewOptions().Access()->use24HourClock) return true;
  return QLocale().amText().isEmpty();
}

void CSelectiveBrowsingTree::RefreshFolderNames() {
  QStandardItem* root = roots_[ROOT_FOLDER];
  if (!root) return;
  for (int i = 0; i < root->rowCount(); ++i) {
    auto* node = static_cast<Node*>(root->child(i));
    // A folder that is gone is labelled with its path, which a change of display names does not
    // touch.
    if (!node->record.folder || node->record.missing) continue;
    if (node->record.folder->GetFolder())
      node->setText(QString::fromStdString(node->record.folder->GetDisplayName()));
  }
}

// Works on the existing rows, so expansion, context node and row order stay as they are.
void CSelectiveBrowsingTree::RefreshCategories() {
  Node* group = NodeAt(categoryGroupNode_);
  if (!group) return;
  for (int i = 0; i < group->rowCount(); ++i) {
    auto* node = static_cast<Node*>(group->child(i));
    if (!node->record.category) continue;
    const std::vector<CCategory> found = FindCategories({node->record.category->GetCategoryID()});
    // A category that is no longer found keeps its last copy, and with it its name.
    if (!found.empty()) node->record.category = found.front();
    node->setText(QString::fromStdString(node->record.category->GetName()));
  }
}

void CSelectiveBrowsingTree::RemoveCategoryNodes(const std::vector<CCategory>& categories) {
  Node* group = NodeAt(categoryGroupNode_);
  if (!group) return;
  // Runs backwards because removing a row moves the later ones up: after row 1 of four is removed,
  // old row 2 is row 1, but it has been visited already.
  for (int i = group->rowCount() - 1; i >= 0; --i) {
    auto* node = static_cast<Node*>(group->child(i));
    const std::int64_t id = node->record.category ? node->record.category->GetCategoryID() : 0;
    if (std::any_of(categories.begin(), categories.end(),
                    [id](const CCategory& c) { return c.GetCategoryID() == id; }))
      group->removeRow(i);
  }
  if (group->rowCount() == 0) {
    QStandardItem* root = group->parent();
    // The empty group goes as well. This deletes the node behind group, so nothing may use it
    // afterwards.
    if (root) root->removeRow(group->row());
  }
}

// Returns copies in the order of ids. An id that is not in the tree is left out, so the result can
// be shorter than the input, and it is empty without a category tree.
std::vector<CCategory> CSelectiveBrowsingTree::FindCategories(
    const std::vector<std::int64_t>& ids) const {
  std::vector<CCategory> found;
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  CCategoryTree* tree = manager ? manager->BuildCategoryTree() : nullptr;
  if (!tree) return found;
  for (std::int64_t id : ids) {
    CCategoryTreeNode* node = tree->FindNode(tree->GetRootNode(), id, true);
    // The search starts at the root and could return it, but the root does not count as a
    // category.
    if (node && node != tree->GetRootNode())
      if (const CCategory* category = CCategoryTreeNode::GetCategory(node))
        found.push_back(*category);
  }
  return found;
}

// A history item names its categories by id, so they are looked up first; the category scope event
// brings them ready-made.
void CSelectiveBrowsingTree::OnSelectiveScope(const CHistoryItem& scope) {
  FillFolders(&scope.folders);
  FillOrganize(scope.categoryFlags, FindCategories(scope.categoryIds), scope.ratings);
  FillDateRanges(&scope.dateRanges);
}

int CSelectiveBrowsingTree::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  // The event code decides which type the event is cast to below, so a new code needs its matching
  // event type.
  if (!event || !model_) return 0;
  // Every table is copied into the nodes here: nothing of the event is kept.
  switch (event->code) {
    case kBrowserEventFolderScope:
      FillFolders(&static_cast<BrowserFolderScopeEvent*>(event)->folders);
      break;
    case kBrowserEventFolderNamesChanged:
      RefreshFolderNames();
      break;
    case kBrowserEventSelectiveScope:
      // Without a scope the tree stays as it is, unlike the category scope event below, where a
      // null table counts as an empty list and clears its part.
      if (const CHistoryItem* scope = static_cast<BrowserSelectiveScopeEvent*>(event)->scope)
        OnSelectiveScope(*scope);
      break;
    case kBrowserEventDateRanges:
      FillDateRanges(static_cast<BrowserDateRangesEvent*>(event)->ranges);
      break;
    case kBrowserEventRedrawPanes:
      // A repaint is enough for changed modes or options, since the lit state and the header and
      // group texts are worked out while painting.
      viewport()->update();
      break;
    case kBrowserEventCategoriesRemoved:
      if (const auto* categories = static_cast<BrowserCategoriesEvent*>(event)->categories)
        RemoveCategoryNodes(*categories);
      break;
    case kBrowserEventCategoryScope: {
      const auto* scope = static_cast<BrowserCategoryScopeEvent*>(event);
      FillOrganize(scope->categoryFlags,
                   scope->categories ? *scope->categories : std::vector<CCategory>{},
                   scope->ratings ? *scope->ratings : std::vector<int>{});
      break;
    }
    case kBrowserEventCategoryDisplayChanged:
      RefreshCategories();
      break;
    default:
      break;
  }
  return 0;
}

// ---------------------------------------------------------------- texts

bool CSelectiveBrowsingTree::IsSectionLit(int kind) const {
  // Without services no mode bit is set and each section shows as not in scope.
  const unsigned mode = services_ ? services_->GetScopeMode() : 0;
  return (mode & SectionBit(kind)) != 0;
}

std::string CSelectiveBrowsingTree::GetHeaderText(int rootKind) const {
  UINT word = 0;
  int count = 0;
  switch (rootKind) {
    case ROOT_FOLDER:
      word = folderCount_ > 1 ? kFoldersMany : kFoldersOne;
      count = folderCount_;
      break;
    case ROOT_ORGANIZE:
      word = categoryCount_ + ratingCount_ > 1 ? kOrganizeMany : kOrganizeOne;
      count = organizeCount_;
      break;
    default:
      word = dateRangeCount_ > 1 ? kCalendarMany : kCalendarOne;
      count = dateRangeCount_;
      break;
  }
  // Gives the word and the count, such as "Folders [3]" if the string loaded is "Folders".
  return resources::LoadString(word) + " [" + std::to_string(count) + "]";
}

std::string CSelectiveBrowsingTree::GetGroupText(int kind) const {
  const bool categories = kind == ITEM_GRUOP_CATEGORY;
  const int count = categories ? categoryCount_ : ratingCount_;
  // One line for a single entry, "[1]" and the word. From two on, a first line says whether
  // entries must match all or any, and "[3]" with the plural word follows on the second.
  if (count <= 1)
    return "[" + std::to_string(count) + "] " +
           resources::LoadString(categories ? kCategoryWord : kRatingWord);
  // The match option belongs to the categories; the rating group with several entries reads "match
  // any".
  bool matchAll = false;
  if (categories)
    if (app::COptions* options = host_ ? host_->GetOptions() : nullptr)
      matchAll = options->GetCategoryTreeOptions().Access()->matchAll != 0;
  return resources::LoadString(matchAll ? kMatchAll : kMatchAny) + "\n[" + std::to_string(count) +
         "] " + resources::LoadString(categories ? kCategoriesWord : kRatingsWord);
}

std::vector<std::string> CSelectiveBrowsingTree::GetEntryTexts(const QModelIndex& parent) const {
  std::vector<std::string> texts;
  for (int i = 0; i < model_->rowCount(parent); ++i) {
    const QModelIndex child = model_->index(i, 0, parent);
    const NodeRecord* record = RecordOf(child);
    // Group nodes hold an empty item text, so theirs is built the way PaintGroup does it.
    texts.push_back(
        record && (record->kind == ITEM_GROUP_RATING || record->kind == ITEM_GRUOP_CATEGORY)
            ? GetGroupText(record->kind)
            : child.data().toString().toStdString());
  }
  return texts;
}

// An empty result means no tip, and viewportEvent then hides the one on screen.
std::string CSelectiveBrowsingTree::GetTipText(const QModelIndex& index) const {
  const NodeRecord* record = RecordOf(index);
  if (!record) return {};
  const std::string text = index.data().toString().toStdString();
  std::string tip;
  switch (record->kind) {
    case ROOT_FOLDER:
      tip = resources::LoadString(kTipFolderRoot);
      break;
    case ROOT_ORGANIZE:
      tip = resources::LoadString(kTipOrganizeRoot);
      break;
    case ROOT_CALENDAR:
      tip = resources::LoadString(kTipCalendarRoot);
      break;
    case ITEM_FOLDER:
      if (record->folder)
        tip = resources::LoadString(kFoldersOne) + ": " + record->folder->GetPath() + "\r\n\r\n" +
              resources::LoadString(kTipFolder);
      break;
    case ITEM_IMAGE_WELL:
    case ITEM_UNCATEGORIZED:
    case ITEM_CATEGORY:
      tip = resources::LoadString(kCategoryWord) + ": " + text + "\r\n\r\n" +
            resources::LoadString(kTipCategory);
      break;
    case ITEM_GROUP_RATING:
      tip = resources::LoadString(kTipRatingGroup);
      break;
    case ITEM_RATING:
      tip = resources::LoadString(kRatingWord) + ": " + text + "\r\n\r\n" +
            resources::LoadString(kTipRating);
      break;
    case ITEM_GRUOP_CATEGORY:
      tip = resources::LoadString(kTipCategoryGroup);
      break;
    case ITEM_CALENDAR:
      tip = resources::LoadString(kCalendarOne) + ": " + text + "\r\n\r\n" +
            resources::LoadString(kTipRange);
      break;
    default:
      break;
  }
  // The tip's buffer holds 520 bytes with its terminator; never half a character.
  return CutUtf8(tip, kTipTextBytes - 1);
}

// ---------------------------------------------------------------- context node

const CSelectiveBrowsingTree::NodeRecord* CSelectiveBrowsingTree::GetContextRecord() const {
  return RecordOf(contextNode_);
}

// What the result points to depends on kind: the folder pointer, the category or the date range
// inside the node's record, or for a rating the number itself cast to a pointer. The pointers are
// borrowed and end with the row, so use them before the tree is refilled.
const void* CSelectiveBrowsingTree::GetContextNode(int* kind) const {
  const NodeRecord* record = GetContextRecord();
  // Here and where a record lacks its data, kind is left unwritten; a caller should set it
  // beforehand to tell these cases apart.
  if (!record || record->kind <= ROOT_CALENDAR) return nullptr;
  switch (record->kind) {
    case ITEM_FOLDER:
      if (!record->folder) return nullptr;
      if (kind) *kind = record->kind;
      return &record->folder;
    case ITEM_RATING:
      if (kind) *kind = record->kind;
      // Rating 0 comes out as a null pointer, so it is the written kind that tells "no rating"
      // from no context node.
      return reinterpret_cast<const void*>(static_cast<std::intptr_t>(record->rating));
    case ITEM_CATEGORY:
      if (!record->category) return nullptr;
      if (kind) *kind = record->kind;
      return &*record->category;
    case ITEM_CALENDAR:
      if (!record->range) return nullptr;
      if (kind) *kind = record->kind;
      return &*record->range;
    default:
      // Image well, uncategorized and the groups have no data to hand out, so kind alone
      // identifies them.
      if (kind) *kind = record->kind;
      return nullptr;
  }
}

// ---------------------------------------------------------------- mouse

QRect CSelectiveBrowsingTree::GetRootMenuArea(const QModelIndex& index) const {
  // The header box without its left end, with the blank top row cut off. It starts at 24, clear of
  // the glyph's click square, which covers 4 to 19, so a point can't hit both.
  return visualRect(index).adjusted(24, kItemHeight + 6, -2, -6);
}

// Repeats the geometry of PaintRoot and PaintGroup with a 16-pixel square around the glyph. It
// does not refuse entries, which have no glyph; ClickNode calls it for roots and groups.
bool CSelectiveBrowsingTree::ExpandButtonHit(const QModelIndex& index, const QPoint& point) const {
  const NodeRecord* record = RecordOf(index);
  if (!record) return false;
  QRect r = visualRect(index);
  if (record->kind <= ROOT_CALENDAR) {
    r.setTop(r.top() + kItemHeight);
    const int centre = r.top() + r.height() / 2;
    return QRect(r.left() + 4, centre - 8, 16, 16).contains(point);
  }
  const int centre = r.top() + r.height() / 2;
  return QRect(r.left() + 12, centre - 8, 16, 16).contains(point);
}

// Image well and uncategorized have flags of their own and ignore the category options. For a
// category the options decide whether all must match and whether subcategories count.
int CSelectiveBrowsingTree::CategorySelectFlags(int kind) const {
  if (kind == ITEM_IMAGE_WELL) return CFileListControllerBase::kSelectImageWell;
  if (kind == ITEM_UNCATEGORIZED) return CFileListControllerBase::kSelectUncategorized;
  int flags = 0;
  if (app::COptions* options = host_ ? host_->GetOptions() : nullptr) {
    auto tree = options->GetCategoryTreeOptions().Access();
    if (tree->matchAll) flags |= catalog::kSearchAllCategories;
    if (tree->includeSubCategories) flags |= catalog::kSearchCategoryDescendants;
  }
  return flags;
}

void CSelectiveBrowsingTree::SelectEntry(const NodeRecord& record) {
  CFileListControllerBase* list = services_ ? services_->GetScopeFileList() : nullptr;
  if (!list) return;
  switch (record.kind) {
    case ITEM_FOLDER:
      if (record.folder) list->SelectItemsOfFolder(record.folder);
      break;
    case ITEM_IMAGE_WELL:
    case ITEM_UNCATEGORIZED:
    case ITEM_CATEGORY: {
      // Image well and uncategorized pass no id; the flag alone says what to select.
      list->SelectItemsInCategories(
          record.category ? std::vector<std::int64_t>{record.category->GetCategoryID()}
                          : std::vector<std::int64_t>{},
          CategorySelectFlags(record.kind));
      break;
    }
    case ITEM_RATING:
      // The tree holds "no rating" as 0, but the file list is asked for it with -1.
      list->SelectByRating(record.rating == 0 ? -1 : record.rating);
      break;
    case ITEM_CALENDAR:
      if (record.range)
        list->SelectItemsInDateRange(
            {record.range->GetStart().ToFileTime(), record.range->GetEnd().ToFileTime()});
      break;
    default:
      // Roots and groups select nothing, so they leave before the focus is moved.
      return;
  }
  if (services_) services_->FocusFileListSoon();
}

void CSelectiveBrowsingTree::ClickNode(const QModelIndex& index, const QPoint& point) {
  const NodeRecord* record = RecordOf(index);
  // Kept to redraw the row that loses the highlight. As a persistent index it turns invalid if
  // that row is removed in the meantime.
  const QPersistentModelIndex old = contextNode_;
  if (!record) {
    contextNode_ = QPersistentModelIndex();
  } else if (record->kind <= ROOT_CALENDAR) {
    if (ExpandButtonHit(index, point)) {
      setExpanded(index, !isExpanded(index));
      // Toggling returns early, so the context node and the file list's selection stay as they
      // were. Opening the header's menu below does the same.
      return;
    }
    if (GetRootMenuArea(index).contains(point)) {
      const QRect area = GetRootMenuArea(index);
      PopupFor(record->kind, viewport()->mapToGlobal(area.topRight()));
      return;
    }
    contextNode_ = QPersistentModelIndex();
  } else if (record->kind == ITEM_GROUP_RATING || record->kind == ITEM_GRUOP_CATEGORY) {
    if (ExpandButtonHit(index, point)) {
      setExpanded(index, !isExpanded(index));
      return;
    }
    contextNode_ = QPersistentModelIndex();
  } else {
    // Set before the list is told to select, so that anything asking for the context node during
    // that call gets the new one.
    contextNode_ = index;
    // record points into the node and would dangle if selecting led to a refill of the tree, so
    // SelectEntry works on a copy.
    const NodeRecord copy = *record;
    SelectEntry(copy);
  }
  if (old != contextNode_) {
    RedrawRow(old);
    RedrawRow(contextNode_);
  }
  // A click on empty space, beside a root's header box or on a group's text ends without a context
  // node and clears the selection in the file list.
  if (!contextNode_.isValid())
    if (CFileListControllerBase* list = services_ ? services_->GetScopeFileList() : nullptr)
      list->SelectNone();
}

// Empty space and roots get no menu here; a root's menu opens by a left click on its header.
// Groups do become the context node, unlike on a left click.
void CSelectiveBrowsingTree::RightClickNode(const QModelIndex& index, const QPoint& screenPoint) {
  const NodeRecord* record = RecordOf(index);
  if (!record || record->kind <= ROOT_CALENDAR) return;
  const QPersistentModelIndex old = contextNode_;
  // Comes before the menu opens, so that a command chosen there finds the clicked row through
  // GetContextNode.
  contextNode_ = index;
  RedrawRow(old);
  RedrawRow(index);
  PopupFor(record->kind, screenPoint);
}

void CSelectiveBrowsingTree::PopupFor(int kind, const QPoint& screenPoint) {
  QWidget* frame = host_ ? static_cast<QWidget*>(host_->GetFrameWnd()) : nullptr;
  // The node's kind picks the popup within the menu resource, so the order of the popups has to
  // follow the kind values. The pointer owns the menu and deletes it when this method ends.
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kMenuId, kind, frame ? frame : this));
  if (menu) ui::TrackPopupMenu(menu.get(), screenPoint, frame ? frame : this);
}

// The base class is not called, which keeps QTreeView's own press handling out: expanding,
// selecting and focus changes are left to ClickNode.
void CSelectiveBrowsingTree::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const QModelIndex index = indexAt(point);
  if (event->button() == Qt::LeftButton)
    ClickNode(index, point);
  else if (event->button() == Qt::RightButton)
    RightClickNode(index, event->globalPosition().toPoint());
  event->accept();
}

void CSelectiveBrowsingTree::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

void CSelectiveBrowsingTree::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  const NodeRecord* record = RecordOf(index);
  // Qt sends this in place of the second press, so ClickNode runs for the first one alone. A root
  // toggles anywhere on its row; on the glyph the first press has toggled it already and this
  // turns it back, like two single clicks.
  if (record && record->kind <= ROOT_CALENDAR) setExpanded(index, !isExpanded(index));
  event->accept();
}

void CSelectiveBrowsingTree::SetHot(QPersistentModelIndex& slot, const QModelIndex& node) {
  // Mouse moves come in quickly; leaving early while the node is the same saves the repaints.
  if (slot == node) return;
  // The old row may have gone with a refill. NodeAt then gives null and there is no flag to clear.
  if (Node* old = NodeAt(slot)) {
    old->record.hot = 0;
    RedrawRow(slot);
  }
  slot = node;
  if (Node* now = NodeAt(node)) {
    now->record.hot = 1;
    RedrawRow(node);
  }
}

void CSelectiveBrowsingTree::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  QModelIndex under = indexAt(point);
  const NodeRecord* record = RecordOf(under);
  // At most one of the two is set below. The other stays invalid, which makes SetHot clear the
  // highlight of the kind of row the mouse has left.
  QModelIndex root, leaf;
  if (record && record->kind <= ROOT_CALENDAR) {
    // A root is hot only on its header box; elsewhere it counts as no node.
    if (GetRootMenuArea(under).contains(point))
      root = under;
    else
      under = QModelIndex();
  } else if (record && record->kind != ITEM_GROUP_RATING && record->kind != ITEM_GRUOP_CATEGORY) {
    leaf = under;
  }
  if (tipNode_ != under) {
    // Moving to another node takes the old tip away at once. Since the area beside a root's header
    // counts as no node, leaving the box hides the tip too.
    tipNode_ = under;
    QToolTip::hideText();
  }
  SetHot(hotRoot_, root);
  SetHot(hotLeaf_, leaf);
  QTreeView::mouseMoveEvent(event);
}

void CSelectiveBrowsingTree::leaveEvent(QEvent* event) {
  // No move event comes once the mouse is outside, so the highlights are cleared here.
  SetHot(hotRoot_, QModelIndex());
  SetHot(hotLeaf_, QModelIndex());
  QTreeView::leaveEvent(event);
}

bool CSelectiveBrowsingTree::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // Tooltip events reach the viewport, so the position is already in the coordinates that
    // indexAt expects.
    const std::string tip = GetTipText(indexAt(help->pos()));
    if (tip.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), QString::fromStdString(tip), viewport());
    // Handled here even without a text; otherwise the base class would pass the event on to the
    // delegate for a tip of its own.
    return true;
  }
  return QTreeView::viewportEvent(event);
}
