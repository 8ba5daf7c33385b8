#pragma once
// CTreeCtrlSelector: the easy-select strip beside a tree. One mark per visible row shows
// whether the row is in the tree's multi-selection; a click on a mark adds or removes that
// row without touching the rest of the selection. A tool tip explains it when enabled.
#include <string>

#include "ui/views/image_list.h"
#include "ui/window.h"

class CBaseTreeCtrl;

class CTreeCtrlSelector : public ui::Wnd {
 public:
  explicit CTreeCtrlSelector(QWidget* parent = nullptr);
  ~CTreeCtrlSelector() override;

  void Attach(CBaseTreeCtrl* tree);
  CBaseTreeCtrl* GetTree() const { return tree_; }
  void SetTooltipText(const std::string& text) { tooltipText_ = text; }
  const std::string& GetTooltipText() const { return tooltipText_; }
  // Owned by the pane that made the strip.
  bool tooltipEnabled = false;

  // The zero-based tree row at a strip position (the tree's first visible row is 0).
  int RowAt(int y) const;
  // The strip's y of the top of the tree's first visible row.
  int RowsTop() const;
  int GetRowHeight() const { return rowHeight_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ReadRowHeight();

  CBaseTreeCtrl* tree_ = nullptr;
  int rowHeight_ = 16;
  ui::ImageList marks_{16, 16};
  std::string tooltipText_;
};
