// The browser's command routing and its layout commands: the properties pane's first look
// at every command, the keys held back while a name or a path is typed, the pane and bar
// toggles, full screen, the maximised file list, the properties pages and the focus cycle;
// and the frame's reactions to its sizing and activation.
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <array>
#include <iterator>

#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/file_list_area.h"
#include "browser/nav_bars.h"
#include "browser/viewfilter/path_box.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser/wizards/catalog_files_wizard.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "panes/menu_bar.h"
#include "panes/pane_bars.h"
#include "panes/status_bar.h"
#include "panes/taskpane/dynamic_data_bar.h"
#include "panes/tool_bar.h"
#include "trees/category_tree_ctrl.h"
#include "ui/cmd_ui.h"

namespace {

// While the window's keys are text keys (a name or a path is typed), a key that would run
// an accelerator goes to the widget with the focus instead: Qt asks that widget first with a
// shortcut-override event, and accepting it there keeps the shortcut from firing.
class TextKeyFilter : public QObject {
 public:
  // The browser is the QObject parent, so the filter is deleted with it and browser_ cannot
  // outlive the window it points to.
  explicit TextKeyFilter(CBrowser* browser) : QObject(browser), browser_(browser) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of the whole application; this test leaves the keys of dialogs
    // and of other browser windows alone.
    if (!widget || widget->window() != browser_) return false;
    if (!browser_->AcceleratorsAllowed()) event->accept();
    // False even after accepting: the focused widget must still receive the event, and the
    // accepted flag alone tells Qt to treat the key as text.
    return false;
  }

 private:
  CBrowser* browser_;
};

// The frame's sizing, activation and colours, and the status bar's size, reach the window
// here.
class FrameReactions : public QObject {
 public:
  explicit FrameReactions(CBrowser* browser) : QObject(browser), browser_(browser) {}

  // Serves two watched objects, the frame and its status bar. A size change of either moves the
  // indicator, while the other reactions test for the frame, so that the same event arriving at
  // the status bar does not run them a second time. The result is false throughout, as the widgets
  // still have to handle their own events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowStateChange:
      case QEvent::Resize:
        browser_->PlaceStatusBarParts();
        break;
      case QEvent::WindowActivate:
        if (watched == browser_) {
          browser_->RelayoutFileList();
          browser_->RestoreFocus();
        }
        break;
      case QEvent::WindowDeactivate:
      case QEvent::Hide:
        if (watched == browser_) browser_->RememberFocus();
        break;
      case QEvent::EnabledChange:
        // The event comes for both directions; only the change to disabled records the focus. It
        // is given back by the next activation, not by enabling the window.
        if (watched == browser_ && !browser_->isEnabled()) browser_->RememberFocus();
        break;
      case QEvent::ApplicationPaletteChange:
        // The system colours changed (Qt posts it to every widget).
        if (watched == browser_) browser_->OnSystemColorsChanged();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  CBrowser* browser_;
};

// The focus cycle of Tab; Shift+Tab walks it backwards.
constexpr std::array<int, 9> kFocusCycle = {kPaneFileList,   kFocusPathBox, kPaneImageBasket,
                                            kPaneCalendar,   kPaneSearch,   kPaneProperties,
                                            kPaneCategories, kPaneFolders,  kPaneFileList};

// The position after `current` in the cycle [first, last) whose part is visible; the file
// list from `lastStop`, from a position off the cycle, or when nothing else is visible.
template <class It, class Visible>
int NextInCycle(It first, It last, int current, int lastStop, const Visible& visible) {
  // The file list stands at both ends of the cycle, so a search from either end finds it at the
  // first place and the walk then covers every other stop. Example: forward from kPaneCalendar
  // with the search pane hidden and the properties pane visible, the loop passes kPaneSearch and
  // returns kPaneProperties.
  const It from = std::find(first, last, current);
  if (from == last || current == lastStop) return kPaneFileList;
  for (It it = std::next(from); it != last; ++it)
    if (*it == kPaneFileList || visible(*it)) return *it;
  return kPaneFileList;
}

}  // namespace

