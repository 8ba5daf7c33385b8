#pragma once
// The built-in page framework of the Properties pane, used while no other is registered: a
// tab strip over QTabBar, a scroller over QScrollArea, and one summary page (name, size,
// dimensions, date, rating, caption and keywords of the item, or how many items and their
// size) in the "No selection" and "File" tabs.
#include "panes/property_pages.h"

class QLabel;

class CPropsSummaryPage : public PropertyPage {
 public:
  CPropsSummaryPage(CPropertyBar2& bar, QWidget* parent);
  QWidget* GetWindow() override { return window_; }
  bool HasDataFor(const CDirRefTable& items) override { return !items.empty(); }
  void Refresh() override;
  int GetPageHeight() override;
  // The rows shown: a caption and its value.
  const std::vector<std::pair<std::string, std::string>>& GetRows() const { return rows_; }

 private:
  CPropertyBar2& bar_;
  QWidget* window_;
  QLabel* text_;
  std::vector<std::pair<std::string, std::string>> rows_;
};

PropertyPageSet MakeSummaryPageSet(CPropertyBar2& bar, IBrowser* host, QWidget* parent);
