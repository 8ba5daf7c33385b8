/*
 * Shows facts about the selected items as plain text, inside a simple strip of tabs and a
 * scrolling column. The page copies the items from the property bar on each refresh and turns them
 * into caption and value rows, then into one label text. The scroller copies the same items when
 * it is laid out, to decide which pages are visible. One page object serves two tabs, so its
 * content follows the selection and not the open tab.
 */
#include "panes/property_summary_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/util/format_helpers.h"
#include "panes/property_bar.h"
#include "resources/strings.h"
#include "ui/window.h"

namespace {

// The strip: a QTabBar whose tabs carry their ids.
class SummaryTabStrip : public PropertyTabStrip {
 public:
  explicit SummaryTabStrip(QWidget* parent) : tabs_(new QTabBar(parent)) {
    ui::SetControlId(tabs_, CPropertyBar2::kTabStripId);
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    QObject::connect(tabs_, &QTabBar::tabBarClicked, [this](int index) {
      // The index is -1 when a click misses the tabs, and a click on the current tab is not
      // reported as a change.
      if (index < 0 || index == tabs_->currentIndex()) return;
      Select(index, true);
    });
  }
  QWidget* GetWindow() override { return tabs_; }
  void AddTab(const std::string& caption, int id) override {
    const int index = tabs_->addTab(QString::fromStdString(caption));
    tabs_->setTabData(index, id);
    tabs_->setCurrentIndex(-1);
  }
  void RemoveAll() override {
    while (tabs_->count() > 0) tabs_->removeTab(0);
  }
  bool SelectById(int id) override {
    for (int i = 0; i < tabs_->count(); ++i)
      if (tabs_->tabData(i).toInt() == id) {
        // A selection made by id stays silent. Clicks and stepping do call the listener, so code
        // can set the tab without being called back.
        Select(i, false);
        return true;
      }
    return false;
  }
  int GetSelectedId() const override {
    const int index = tabs_->currentIndex();
    return index < 0 ? 0 : tabs_->tabData(index).toInt();
  }
  std::string GetSelectedCaption() const override {
    const int index = tabs_->currentIndex();
    return index < 0 ? std::string() : tabs_->tabText(index).toStdString();
  }
  int GetCount() const override { return tabs_->count(); }
  void SelectNext() override { Step(1); }
  void SelectPrevious() override { Step(-1); }
  int GetHeight() const override { return tabs_->fontMetrics().height() + 3 + 6; }
  void SetRedraw(bool on) override { tabs_->setUpdatesEnabled(on); }
  void SetSelectionListener(std::function<void()> listener) override {
    listener_ = std::move(listener);
  }

 private:
  void Step(int step) {
    const int count = tabs_->count();
    if (count <= 0) return;
    // Adding count keeps the sum from going negative, so stepping wraps: with 3 tabs, back from 0
    // gives (0 - 1 + 3) % 3 = 2, and forward from 2 gives 0.
    Select((std::max(tabs_->currentIndex(), 0) + step + count) % count, true);
  }
  void Select(int index, bool tell) {
    tabs_->setCurrentIndex(index);
    tabs_->update();
    if (tell && listener_) listener_();
  }

  QTabBar* tabs_;
  std::function<void()> listener_;
};

// The scroller: the pages stacked in a column inside a QScrollArea.
class SummaryScroller : public PropertyPageScroller {
 public:
  SummaryScroller(CPropertyBar2& bar, QWidget* parent) : bar_(bar), area_(new QScrollArea(parent)) {
    ui::SetControlId(area_, CPropertyBar2::kScrollerId);
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    column_ = new QWidget;
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addStretch(1);
    area_->setWidget(column_);
  }
  QWidget* GetWindow() override { return area_; }
  void AddPage(PropertyPage* page) override {
    // A page added twice keeps its first place in the column.
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    pages_.push_back(page);
    // The stretch stays the last layout entry and takes the spare height, so pages sit at the top.
    // Inserting at count - 1 puts each page just before it, in the order of the calls.
    layout_->insertWidget(layout_->count() - 1, page->GetWindow());
  }
  void RemoveAll() override {
    area_->verticalScrollBar()->setValue(0);
    for (PropertyPage* page : pages_) {
      // The page is taken out of the layout and hidden but not deleted, since the page set owns it
      // through a unique pointer.
      layout_->removeWidget(page->GetWindow());
      page->GetWindow()->hide();
    }
    pages_.clear();
  }
  void Relayout(int position) override {
    CDirRefTable items;
    bar_.CopyItems(items);
    // With nothing selected a page stays visible whatever HasDataFor says. The summary page
    // answers false for an empty selection and could not show its message otherwise.
    for (PropertyPage* page : pages_)
      page->GetWindow()->setVisible(items.empty() || page->HasDataFor(items));
    // The column is resized before the position is set, because the clamp below uses the bar's
    // maximum, which follows from the column's height.
    column_->adjustSize();
    QScrollBar* bar = area_->verticalScrollBar();
    bar->setValue(std::clamp(position, 0, bar->maximum()));
  }
  int GetScrollPosition() const override { return area_->verticalScrollBar()->value(); }