const ui::MessageMap& CBrowser::CommandsMap() {
  // Built on the first call and shared by all browser windows, which is why the entries are member
  // pointers with no window bound to them. A range entry hands its handler the command id, so one
  // method can serve a whole group and work out the pane, bar or rating from the id.
  static const auto map =
      ui::MessageMap::For<CBrowser>(BackgroundMap())
          .CommandRange(VIEW_FOLDERTREE, VIEW_PROPERTIES, &CBrowser::OnViewPane)
          .CommandRange(VIEW_CALENDAR, VIEW_IMAGEBASKETBAR, &CBrowser::OnViewPane)
          .UpdateRange(VIEW_FOLDERTREE, VIEW_PROPERTIES, &CBrowser::OnUpdateViewPane)
          .UpdateRange(VIEW_CALENDAR, VIEW_IMAGEBASKETBAR, &CBrowser::OnUpdateViewPane)
          .Command(VIEW_PROPERTIES2, &CBrowser::OnViewProperties2)
          .CommandRange(VIEW_MENU, VIEW_STATUSBAR1, &CBrowser::OnViewBar)
          .UpdateRange(VIEW_MENU, VIEW_STATUSBAR1, &CBrowser::OnUpdateViewBar)
          .Command(VIEW_CUSTOMIZE, &CBrowser::OnViewCustomize)
          .Command(VIEW_FULLSCREEN, &CBrowser::OnViewFullScreen)
          .Update(VIEW_FULLSCREEN, &CBrowser::OnUpdateViewFullScreen)
          .Command(ESCAPE, &CBrowser::OnEscape)
          .Command(VIEW_MAXIMIZEFILELIST, &CBrowser::OnViewMaximizeFileList)
          .Update(VIEW_MAXIMIZEFILELIST, &CBrowser::OnUpdateViewMaximizeFileList)
          .Command(BACKSPACE, &CBrowser::OnBackspace)
          .Update(BACKSPACE, &CBrowser::OnUpdateBackspace)
          .Command(MENU_BACK, &CBrowser::OnBack)
          .Update(MENU_BACK, &CBrowser::OnUpdateBack)
          .Command(FORWARD, &CBrowser::OnForward)
          .Update(FORWARD, &CBrowser::OnUpdateForward)
          .Command(BROWSER_PROPERTYTAB_RIGHT, &CBrowser::OnPropertyTabRight)
          .Command(BROWSER_PROPERTYTAB_LEFT, &CBrowser::OnPropertyTabLeft)
          // ---- the View menu's list commands (browser_view_commands.cpp)
          .CommandRange(MODE_THUMBNAIL, MODE_THUMBSPLUS, &CBrowser::OnViewMode)
          .UpdateRange(MODE_THUMBNAIL, MODE_THUMBSPLUS, &CBrowser::OnUpdateViewMode)
          .CommandRange(ARRANGE_BY_MENU_START, ARRANGE_BY_MENU_END, &CBrowser::OnArrangeBy)
          .UpdateRange(ARRANGE_BY_MENU_START, ARRANGE_BY_MENU_END, &CBrowser::OnUpdateArrangeBy)
          .Command(VIEW_SORTFORWARD, &CBrowser::OnViewSortForward)
          .Command(VIEW_SORTBACKWARD, &CBrowser::OnViewSortBackward)
          .Update(VIEW_SORTFORWARD, &CBrowser::OnUpdateSortDirection)
          .Update(VIEW_SORTBACKWARD, &CBrowser::OnUpdateSortDirection)
          .Command(VIEW_CUSTOMSORT, &CBrowser::OnViewCustomSort)
          .Command(VIEW_DELETECUSTOMSORT, &CBrowser::OnViewDeleteCustomSort)
          .Update(VIEW_CUSTOMSORT, &CBrowser::OnUpdateCustomSort)
          .Update(VIEW_DELETECUSTOMSORT, &CBrowser::OnUpdateCustomSort)
          .Command(VIEW_PICK_SORT_FIELD, &CBrowser::OnViewPickSortField)
          .Command(VIEW_USERSORTFIELD, &CBrowser::OnViewUserSortField)
          .Update(VIEW_USERSORTFIELD, &CBrowser::OnUpdateViewUserSortField)
          .Command(VIEW_CHOOSEDETAILS, &CBrowser::OnViewChooseDetails)
          .Command(VIEW_AUTOSIZECOLUMNS, &CBrowser::OnViewAutoSizeColumns)
          .Command(VIEW_RESET, &CBrowser::OnViewReset)
          .Command(VIEW_FILTERS, &CBrowser::OnViewFilters)
          .CommandRange(PREVIEW_AUTOSIZE, PREVIEW_EIGHTHSIZE, &CBrowser::OnPreviewSize)
          .Command(VIEW_CHECKFORNEWFILES, &CBrowser::OnViewCheckForNewFiles)
          .Command(VIEW_AUTOCHECKFORNEWFILES, &CBrowser::OnViewAutoCheckForNewFiles)
          .Update(VIEW_AUTOCHECKFORNEWFILES, &CBrowser::OnUpdateViewAutoCheckForNewFiles)
          // ---- end of the View menu's list commands
          .Command(DATABASE_CATALOGFILES, &CBrowser::OnDatabaseCatalogFiles)
          .Command(NEXT_PANE, &CBrowser::FocusNextPane)
          .Command(SHIFT_TAB, &CBrowser::FocusPreviousPane)
          // ---- ratings and the category submenus: the Categories pane's tree assigns
          .CommandRange(RATING_ZERO, RATING_ZERO + 5, &CBrowser::OnRatingCommand)
          .UpdateRange(RATING_ZERO, RATING_ZERO + 5, &CBrowser::OnUpdateRatingCommand)
          .CommandRange(kCategoryMenuFirstId, kCategoryMenuLastId, &CBrowser::OnCategoryMenuCommand)
          .Command(kUncategorizeCommand, &CBrowser::OnUncategorizeCommand);
  return map;
}

