#pragma once
// picora::CPropertyList: the two-column grid in which the Properties pane shows the metadata
// fields of one item: captions left of a draggable divider, values right of it, rows grouped
// under collapsible headers, and a value changed in place with a text box or a date picker.
// A committed value is written into the item (the file's own metadata and the catalog) and
// the window is told the item changed. The owner (the metadata page) builds the rows, hands
// them over with AddRow, sets the item and calls Refresh.
#include <QAbstractScrollArea>
#include <QFont>
#include <QPlainTextEdit>
#include <QRect>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "platform/wintypes.h"
#include "properties/date_fields.h"
#include "ui/window.h"

class IBrowser;
class MetadataField;
class MetadataValue;
class QPainter;
class QPalette;
class QMimeData;
namespace app {
class COptions;
}  // namespace app

namespace picora {

class CPropertyList;
class CPropertyListItemHeader;

// Sent by an editor to the grid when it closes: wParam 1 commit, 0 cancel.
inline constexpr UINT WM_PROPERTY_EDIT_DONE = 0x0400 + 1;
// The group-state table: 12 records {group id, collapsed}.
inline constexpr int kGroupStateCount = 12;

// One field row: a caption and the value shown as text.
class CPropertyListItem {
 public:
  CPropertyListItem(CPropertyListItemHeader* parent, int fieldGroup, int fieldId,
                    std::string caption, std::string valueText, bool editable, bool numeric);
  virtual ~CPropertyListItem() = default;

  // Works out where the row's parts lie in `row` (content coordinates); false when hidden.
  virtual bool Layout(const QRect& row, int labelWidth);
  // Paints the row at its laid-out place moved up by `offset`.
  virtual void Draw(QPainter& painter, int offset, const QFont& normal, const QFont& bold,
                    const QPalette& colours) const;
  virtual bool IsHeader() const { return false; }
  virtual bool IsCollapsed() const { return false; }
  virtual bool IsHidden() const;
  virtual bool Toggle() { return false; }
  // 0 a header's box, 1 the caption, 2 the value, 3 elsewhere (or hidden); the point in
  // client coordinates, `offset` the view's vertical offset.
  virtual int HitTest(int x, int y, int offset) const;
  virtual int GetEditorKind() const { return 0; }
  virtual std::string GetValueText() const { return valueText; }
  virtual void SetDate(const SYSTEMTIME&) {}
  // False when the row holds no valid date.
  virtual bool GetDate(SYSTEMTIME&) const { return false; }
  virtual int GetLineCount() const { return 1; }

  std::string caption;
  std::string valueText;
  bool editable;
  bool numeric;
  CPropertyListItemHeader* parentHeader;
  QRect captionRect;  // content coordinates, row 0 at the top
  QRect valueRect;
  bool selected = false;
  int fieldGroup;
  int fieldId;
};

// A date row: its text is the date in the user's short date and time, empty without one.
class CPropertyListItemDate : public CPropertyListItem {
 public:
  // A date that is not valid leaves the row without one.
  CPropertyListItemDate(CPropertyListItemHeader* parent, int fieldGroup, int fieldId,
                        std::string caption, const SYSTEMTIME& date, bool editable);
  int GetEditorKind() const override { return 1; }
  std::string GetValueText() const override;
  void SetDate(const SYSTEMTIME& date) override;
  bool GetDate(SYSTEMTIME& out) const override;

 private:
  SYSTEMTIME date_{};
  bool hasDate_ = false;
};

// The header of a group: a box that collapses and expands the group's rows.
class CPropertyListItemHeader : public CPropertyListItem {
 public:
  CPropertyListItemHeader(int fieldGroup, std::string caption);
  bool Layout(const QRect& row, int labelWidth) override;
  void Draw(QPainter& painter, int offset, const QFont& normal, const QFont& bold,
            const QPalette& colours) const override;
  bool IsHeader() const override { return true; }
  bool IsCollapsed() const override { return collapsed_; }
  bool IsHidden() const override { return false; }
  bool Toggle() override;
  int HitTest(int x, int y, int offset) const override;
  // The 9 x 9 box in content coordinates.
  QRect BoxRect() const;

