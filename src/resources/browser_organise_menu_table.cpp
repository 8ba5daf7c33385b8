// The browser's Organise menu (menu 2's fifth pop-up) and its keys, and the menus the
// browser's pop-ups are filled from: 412 (modify), 416 (the selective-browsing pane's
// nodes), 419 (the editors), 422 (sharing) and 551 (the tool bar's context menu).
#include <QtCore/qnamespace.h>

#include <vector>

#include "resources/menus.h"
#include "resources/strings.h"

namespace resources {

namespace {

// Ids follow the rating: 2114 plus the number, with 2114 itself for clearing. Ctrl with keypad 3,
// for example, sends 2117, the third item here. The text after a tab is only a label; the key
// itself comes from OrganiseKeys, so change both together.
std::vector<MenuItem> RatingItems() {
  return {Command(2115, "一級(&1)\tCtrl+ 數字鍵 1"),     Command(2116, "二級(&2)\tCtrl+ 數字鍵 2"),
          Command(2117, "三級(&3)\tCtrl+ 數字鍵 3"),     Command(2118, "四級(&4)\tCtrl+ 數字鍵 4"),
          Command(2119, "五級(&5)\tCtrl+ 數字鍵 5"),     Separator(),
          Command(2114, "清除等級(&C)\tCtrl + 數字鍵 0")};
}

// MFT_RADIOCHECK on 2097 and 2098 sets the style of the mark, not the mark itself. Neither item
// carries MF_CHECKED, so the table does not say which of the two is in force.
std::vector<MenuItem> CategoryTreeItems() {
  return {Command(2083, "新增目錄(&N)"),
          Command(2084, "指定項目(&A)"),
          Command(2086, "移除(&D)"),
          Command(2101, "空目錄(&E)"),
          Separator(),
          Command(2097, "全部符合(&L)", MFT_RADIOCHECK),
          Command(2098, "任意符合(&N)", MFT_RADIOCHECK),
          Command(2099, "包括子類別(&I)"),
          Separator(),
          Command(2100, "選項(&O)...")};
}

// Each kind of node of the selective-browsing tree has its pop-up, by the node's kind less 3:
// a folder, the image well, the uncategorised items, all ratings, one rating, all
// categories, one category, a date range.
Menu SelectiveBrowsingMenu() {
  const std::vector<MenuItem> folders = {Command(2438, "在作用域內含資料夾(&I)"),
                                         Command(2439, "清除全部資料夾(&C)"),
                                         Command(2440, "顯示資料夾窗格(&S)")};
  // Shared by seven pop-ups, the header at position 1 and the entries at 4 to 9, so an item added
  // here appears in all of them.
  const std::vector<MenuItem> organise = {
      Command(2441, "在作用域內含類別目錄方法(&I)"), Command(2442, "清除全部類別目錄方法(&C)"),
      Command(2443, "顯示類別目錄窗格(&S)"),         Separator(),
      Command(2452, "全部符合(&L)", MFT_RADIOCHECK), Command(2453, "任意符合(&N)", MFT_RADIOCHECK)};
  const std::vector<MenuItem> calendar = {Command(2444, "在作用域內含日曆(&I)"),
                                          Command(2445, "清除全部日曆(&C)"),
                                          Command(2446, "顯示日曆窗格(&S)")};
  // Puts a node's own remove command and a separator ahead of its section's items. The items are
  // copied, so the shared list stays unchanged for the next pop-up. The folder entry, for example,
  // becomes 2447, a separator, 2438, 2439, 2440.
  const auto with = [&](UINT id, const char* text, const std::vector<MenuItem>& rest) {
    std::vector<MenuItem> items = {Command(id, text), Separator()};
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
  };
  // Sub-menus are picked by position, so the order matters: a pop-up inserted in the middle shifts
  // those after it and gives their nodes the wrong menu.
  return {
      416,
      {// ---- the section headers' pop-ups (their arrows): positions 0-2
       Popup("資料夾區段", folders), Popup("類別目錄區段", organise), Popup("日曆區段", calendar),
       // ---- the entries' pop-ups: positions 3-10, one per node kind
       Popup("資料夾", with(2447, "從作用域移除資料夾(&R)", folders)),
       Popup("圖像", with(2448, "從作用域移除圖像(&R)", organise)),
       Popup("未歸類", with(2449, "從作用域移除未歸類內容(&R)", organise)),
       Popup("等級群組", with(2450, "從作用域移除全部等級(&R)", organise)),
       Popup("等級", with(2451, "從作用域移除等級(&R)", organise)),
       Popup("類別群組", with(2454, "從作用域移除全部類別(&R)", organise)),
       Popup("類別", with(2455, "從作用域移除類別(&R)", organise)),
       Popup("日曆", with(2456, "從作用域移除日曆(&R)", calendar))}};
}

}  // namespace

// Only builds the pop-up; it does not register it. The nested pop-ups keep the default id 0, so
// they can be told apart by position or text but not by id.
MenuItem OrganiseMenu() {
  return Popup(
      "組織(&O)",
      {Command(2144, "新增至選圖櫃(&K)\tCtrl+B"), Command(2383, "從選圖櫃移除(&B)\tAlt+X"),
       Command(2381, "清除選圖櫃(&C)"), Separator(), Popup("等級(&R)", RatingItems()),
       Popup("指定類別(&G)", {Command(2529, "類別")}), Popup("類別目錄(&A)", CategoryTreeItems()),
       Separator(), Command(2437, "選取性瀏覽(&T)\tCtrl+Shift+L"),
       Popup("日曆(&D)", {Command(2146, "年份檢視(&Y)"), Command(2147, "月份檢視(&M)"),
                          Command(2148, "日期檢視(&D)"), Separator(),
                          Command(2377, "上一個日期(&P)"), Command(2378, "下一個日期(&N)")}),
       Popup("圖像音訊(&U)", {Command(2491, "播放(&P)\t`"), Command(2189, "停止(&S)\t`"),
                              Command(2190, "編輯(&E)..."), Command(2191, "移除(&D)")}),
       Separator(), Command(2546, "排除選擇的資料夾(&U)")});
}

// Bare entries without a table id, to be placed in an AcceleratorTable. The backquote sends 2171,
// an id of its own, although items 2491 and 2189 both show that key in their text.
std::vector<Accelerator> OrganiseKeys() {
  // Qt gives a keypad digit the same key value as the digit in the top row, so FKEYPAD is what
  // tells them apart. The entries end up with flags 0x29: control 0x08, keypad 0x20 and the 0x01
  // that VirtualKey adds.
  const BYTE ctrlPad = FCONTROL | FKEYPAD;
  return {VirtualKey(ctrlPad, Qt::Key_0, 2114),
          VirtualKey(ctrlPad, Qt::Key_1, 2115),
          VirtualKey(ctrlPad, Qt::Key_2, 2116),
          VirtualKey(ctrlPad, Qt::Key_3, 2117),
          VirtualKey(ctrlPad, Qt::Key_4, 2118),
          VirtualKey(ctrlPad, Qt::Key_5, 2119),
          VirtualKey(FCONTROL | FSHIFT, Qt::Key_L, 2437),
          VirtualKey(FCONTROL, Qt::Key_B, 2144),
          VirtualKey(FALT, Qt::Key_X, 2383),
          VirtualKey(0, Qt::Key_QuoteLeft, 2171)};
}

// RegisterMenu stores a menu whole under its id, so registering one of these ids again replaces
// the menu instead of adding to it. Commands 2043 to 2047 in menu 412 also appear in ToolsMenu;
// keep the ids the same in both.
void RegisterBrowserOrganiseMenuTables() {
  RegisterMenu(
      {412,
       {Popup("修改", {Command(2043, "轉換檔案格式(&C)..."), Command(2044, "旋轉 / 翻轉(&R)..."),
                       Command(2045, "調整大小(&S)..."), Command(2046, "調整曝光度(&E)..."),
                       Command(2047, "調整時間戳記(&T)...")})}});
  RegisterMenu(SelectiveBrowsingMenu());
  RegisterMenu({419, {Popup("編輯器", {Separator(), Command(2184, "設定編輯器(&C)...")})}});
  // ---- the Share drop-down and the panes' share submenus
  RegisterMenu(
      {422,
       {Popup("分享", {Command(2851, "分享選取項目(&R)"), Command(2852, "告訴朋友(&T)..."),
                       Command(2853, "分享內容(&P)..."), Command(2861, "前往我的網頁(&G)"),
                       Separator(), Command(2857, "開始 Picora 分享(&T)"), Separator(),
                       Command(2854, "&Picora 分享選項..."), Command(2855, "分享設定(&E)..."),
                       Command(2856, "網頁設定(&W)...")})}});
  // LoadString runs once, at registration, and the menu keeps its own copy of the text. An id
  // missing from the string table would leave the item with an empty label.
  RegisterMenu({551,
                {Popup("工具列", {Command(2000, "資料夾(&F)"), Command(2001, "類別(&A)"),
                                  Command(2006, "搜尋(&S)"), Command(2004, "行事曆(&C)"),
                                  Separator(), Command(2007, "選圖櫃(&K)"),
                                  Command(2005, "預覽(&P)"), Command(2002, "內容(&R)"), Separator(),
                                  Command(2015, "自訂工具列(&Z)...")}),
                 // the viewer's: its customise entry
                 Popup("", {Command(2349, LoadString(1043))})}});
}

}  // namespace resources
