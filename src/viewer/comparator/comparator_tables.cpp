// The comparator's resources: tool bar 483 with its images, accelerator table 553 and the
// panes' context menu 409.
#include <QtGlobal>

#include "resources/icons.h"
#include "resources/menus.h"
#include "viewer/comparator/add_file_view.h"
#include "viewer/comparator/image_comparator.h"

namespace viewer {

namespace {

// The images of tool bar 483.
constexpr UINT kComparatorToolBarIcons = 47950;

using resources::Command;
using resources::Popup;
using resources::Separator;

// The popup with the empty caption is the menu's single root, and the visible entries start one
// level below it, so code that shows this menu has to take its first submenu. Many command ids
// here occur again in the key table and the tool bar. A renamed or removed command therefore has
// to be followed through all three.
void RegisterPaneMenu() {
  // The views for two and three pictures have no constants of their own: they are CMP_ONEUP + 1
  // and CMP_ONEUP + 2. Those two values must stay free of other commands. The view for four uses
  // its own constant, CMP_FOURUP.
  resources::RegisterMenu(
      {kComparatorPaneMenu,
       {Popup(
           "",
           {Popup("檔案(&F)", {Command(CMP_FILE_SAVEAS, "另存為(&A)..."),
                               Command(CMP_FILE_CLOSE, "從檢視器移除(&M)"),
                               Command(CMP_EDIT_DELETE, "移除(&D)")}),
            Popup(
                "縮放選項(&Z)",
                {Command(CMP_ZOOM_IN, "放大(&M)"), Command(CMP_ZOOM_OUT, "縮小(&O)"),
                 Command(CMP_ZOOM_100, "實際大小(&F)"), Command(CMP_ZOOM_AUTO, "適應圖像(&I)"),
                 Command(CMP_ZOOM_WIDTH, "適應寬度(&W)"), Command(CMP_ZOOM_HEIGHT, "適應高度(&H)"),
                 Command(CMP_ZOOM_LOCK, "縮放鎖定(&L)"), Separator(),
                 Command(CMP_ZOOM_TO, "縮放到(&Z)..."), Command(CMP_PANLOCK, "捲動鎖定(&P)")}),
            Popup("選項(&O)", {Command(CMP_TEXTOPTIONS, "元資料選項(&M)")}), Separator(),
            Command(CMP_NEXTIMAGE, "下一幅圖像(&N)"), Command(CMP_PREVIMAGE, "上一幅圖像(&P)"),
            Command(CMP_TAGGED, "標示(&T)"), Separator(), Command(CMP_OE_WARNING, "曝光過度(&V)"),
            Command(CMP_UE_WARNING, "曝光不足(&U)"),
            Command(CMP_OPEN_HISTOGRAM, "圖像色階分析(&H)"),
            Command(CMP_VIEW_PROPERTIES, "內容(&P)"), Separator(),
            Popup("檢視(&E)", {Command(CMP_ONEUP, "&1 上"), Command(CMP_ONEUP + 1, "&2 上"),
                               Command(CMP_ONEUP + 2, "&3 上"), Command(CMP_FOURUP, "&4 上")})})}});
}

// The list bar's context menu.
void RegisterListMenu() {
  // This menu has one captioned root, with the entries one level below it. The letters after the
  // ampersands (S, M, D, V, T, U) all differ, so each one picks a single entry; a new entry needs
  // a letter not yet taken.
  resources::RegisterMenu({CMP_LIST_CONTEXT_MENU,
                           {Popup("ctx1", {Command(CMP_LIST_SEND_TO_ACTIVE, "傳送到作用中檢視(&S)"),
                                           Command(CMP_LIST_REMOVE_FROM_VIEWER, "從檢視器移除(&M)"),
                                           Command(CMP_LIST_REMOVE, "移除(&D)"),
                                           Command(CMP_LIST_MINI_VIEWER, "迷你檢視器(&V)"),
                                           Separator(), Command(CMP_LIST_TAG, "標示(&T)"),
                                           Command(CMP_LIST_UNTAG, "取消標示(&U)")})}});
}

// Several rows may lead to one command, as each row names one key with one set of modifiers. Keys
// of the numeric keypad have rows of their own with FKEYPAD, which is why the digits 1 to 4 and
// the plus, minus, slash and asterisk keys are listed twice. Dropping one row of such a pair takes
// the command from that half of the keyboard only.
void RegisterKeys() {
  using resources::FALT;
  using resources::FCONTROL;
  using resources::FKEYPAD;
  using resources::FSHIFT;
  using resources::FVIRTKEY;
  // Modifiers tell apart rows that share a key: keypad slash alone gives CMP_ZOOM_100, while Ctrl
  // with keypad slash gives CMP_ZOOM_LOCK. On a US keyboard plus shares a key with equal, and
  // underscore with minus, so both key codes are listed for zooming in and for zooming out.
  resources::RegisterAccelerators({kComparatorAccelerators,
                                   {{FVIRTKEY, Qt::Key_Plus, CMP_ZOOM_IN},
                                    {FVIRTKEY, Qt::Key_Equal, CMP_ZOOM_IN},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_Plus, CMP_ZOOM_IN},
                                    {FVIRTKEY, Qt::Key_Minus, CMP_ZOOM_OUT},
                                    {FVIRTKEY, Qt::Key_Underscore, CMP_ZOOM_OUT},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_Minus, CMP_ZOOM_OUT},
                                    {FVIRTKEY, Qt::Key_Slash, CMP_ZOOM_100},
                                    {FVIRTKEY, Qt::Key_Backslash, CMP_ZOOM_100},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_Slash, CMP_ZOOM_100},
                                    {FVIRTKEY | FALT, Qt::Key_Right, CMP_ZOOM_WIDTH},
                                    {FVIRTKEY | FALT, Qt::Key_Down, CMP_ZOOM_HEIGHT},
                                    {FVIRTKEY, Qt::Key_Asterisk, CMP_ZOOM_AUTO},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_Asterisk, CMP_ZOOM_AUTO},
                                    {FVIRTKEY | FCONTROL | FKEYPAD, Qt::Key_Slash, CMP_ZOOM_LOCK},
                                    {FVIRTKEY, Qt::Key_L, CMP_PANLOCK},
                                    {FVIRTKEY, Qt::Key_1, CMP_ONEUP},
                                    {FVIRTKEY, Qt::Key_2, CMP_ONEUP + 1},
                                    {FVIRTKEY, Qt::Key_3, CMP_ONEUP + 2},
                                    {FVIRTKEY, Qt::Key_4, CMP_FOURUP},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_1, CMP_ONEUP},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_2, CMP_ONEUP + 1},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_3, CMP_ONEUP + 2},
                                    {FVIRTKEY | FKEYPAD, Qt::Key_4, CMP_FOURUP},
                                    {FVIRTKEY, Qt::Key_H, CMP_OPEN_HISTOGRAM},
                                    {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_H, CMP_OPEN_HISTOGRAM},
                                    {FVIRTKEY, Qt::Key_P, CMP_VIEW_PROPERTIES},
                                    {FVIRTKEY, Qt::Key_M, CMP_TEXTOPTIONS},
                                    {FVIRTKEY, Qt::Key_U, CMP_UE_WARNING},
                                    {FVIRTKEY, Qt::Key_O, CMP_OE_WARNING},
                                    {FVIRTKEY, Qt::Key_Semicolon, CMP_CYCLE_RESAMPLE},
                                    {FVIRTKEY, Qt::Key_F1, CMP_HELP},
                                    {FVIRTKEY, Qt::Key_Escape, CMP_QUITVIEWING}}});
}

