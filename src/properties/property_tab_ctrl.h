#pragma once
// CPropertyTabCtrl: the owner-drawn tab strip along the bottom of the Properties pane. Tabs are
// trapezoids hanging from the strip's top line, each overlapping the next by half its height;
// the selected tab is drawn last, on top. Each tab carries the value of the group of pages it
// stands for.
#include <QPolygon>
#include <QRegion>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frames/property_pages.h"
#include "ui/window.h"

class CPropertyTabCtrlBtn {
 public:
  CPropertyTabCtrlBtn(std::string text, int value, int slantHeight)
      : text(std::move(text)), value(value), slantHeight(slantHeight) {}

  // The trapezoid of the tab in `rect`: top edge full width, bottom edge inset by h/2.
  QPolygon Outline() const;

  std::string text;
  int value;
  QRegion region;  // empty until first laid out
  QRect rect;
  int textWidth = -1;
  int slantHeight;
};

class CPropertyTabCtrl : public ui::Wnd, public PropertyTabStrip {
 public:
  explicit CPropertyTabCtrl(QWidget* parent);

  // The tab height for a font of the given height: always odd.
  static int TabHeightFor(int fontHeight);

  int AddTab(const std::string& text, int value) override;
  void RemoveAllTabs();
  bool SelectTabByValue(int value);
  void SetSelectedIndex(int index);
  int GetSelectedIndex() const { return selected_; }
  int GetSelectedValue() const;
  void GetSelectedText(std::string& out) const;
  void SelectNextTab();
  void SelectPreviousTab();
  int GetStripHeight() const { return tabHeight_ + 3; }
  int GetTabHeight() const { return tabHeight_; }
  const CPropertyTabCtrlBtn* GetTab(int index) const;

  // PropertyTabStrip
  QWidget* GetWindow() override { return this; }
  void RemoveAll() override { RemoveAllTabs(); }
  bool SelectById(int id) override { return SelectTabByValue(id); }
  int GetSelectedId() const override { return selected_ < 0 ? 0 : GetSelectedValue(); }
  std::string GetSelectedCaption() const override;
  int GetCount() const override { return int(tabs_.size()); }
  void SelectNext() override { SelectNextTab(); }
  void SelectPrevious() override { SelectPreviousTab(); }
  int GetHeight() const override { return GetStripHeight(); }
  void SetRedraw(bool on) override { setUpdatesEnabled(on); }
  void SetSelectionListener(std::function<void()> listener) override {
    listener_ = std::move(listener);
  }

  // Lays the tabs out as painting does, so their regions answer clicks before a paint.
  void LayoutTabs();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Notify();
  void DrawTab(QPainter& painter, CPropertyTabCtrlBtn& tab, bool selected, bool recompute);

  std::vector<std::unique_ptr<CPropertyTabCtrlBtn>> tabs_;
  int selected_ = -1;
  int tabHeight_;
  std::function<void()> listener_;
};
