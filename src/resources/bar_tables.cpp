// The browser's drop-down menus (menu 400: one sub-menu per tool-bar drop-down, by index)
// its main tool bar and the large preview's tool bar.
#include "resources/menus.h"

namespace resources {

// The Create and slide-show drop-downs (browser_tool_menu_table.cpp).
std::vector<MenuItem> CreateDropDownItems();
std::vector<MenuItem> SlideShowDropDownItems();

void RegisterBrowserBarTables() {
  RegisterMenu(
      {400,
       {
           Popup("排序", {Command(2141, "排序")}),  // 0: filled with the sort keys
           Popup("檢視模式",                        // 1
                 {Command(2014, "縮圖 + 詳細資料(&U)\tF6"), Command(2013, "電影膠片(&F)\tF7"),
                  Command(2008, "縮圖(&T)\tF8"), Command(2012, "並列(&E)\tF9"),
                  Command(2009, "圖示(&I)\tF10"), Command(2010, "清單(&L)\tF11"),
                  Command(2011, "詳細資料(&D)\tF12"), Separator(),
                  Command(2041, "選取詳細資料(&C)...")}),
           Popup("縮放",  // 2
                 {Command(2254, "實際大小"), Command(2253, "自動縮放"), Command(2300, "符合寬度"),
                  Command(2301, "符合高度"), Command(2277, "鎖定縮放"),
                  Command(2302, "設定縮放等級...")}),
           Popup("編輯器", {}),                   // 3
           Popup("建立", CreateDropDownItems()),  // 4
           Popup("修改", {}),                     // 5
           Popup("符合",                          // 6
                 {Command(2097, "全部符合(&L)"), Command(2098, "任意符合(&N)"), Separator(),
                  Command(2099, "包括子類別(&I)"), Separator(), Command(2100, "選項(&O)...")}),
           Popup("投影片", SlideShowDropDownItems()),  // 7
           Popup("圖像音訊",                           // 8
                 {Command(2291, "播放(&Y)\t`"), Command(2292, "停止(&S)\t`"),
                  Command(2306, "編輯(&E)..."), Command(2309, "移除(&D)")}),
           Popup("傳送", {}),     // 9
           Popup("設定桌布(&W)",  // 10
                 {Command(2265, "置中(&C)"), Command(2266, "並列(&T)\tCtrl+Shift+W"),
                  Command(2267, "還原(&R)\tAlt+W")}),
           Popup("等級",  // 11
                 {Command(2115, "一級(&1)\tCtrl+ 數字鍵 1"),
                  Command(2116, "二級(&2)\tCtrl+ 數字鍵 2"),
                  Command(2117, "三級(&3)\tCtrl+ 數字鍵 3"),
                  Command(2118, "四級(&4)\tCtrl+ 數字鍵 4"),
                  Command(2119, "五級(&5)\tCtrl+ 數字鍵 5"), Separator(),
                  Command(2114, "清除等級(&C)\tCtrl + 數字鍵 0")}),
           Popup("色階分佈圖",  // 12
                 {Command(2089, "亮度"), Command(2090, "紅色"), Command(2091, "綠色"),
                  Command(2092, "藍色")}),
           Popup("曝光不足", {Command(2094, "臨介值(&T)...")}),  // 13
           Popup("曝光過度", {Command(2096, "臨介值(&T)...")}),  // 14
           Popup("選取", {}),                                    // 15
           Popup("類別", {Command(2529, "類別")}),               // 16: filled with the categories
           Popup("擷取", {}),                                    // 17
       }});
  // The browser's main tool bar.
  RegisterToolBar({2,
                   2,
                   16,
                   16,
                   {{2169, 0, TBBS_BUTTON},
                    {2042, 1, TBBS_BUTTON},
                    {0, -1, TBBS_SEPARATOR},
                    {2264, 2, TBBS_BUTTON},
                    // ---- the tool commands
                    {2106, 3, TBBS_BUTTON},
                    {2528, 4, TBBS_BUTTON}}});
  // The tool bar under the large preview above a filmstrip: previous and next image,
  // rotations, and the external editors on the edit button's arrow.
  RegisterToolBar({482,
                   482,
                   16,
                   16,
                   {{2154, 0, TBBS_BUTTON},
                    {2153, 1, TBBS_BUTTON},
                    {0, -1, TBBS_SEPARATOR},
                    {2156, 2, TBBS_BUTTON},
                    {2155, 3, TBBS_BUTTON},
                    {0, -1, TBBS_SEPARATOR},
                    {2138, 4, TBBS_DROPDOWN}}});
}

}  // namespace resources
