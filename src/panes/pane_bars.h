#pragma once
// The browser's docking panes: Calendar, Preview, Search, Image basket and the pane of a
// pane-extension plug-in (the Folders and Categories panes, which host tree windows, are the
// browser's own: browser/nav_bars.h). Each hosts one window of another subsystem,
// creates it at the moment its table row says, keeps it sized to the client area, hands it
// the keyboard focus, and forwards the browser's operations to it once it exists (before
// that every operation does nothing and answers 0, null or empty).
#include <QPointer>
#include <QSize>
#include <memory>
#include <string>

#include "model/data_manager.h"
#include "panes/calendar/calendar_view.h"
#include "panes/docking_control_bar.h"
#include "panes/image_basket.h"
#include "panes/preview_ctrl.h"
#include "panes/search/search_main_wnd.h"

class IBrowser;
class CCategoryTreeNode;

// Pane ids (also the View menu's commands that show and hide them).
inline constexpr UINT VIEW_FOLDERTREE = 2000;
inline constexpr UINT VIEW_CATEGORYTREE = 2001;
inline constexpr UINT VIEW_PROPERTIES = 2002;
inline constexpr UINT VIEW_CALENDAR = 2004;
inline constexpr UINT VIEW_PREVIEW = 2005;
inline constexpr UINT VIEW_SEARCHBAR = 2006;
inline constexpr UINT VIEW_IMAGEBASKETBAR = 2007;

// Title string and default size of a pane the browser creates.
struct PaneBarInfo {
  UINT id;
  UINT titleString;
  QSize defaultSize;
};
// The row of a pane id; the pane-extension row (titled by string 710) for ids from
// PANEEXT_START on; null for other ids.
const PaneBarInfo* FindPaneBarInfo(UINT id);
// The title of a pane from the string table.
std::string PaneBarTitle(UINT id);
// A bar starts at the default size of its row.
void ApplyPaneBarDefaultSize(CPicoraDockingControlBar* bar);
// The control id of the window a pane hosts.
inline constexpr UINT kPaneHostedWindowId = 1;

class CCalendarBar : public CPicoraDockingControlBar {
 public:
  CCalendarBar(IBrowser* browser, QWidget* parent);
  ~CCalendarBar() override;

  void CreateContents() override;
  // The calendar's docked row grows in steps of a month block.
  int GetResizeStep() const override { return 356; }
  CCalendarView* GetCalendar() const { return calendar_; }
  int GetCalendarMode();
  // The calendar sees a command first.
  bool OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly = false) override;

 protected:
  void OnSize(int cx, int cy) override;
  void OnSetFocus() override;
  void OnShowWindow(bool show) override;

 private:
  IBrowser* browser_;
  CCalendarView* calendar_ = nullptr;
};

class CSearchBar : public CPicoraDockingControlBar {
 public:
  CSearchBar(IBrowser* browser, QWidget* parent);
  ~CSearchBar() override;

  void CreateContents() override;
  CSearchMainWnd* GetSearchWnd() const { return search_; }
  void StartSearch(int mode);
  void SearchCategory(CCategoryTreeNode* category);
  void SearchItem(const DirEntryRefCountPtr& item);

 protected:
  void OnSize(int cx, int cy) override;
  void OnShowWindow(bool show) override;

 private:
  IBrowser* browser_;
  CSearchMainWnd* search_ = nullptr;
};

class CImageBasketBar : public CPicoraDockingControlBar {
 public:
  CImageBasketBar(IBrowser* browser, QWidget* parent);
  // Takes the basket off the browser's observers before deleting it.
  ~CImageBasketBar() override;

  void CreateContents() override;
  QSize GetMinSize() const override { return {110, 130}; }
  CImageBasket* GetBasket() const { return basket_; }

 protected:
  void OnSize(int cx, int cy) override;
  void OnSetFocus() override;
  void OnShowWindow(bool show) override;

 private:
  IBrowser* browser_;
  CImageBasket* basket_ = nullptr;
};

class CPreviewBar : public CPicoraDockingControlBar {
 public:
  CPreviewBar(IBrowser* host, app::CPicoraColorManager* colorManager, QWidget* parent);
  ~CPreviewBar() override;

  CPreviewCtrl* GetPreview() const { return preview_; }
  void ClearPreview();
  void RefreshPreview();
  int ReloadPreview();
  // Showing the bar shows the active pane's focused item; hiding it empties the preview.
  void setVisible(bool visible) override;

 protected:
  void OnSize(int cx, int cy) override;

 private:
  IBrowser* host_;
  CPreviewCtrl* preview_ = nullptr;
};

class CPicoraPaneExtBar : public CPicoraDockingControlBar {
 public:
  // `name` is the plug-in pane's name; empty takes the string-table title.
  CPicoraPaneExtBar(UINT id, const std::string& name, QWidget* parent);

  // Hosts the plug-in's window over the whole client area; nothing for null.
  void SetPlugInWindow(QWidget* window);
  QWidget* GetPlugInWindow() const { return plugInWindow_; }

 protected:
  void OnSize(int cx, int cy) override;

 private:
  QPointer<QWidget> plugInWindow_;
};
