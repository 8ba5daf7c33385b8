#pragma once
// A page-host area: the place in a dialog where child dialogs (templates marked Child())
// are shown one at a time, as a frame dialog with a list of pages on its side shows the
// page chosen. The host builds a page when it is added (Create, which runs its
// OnInitDialog) and shows only the active one. A page becomes the host's child: pages
// held as members of the frame dialog are destroyed before it, others go with the host
// unless RemovePage took them out. Templates
// name it by the class "PageHost":
//
//   .Row(ui::tpl::List(3001), ui::tpl::Custom(3002, ui::kPageHostClass).Stretch())
//   ...
//   auto* host = GetDlgItem<ui::PageHost>(3002);
//   host->AddPage(&m_generalPage);
//   host->SetActivePage(0);
#include <QStackedWidget>
#include <vector>

namespace ui {

class Dialog;

inline constexpr const char* kPageHostClass = "PageHost";

class PageHost : public QStackedWidget {
 public:
  explicit PageHost(QWidget* parent = nullptr);

  // Embeds `page` (built now when it is not yet); answers its index.
  int AddPage(Dialog* page);
  // Takes the page out; it is hidden and no longer a child of the host.
  bool RemovePage(Dialog* page);
  int GetPageCount() const { return int(pages_.size()); }
  Dialog* GetPage(int index) const;
  int GetPageIndex(const Dialog* page) const;
  // Shows page `index` (the others are hidden); false for an index outside.
  bool SetActivePage(int index);
  bool SetActivePage(Dialog* page) { return SetActivePage(GetPageIndex(page)); }
  Dialog* GetActivePage() const;
  int GetActiveIndex() const;

 private:
  std::vector<Dialog*> pages_;
};

}  // namespace ui
