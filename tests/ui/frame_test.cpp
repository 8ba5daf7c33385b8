/*
 * Drives a complete frame window through its menus, tool bar, status bar and dock panes, then
 * checks saved layouts, window placement, full screen and caption colours. The Browser fixture
 * registers its menu and tool bar tables, builds the frame from them and routes commands and
 * update requests through a message map. The tests act on it as a user would, by opening menus,
 * triggering actions and moving the focus, and read the state back from the widgets. Layout and
 * placement tests pass their state through the registry, so they share keys under one test branch.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include "platform/registry.h"
#include "resources/menus.h"
#include "ui/frame/frame_wnd.h"
#include "ui/frame/status_bar.h"
#include "ui/frame/tool_bar.h"
#include "ui/frame/visual_style.h"
#include "ui/frame/window_placement.h"
#include "ui/menu.h"
#include "ui/views/list_ctrl.h"
#include "ui_test_util.h"

namespace {

constexpr UINT kFrameRes = 9700, kToolRes = 9701;
// These three ids must stay consecutive: the message map handles them as one range, and each is
// also the id of the pane it toggles.
constexpr UINT ID_FOLDERS = 2000, ID_CATEGORIES = 2001, ID_PROPERTIES = 2002;
constexpr UINT ID_REFRESH = 2016, ID_SORT = 2063, ID_SLIDESHOW = 2042, ID_DUMMY = 2529;
const std::string kSection = "Software\\Test\\70\\Workspace\\Settings2\\Browser";
// Nothing here deletes this key, and the write-once test needs it to be absent when it starts.
const std::string kDefault = "Software\\Test\\70\\Workspace\\Settings2-Default\\Browser";

// Runs in every Browser constructor, before LoadFrame and CreateToolBar ask for the tables by
// their ids.
void RegisterTables() {
  using namespace resources;
  RegisterMenu(
      {kFrameRes,
       {Popup("檢視(&V)", {Command(ID_FOLDERS, "資料夾"), Command(ID_CATEGORIES, "類別目錄"),
                           Separator(), Command(ID_REFRESH, "重新整理")}),
        Popup("類別(&C)", {Command(ID_DUMMY, "-")})}});
  // The second number of an entry is its image, -1 for the separator. The separator takes an index
  // too, so the bar counts 4 entries and ID_SORT is at index 2.
  RegisterToolBar({kToolRes,
                   0,
                   16,
                   16,
                   {{ID_REFRESH, 0, TBBS_BUTTON},
                    {0, -1, TBBS_SEPARATOR},
                    {ID_SORT, 1, TBBS_DROPDOWN | TBBS_WHOLEDROPDOWN | TBBS_SHOWTEXT},
                    {ID_SLIDESHOW, 2, TBBS_DROPDOWN}}});
}

// A frame like the browser's: menu, tool bar, status bar and three panes.
class Browser : public ui::FrameWnd {
 public:
  Browser() {
    RegisterTables();
    setCentralWidget(list = new ui::ListCtrl(this));
    LoadFrame(kFrameRes);
    bar = CreateToolBar(100, "主要工具列", kToolRes);
    CreateStatusBar({ui::ID_SEPARATOR, 0, 0});
    folders = MakePane(ID_FOLDERS, "資料夾");
    categories = MakePane(ID_CATEGORIES, "類別目錄");
    properties = MakePane(ID_PROPERTIES, "內容");
    // Properties is the one pane allowed to hide itself; the auto-hide test relies on the folders
    // pane being refused.
    properties->SetCanAutoHide(true);
    AddPane(folders, ui::CBRS_ALIGN_LEFT);
    // The folders pane has to be docked first, since the categories pane joins it as a tab.
    AttachAsTab(categories, folders);
    AddPane(properties, ui::CBRS_ALIGN_RIGHT);
    resize(900, 600);
  }
  const ui::MessageMap& GetMessageMap() const override {
    // Built on the first call and shared by all Browser objects. It holds member pointers, not an
    // object, so sharing is possible. Ids without an entry here go on to the map of FrameWnd.
    static const auto map =
        ui::MessageMap::For<Browser>(ui::FrameWnd::BaseMap())
            .CommandRange(ID_FOLDERS, ID_PROPERTIES, &Browser::OnTogglePane)
            .UpdateRange(ID_FOLDERS, ID_PROPERTIES, &Browser::OnUpdateTogglePane)
            .Command(ID_REFRESH, &Browser::OnRefresh)
            .Update(ID_REFRESH, &Browser::OnUpdateRefresh);
    return map;
  }
  void OnShowPopupMenu(QMenu* popup) override {
    // The category pop-up is filled each time it opens.
    if (ui::FindMenuItem(popup, ID_DUMMY) || ui::FindMenuItem(popup, 6200)) {
      popup->clear();
      ui::AppendMenuItem(popup, 6200, "人物 " + std::to_string(++fills), this);
    }
  }
  // The pane is used without a null check, so every id in the command range needs a pane; the
  // constructor makes all three.
  void OnTogglePane(UINT id) { ShowPane(GetPane(id), !GetPane(id)->IsPaneVisible()); }
  void OnUpdateTogglePane(ui::CmdUI& ui) {
    ui.SetCheck(GetPane(ui.Id()) && GetPane(ui.Id())->IsPaneVisible());
  }
  void OnRefresh() { ++refreshes; }
  void OnUpdateRefresh(ui::CmdUI& ui) { ui.Enable(refreshAllowed); }

  // Makes a pane but does not dock it: the caller follows with AddPane, AttachAsTab or
  // DockPaneNextTo.
  ui::DockPane* MakePane(UINT id, const std::string& caption) {
    auto* pane = new ui::DockPane(id, caption, this);
    auto* content = new QLabel(QString::fromStdString(caption));
    // A QLabel takes no focus by default. With this policy the content can hold the focus, whose
    // loss sends a slid-out pane back.
    content->setFocusPolicy(Qt::StrongFocus);
    pane->SetContent(content);
    pane->EnableDocking(ui::CBRS_ALIGN_ANY);
    pane->SetMinSize({100, 100});
    return pane;
  }

  ui::ListCtrl* list;
  ui::ToolBar* bar;
  ui::DockPane *folders, *categories, *properties;
  int fills = 0, refreshes = 0;
  bool refreshAllowed = true;
};

TEST(FrameWnd, MenusBarsAndPanesWorkTogether) {
  Browser frame;
  frame.show();
  QMenu* view = frame.menuBar()->actions()[0]->menu();
  // Emitted by hand in place of opening the menu; the update handlers set the check marks at this
  // point, so it is repeated after the pane is toggled.
  emit view->aboutToShow();
  EXPECT_TRUE(ui::FindMenuItem(view, ID_FOLDERS)->isChecked());
  frame.SendCommand(ID_FOLDERS);
  EXPECT_FALSE(frame.folders->IsPaneVisible());
  emit view->aboutToShow();
  EXPECT_FALSE(ui::FindMenuItem(view, ID_FOLDERS)->isChecked());

  QMenu* categories = frame.menuBar()->actions()[1]->menu();
  emit categories->aboutToShow();
  // The second opening must replace the entry of the first: one item remains and its number has
  // gone from 1 to 2.
  emit categories->aboutToShow();
  ASSERT_EQ(categories->actions().size(), 1);
  EXPECT_EQ(categories->actions()[0]->text(), "人物 2");

  // Tool bar: buttons from the table, drop-downs, idle updates, hidden buttons.
  EXPECT_EQ(frame.bar->GetButtonCount(), 4);
  EXPECT_EQ(frame.bar->CommandToIndex(ID_SORT), 2);
  // A whole drop-down opens its menu wherever it is clicked, while a plain TBBS_DROPDOWN keeps a
  // separate arrow beside the command.
  EXPECT_EQ(frame.bar->GetButton(ID_SORT)->popupMode(), QToolButton::InstantPopup);
  EXPECT_EQ(frame.bar->GetButton(ID_SLIDESHOW)->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_EQ(frame.bar->GetButton(ID_SORT)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  frame.refreshAllowed = false;
  // Button states are pulled through the update handlers, so changing refreshAllowed has no effect
  // on the action until this call.
  frame.bar->UpdateButtons();
  EXPECT_FALSE(frame.bar->GetAction(ID_REFRESH)->isEnabled());
  frame.bar->GetAction(ID_REFRESH)->trigger();  // refused even when triggered
  frame.refreshAllowed = true;
  frame.bar->UpdateButtons();
  frame.bar->GetAction(ID_REFRESH)->trigger();
  // Of the two triggers just one counts, because the first met a disabled action.
  EXPECT_EQ(frame.refreshes, 1);

  frame.bar->SetCustomizeMode(true);
  frame.bar->GetAction(ID_SLIDESHOW)->trigger();  // in customise mode a click hides it
  frame.bar->SetCustomizeMode(false);
  EXPECT_TRUE(frame.bar->IsButtonHidden(ID_SLIDESHOW));
  EXPECT_FALSE(frame.bar->GetAction(ID_SLIDESHOW)->isVisible());
  frame.bar->ResetButtons();
  EXPECT_FALSE(frame.bar->IsButtonHidden(ID_SLIDESHOW));

  // Status bar panes.
  ui::StatusBar* status = frame.GetStatusBar();
  ASSERT_EQ(status->GetCount(), 3);
  status->SetPaneText(1, "12 個物件");
  EXPECT_EQ(status->GetPaneText(1), "12 個物件");
  status->EnablePaneProgressBar(2, 10);
  status->SetPaneProgress(2, 4);
  EXPECT_EQ(status->GetPaneProgressBar(2)->value(), 4);
  status->ShowSizeGrip(false);
  EXPECT_FALSE(status->IsSizeGripShown());
}

TEST(FrameWnd, PanesDockBesideOthersAndFloat) {
  Browser frame;
  frame.show();
  auto* preview = frame.MakePane(2005, "預覽");
  frame.DockPaneNextTo(preview, frame.properties, ui::CBRS_ALIGN_BOTTOM);
  ui::test::PumpEvents();
  // Docking changes geometry through the layout, so pending events and the layout must be worked
  // off before the positions are compared.
  frame.layout()->activate();
  EXPECT_EQ(frame.dockWidgetArea(preview), Qt::RightDockWidgetArea);
  EXPECT_GT(preview->geometry().top(), frame.properties->geometry().top());
  // Docked below properties as a pane of its own, not as a tab on it.
  EXPECT_TRUE(frame.tabifiedDockWidgets(preview).isEmpty());
  EXPECT_EQ(frame.GetPane(2005), preview);
  frame.FloatPane(preview, QRect(100, 100, 300, 200));
  EXPECT_TRUE(preview->isFloating());
  frame.ShowPane(preview, false, true);  // delayed: still shown until the event is handled
  EXPECT_TRUE(preview->IsPaneVisible());
  ui::test::PumpEvents();
  EXPECT_FALSE(preview->IsPaneVisible());
}

TEST(FrameWnd, AutoHidePanesSlideOutAndBackWhenTheFocusLeaves) {
  Browser frame;
  frame.show();
  // Qt gives the keyboard focus to widgets of the active window, and this test depends on focus
  // changes.
  QApplication::setActiveWindow(&frame);
  EXPECT_FALSE(frame.SetAutoHide(frame.folders, true));  // not allowed for this pane
  ASSERT_TRUE(frame.SetAutoHide(frame.properties, true));
  EXPECT_TRUE(frame.properties->IsAutoHide());
  // A pane folded to its tab still counts as visible although its dock widget is hidden; code
  // asking whether the user has the pane switched on must use IsPaneVisible, not isHidden.
  EXPECT_TRUE(frame.properties->IsPaneVisible());
  EXPECT_TRUE(frame.properties->isHidden());
  ASSERT_NE(frame.AutoHideTab(frame.properties), nullptr);
  frame.AutoHideTab(frame.properties)->click();
  EXPECT_TRUE(frame.IsSlidOut(frame.properties));
  QWidget* content = frame.properties->GetContent();
  EXPECT_TRUE(content->isVisible());
  // While slid out, the content sits in another parent, whose rectangle lies over the centre
  // instead of pushing it aside.
  const QRect over = content->parentWidget()->geometry();
  EXPECT_TRUE(frame.centralWidget()->geometry().intersects(over));  // over the centre
  frame.list->setFocus();
  ui::test::PumpEvents();
  EXPECT_FALSE(frame.IsSlidOut(frame.properties));
  EXPECT_FALSE(content->isVisible());
  ASSERT_TRUE(frame.SetAutoHide(frame.properties, false));
  // Docking again hands the same content widget back to the pane, on the side it came from.
  EXPECT_EQ(frame.properties->widget(), content);
  EXPECT_EQ(frame.dockWidgetArea(frame.properties), Qt::RightDockWidgetArea);
}

// The inner scope destroys the first frame, so what the second one shows can come just from its
// constructor and the registry.
TEST(FrameWnd, LayoutIsSavedAndRestoredIntoARebuiltFrame) {
  {
    Browser frame;
    frame.show();
    frame.SetAutoHide(frame.properties, true);
    frame.ShowPane(frame.categories, false);
    frame.bar->HideButton(ID_SORT, true);
    ASSERT_TRUE(frame.SaveLayout(platform::HKEY_CURRENT_USER, kSection));
  }
  Browser rebuilt;
  rebuilt.show();
  // A new frame starts with the constructor's layout, which proves that the changes below come
  // from LoadLayout.
  EXPECT_FALSE(rebuilt.properties->IsAutoHide());
  ASSERT_TRUE(rebuilt.LoadLayout(platform::HKEY_CURRENT_USER, kSection));
  EXPECT_TRUE(rebuilt.properties->IsAutoHide());
  EXPECT_FALSE(rebuilt.categories->IsPaneVisible());
  EXPECT_TRUE(rebuilt.folders->IsPaneVisible());
  EXPECT_TRUE(rebuilt.bar->IsButtonHidden(ID_SORT));
  EXPECT_FALSE(rebuilt.LoadLayout(platform::HKEY_CURRENT_USER, "Software\\Test\\Missing"));
}

TEST(FrameWnd, TheDefaultLayoutIsWrittenOnceAndLoadedByReset) {
  Browser frame;
  frame.show();
  ASSERT_TRUE(frame.SaveDefaultLayoutOnce(platform::HKEY_CURRENT_USER, kDefault));
  frame.ShowPane(frame.folders, false);
  frame.SetAutoHide(frame.properties, true);
  // The refused call must also leave the stored layout alone: had it saved the current state,
  // loading would bring back a hidden folders pane and fail below.
  EXPECT_FALSE(
      frame.SaveDefaultLayoutOnce(platform::HKEY_CURRENT_USER, kDefault));  // already there
  ASSERT_TRUE(frame.LoadLayout(platform::HKEY_CURRENT_USER, kDefault));
  EXPECT_TRUE(frame.folders->IsPaneVisible());
  EXPECT_FALSE(frame.properties->IsAutoHide());
  EXPECT_TRUE(frame.properties->IsPaneVisible());
}

TEST(WindowPlacement, RecordRoundTripsThroughTheRegistry) {
  ui::WINDOWPLACEMENT wp;
  wp.flags = ui::WPF_RESTORETOMAXIMIZED;
  wp.showCmd = ui::SW_SHOWMAXIMIZED;
  wp.rcNormalPosition = {10, 20, 810, 620};
  const auto bytes = ui::PlacementToBytes(wp);
  // The record begins with its own length: three 4-byte fields, two points of 8 bytes and a
  // rectangle of 16 make 44.
  EXPECT_EQ(bytes[0], 44);
  // Offset 8 follows the length and the flags, and holds showCmd, 3 for maximised.
  EXPECT_EQ(bytes[8], 3);
  EXPECT_EQ(bytes[12], 0xFF);  // ptMinPosition.x = -1
  ui::WINDOWPLACEMENT back;
  ASSERT_TRUE(ui::PlacementFromBytes(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.rcNormalPosition, wp.rcNormalPosition);
  EXPECT_EQ(back.showCmd, wp.showCmd);
  auto broken = bytes;
  // The buffer still has its full size, but a stored length other than 44 is enough for the record
  // to be refused.
  broken[0] = 40;
  EXPECT_FALSE(ui::PlacementFromBytes(broken.data(), broken.size(), back));

  QWidget window;
  window.setGeometry(30, 40, 400, 300);
  window.show();
  ASSERT_EQ(ui::SaveWindowPlacement(&window, platform::HKEY_CURRENT_USER, "Software\\Test",
                                    "BrowserWndPos"),
            ERROR_SUCCESS);
  QWidget other;
  ASSERT_TRUE(ui::RestoreWindowPlacement(&other, platform::HKEY_CURRENT_USER, "Software\\Test",
                                         "BrowserWndPos"));
  EXPECT_EQ(other.geometry().size(), QSize(400, 300));
  // Restoring also shows the window; the test itself does not call show on it.
  EXPECT_TRUE(other.isVisible());
  EXPECT_FALSE(ui::RestoreWindowPlacement(&other, platform::HKEY_CURRENT_USER, "Software\\Test",
                                          "NoSuchValue"));
}

TEST(FrameWnd, FullScreenHidesTheBarsAndBringsThemBack) {
  Browser frame;
  frame.show();
  frame.SetFullScreen(true);
  EXPECT_TRUE(frame.IsFullScreen());
  EXPECT_TRUE(frame.folders->isHidden());
  EXPECT_TRUE(frame.bar->isHidden());
  EXPECT_TRUE(frame.GetStatusBar()->isHidden());
  frame.SetFullScreen(false);
  EXPECT_FALSE(frame.folders->isHidden());
  EXPECT_FALSE(frame.bar->isHidden());
  EXPECT_FALSE(frame.GetStatusBar()->isHidden());
}

TEST(VisualStyle, ColoursSetByTheProgramPaintPaneCaptions) {
  ui::VisualStyle* style = ui::VisualStyle::Install();
  ASSERT_EQ(ui::VisualStyle::Instance(), style);
  auto colors = style->GetColors();
  // With both ends of the gradient equal the caption is one flat colour, so a single pixel can be
  // compared exactly.
  colors.captionInactiveFrom = colors.captionInactiveTo = RGB(255, 0, 255);
  style->SetColors(colors);
  Browser frame;
  frame.show();
  const QImage img = frame.folders->grab().toImage();
  // Samples near the right end of the caption, three rows below its top edge.
  EXPECT_EQ(QColor(img.pixel(img.width() - 5, 3)), QColor(255, 0, 255));
}

}  // namespace
