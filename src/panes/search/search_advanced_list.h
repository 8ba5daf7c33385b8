#pragma once
// CSearchAdvancedListView (control 3782 of the properties group): the search criteria as a
// list of sentences (field, operator, values) whose operator and values are drawn as links.
// A click on a link opens the in-place operator box (1000), a value box (1001 first, 1002
// second) or the value's dialog (a date range, lookup-list entries, a ratio). The list owns
// its items and their criteria.
#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panes/search/search_property.h"

class QComboBox;
class QLineEdit;

struct SearchCriterionItem {
  explicit SearchCriterionItem(std::unique_ptr<CSearchProperty> c) : criterion(std::move(c)) {}
  std::unique_ptr<CSearchProperty> criterion;
  // Display texts, rebuilt at each drawing.
  std::string firstText, secondText, operatorText;
  // In list (content) coordinates, recomputed at each drawing.
  QRect iconRect, labelRect, operatorRect, firstRect, conjunctionRect, secondRect;
  bool sentenceMade = false;
  std::string sentence;
  bool selected = false;
};

class CSearchAdvancedListView : public QAbstractScrollArea {
 public:
  static constexpr UINT kOperatorBoxId = 1000;
  static constexpr UINT kFirstValueId = 1001;
  static constexpr UINT kSecondValueId = 1002;
  static constexpr UINT kIconId = 356;
  static constexpr UINT kConjunctionString = 1221;
  static constexpr UINT kSeparatorString = 1224;
  static constexpr UINT kPlaceholderString = 1211;
  static constexpr UINT kBytesString = 1344;
  static constexpr UINT kMinutesString = 1345;
  static constexpr UINT kNotSearchedString = 1333;
  static constexpr int kSizeField = 8;
  static constexpr int kDurationField = 143;

  enum Zone { kNoZone, kOperatorZone, kFirstZone, kSecondZone };

  explicit CSearchAdvancedListView(QWidget* parent = nullptr);
  ~CSearchAdvancedListView() override;

  // Appends the item; false when it has no criterion.
  bool InsertCriterion(std::unique_ptr<SearchCriterionItem> item);
  int GetItemCount() const { return int(items_.size()); }
  SearchCriterionItem* GetItem(int index) const;
  int FindItem(const SearchCriterionItem* item) const;
  void DeleteItem(int index);
  void DeleteAllItems();

  bool IsSelected(int index) const;
  void SetSelected(int index, bool selected);
  int GetSelectedCount() const;
  // The first selected item after `after` (-1: from the start); -1 when none.
  int GetNextSelected(int after) const;
  // Told whenever the selection changes.
  void SetSelectionChanged(std::function<void()> changed) {
    selectionChanged_ = std::move(changed);
  }

  // The item's label: the field's name, with the unit of the size and duration fields.
  static std::string GetLabel(const SearchCriterionItem& item);
  // Lays the items out as the next drawing will (texts, zones and the sentence).
  void Compose();
  // The zone's rectangle in viewport coordinates; empty when the zone is not there.
  QRect ZoneRect(int index, Zone zone) const;
  // The link zone under a viewport point.
  Zone LinkZoneAt(const QPoint& point, int* index = nullptr) const;
  // Scrolls the item into view.
  void EnsureVisible(int index);
  // A click at a viewport point, as the mouse makes it: opens the editor of a link zone.
  void ClickAt(const QPoint& point);
  // Ends any in-place editor, storing what it holds.
  void CommitEditors();

  QComboBox* OperatorBox() const { return operatorBox_; }
  QLineEdit* ValueBox(bool second) const { return second ? secondBox_ : firstBox_; }
  SearchCriterionItem* GetEditedItem() const { return edited_; }
  int GetColumnWidth() const { return columnWidth_; }
  int GetRowHeight() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ComposeItem(SearchCriterionItem& item, int row);
  std::string ValueText(const CSearchProperty& criterion, bool upper) const;
  void OpenOperatorBox(SearchCriterionItem& item);
  void OpenValueBox(SearchCriterionItem& item, bool second);
  void OpenValueEditor(SearchCriterionItem& item, bool second);
  void CommitOperator();
  void CommitValue(bool second);
  void CancelValue(QLineEdit* box);
  void SetHandCursor(bool on);
  void UpdateScrollBars();
  QPoint Offset() const;
  void NotifySelection();

  std::vector<std::unique_ptr<SearchCriterionItem>> items_;
  QFont linkFont_;
  QComboBox* operatorBox_ = nullptr;
  QLineEdit* firstBox_ = nullptr;
  QLineEdit* secondBox_ = nullptr;
  bool tracking_ = false;
  int charWidth_ = 0;
  int columnWidth_ = 0;
  int anchor_ = -1;
  int pressed_ = -1;
  SearchCriterionItem* edited_ = nullptr;
  std::function<void()> selectionChanged_;
};