bool CBrowser::OnCmdMsg(UINT id, int code, ui::CmdUI* ui, bool queryOnly) {
  // Both running a command and asking for its state pass through here, so a command the pane
  // claims is also enabled and checked by the pane. The frame's own map is reached only when the
  // pane answers false.
  if (propertyBar_ && propertyBar_->OnCmdMsg(id, code, ui, queryOnly)) return true;
  return ui::FrameWnd::OnCmdMsg(id, code, ui, queryOnly);
}

// ---------------------------------------------------------------- keys

void CBrowser::InstallKeyHandling() {
  // Guarded because a second application-wide filter would do the same work again for each key.
  // The accelerator rule below is simply set anew on a repeated call.
  if (!keyFilter_) {
    keyFilter_ = new TextKeyFilter(this);
    // Shortcut overrides go to the focused widget: only an application-wide filter sees
    // them. It goes with the window.
    qApp->installEventFilter(keyFilter_);
  }
  // The same rule is applied in two places: here for the window's accelerator table, and in
  // TextKeyFilter for shortcuts that Qt itself would fire. Both ask AcceleratorsAllowed at the
  // time of the key, so nothing has to be switched when an edit begins or ends.
  GetAccelerators().SetFilter([this] { return AcceleratorsAllowed(); });
}

void CBrowser::InstallFrameReactions() {
  SetMinTrackSize(QSize(160, 300));
  // Call this once, after the status bar exists: there is no guard, so another call would add a
  // second set of reactions, and a status bar made later would not have its size watched.
  frameReactions_ = new FrameReactions(this);
  installEventFilter(frameReactions_);
  if (statusBar_) statusBar_->installEventFilter(frameReactions_);
  PlaceStatusBarParts();
}

void CBrowser::PlaceStatusBarParts() {
  if (!statusBar_) return;
  // A maximised window has no edge to drag.
  statusBar_->setSizeGripEnabled(!isMaximized());
  if (activity_) {
    // Coordinates are relative to the status bar, the indicator's parent. With a bar of 800 x 22
    // and a width of 45 it goes to x = 800 - 10 - 45 = 745 and y = (22 - 16) / 2 = 3.
    const int width = activity_->GetWidth();
    const int height = CAnimateControl::kFrameSize;
    activity_->setGeometry(statusBar_->width() - 10 - width, (statusBar_->height() - height) / 2,
                           width, height);
    // Keeps the indicator above its sibling widgets in the bar, which could otherwise cover it.
    activity_->raise();
  }
}

