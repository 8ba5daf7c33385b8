#pragma once
// The tab control: a row of tabs over a display area in which the owner places its page
// windows (children of DisplayArea(), shown and hidden by the owner). A tab chosen by the
// user sends TCN_SELCHANGING (a handler answering non-zero keeps the old tab) and then
// TCN_SELCHANGE; SetCurSel by code sends nothing.
#include <QWidget>
#include <string>

class QTabBar;
class QGridLayout;

namespace ui {

class TabCtrl : public QWidget {
 public:
  explicit TabCtrl(QWidget* parent = nullptr);

  int InsertItem(int index, const std::string& text);
  bool DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const { return current_; }
  int SetCurSel(int index);  // answers the previous selection, or -1
  std::string GetItemText(int index) const;
  void SetItemText(int index, const std::string& text);

  // Where pages go: every child placed here fills the area.
  QWidget* DisplayArea() const { return area_; }
  void AddToDisplayArea(QWidget* page);
  QTabBar* tabBar() const { return bar_; }

 private:
  void OnUserChange(int index);
  QTabBar* bar_;
  QWidget* area_;
  QGridLayout* areaLayout_;
  int current_ = -1;
  int quiet_ = 0;
};

}  // namespace ui