 private:
  CPropertyBar2& bar_;
  QScrollArea* area_;
  QWidget* column_;
  QVBoxLayout* layout_;
  std::vector<PropertyPage*> pages_;
};

std::string TotalSizeText(const CDirRefTable& items) {
  double bytes = 0;
  for (const DirEntryRefCountPtr& item : items) {
    double size = 0;
    // Null entries and items whose size cannot be read add nothing to the total.
    if (item && item->GetFileSize(size, 1)) bytes += size;
  }
  return foundation::FormatFileSize(static_cast<std::int64_t>(bytes));
}

}  // namespace

// ---------------------------------------------------------------- CPropsSummaryPage

CPropsSummaryPage::CPropsSummaryPage(CPropertyBar2& bar, QWidget* parent)
    : bar_(bar), window_(new QWidget(parent)), text_(new QLabel(window_)) {
  window_->setObjectName("PropsSummary");
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(text_);
}

void CPropsSummaryPage::Refresh() {
  rows_.clear();
  CDirRefTable items;
  bar_.CopyItems(items);
  // A single null entry fails this test and falls to the counting branch, which shows it as one
  // item.
  if (items.size() == 1 && items.front()) {
    const DirEntryRefCountPtr& item = items.front();
    std::string size, dimensions, keywords;
    item->GetFileSizeText(size, 1);
    item->GetDimensionsText(dimensions, 1);
    // The separator goes in once there is text before it, so the keywords a and b become "a; b".
    for (const std::string& keyword : item->GetKeywords())
      keywords += (keywords.empty() ? "" : "; ") + keyword;
    FILETIME time{};
    const std::string date =
        item->GetDatabaseTime(time) ? foundation::FormatFileTimeLocal(time, true, true) : "";
    rows_ = {{"名稱", item->GetName()},
             {"大小", size},
             {"尺寸", dimensions},
             {"日期", date},
             {"等級", std::to_string(item->GetRating())},
             {"標題", item->GetCaption()},
             {"關鍵字", keywords}};
  } else if (!items.empty()) {
    rows_ = {{"項目", std::to_string(items.size())}, {"大小", TotalSizeText(items)}};
  }
  std::string text;
  for (const auto& [caption, value] : rows_) text += caption + ": " + value + "\n";
  if (rows_.empty()) text = resources::LoadString(1095);
  text_->setText(QString::fromStdString(text));
}

int CPropsSummaryPage::GetPageHeight() {
  return window_->sizeHint().height();
}

// ---------------------------------------------------------------- the built-in framework

PropertyPageSet MakeSummaryPageSet(CPropertyBar2& bar, IBrowser*, QWidget* parent) {
  PropertyPageSet set;
  set.tabStrip = std::make_unique<SummaryTabStrip>(parent);
  set.scroller = std::make_unique<SummaryScroller>(bar, parent);
  auto page = std::make_unique<CPropsSummaryPage>(bar, set.scroller->GetWindow());
  // Both tabs hold the same raw pointer while set.pages holds the one owner. The pointers are
  // taken before the move below, which leaves page null.
  set.tabs[kPropertyTabNoSelection].push_back(page.get());
  set.tabs[kPropertyTabFile].push_back(page.get());
  set.pages.push_back(std::move(page));
  return set;
}
