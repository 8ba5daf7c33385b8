// The menu a right-button drop of files opens (menu 408): what to do with the files at the
// drop target. The drop target removes the items that do not apply before it opens.
#include "resources/menus.h"

namespace resources {

void RegisterDragDropMenuTables() {
  RegisterMenu({408,
                {Popup("拖放", {Command(2125, "傳送到(&S)"), Command(2126, "檢視(&V)"),
                                Command(2127, "移到此處(&M)"), Command(2128, "複製到此處(&C)"),
                                Command(2129, "在此處建立捷徑(&S)"), Separator(),
                                Command(2130, "取消(&A)")})}});
}

}  // namespace resources
