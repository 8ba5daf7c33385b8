// The folder tree's context menu (menu 401, its first sub-menu): what can be done to the
// folder under the pointer. The tree removes the entries that do not apply before it opens.
#include "resources/menus.h"

namespace resources {

void RegisterFolderTreeMenuTables() {
  RegisterMenu(
      {401,
       {Popup("資料夾", {Popup("新增(&N)", {Command(2025, "資料夾(&F)"), Command(2026, "捷徑(&S)"),
                                            Command(2082, "相片光碟(&P)")}),
                         Separator(), Command(2035, "搜尋(&S)..."),
                         Command(2027, "新增至我的最愛(&A)"), Command(2546, "從資料庫排除(&E)"),
                         Popup("使用 Picora 分享(&S)", {Command(2391, "分享資料夾(&S)")}),
                         Command(2382, "更新相片光碟(&U)..."), Separator(),
                         Command(2103, "剪下(&T)"), Command(2104, "複製(&C)"),
                         Command(2105, "貼上(&P)"), Separator(), Command(2031, "刪除(&D)"),
                         Command(2032, "更名(&R)"), Separator(), Command(2029, "內容(&S)")})}});
}

}  // namespace resources
