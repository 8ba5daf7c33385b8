// The file list's context menu (menu 410): one sub-menu per kind of right click. The list
// picks the sub-menu by what is selected: 0 images, 1 a folder among them, 2 nothing,
// 3 a file that is not an image, 4 the column header. Before it opens, the window's update
// handlers decide which of the items apply.
#include "resources/menus.h"

namespace resources {

namespace {

// Cut and copy, then what the kind of item adds to them.
std::vector<MenuItem> ClipboardItems(std::vector<MenuItem> more = {}) {
  std::vector<MenuItem> items{Command(2103, "剪下(&U)\tCtrl+X"), Command(2104, "複製(&C)\tCtrl+C")};
  items.insert(items.end(), more.begin(), more.end());
  return items;
}

std::vector<MenuItem> FileOperationItems() {
  return {Command(2033, "複製到資料夾(&L)...\tAlt+C"), Command(2034, "移到資料夾(&M)...\tAlt+M"),
          Command(2031, "移除(&D)\tDEL"), Command(2032, "重新命名(&R)\tF2")};
}

MenuItem RatingPopup() {
  return Popup(
      "等級", {Command(2115, "一級(&1)\tCtrl+ 數字鍵 1"), Command(2116, "二級(&2)\tCtrl+ 數字鍵 2"),
               Command(2117, "三級(&3)\tCtrl+ 數字鍵 3"), Command(2118, "四級(&4)\tCtrl+ 數字鍵 4"),
               Command(2119, "五級(&5)\tCtrl+ 數字鍵 5"), Separator(),
               Command(2114, "清除等級(&C)\tCtrl + 數字鍵 0")});
}

// Joins item lists with a separator between them.
std::vector<MenuItem> Sections(std::initializer_list<std::vector<MenuItem>> sections) {
  std::vector<MenuItem> items;
  for (const std::vector<MenuItem>& section : sections) {
    if (!items.empty()) items.push_back(Separator());
    items.insert(items.end(), section.begin(), section.end());
  }
  return items;
}

MenuItem Properties() {
  return Command(2029, "內容(&R)...\tAlt+Enter");
}

MenuItem ImageMenu() {
  return Popup(
      "圖像", Sections({{Command(2137, "單一圖像檢視(&N)", MFS_DEFAULT), Command(2138, "編輯(&E)")},
                        ClipboardItems({Command(2036, "複製圖像(&O)\tCtrl+Shift+C")}),
                        FileOperationItems(),
                        {Command(2412, "設定標題(&E)...\tCtrl+D"), RatingPopup(),
                         Command(2144, "新增至選圖櫃(&K)\tCtrl+B")},
                        {Properties()}}));
}

MenuItem FolderMenu() {
  return Popup(
      "資料夾",
      Sections({{Command(2139, "瀏覽(&B)", MFS_DEFAULT)},
                ClipboardItems({Command(2108, "貼上(&P)")}),
                {Command(2031, "移除(&D)\tDEL"), Command(2032, "重新命名(&R)\tF2")},
                {Command(2027, "新增至我的最愛(&F)"), Command(2546, "排除選擇的資料夾(&U)")},
                {Properties()}}));
}

MenuItem EmptySpaceMenu() {
  return Popup("清單", Sections({{Command(2108, "貼上(&P)")},
                                 {Command(2037, "全選(&A)\tCtrl+A"),
                                  Command(2038, "選取全部檔案(&F)\tCtrl+Shift+A"),
                                  Command(2039, "選取全部圖像(&I)\tCtrl+I")},
                                 {Command(2143, "全部重新整理(&E)\tF5")}}));
}

MenuItem OtherFileMenu() {
  return Popup("檔案", Sections({{Command(2185, "開啟(&O)\tCtrl+Shift+O", MFS_DEFAULT),
                                  Command(2186, "編輯(&E)\tCtrl+Shift+E")},
                                 ClipboardItems(),
                                 FileOperationItems(),
                                 {Command(2412, "設定標題(&E)...\tCtrl+D")},
                                 {Properties()}}));
}

MenuItem HeaderMenu() {
  return Popup(
      "欄標題",
      Sections({{Command(2041, "選取詳細資料(&C)...")},
                {Command(2401, "順序(&F)\t數字鍵 +"), Command(2402, "倒序(&B)\t數字鍵 -")}}));
}

}  // namespace

void RegisterFileListMenuTables() {
  RegisterMenu({410, {ImageMenu(), FolderMenu(), EmptySpaceMenu(), OtherFileMenu(), HeaderMenu()}});
}

}  // namespace resources
