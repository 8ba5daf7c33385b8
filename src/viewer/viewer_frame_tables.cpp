/*
 * Builds the viewer's menus, accelerator table and tool bars in memory and hands them to the
 * resources registry under the ids of the header. RegisterViewerTables is the one entry point: it
 * runs the helpers above it, which return finished menu parts, and registers the results in turn.
 * A command id is what ties a menu entry, a key and a button together, so a bare number such as
 * 2153 has to stay the same in the menu, the accelerators and the tool bar. The main menu is
 * extended with the file commands before it is registered, the context menu and the accelerators
 * afterwards, by id. Tool bar buttons find their picture by its position in an icon list
 * registered separately.
 */
#include "viewer/viewer_frame_tables.h"

#include <QKeySequence>

#include "resources/icons.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "viewer/edit_commands.h"
#include "viewer/folder_sync.h"
#include "viewer/image_flipper_dlg.h"
#include "viewer/viewer_batch_tools.h"
#include "viewer/viewer_file_commands.h"
#include "viewer/viewer_navigation.h"
#include "viewer/viewer_tool_commands.h"

namespace viewer {

namespace {

using resources::Command;
using resources::Popup;
using resources::Separator;

// The zoom commands, as the View menu and the image's context menu list them.
resources::MenuItem ZoomPopup() {
  // The letters after & differ throughout this pop-up, so an access key picks exactly one command;
  // a new entry needs a letter that is still free. The pop-up is built anew for each caller, and a
  // change here shows in both menus.
  return Popup(
      "縮放選項(&Z)",
      {Command(VIEWER_ZOOM_IN, "放大(&M)"), Command(VIEWER_ZOOM_OUT, "縮小(&O)"),
       Command(VIEWER_ZOOM_100, "實際大小(&F)"), Command(VIEWER_ZOOM_AUTO, "適應圖像(&I)"),
       Command(VIEWER_ZOOM_WIDTH, "適應寬度(&W)"), Command(VIEWER_ZOOM_HEIGHT, "適應高度(&H)"),
       Command(VIEWER_ZOOM_LOCK, "縮放鎖定(&L)"), Separator(),
       Command(VIEWER_ZOOM_TO, "縮放到(&Z)..."), Command(VIEWER_PANLOCK, "捲動鎖定(&P)"),
       Separator(), Command(VIEWER_ZOOM_TO_SELECTION, "縮放至選取範圍(&S)"),
       Command(VIEWER_ZOOM_AREA, "縮放區域(&A)"), Separator(),
       Command(VIEWER_SCROLL_MODE, "捲動工具(&R)"), Command(VIEWER_SELECT_MODE, "選取工具(&E)"),
       Command(VIEWER_ZOOM_MODE, "縮放工具(&T)"), Separator(),
       Command(VIEWER_CYCLE_RESAMPLE_LEVEL, "切換重新取樣等級(&G)")});
}

// The ids run in step with the keys: Shift+1 is 2315 and Shift+9 is 2323, so the digit is the id
// less 2314. The text after the tab only displays the key; the binding itself is a row in
// RegisterAccelerators, and the two must be changed together. The bit depth does not identify a
// command: 2316 and 2318 are both 4 bpp, one grey and one colour.
resources::MenuItem ColourDepthPopup() {
  return Popup(
      "色深(&D)",
      {Command(2315, "黑白(&B)\t(1 bpp)   Shift+1"),
       Command(2316, "16階灰度(&G)\t(4 bpp)   Shift+2"),
       Command(2317, "256階灰度(&R)\t(8 bpp)   Shift+3"),
       Command(2318, "16色(&C)\t(4 bpp)   Shift+4"), Command(2319, "256色(&O)\t(8 bpp)   Shift+5"),
       Command(2320, "高彩(&H)\t(15 bpp) Shift+6"), Command(2321, "全彩(&T)\t(24 bpp) Shift+7"),
       Command(2322, "16位 灰階(&A)\t(16 bpp) Shift+8"),
       Command(2323, "48位 彩度\t(48 bpp) Shift+9")});
}

// Undo, redo, edit mode, the turns and the colour depths.
resources::MenuItem EditPopup() {
  // Undo and redo name their key themselves, after the description of their step.
  return Popup("編輯(&E)",
               {Command(VIEWER_EDIT_UNDO, "復原(&N)"), Command(VIEWER_EDIT_REDO, "重做(&E)"),
                Separator(), Command(VIEWER_EDITMODE, "編輯模式(&E)"), Separator(),
                Command(VIEWER_ROTATE_CCW, "左轉(&L)"), Command(VIEWER_ROTATE_CW, "右轉(&R)"),
                Separator(), ColourDepthPopup(), Separator(),
                Command(VIEWER_TOOLS_RESIZEIMAGE, "調整大小(&R)...\tCtrl+R"),
                Command(VIEWER_TOOLS_ADJUSTEXPOSURE, "設定圖像曝光度(&A)...\tCtrl+L"),
                Command(VIEWER_TOOLS_PHOTOENHANCE, "在編輯器中開啟(&O)\tCtrl+E")});
}

// The effects: the one-step edits first, then the commands that open a filter group, a
// separator between groups.
resources::Menu EffectsMenu(UINT id) {
  // The entries come from the tables of the edit and filter commands, so an effect added to one of
  // those tables appears here without a change to this function.
  std::vector<resources::MenuItem> items;
  // The two turns are one-step edits as well, but EditPopup lists them already, so they are left
  // out here.
  for (const OneStepEdit& edit : OneStepEdits())
    if (edit.id != VIEWER_ROTATE_CW && edit.id != VIEWER_ROTATE_CCW)
      items.push_back(Command(edit.id, edit.menuText));
  // Starts empty, so the first command with a named group gets a separator before it, which also
  // divides the filter groups from the one-step edits above.
  std::string group;
  // A group is compared only with the one just before it, so the commands of a group must stand
  // together in their table. Groups A, A, B give two separators, before the first A and before B;
  // the order A, B, A would give three and show A in two places.
  for (const FilterGroupCommand& command : FilterGroupCommands()) {
    if (command.group != group) items.push_back(Separator());
    group = command.group;
    items.push_back(Command(command.id, command.menuText));
  }
  // The menu holds a single pop-up with an empty text, the same shape as the context and selection
  // menus, whose entries sit one level below the menu itself.
  return {id, {Popup("", std::move(items))}};
}

// The View menu's bars, panes, captions and the window position.
std::vector<resources::MenuItem> BarsAndPanes() {
  // Returned as a plain list instead of a pop-up, so that MainMenu can append the entries to the
  // View menu at its top level. The list has no separator at either end; the caller supplies the
  // one before it.
  return {Command(VIEWER_VIEW_MENU, "功能表(&M)\tCtrl+Shift+M"),
          Command(VIEWER_VIEW_TOOLBAR, "工具列(&T)\tCtrl+Shift+T"),
          Command(VIEWER_VIEW_STATUSBAR, "狀態列(&U)\tCtrl+Shift+B"),
          Separator(),
          Command(VIEWER_VIEW_HISTOGRAM, "圖像色階分析(&H)\tCtrl+Shift+H"),
          Command(VIEWER_VIEW_SURVEYWINDOW, "縮放導覽工具(&N)\tCtrl+Shift+S"),
          Command(VIEWER_VIEW_MAGNIFYINGGLASS, "放大鏡(&Y)\tCtrl+Shift+A"),
          Command(VIEWER_VIEW_PROPERTIES, "內容(&R)\tAlt+Enter"),
          Command(VIEWER_VIEW_PAGEVIEW, "頁面檢視\tCtrl+Shift+V"),
          Separator(),
          Command(VIEWER_VIEW_CAPTIONS, "編輯頁首/頁尾(&A)...\tCtrl+Shift+Q"),
          Command(VIEWER_SHOWCAPTIONS, "顯示頁首/頁尾(&S)\tCtrl+A"),
          Separator(),
          Command(VIEWER_VIEW_SAVEWNDPOS, "儲存視窗位置(&W)")};
}

// Item texts carry their shortcut after a tab, as the accelerators below give it.
resources::Menu MainMenu() {
  // The View menu is put together first because it joins a fixed part with the list from
  // BarsAndPanes. The fixed part ends in a separator to divide the two. The text of command 200 is
  // read from the string table at this moment, so string 954 has to be available before the menu
  // is built.
  std::vector<resources::MenuItem> view = {Command(2153, "下一幅圖像(&X)\tPageDn"),
                                           Command(2154, "上一幅圖像(&P)\tPageUp"),
                                           Command(2234, "首張圖像(&I)\tHome"),
                                           Command(2236, "末張圖像(&L)\tEnd"),
                                           Separator(),
                                           Command(2248, "首頁(&F)\tShift+Home"),
                                           Command(2249, "下一頁(&N)\tShift+PageDn"),
                                           Command(2250, "上一頁(&P)\tShift+PageUp"),
                                           Command(2251, "末頁(&L)\tShift+End"),
                                           Separator(),
                                           Command(2237, "重新載入(&O)\tF5"),
                                           Separator(),
                                           ZoomPopup(),
                                           Separator(),
                                           Command(VIEWER_VIEW_FULLSCREEN, "全螢幕(&U)"),
                                           Command(2327, "最小化(&N)"),
                                           Separator(),
                                           Command(200, resources::LoadString(954)),
                                           Separator()};
  // The list returned by BarsAndPanes lives until the loop ends and nobody else holds it, so its
  // items can be moved out instead of copied.
  for (resources::MenuItem& item : BarsAndPanes()) view.push_back(std::move(item));
  // The top level runs File, Edit, View, Tools, Help. EDITORS_DUMMY, CATEGORY_DUMMY1, PI_HELP and
  // VIEWER_EFFECTS are the placeholders named in the header: their ids must stay in the menu,
  // whatever text they carry. The View list is moved in here and is not to be used afterwards.
  return {
      kViewerMenu,
      {Popup("檔案(&F)",
             {Command(VIEWER_FILE_PRINT, "列印圖像(&P)...\tCtrl+P"),
              Command(VIEWER_FILE_PRINTALL, "列印所有圖像(&I)...\tCtrl+Shift+P"),
              Command(FILE_EMAIL, "&E-mail圖像..."), Separator(), Command(2232, "結束(&X)")}),
       EditPopup(), Popup("檢視(&V)", std::move(view)),
       Popup("工具(&T)",
             {Command(2243, "開始(&S)/停止\tPause"),
              Command(2269, "下一幅圖像(&E)\tSpace"),
              Command(2271, "上一幅圖像(&R)\tBackspace"),
              Separator(),
              Command(VIEWER_TOOLS_SYNCTOFOLDER, "和資料夾同步(&F)..."),
              Separator(),
              Command(VIEWER_TOOLS_CONVERTFILEFORMAT, "轉換檔案格式(&V)...\tCtrl+F"),
              Command(VIEWER_TOOLS_ROTATEFLIP, "旋轉 / 翻轉(&F)...\tCtrl+J"),
              Command(VIEWER_TOOLS_CHANGETIMESTAMP, "調整圖像時間戳記(&J)...\tCtrl+T"),
              Separator(),
              Command(VIEWER_TOOLS_SLIDESHOW, "投影片(&D)..."),
              Popup("自動播放(&V)", {Command(VIEWER_IMAGEFLIPPER, "選項(&O)...")}),
              Separator(),
              Command(TOOLS_SCREENCAPTURE, "螢幕擷取(&C)..."),
              Popup("設定桌布(&W)", {Command(VIEWER_WALLPAPER_CENTERED, "置中(&C)"),
                                     Command(VIEWER_WALLPAPER_TILED, "並列(&T)\tCtrl+Shift+W"),
                                     Command(VIEWER_WALLPAPER_BLANK, "還原(&R)\tAlt+W")}),
              Command(VIEWER_TOOLS_SETBGTILE, "設定並列背景(&S)"),
              Command(VIEWER_TOOLS_RESETBGTILE, "重設並列背景(&R)\tCtrl+Shift+G"),
              Separator(),
              Command(VIEWER_EFFECTS, resources::LoadString(598)),
              Popup("編輯器(&D)", {Command(EDITORS_DUMMY, "編輯器")}),
              Popup("類別(&C)", {Command(CATEGORY_DUMMY1, "類別")}),
              Separator(),
              Popup("外掛(&P)", {Command(VIEWER_TOOLS_PLUGINSETTINGS, "外掛程式設定(&P)...")}),
              Command(VIEWER_TOOLS_FILEASSOCIATIONS, "檔案關聯(&L)"),
              Command(VIEWER_TOOLS_OPTIONS, "選項(&O)...\tAlt+O")}),
       Popup("說明(&H)",
             {Command(VIEWER_HELP_TOPICS, "內容(&C)"),
              Command(VIEWER_HELP_QUICKSTART, "新手上路(&Q)"),
              Command(VIEWER_HELP_WHATSNEW, "7.0版新功能(&W)"),
              Command(VIEWER_HELP_USERGUIDE, "下載使用者指南(&D)"), Separator(),
              Command(PI_HELP, "外掛程式說明"), Separator(),
              Command(VIEWER_HELP_PCSCONNECT, "Zav&Newsgate"),
              Popup("更新(&U)", {Command(VIEWER_HELP_CHECKFORUPDATE, "檢查更新(&C)"),
                                 Command(UPDATES_SUBSCRIBETOZAVNEWSLETTERS, "訂閱 Zav 新聞(&S)")}),
              Command(VIEWER_HELP_TECHSUPPORT, "技術支援(&S)"),
              Command(VIEWER_HELP_CONTACTZAV, "聯絡 Zav Systems(&O)"), Separator(),
              Command(VIEWER_HELP_ABOUT, "關於 &Picora")})}};
}

// Binds keys to command ids for the viewer's window. A row gives the modifier flags, the Qt key
// and the command. The same key may occur in several rows with different modifiers: Home alone
// sends 2234, the first image, while Shift+Home sends 2248, the first page.
void RegisterAccelerators() {
  using resources::FALT;
  using resources::FCONTROL;
  using resources::FKEYPAD;
  using resources::FSHIFT;
  using resources::FVIRTKEY;
  // The qualified name is needed: inside this function the bare name finds the function itself,
  // which takes no arguments. The keypad's + and - have rows of their own with FKEYPAD, next to
  // those of the main keys.
  resources::RegisterAccelerators(
      {kViewerAccelerators,
       {{FVIRTKEY, Qt::Key_PageDown, 2153},
        {FVIRTKEY, Qt::Key_PageUp, 2154},
        {FVIRTKEY, Qt::Key_Home, 2234},
        {FVIRTKEY, Qt::Key_End, 2236},
        {FVIRTKEY | FSHIFT, Qt::Key_Home, 2248},
        {FVIRTKEY | FSHIFT, Qt::Key_PageDown, 2249},
        {FVIRTKEY | FSHIFT, Qt::Key_PageUp, 2250},
        {FVIRTKEY | FSHIFT, Qt::Key_End, 2251},
        {FVIRTKEY, Qt::Key_F5, 2237},
        {FVIRTKEY, Qt::Key_Pause, 2243},
        {FVIRTKEY, Qt::Key_Space, 2269},
        {FVIRTKEY, Qt::Key_Backspace, 2271},
        {FVIRTKEY | FCONTROL, Qt::Key_Z, VIEWER_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, Qt::Key_Y, VIEWER_EDIT_REDO},
        {FVIRTKEY | FSHIFT, Qt::Key_1, 2315},
        {FVIRTKEY | FSHIFT, Qt::Key_2, 2316},
        {FVIRTKEY | FSHIFT, Qt::Key_3, 2317},
        {FVIRTKEY | FSHIFT, Qt::Key_4, 2318},
        {FVIRTKEY | FSHIFT, Qt::Key_5, 2319},
        {FVIRTKEY | FSHIFT, Qt::Key_6, 2320},
        {FVIRTKEY | FSHIFT, Qt::Key_7, 2321},
        {FVIRTKEY | FSHIFT, Qt::Key_8, 2322},
        {FVIRTKEY | FSHIFT, Qt::Key_9, 2323},
        // bars, panes, captions, colour switch, options
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_M, VIEWER_VIEW_MENU},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_T, VIEWER_VIEW_TOOLBAR},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_B, VIEWER_VIEW_STATUSBAR},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_H, VIEWER_VIEW_HISTOGRAM},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_S, VIEWER_VIEW_SURVEYWINDOW},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_A, VIEWER_VIEW_MAGNIFYINGGLASS},
        {FVIRTKEY | FALT, Qt::Key_Return, VIEWER_VIEW_PROPERTIES},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_V, VIEWER_VIEW_PAGEVIEW},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_Q, VIEWER_VIEW_CAPTIONS},
        {FVIRTKEY | FCONTROL, Qt::Key_A, VIEWER_SHOWCAPTIONS},
        {FVIRTKEY, Qt::Key_BracketLeft, VIEW_COLORMGT_TOGGLE},
        {FVIRTKEY | FALT, Qt::Key_O, VIEWER_TOOLS_OPTIONS},
        {FVIRTKEY | FCONTROL, Qt::Key_J, VIEWER_TOOLS_ROTATEFLIP},
        // print, e-mail, tools and help
        {FVIRTKEY | FCONTROL, Qt::Key_P, VIEWER_FILE_PRINT},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_P, VIEWER_FILE_PRINTALL},
        {FVIRTKEY | FCONTROL, Qt::Key_F, VIEWER_TOOLS_CONVERTFILEFORMAT},
        {FVIRTKEY | FCONTROL, Qt::Key_T, VIEWER_TOOLS_CHANGETIMESTAMP},
        {FVIRTKEY | FCONTROL, Qt::Key_R, VIEWER_TOOLS_RESIZEIMAGE},
        {FVIRTKEY | FCONTROL, Qt::Key_L, VIEWER_TOOLS_ADJUSTEXPOSURE},
        {FVIRTKEY | FCONTROL, Qt::Key_E, VIEWER_TOOLS_PHOTOENHANCE},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_W, VIEWER_WALLPAPER},
        {FVIRTKEY | FALT, Qt::Key_W, VIEWER_WALLPAPER_BLANK},
        {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_G, VIEWER_TOOLS_RESETBGTILE},
        {FVIRTKEY, Qt::Key_F1, VIEWER_HELP_HELP},
        // Keys of the Linux viewers, where the viewer has no others: + and - zoom (the main
        // keys, also as Shift and = give +, and the keypad's), Escape steps back out of a filter,
        // edit mode or full screen, F11 toggles full screen.
        {FVIRTKEY, Qt::Key_Plus, VIEWER_ZOOM_IN},
        {FVIRTKEY | FSHIFT, Qt::Key_Plus, VIEWER_ZOOM_IN},
        {FVIRTKEY, Qt::Key_Equal, VIEWER_ZOOM_IN},
        {FVIRTKEY | FKEYPAD, Qt::Key_Plus, VIEWER_ZOOM_IN},
        {FVIRTKEY, Qt::Key_Minus, VIEWER_ZOOM_OUT},
        {FVIRTKEY | FKEYPAD, Qt::Key_Minus, VIEWER_ZOOM_OUT},
        {FVIRTKEY, Qt::Key_Escape, VIEWER_ESCAPE},
        {FVIRTKEY, Qt::Key_F11, VIEWER_VIEW_FULLSCREEN}}});
  // Gets only the table's id and no rows, so it comes after the registration that makes the table
  // known under that id.
  AddFileCommandKeys(kViewerAccelerators);
}

}  // namespace