 private:
  bool collapsed_ = false;
};

// The text editor (id 100): Enter commits, Esc cancels; leaving it commits. It edits several
// lines when the row has them, where Ctrl+Enter starts a new line.
class CPropertyEdit : public QPlainTextEdit {
 public:
  explicit CPropertyEdit(CPropertyList* grid);
  // Digits only while an integer field is edited.
  void SetDigitsOnly(bool on);
  bool IsDigitsOnly() const { return digitsOnly_; }
  void SetMultiLine(bool on);
  bool IsMultiLine() const { return multiLine_; }
  void Begin(const std::string& text);
  QString text() const { return toPlainText(); }
  bool IsCancelled() const { return cancel_; }
  // Hides the editor and tells the grid, once per edit.
  void Finish();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The text as it may go in at the cursor: all of it, or nothing when a digits-only field
  // would take anything but digits or more of them than it holds.
  bool Accepts(const QString& text) const;
  CPropertyList* grid_;
  bool digitsOnly_ = false;
  bool multiLine_ = false;
  bool cancel_ = false;
};

// The date editor (id 101): the pane's date picker with its check box. Enter commits, Esc
// cancels, leaving it commits; a row without a date opens with the box cleared.
class CPropertyDateTime : public CDBDateTimeCtrl {
 public:
  explicit CPropertyDateTime(CPropertyList* grid);
  void Begin(const SYSTEMTIME* date);
  bool IsCancelled() const { return cancel_; }
  // Whether the focus is on the editor, its parts or its drop-down calendar.
  bool HasFocusWithin(QWidget* focus) const;
  // The focus moved: leaving the editor ends the edit.
  void OnFocusChanged(QWidget* now);
  // Hides the editor and tells the grid, once per edit.
  void Finish();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CPropertyList* grid_;
  bool cancel_ = false;
};

class CPropertyList : public QAbstractScrollArea, public ui::Window {
 public:
  static constexpr UINT kTextEditorId = 100;
  static constexpr UINT kDateEditorId = 101;
  static constexpr UINT kFailedString = 870;
  // Group states as they are stored: {group id, collapsed} x 12.
  struct GroupState {
    INT group;
    INT collapsed;
  };

  // `host` may be null: no options are then read or written and no commit reaches a file.
  CPropertyList(IBrowser* host, bool summary, QWidget* parent);
  ~CPropertyList() override;

  // ---- rows (the grid owns them)
  void AddRow(std::unique_ptr<CPropertyListItem> row);
  void DeleteRows();
  int GetRowCount() const { return int(rows_.size()); }
  CPropertyListItem* GetRow(int index) const;
  void SetItem(DirEntryRefCountPtr item) { item_ = std::move(item); }
  const DirEntryRefCountPtr& GetItem() const { return item_; }
  // After the rows were built: stored group states, label width, line count, scroll range.
  void Refresh();

  int GetRowHeight() const { return rowHeight_; }
  int GetLabelWidth() const { return labelWidth_; }
  void SetLabelWidth(int width);
  bool IsLabelWidthKnown() const { return labelWidthKnown_; }
  int GetSelectedIndex() const { return selectedIndex_; }
  int GetVisibleLines() const { return visibleLines_; }
  int GetScrollPosition() const;
  const std::array<GroupState, kGroupStateCount>& GetGroupStates() const { return groupStates_; }

  void SelectRow(int index);
  // Toggles a header row; false for another row.
  bool ToggleHeader(int index);
  void ApplyGroupStates();
  void MeasureLabelWidth();
  void CountVisibleLines();
  void UpdateScrollRange();
  // The first row whose hit test at the client point is not 3; -1 for none.
  int RowFromPoint(const QPoint& point) const;
  // Opens the editor of the selected row when it is editable.
  void BeginEdit();
  bool IsEditing() const;
  // Closes an open editor as the user leaving it does (the grid takes the focus).
  void EndEdit();
  // The tip at a client point: only a caption or value that does not fit has one.
  bool ToolTipAt(const QPoint& point, std::string* text, QRect* rect) const;

  CPropertyEdit* GetTextEditor() const { return textEditor_; }
  CPropertyDateTime* GetDateEditor() const { return dateEditor_; }

 protected:
  const ui::MessageMap& GetMessageMap() const override;
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  LRESULT OnEditDone(WPARAM commit, LPARAM);
  bool CommitText(CPropertyListItem& row);
  bool CommitDate(CPropertyListItem& row);
  bool WriteValue(const CPropertyListItem& row, const MetadataValue& value);
  const MetadataField* FieldOf(const CPropertyListItem& row) const;
  void LayoutRows();
  int Offset() const;
  int NearestVisible(int from, int step) const;
  int LastVisible() const;
  void StoreGroupStates();
  const QFont& FontOf(const CPropertyListItem& row) const;
  void SetScrollPosition(int position);

  std::vector<std::unique_ptr<CPropertyListItem>> rows_;
  int labelWidth_ = 0;
  QFont normalFont_;
  QFont boldFont_;
  int rowHeight_ = 16;
  int selectedIndex_ = 0;
  CPropertyEdit* textEditor_ = nullptr;
  CPropertyDateTime* dateEditor_ = nullptr;
  int visibleLines_ = 0;
  DirEntryRefCountPtr item_;
  IBrowser* host_;
  // The window's options, kept: the grid outlives the window's own part while it closes.
  app::COptions* options_ = nullptr;
  bool dragging_ = false;
  QPoint drag_;
  bool labelWidthKnown_ = false;
  std::array<GroupState, kGroupStateCount> groupStates_{};
  bool summary_;
  // What the open editor started from: an unchanged value is not written.
  std::string editStartText_;
  bool editStartHasDate_ = false;
  SYSTEMTIME editStartDate_{};
};

}  // namespace picora