// Registers the buttons first and then their images, both under kComparatorToolBar, which is what
// ties the two together. The second number of a button row is an index into the strip below.
void RegisterBar() {
  using resources::TBBS_BUTTON;
  using resources::TBBS_SEPARATOR;
  // The image indexes run from 0 to 13 without a gap, and separators carry command 0 and image -1,
  // so they use up no image. A button put in the middle needs either an image added at the end of
  // the strip or a renumbering of the rows after it.
  resources::RegisterToolBar({kComparatorToolBar,
                              kComparatorToolBar,
                              16,
                              16,
                              {{CMP_ZOOM_IN, 0, TBBS_BUTTON},
                               {CMP_ZOOM_OUT, 1, TBBS_BUTTON},
                               {CMP_ZOOM_DROPDOWN, 2, TBBS_BUTTON},
                               {CMP_PANLOCK, 3, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {CMP_UE_WARNING, 4, TBBS_BUTTON},
                               {CMP_OE_WARNING, 5, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {CMP_VIEW_PROPERTIES, 6, TBBS_BUTTON},
                               {CMP_OPEN_HISTOGRAM, 7, TBBS_BUTTON},
                               {CMP_TEXTOPTIONS, 8, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {CMP_ONEUP, 9, TBBS_BUTTON},
                               {CMP_ONEUP + 1, 10, TBBS_BUTTON},
                               {CMP_ONEUP + 2, 11, TBBS_BUTTON},
                               {CMP_FOURUP, 12, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {CMP_HELP, 13, TBBS_BUTTON}}});
  // The position in this array is the image index used above, so the order matters and not the
  // icon names. For example, the entry at index 4 is drawn for CMP_UE_WARNING and the one at index
  // 5 for CMP_OE_WARNING. Swapping two entries swaps the pictures of two buttons without any
  // error.
  const resources::IconSource strip[] = {
      {"zoom-in-symbolic", "+", 0x00A06020},
      {"zoom-out-symbolic", "-", 0x00A06020},
      {"zoom-fit-best-symbolic", "Z", 0x00A06020},
      {"object-flip-horizontal-symbolic", "L", 0x00606060},
      {"weather-clear-night-symbolic", "U", 0x00404080},
      {"weather-clear-symbolic", "O", 0x00404080},
      {"document-properties-symbolic", "P", 0x00408040},
      {"view-list-symbolic", "H", 0x00408040},
      {"format-text-bold-symbolic", "M", 0x00408040},
      {"view-paged-symbolic", "1", 0x00806040},
      {"view-dual-symbolic", "2", 0x00806040},
      {"view-continuous-symbolic", "3", 0x00806040},
      {"view-grid-symbolic", "4", 0x00806040},
      {"help-browser-symbolic", "?", 0x00404040},
  };
  std::vector<UINT> icons;
  // Icon ids are handed out one after another from the base. The 14 entries take 47950 to 47963, a
  // range that other icons must not use; a longer strip extends it upwards.
  UINT id = kComparatorToolBarIcons;
  for (const resources::IconSource& source : strip) {
    resources::RegisterIcon(id, source);
    // The id just registered is stored before it is raised, so icons[i] is the base plus i and
    // matches the image index of the button rows.
    icons.push_back(id++);
  }
  // The vector is given away here and must not be read afterwards.
  resources::RegisterToolBarImages(kComparatorToolBar, std::move(icons));
}

}  // namespace

// Safe to call repeatedly: the first call registers the four tables and later calls return at
// once. The flag is a plain bool without a lock, so the calls belong on one thread.
void RegisterComparatorTables() {
  static bool registered = false;
  if (registered) return;
  // The flag is set before the work begins, so a call made again during registration would return
  // instead of registering everything twice. It also means that a registration broken off by an
  // exception is not tried again.
  registered = true;
  RegisterPaneMenu();
  RegisterKeys();
  RegisterBar();
  RegisterListMenu();
}

}  // namespace viewer
