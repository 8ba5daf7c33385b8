#pragma once
// The page framework of the Properties pane as its bar (CPropertyBar2) uses it: a tab strip, a
// scrolling window that stacks the pages of the chosen tab, and the pages; and what the pages
// ask of the bar (CPropertyPageHost). The bar (src/panes) knows the framework only through
// these interfaces and the slot below; the properties subsystem fills the slot with the real
// one at start-up.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"

class IBrowser;

// What the pages ask of the pane that hosts them: its items (the selection it shows), the
// items the window lists, and the window told of changes the pages made.
class CPropertyPageHost {
 public:
  virtual ~CPropertyPageHost() = default;
  virtual int GetItemCount() const = 0;
  virtual void CopyItems(CDirRefTable& out) const = 0;
  virtual void GetScopeItems(CDirRefTable& out) = 0;
  // Attributes of the items changed; with `updateSummary` the window's summary follows.
  virtual void NotifyAttributesChanged(int updateSummary) = 0;
  // Shows the folders in the window.
  virtual void BrowseFolders(const CDirRefTable& folders, int flag) = 0;
  // The items changed; and the keywords of every item the window shows are read again.
  virtual void NotifyItemsChanged() {}
  virtual void ReloadScopeKeywords() {}
};

// Tab ids of the pane.
inline constexpr int kPropertyTabNoSelection = 1;
inline constexpr int kPropertyTabDatabase = 2;
inline constexpr int kPropertyTabFile = 4;
inline constexpr int kPropertyTabExif = 8;

// The tab strip (control id 3913) at the bottom of the pane.
class PropertyTabStrip {
 public:
  virtual ~PropertyTabStrip() = default;
  virtual QWidget* GetWindow() = 0;
  // Appends a tab; answers the number of tabs.
  virtual int AddTab(const std::string& caption, int id) = 0;
  virtual void RemoveAll() = 0;
  // Selects the tab with the id; false (and nothing selected) when there is none.
  virtual bool SelectById(int id) = 0;
  virtual int GetSelectedId() const = 0;
  virtual std::string GetSelectedCaption() const = 0;  // empty when none is selected
  virtual int GetCount() const = 0;
  // Select the next (previous) tab, wrapping, and tell the listener as a click does.
  virtual void SelectNext() = 0;
  virtual void SelectPrevious() = 0;
  virtual int GetHeight() const = 0;
  virtual void SetRedraw(bool on) = 0;
  // Told when the user (or SelectNext/SelectPrevious) changes the tab; not by SelectById.
  virtual void SetSelectionListener(std::function<void()> listener) = 0;
};

class PropertyPage {
 public:
  virtual ~PropertyPage() = default;
  virtual QWidget* GetWindow() = 0;
  // Whether the page has something to show for the items.
  virtual bool HasDataFor(const CDirRefTable& items) = 0;
  // Reads the bar's items again.
  virtual void Refresh() = 0;
  virtual int GetPageHeight() = 0;
  // A selection-related browser event (the database and metadata pages) and a rebrowse of
  // the scope (the database page).
  virtual void OnSelectionEvent(int /*code*/) {}
  virtual void OnRebrowse() {}
  // Writes the edits the page still holds to the items it shows, before they are replaced.
  virtual void CommitPendingEdits() {}
  // The database page's keywords box and category tree; null on every other page.
  virtual QWidget* GetKeywordsEdit() { return nullptr; }
  virtual QWidget* GetCategoryTree() { return nullptr; }
};

// The scrolling window (control id 100) above the tab strip.
class PropertyPageScroller {
 public:
  virtual ~PropertyPageScroller() = default;
  virtual QWidget* GetWindow() = 0;
  // Appends a page not yet in the list.
  virtual void AddPage(PropertyPage* page) = 0;
  // Scrolls to the top and hides and forgets every page.
  virtual void RemoveAll() = 0;
  // Stacks the pages that have something to show from the top, at full width, and scrolls
  // to the position (clamped; 0 the top).
  virtual void Relayout(int scrollPosition) = 0;
  virtual int GetScrollPosition() const = 0;
};

// One bar's framework: the strip, the scroller and the pages. `pages` owns every page, in the
// order they refresh; `tabs` stacks them per tab id (a page may serve more than one tab); the
// first page of a tab decides whether the tab is offered. The database page and the metadata
// pages are told of selection events.
struct PropertyPageSet {
  std::unique_ptr<PropertyTabStrip> tabStrip;
  std::unique_ptr<PropertyPageScroller> scroller;
  std::vector<std::unique_ptr<PropertyPage>> pages;
  std::map<int, std::vector<PropertyPage*>> tabs;
  PropertyPage* databasePage = nullptr;
  std::vector<PropertyPage*> metadataPages;
};

// Makes the framework of a bar, its windows children of `parent` (the bar's client area);
// `browser` is the window the bar belongs to.
using PropertyPageFrameworkMaker =
    std::function<PropertyPageSet(CPropertyPageHost& host, IBrowser* browser, QWidget* parent)>;

// The one registration point of the page framework: every bar made afterwards builds its
// strip, scroller and pages with the maker; while it is empty a bar shows nothing.
inline PropertyPageFrameworkMaker& PropertyPageFrameworkSlot() {
  static PropertyPageFrameworkMaker maker;
  return maker;
}
