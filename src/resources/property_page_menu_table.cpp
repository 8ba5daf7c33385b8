// The Properties pages' date fields' context menu (menu 414): popup 0 for the date picker,
// popup 1 for the read-only date edit.
#include "resources/menus.h"

namespace resources {

void RegisterPropertyPageMenuTables() {
  RegisterMenu({414,
                {Popup("日期", {Command(2487, "複製(&C)"), Command(2488, "貼上(&P)")}),
                 Popup("日期", {Command(2487, "複製(&C)")})}});
}

}  // namespace resources