// One open text field among the four is enough to hold the accelerators back. Parts that do not
// exist count as not editing, so the method can be called while the window is only partly built.
bool CBrowser::AcceleratorsAllowed() const {
  if (viewFilter_ && viewFilter_->IsPathBoxFocused()) return false;
  if (fileList_ && fileList_->IsEditingLabel()) return false;
  if (categoryBar_ && categoryBar_->IsEditingLabel()) return false;
  if (folderBar_ && folderBar_->IsEditingLabel()) return false;
  return true;
}

// ---------------------------------------------------------------- panes and bars

void CBrowser::OnViewPane(UINT id) {
  // An id without a pane, or with a pane of another class, gives null here; the command then only
  // lays the file list out again.
  if (auto* pane = dynamic_cast<CPicoraDockingControlBar*>(GetPane(id))) {
    ShowPane(pane, pane->isHidden(), false, true);
    pane->raise();
  }
  RelayoutFileList();
}

void CBrowser::OnUpdateViewPane(ui::CmdUI& state) {
  ui::DockPane* pane = GetPane(state.Id());
  // A pane in auto-hide counts as switched on even while it is tucked away, so its menu item stays
  // checked.
  state.SetCheck(pane && (!pane->isHidden() || pane->IsAutoHide()) ? 1 : 0);
}

void CBrowser::OnViewProperties2() {
  RelayoutFileList();
}

// Null stands both for an id in the command range that has no bar and for a bar not created; the
// two callers test for it.
QWidget* CBrowser::BarOfCommand(UINT id) const {
  switch (id) {
    case VIEW_MENU:
      return menuBar_;
    case VIEW_TOOLBAR1:
      return mainToolBar_;
    case VIEW_DYNAMICDATABAR:
      return taskPane_;
    case VIEW_STATUSBAR1:
      return statusBar_;
    default:
      return nullptr;
  }
}

void CBrowser::OnViewBar(UINT id) {
  // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
  // whenever the frame is not showing, and the toggle would then go the wrong way.
  if (QWidget* bar = BarOfCommand(id)) bar->setVisible(bar->isHidden());
}

void CBrowser::OnUpdateViewBar(ui::CmdUI& state) {
  QWidget* bar = BarOfCommand(state.Id());
  state.SetCheck(bar && !bar->isHidden() ? 1 : 0);
}

void CBrowser::OnViewCustomize() {
  if (!mainToolBar_) return;
  const bool on = !mainToolBar_->IsCustomizing();
  mainToolBar_->SetCustomizeMode(on);
  // The flag records that this command hid the menu bar. Only then does leaving customize mode
  // show it again; a menu bar that was already hidden stays hidden.
  if (on && menuBar_ && !menuBar_->isHidden()) {
    menuBarHiddenForCustomize_ = true;
    menuBar_->hide();
  } else if (!on && menuBarHiddenForCustomize_) {
    menuBarHiddenForCustomize_ = false;
    if (menuBar_) menuBar_->show();
  }
}

// ---------------------------------------------------------------- full screen

void CBrowser::OnViewFullScreen() {
  if (fullScreen_)
    LeaveFullScreen();
  else
    EnterFullScreen();
}

void CBrowser::OnUpdateViewFullScreen(ui::CmdUI& state) {
  state.Enable(true);
  state.SetCheck(fullScreen_ ? 1 : 0);
}

void CBrowser::EnterFullScreen() {
  // The bars the maximised list hid come back first: full screen keeps its own record.
  if (fileListMaximized_) OnViewMaximizeFileList();
  // Has to be read before SetFullScreen, which changes the window's state.
  maximizedBeforeFullScreen_ = isMaximized();
  fullScreen_ = true;
  SetFullScreen(true);
  if (CViewFilterCtrl* strip = viewFilter_ ? viewFilter_->GetStrip() : nullptr)
    strip->ShowExitFullScreenButton(true);
  RelayoutFileList();
}