void RegisterViewerTables() {
  // Lasts for the whole program, so further viewer windows find the tables in place and nothing is
  // registered twice. It is a plain flag without a lock, which means that the calls belong on one
  // thread.
  static bool registered = false;
  if (registered) return;
  // Set before the work starts, so a call made from within the registration returns at once
  // instead of starting over.
  registered = true;
  // Kept in a local variable because AddFileCommandMenus changes the menu in place; only the
  // finished menu is moved into the registry, and the variable is spent after that.
  resources::Menu main = MainMenu();
  AddFileCommandMenus(main);
  resources::RegisterMenu(std::move(main));
  // Zooming to the selection is offered twice on purpose of reach, directly at the top and again
  // inside the zoom pop-up, with the same command id. The texts here name no shortcut keys, unlike
  // those of the main menu.
  resources::RegisterMenu(
      {kViewerContextMenu,
       {Popup("", {Command(VIEWER_ZOOM_TO_SELECTION, "縮放至選取範圍"), ZoomPopup(), Separator(),
                   Command(VIEWER_FILE_PRINT, "列印圖像(&P)..."),
                   Command(VIEWER_TOOLS_PHOTOENHANCE, "在編輯器中開啟(&O)"),
                   Popup("桌布(&W)", {Command(VIEWER_WALLPAPER_CENTERED, "置中(&C)"),
                                      Command(VIEWER_WALLPAPER_TILED, "並列(&T)")})})}});
  // Works by id, the other way round from the main menu: the context menu has to be registered
  // before its file entries can be added.
  AddFileContextItems(kViewerContextMenu);
  resources::RegisterMenu(
      {kViewerSelectionMenu, {Popup("", {Command(VIEWER_ZOOM_TO_SELECTION, "縮放至選取範圍")})}});
  // Both effects menus get the same entries under different ids, each from its own call, so a
  // change in EffectsMenu reaches the two alike.
  resources::RegisterMenu(EffectsMenu(kViewerEffectsMenu));
  resources::RegisterMenu(EffectsMenu(kViewerEffectsEditorMenu));
  // Menus 419 (the editors) and 551 (the tool bars' menus) are the browser's too: they are
  // registered with the program's own tables.
  RegisterAccelerators();
  using resources::TBBS_BUTTON;
  using resources::TBBS_SEPARATOR;
  // A button row holds the command, the index of its picture and the style; a separator has
  // command 0 and picture -1. The picture index is independent of the button's place: full screen
  // comes after redo but uses picture 10, while redo uses 14. The two sizes of 16 are the same for
  // all three tool bars.
  resources::RegisterToolBar({kViewerMainToolBar,
                              kViewerMainToolBar,
                              16,
                              16,
                              {{2154, 0, TBBS_BUTTON},
                               {2153, 1, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {2237, 2, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {VIEWER_ZOOM_IN, 3, TBBS_BUTTON},
                               {VIEWER_ZOOM_OUT, 4, TBBS_BUTTON},
                               {VIEWER_ZOOM_100, 5, TBBS_BUTTON},
                               {VIEWER_ZOOM_AUTO, 6, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {VIEWER_SCROLL_MODE, 7, TBBS_BUTTON},
                               {VIEWER_SELECT_MODE, 8, TBBS_BUTTON},
                               {VIEWER_ZOOM_MODE, 9, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {VIEWER_ROTATE_CCW, 11, TBBS_BUTTON},
                               {VIEWER_ROTATE_CW, 12, TBBS_BUTTON},
                               {VIEWER_EDIT_UNDO, 13, TBBS_BUTTON},
                               {VIEWER_EDIT_REDO, 14, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {VIEWER_VIEW_FULLSCREEN, 10, TBBS_BUTTON},
                               {VIEWER_WALLPAPER, 15, TBBS_BUTTON}}});
  // The strip's images: icons of the theme, each with a tile of its own where it has none.
  struct StripImage {
    // The id the icon is registered under, which the tool bar's picture list then refers to.
    UINT icon;
    // The icon's name in the desktop theme, followed by the letter and the colour of the tile used
    // in its absence.
    resources::IconSource source;
  };
  // The position in this array is the picture index of the button rows above, and the id is the
  // base plus that position: entry 2 is 47902, the refresh picture of command 2237. Inserting an
  // entry in the middle would shift the pictures of all later buttons. The ids must stay below
  // 47940, where the edit tool bar's icons begin.
  const StripImage strip[] = {
      {kViewerToolBarIcons + 0, {"go-previous-symbolic", "<", 0x00806040}},
      {kViewerToolBarIcons + 1, {"go-next-symbolic", ">", 0x00806040}},
      {kViewerToolBarIcons + 2, {"view-refresh-symbolic", "R", 0x00408040}},
      {kViewerToolBarIcons + 3, {"zoom-in-symbolic", "+", 0x00A06020}},
      {kViewerToolBarIcons + 4, {"zoom-out-symbolic", "-", 0x00A06020}},
      {kViewerToolBarIcons + 5, {"zoom-original-symbolic", "1", 0x00A06020}},
      {kViewerToolBarIcons + 6, {"zoom-fit-best-symbolic", "F", 0x00A06020}},
      {kViewerToolBarIcons + 7, {"input-mouse-symbolic", "H", 0x00606060}},
      {kViewerToolBarIcons + 8, {"edit-select-all-symbolic", "S", 0x00606060}},
      {kViewerToolBarIcons + 9, {"system-search-symbolic", "Z", 0x00606060}},
      {kViewerToolBarIcons + 10, {"view-fullscreen-symbolic", "U", 0x00404080}},
      {kViewerToolBarIcons + 11, {"object-rotate-left-symbolic", "L", 0x00408080}},
      {kViewerToolBarIcons + 12, {"object-rotate-right-symbolic", "R", 0x00408080}},
      {kViewerToolBarIcons + 13, {"edit-undo-symbolic", "Z", 0x00804080}},
      {kViewerToolBarIcons + 14, {"edit-redo-symbolic", "Y", 0x00804080}},
      {kViewerToolBarIcons + 15, {"preferences-desktop-wallpaper-symbolic", "W", 0x00408040}},
  };
  // Collects the ids in the order of the array, since the buttons refer to them by position.
  std::vector<UINT> icons;
  for (const StripImage& image : strip) {
    resources::RegisterIcon(image.icon, image.source);
    icons.push_back(image.icon);
  }
  // Joined to the buttons through the tool bar's id, so both registrations must name the same one.
  resources::RegisterToolBarImages(kViewerMainToolBar, std::move(icons));
  // The edit tool bar that edit mode shows in the main tool bar's place: what the menu bar,
  // hidden in edit mode, would otherwise offer to save and to leave.
  resources::RegisterToolBar({kViewerModeToolBar,
                              kViewerModeToolBar,
                              16,
                              16,
                              {{VIEWER_FILE_SAVEAS, 0, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {VIEWER_EDIT_UNDO, 1, TBBS_BUTTON},
                               {VIEWER_EDIT_REDO, 2, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {PREVIEW_BAR, 3, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {VIEWER_EXITEDITMODE, 4, TBBS_BUTTON}}});
  // Picture indexes start again at 0 for this tool bar: undo is picture 1 here and 13 in the main
  // one. Undo and redo repeat the theme names, letters and colours used there, so they look the
  // same in both bars.
  const StripImage edit[] = {
      {kViewerEditToolBarIcons + 0, {"document-save-as-symbolic", "S", 0x00408040}},
      {kViewerEditToolBarIcons + 1, {"edit-undo-symbolic", "Z", 0x00804080}},
      {kViewerEditToolBarIcons + 2, {"edit-redo-symbolic", "Y", 0x00804080}},
      {kViewerEditToolBarIcons + 3, {"view-dual-symbolic", "P", 0x00606060}},
      {kViewerEditToolBarIcons + 4, {"object-select-symbolic", "D", 0x00408040}},
  };
  std::vector<UINT> editIcons;
  // Same steps as for the main strip, with the ids from 47940 to 47944.
  for (const StripImage& image : edit) {
    resources::RegisterIcon(image.icon, image.source);
    editIcons.push_back(image.icon);
  }
  resources::RegisterToolBarImages(kViewerModeToolBar, std::move(editIcons));
  // Registered with an empty button list and no pictures, so that the id 480 stands for a known
  // tool bar without buttons.
  resources::RegisterToolBar({kViewerThirdToolBar, kViewerThirdToolBar, 16, 16, {}});
}

}  // namespace viewer
