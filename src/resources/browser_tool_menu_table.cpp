// The browser's Create and Tools menus (menu 2), their keys, and the Create and slide-show
// drop-downs of the main tool bar (menu 400, sub-menus 4 and 7).
#include <QtCore/qnamespace.h>

#include <vector>

#include "resources/menus.h"

namespace resources {

namespace {

// Id of the last item in CreateItems, whose text is a single space. It occurs in both the Create
// menu and the tool bar's drop-down, as both are built from that list.
constexpr UINT kCreatePlugInLocation = 2158;
constexpr UINT kToolsPlugInLocation = 2159;

std::vector<MenuItem> SlideShowItems() {
  return {Command(2042, "投影片(&S)...\tCtrl+S"), Command(2201, "設定投影片(&U)...")};
}

// The slide-show items come first, so adding one there moves everything here down. With two of
// them, 2193 is at position 2, the separator at 4 and the plug-in item last, at 12.
std::vector<MenuItem> CreateItems() {
  std::vector<MenuItem> items = SlideShowItems();
  for (MenuItem item :
       {Command(2193, "建立投影片(&S)..."), Command(2049, "設定螢幕保護程式(&G)..."), Separator(),
        Command(2069, "網頁相簿(&H)..."), Command(2072, "相簿(&A)..."),
        Command(2066, "行動相簿(&M)..."), Command(2070, "建立封存檔(&R)..."),
        Command(2068, "建立圖檔目錄(&C)..."), Command(2535, "建立&PDF..."),
        Command(2060, "建立光碟(&D)..."), Command(kCreatePlugInLocation, " ")})
    items.push_back(item);
  return items;
}

}  // namespace

MenuItem CreateMenu() {
  return Popup("建立(&C)", CreateItems());
}

// The conversion commands 2043 to 2047 are shared with the browser's menu 412, and 2082 and 2382
// with the folder tree's menu 401. The shortcut texts are labels only and have to agree with
// ToolKeys.
MenuItem ToolsMenu() {
  return Popup("工具(&T)", {Command(2043, "轉換檔案格式(&V)...\tCtrl+F"),
                            Command(2044, "旋轉 / 翻轉圖像(&R)...\tCtrl+J"),
                            Command(2045, "調整圖像大小(&E)...\tCtrl+R"),
                            Command(2046, "調整圖像曝光度(&A)...\tCtrl+L"),
                            Command(2047, "調整圖像時間戳記(&T)...\tCtrl+T"),
                            Command(2220, "批次檔案更名(&B)..."),
                            Command(2434, "複製 E&XIF 資訊...\tAlt+P"),
                            Command(2435, "批次設定 E&XIF 資訊..."),
                            Separator(),
                            Command(2048, "產生檔案列表(&G)\tCtrl+G"),
                            Command(2073, "尋找重複檔案(&D)..."),
                            Command(2528, "比對圖像(&M)..."),
                            Command(2396, "螢幕擷取(&C)..."),
                            Popup("設定桌布(&W)", {Command(2178, "居中(&C)"),
                                                   Command(2179, "並列(&T)\tShift+Ctrl+W"),
                                                   Command(2180, "還原(&R)\tAlt+W")}),
                            Separator(),
                            Command(2082, "相片光碟(&D)..."),
                            Command(2382, "更新相片光碟(&U)..."),
                            Separator(),
                            Command(2050, "選項(&O)...\tAlt+O"),
                            Command(2051, "外掛程式設定(&P)..."),
                            Command(2052, "檔案關聯(&F)..."),
                            Command(kToolsPlugInLocation, " ")});
}

// Covers items of both menus, such as 2042 from the Create list, and also 2106, which is in
// neither. Modifiers keep equal letters apart: Ctrl+L sends 2046 here, while Ctrl+Shift+L sends
// 2437 in OrganiseKeys.
std::vector<Accelerator> ToolKeys() {
  return {VirtualKey(FCONTROL, Qt::Key_F, 2043), VirtualKey(FCONTROL, Qt::Key_J, 2044),
          VirtualKey(FCONTROL, Qt::Key_R, 2045), VirtualKey(FCONTROL, Qt::Key_L, 2046),
          VirtualKey(FCONTROL, Qt::Key_T, 2047), VirtualKey(FALT, Qt::Key_P, 2434),
          VirtualKey(FCONTROL, Qt::Key_P, 2106), VirtualKey(FCONTROL, Qt::Key_S, 2042),
          VirtualKey(FCONTROL, Qt::Key_G, 2048), VirtualKey(FCONTROL | FSHIFT, Qt::Key_W, 2179),
          VirtualKey(FALT, Qt::Key_W, 2180),     VirtualKey(FALT, Qt::Key_O, 2050)};
}

// The tool bar's Create (4) and slide-show (7) drop-downs take the same items.
std::vector<MenuItem> CreateDropDownItems() {
  // Gives the list without the pop-up that CreateMenu wraps round it. Each call builds a new
  // vector, so a caller can change its copy without touching the menu's.
  return CreateItems();
}
std::vector<MenuItem> SlideShowDropDownItems() {
  return SlideShowItems();
}

}  // namespace resources