void CBrowser::LeaveFullScreen() {
  // The flag changes before SetFullScreen, as it does on entering, so handlers that run during the
  // switch already see the new state. Nothing here maximises the file list again if entering full
  // screen had restored it.
  fullScreen_ = false;
  SetFullScreen(false);
  if (CViewFilterCtrl* strip = viewFilter_ ? viewFilter_->GetStrip() : nullptr)
    strip->ShowExitFullScreenButton(false);
  RelayoutFileList();
}

void CBrowser::OnEscape() {
  if (fullScreen_) LeaveFullScreen();
}

// ---------------------------------------------------------------- the maximised file list

void CBrowser::OnViewMaximizeFileList() {
  if (fileListMaximized_) {
    RestoreAllBars();
    fileListMaximized_ = false;
  } else {
    // Noted before HideAllBars, after which every bar would read as hidden. The tool bar and the
    // task pane come back only if they were shown; the menu bar is shown in either case.
    const bool toolBarShown = mainToolBar_ && !mainToolBar_->isHidden();
    const bool taskPaneShown = taskPane_ && !taskPane_->isHidden();
    HideAllBars();
    fileListMaximized_ = true;
    if (menuBar_) menuBar_->show();
    // The flag can be true only when the pointer was set, so it needs no second test; the same
    // holds for the tool bar.
    if (taskPaneShown) taskPane_->show();
    if (toolBarShown) mainToolBar_->show();
  }
  RelayoutFileList();
}

void CBrowser::OnUpdateViewMaximizeFileList(ui::CmdUI& state) {
  // Unavailable in full screen, where the two records of hidden bars would mix. EnterFullScreen
  // calls the handler directly, before fullScreen_ is set, so this rule does not stop it.
  state.Enable(!fullScreen_);
  state.SetCheck(fileListMaximized_ ? 1 : 0);
}

// ---------------------------------------------------------------- parent folder, history, pages

void CBrowser::OnBackspace() {
  // CanGoUp is tested here because the command's update handler looks only at the focus: the
  // command can be enabled at a place that has no parent.
  if (viewFilter_ && viewFilter_->CanGoUp()) viewFilter_->GoUp();
}

void CBrowser::OnUpdateBackspace(ui::CmdUI& state) {
  // In the path box the key must delete a character, so the command is off there even if the file
  // list counts as the focused pane.
  state.Enable(GetFocusedPane() == kPaneFileList &&
               !(viewFilter_ && viewFilter_->IsPathBoxFocused()));
}

void CBrowser::OnBack() {
  if (viewFilter_) viewFilter_->GoBack();
}

void CBrowser::OnForward() {
  if (viewFilter_) viewFilter_->GoForward();
}

void CBrowser::OnUpdateBack(ui::CmdUI& state) {
  state.Enable(viewFilter_ && viewFilter_->CanGoBack());
}

void CBrowser::OnUpdateForward(ui::CmdUI& state) {
  state.Enable(viewFilter_ && viewFilter_->CanGoForward());
}

void CBrowser::OnPropertyTabRight() {
  StepPropertyPage(1);
}

void CBrowser::OnPropertyTabLeft() {
  StepPropertyPage(-1);
}

void CBrowser::StepPropertyPage(int step) {
  if (!propertyBar_) return;
  // Only the sign of step counts; one call moves a single page whatever its size.
  if (step > 0)
    propertyBar_->NextTab();
  else
    propertyBar_->PreviousTab();
}

// ---------------------------------------------------------------- the focus cycle

