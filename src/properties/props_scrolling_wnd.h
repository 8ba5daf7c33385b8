#pragma once
// CPropsScrollingWnd: the window above the Properties pane's tab strip. It stacks the pages of
// the current tab that apply to the pane's items one under another at its full width and
// scrolls them as one column; a page of height -1 fills the window.
#include <QScrollBar>
#include <vector>

#include "frames/property_pages.h"
#include "ui/window.h"

class CPropsScrollingWnd : public ui::Wnd, public PropertyPageScroller {
 public:
  static constexpr int kLineStep = 12;

  CPropsScrollingWnd(CPropertyPageHost& host, QWidget* parent);

  void AddPage(PropertyPage* page) override;
  void RemovePages();
  int GetTotalHeight(const CDirRefTable& items);
  // Sets the range to the total height over one page of the window; answers the position
  // the bar had before.
  int UpdateScrollRange();
  void LayoutPages(int restorePosition);
  // Line (12 pixels), page and absolute moves, as the scroll bar asks for them.
  void ScrollTo(int position);
  int GetTotalHeightValue() const { return totalHeight_; }
  QScrollBar* GetScrollBar() const { return bar_; }

  // PropertyPageScroller
  QWidget* GetWindow() override { return this; }
  void RemoveAll() override { RemovePages(); }
  void Relayout(int scrollPosition) override { LayoutPages(scrollPosition); }
  int GetScrollPosition() const override { return position_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int ClientWidth() const;
  int HeightOf(PropertyPage* page);
  void PlacePages(const CDirRefTable& items);
  void OnBarMoved(int value);

  CPropertyPageHost& host_;
  QScrollBar* bar_;
  std::vector<PropertyPage*> pages_;
  int totalHeight_ = 0;
  int position_ = 0;
  int inUpdate_ = 0;
};
