// The browser's main menu (menu 2) and its keys (accelerator table 2). The Create menu is
// sub-menu 3: the tool bar's Create drop-down loads it from here. The command families add
// their items to these menus as they come.
#include <QtCore/qnamespace.h>

#include <utility>
#include <vector>

#include "resources/menus.h"

namespace resources {

namespace {

// ---- the File and Edit menus
MenuItem FileMenu() {
  return Popup(
      "檔案(&F)",
      {Command(2102, "開啟(&O)...\tCtrl+O"),
       Popup("新增(&N)", {Command(2024, "視窗(&W)\tCtrl+N"), Command(2025, "資料夾(&F)"),
                          Command(2026, "捷徑(&S)...")}),
       Separator(), Command(2185, "開啟(&O)\tCtrl+Shift+O"),
       Command(2186, "編輯(&E)\tCtrl+Shift+E"), Command(2184, "組態編輯器(&C)..."), Separator(),
       Command(2027, "新增至我的最愛(&F)"), Command(2064, "進入檔案(&G)..."),
       Command(2029, "內容(&R)...\tAlt+Enter"), Separator(),
       // ---- acquiring: the memory-card synchronisations go in at position 4 as it opens
       Popup(
           "匯入(&I)",
           {Command(2028, "從數位相機或讀卡機(&C)..."), Command(2532, "從掃描器(&S)..."),
            Command(2538, "從行動電話資料夾(&M)..."), Separator(),
            Command(2863, "編輯同步裝置(&E)"), Separator(), Command(2413, "Picora裝置偵測器(&A)")}),
       Separator(),
       // ---- printing and sending (the tool commands)
       Command(2106, "列印(&P)...\tCtrl+P"),
       Popup("列印選項(&T)", {Command(10377, "列印圖像(&I)"), Command(10376, "列印圖本(&C)"),
                              Command(2858, "&Printwise 3")}),
       Command(2071, "電子郵件(&E)..."), Command(2397, "TiVo(&V)..."), Separator(),
       // ---- end of printing and sending
       Command(2030, "結束(&X)\tAlt+F4")});
}

// The sort orders (menu 413's first pop-up); the columns' items go above them as the
// pop-up opens.
std::vector<MenuItem> SortMenuItems() {
  return {Command(2182, "自訂排序(&C)"),       Command(2422, "更多(&M)..."),        Separator(),
          Command(2401, "順序(&F)\t數字鍵 +"), Command(2402, "倒序(&B)\t數字鍵 -"), Separator(),
          Command(2183, "移除自訂排序(&D)")};
}

MenuItem EditMenu() {
  return Popup("編輯(&E)",
               {Command(2103, "剪下(&U)\tCtrl+X"),
                Command(2104, "複製(&C)\tCtrl+C"),
                Command(2105, "貼上(&P)\tCtrl+V"),
                Command(2036, "複製圖像(&O)\tCtrl+Shift+C"),
                Separator(),
                Command(2031, "移除(&D)\tDEL"),
                Command(2032, "重新命名(&R)\tF2"),
                Command(2033, "複製到資料夾(&L)...\tAlt+C"),
                Command(2034, "移到資料夾(&M)...\tAlt+M"),
                Separator(),
                Command(2037, "全選(&A)\tCtrl+A"),
                Command(2038, "選取全部檔案(&F)\tCtrl+Shift+A"),
                Command(2039, "選取全部圖像(&I)\tCtrl+I"),
                Command(2040, "全部不選(&T)\tCtrl+Shift+D"),
                Command(2494, "反向選取檔案(&V)\tCtrl+Shift+I"),
                Popup("依等級選取(&G)", {Command(2076, "一級(&1)"), Command(2077, "二級(&2)"),
                                         Command(2078, "三級(&3)"), Command(2079, "四級(&4)"),
                                         Command(2080, "五級(&5)"), Command(2081, "無等級(&U)")}),
                Separator(),
                Command(2035, "搜尋(&H)\tF3"),
                Command(2412, "設定標題(&E)...\tCtrl+D"),
                Separator(),
                Command(2143, "全部重新整理(&E)\tF5")});
}

std::vector<Accelerator> FileEditKeys();

}  // namespace

// ---- the Organise menu and its keys (browser_organise_menu_table.cpp)
MenuItem OrganiseMenu();
std::vector<Accelerator> OrganiseKeys();

// ---- the Tools and Create menus and their keys (browser_tool_menu_table.cpp)
MenuItem CreateMenu();
MenuItem ToolsMenu();
std::vector<Accelerator> ToolKeys();

namespace {

MenuItem ViewMenu() {
  return Popup(
      "檢視(&V)",
      {Command(2000, "資料夾(&F)\tCtrl+Shift+1"), Command(2001, "類別(&A)\tCtrl+Shift+2"),
       Command(2006, "搜尋(&S)\tCtrl+Shift+3"), Command(2004, "行事曆(&C)\tCtrl+Shift+4"),
       Command(2007, "選圖櫃(&K)\tCtrl+Shift+5"), Command(2005, "預覽(&P)\tCtrl+Shift+P"),
       Command(2002, "內容(&R)"), Separator(), Command(2149, "功能表列(&M)\tCtrl+Shift+M"),
       Command(2150, "工具列(&T)\tCtrl+Shift+T"), Command(2151, "工作窗格(&D)\tCtrl+Shift+S"),
       Command(2152, "狀態列(&B)\tCtrl+Shift+B"), Separator(), Command(2015, "自訂工具列(&Z)..."),
       Separator(), Command(2075, "全螢幕(&U)\tCtrl+Shift+F"),
       Command(2181, "最大化檔案清單(&X)\tAlt+Shift+F"), Separator(),
       // ---- the list's looks and order
       Command(2014, "縮圖 + 詳細資料(&U)\tF6"), Command(2013, "電影膠片(&F)\tF7"),
       Command(2008, "縮圖(&T)\tF8"), Command(2012, "並列(&E)\tF9"), Command(2009, "圖示(&I)\tF10"),
       Command(2010, "清單(&L)\tF11"), Command(2011, "詳細資料(&D)\tF12"), Separator(),
       Command(2041, "選取詳細資料(&C)..."), Popup("排序(&O)", SortMenuItems()),
       Command(2061, "篩選(&F)...\tAlt+I"),
       Popup("預覽大小(&Z)",
             {Command(2120, "自動調整大小(&A)"), Command(2121, "實際大小(&F)"),
              Command(2122, "1/&2 大小"), Command(2123, "1/&4 大小"), Command(2124, "1/&8 大小")}),
       Command(2107, "重設版面(&L)"), Separator(), Command(2398, "重新整理檔案清單(&R)\tShift+F5"),
       Command(2399, "自動重新整理(&A)"),
       // ---- end of the list's looks and order
       Separator(), Command(2172, "上一頁(&B)"), Command(2021, "下一頁(&N)")});
}

AcceleratorTable BrowserKeys() {
  const BYTE ctrlShift = FCONTROL | FSHIFT;
  return {
      2,
      {VirtualKey(0, Qt::Key_Tab, 2235), VirtualKey(FCONTROL, Qt::Key_Tab, 2235),
       // Qt reports Shift+Tab as Backtab.
       VirtualKey(FSHIFT, Qt::Key_Backtab, 2229), VirtualKey(ctrlShift, Qt::Key_Backtab, 2229),
       VirtualKey(ctrlShift, Qt::Key_F, 2075), VirtualKey(FALT | FSHIFT, Qt::Key_F, 2181),
       VirtualKey(FALT, Qt::Key_Comma, 2534), VirtualKey(FALT, Qt::Key_Period, 2533),
       VirtualKey(FALT, Qt::Key_I, 2061), VirtualKey(ctrlShift, Qt::Key_1, 2000),
       VirtualKey(ctrlShift, Qt::Key_2, 2001), VirtualKey(ctrlShift, Qt::Key_3, 2006),
       VirtualKey(ctrlShift, Qt::Key_4, 2004), VirtualKey(ctrlShift, Qt::Key_5, 2007),
       VirtualKey(ctrlShift, Qt::Key_P, 2005), VirtualKey(ctrlShift, Qt::Key_M, 2149),
       VirtualKey(ctrlShift, Qt::Key_T, 2150), VirtualKey(ctrlShift, Qt::Key_S, 2151),
       VirtualKey(ctrlShift, Qt::Key_B, 2152), VirtualKey(FSHIFT, Qt::Key_F6, 57681),
       VirtualKey(0, Qt::Key_Escape, 2162), VirtualKey(0, Qt::Key_Backspace, 2157),
       // ---- the list's looks and order
       VirtualKey(0, Qt::Key_F6, 2014), VirtualKey(0, Qt::Key_F7, 2013),
       VirtualKey(0, Qt::Key_F8, 2008), VirtualKey(0, Qt::Key_F9, 2012),
       VirtualKey(0, Qt::Key_F10, 2009), VirtualKey(0, Qt::Key_F11, 2010),
       VirtualKey(0, Qt::Key_F12, 2011), VirtualKey(FKEYPAD, Qt::Key_Plus, 2401),
       VirtualKey(FKEYPAD, Qt::Key_Minus, 2402), VirtualKey(FCONTROL | FKEYPAD, Qt::Key_Plus, 2430),
       VirtualKey(FSHIFT, Qt::Key_F5, 2398), VirtualKey(0, Qt::Key_F1, 2211)}};
}

// The keys of the File and Edit commands, added to table 2. Delete and F2 stay with the
// lists and trees, which delete and rename in place on their own keys.
std::vector<Accelerator> FileEditKeys() {
  const BYTE ctrlShift = FCONTROL | FSHIFT;
  return {VirtualKey(FCONTROL, Qt::Key_O, 2102),  VirtualKey(FCONTROL, Qt::Key_N, 2024),
          VirtualKey(FALT, Qt::Key_Return, 2029), VirtualKey(FALT, Qt::Key_Enter, 2029),
          VirtualKey(ctrlShift, Qt::Key_O, 2185), VirtualKey(ctrlShift, Qt::Key_E, 2186),
          VirtualKey(FCONTROL, Qt::Key_X, 2103),  VirtualKey(FCONTROL, Qt::Key_C, 2104),
          VirtualKey(FCONTROL, Qt::Key_V, 2105),  VirtualKey(ctrlShift, Qt::Key_C, 2036),

          VirtualKey(FALT, Qt::Key_C, 2033),      VirtualKey(FALT, Qt::Key_M, 2034),
          VirtualKey(FCONTROL, Qt::Key_A, 2037),  VirtualKey(ctrlShift, Qt::Key_A, 2038),
          VirtualKey(FCONTROL, Qt::Key_I, 2039),  VirtualKey(ctrlShift, Qt::Key_D, 2040),
          VirtualKey(ctrlShift, Qt::Key_I, 2494), VirtualKey(0, Qt::Key_F3, 2035),
          VirtualKey(FCONTROL, Qt::Key_D, 2412),  VirtualKey(0, Qt::Key_F5, 2143),
          VirtualKey(0, Qt::Key_PageDown, 2153),  VirtualKey(0, Qt::Key_PageUp, 2154),
          VirtualKey(0, Qt::Key_F4, 2194),        VirtualKey(FCONTROL, Qt::Key_K, 2436)};
}

// ---- the Database menu: the catalog's maintenance and its Import and Export submenus
MenuItem DatabaseMenu() {
  return Popup(
      "資料庫(&D)",
      {Command(2053, "編目檔案(&C)..."), Command(2056, "重建縮圖(&T)"), Separator(),
       Popup("匯入(&I)", {Command(2055, "資料庫(&D)..."), Command(2225, "相簿(&A)..."),
                          Command(2226, "相片光碟(&P)..."), Command(2400, "D&escript.ion 檔...")}),
       Popup("匯出(&E)", {Command(2054, "資料庫(&D)..."), Command(2414, "D&escript.ion 檔...")}),
       Separator(), Command(2057, "最佳化資料庫(&O)..."), Command(2059, "轉換資料庫(&V)..."),
       Command(2531, "維護資料庫(&M)..."), Separator(), Command(2197, "備份資料庫(&B)..."),
       Command(2198, "還原資料庫(&S)..."), Separator(), Command(2540, "資料夾排除設定(&F)..."),
       Command(2058, "隔離檔案(&Q)...")});
}

// ---- the Help menu: the plug-ins' help lists go in where item 2457 stands
MenuItem HelpMenu() {
  return Popup(
      "說明(&H)",
      {Command(2872, "內容(&C)"), Command(2870, "新手上路(&Q)"), Command(2210, "7.0版新功能(&W)"),
       Command(2493, "每日秘訣(&T)..."), Command(2457, "外掛程式說明"), Separator(),
       Command(2202, "Zav&Newsgate"), Command(2207, "檢查更新(&C)"),
       Command(2209, "訂閱 Zav 新聞(&S)"), Command(2874, "下載使用者指南(&D)"), Separator(),
       Command(2023, "技術支援(&S)"), Command(2204, "聯絡 Zav Systems(&O)"), Separator(),
       Command(0xE140, "關於 Picora(&A)...")});
}

}  // namespace

void RegisterBrowserMenuTables() {
  RegisterMenu(
      {2,
       {FileMenu(), EditMenu(), ViewMenu(), CreateMenu(), OrganiseMenu(), ToolsMenu(),
        DatabaseMenu(),
        Popup("同步(&S)",  // the folder synchronisations go in below the first item
              {Command(2542, "建立同步(&C)..."), Separator(), Command(2543, "編輯同步(&E)...")}),
        HelpMenu()}});
  AcceleratorTable keys = BrowserKeys();
  for (const Accelerator& key : FileEditKeys()) keys.entries.push_back(key);
  for (const Accelerator& key : OrganiseKeys()) keys.entries.push_back(key);
  for (const Accelerator& key : ToolKeys()) keys.entries.push_back(key);
  RegisterAccelerators(std::move(keys));
  RegisterMenu({413, {Popup("排序", SortMenuItems())}});
}

}  // namespace resources