QWidget* CBrowser::FocusTarget(int position) const {
  // Turns a position of the cycle into its widget. Missing, hidden and unknown positions all give
  // null, which lets the cycle use this method as its test for visibility. While the window itself
  // is not showing, isVisible is false for everything in it and no position has a target.
  QWidget* target = nullptr;
  switch (position) {
    case kPaneFolders:
      target = folderBar_;
      break;
    case kPaneCategories:
      target = categoryBar_;
      break;
    case kPaneCalendar:
      target = calendarBar_;
      break;
    case kPaneImageBasket:
      target = imageBasketBar_;
      break;
    case kPaneSearch:
      target = searchBar_;
      break;
    case kPaneProperties:
      target = propertyBar_;
      break;
    case kFocusPathBox:
      target = viewFilter_ && viewFilter_->GetStrip()
                   ? static_cast<QWidget*>(viewFilter_->GetStrip()->GetPathBox())
                   : nullptr;
      break;
    case kPaneFileList:
      target = fileList_ ? static_cast<QWidget*>(fileList_->GetList()) : nullptr;
      break;
    default:
      break;
  }
  return target && target->isVisible() ? target : nullptr;
}

int CBrowser::CurrentFocusPosition() const {
  // Asked first because the path box has a position of its own in the cycle, although it is not a
  // pane.
  if (viewFilter_ && viewFilter_->IsPathBoxFocused()) return kFocusPathBox;
  return GetFocusedPane();
}

void CBrowser::FocusPosition(int position) {
  QWidget* target = FocusTarget(position);
  // A pane may have been closed since its position was chosen; the file list stands in for it, and
  // if that is not visible either the focus stays where it is.
  if (!target) target = FocusTarget(kPaneFileList);
  if (!target) return;
  // A pane gives the focus to the first of its contents that takes it, else takes it itself.
  if (auto* pane = qobject_cast<QDockWidget*>(target)) {
    // Searches the whole tree below the pane, not just its direct children. Hidden children are
    // passed over, so the focus does not land on something the user cannot see.
    for (QWidget* child : pane->findChildren<QWidget*>())
      if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) {
        child->setFocus(Qt::TabFocusReason);
        return;
      }
    // The policy stays on the pane, so from then on Tab and a click can give it the focus too.
    pane->setFocusPolicy(Qt::StrongFocus);
  }
  target->setFocus(Qt::TabFocusReason);
}

void CBrowser::FocusNextPane() {
  // Example: from the path box, with the image basket and the calendar hidden and the search pane
  // visible, the focus goes to the search pane. kPaneFolders is the last stop forward, and after
  // it the cycle closes at the file list.
  const auto visible = [this](int position) { return FocusTarget(position) != nullptr; };
  FocusPosition(NextInCycle(kFocusCycle.begin(), kFocusCycle.end(), CurrentFocusPosition(),
                            kPaneFolders, visible));
}

void CBrowser::RememberFocus() {
  // The first record wins. Losing activation, being disabled and being hidden can follow one
  // another, and by the later events the focus may already have moved; RestoreFocus clears the
  // record for the next round.
  if (refocusPane_ == kPaneNone) refocusPane_ = GetFocusedPane();
}

void CBrowser::RestoreFocus() {
  // Taken and cleared before the focus moves, so that the next deactivation can store a new pane.
  const int pane = refocusPane_;
  refocusPane_ = kPaneNone;
  // A pane floating on its own keeps its focus to itself: the list takes it instead.
  auto* bar = qobject_cast<QDockWidget*>(pane == kPaneFileList ? nullptr : FocusTarget(pane));
  if (bar && !bar->isFloating()) {
    FocusPosition(pane);
    return;
  }
  FocusPosition(kPaneFileList);
  if (fileListArea_) fileListArea_->update();
}

void CBrowser::OnSystemColorsChanged() {
  // The thumbnail colour schemes are made from the system colours.
  if (options_) options_->GetThumbnailOptions().Access()->InitColorSchemes();
  if (fileList_ && fileList_->GetList()) fileList_->GetList()->update();
}

void CBrowser::FocusPreviousPane() {
  // Reverse iterators turn the same table round, and the last stop becomes kFocusPathBox, the one
  // nearest the file list at the front. Example: from the file list with the folders pane hidden
  // and the categories pane visible, the focus goes to the categories pane.
  const auto visible = [this](int position) { return FocusTarget(position) != nullptr; };
  FocusPosition(NextInCycle(kFocusCycle.rbegin(), kFocusCycle.rend(), CurrentFocusPosition(),
                            kFocusPathBox, visible));
}
