// The preview control's context menu (menu 404): the five preview sizes, run by the browser.
#include "resources/menus.h"

namespace resources {

void RegisterPreviewMenuTables() {
  RegisterMenu({404,
                {Popup("預覽", {Command(2120, "自動調整大小(&A)"), Command(2121, "實際大小(&F)"),
                                Command(2122, "1/&2 大小"), Command(2123, "1/&4 大小"),
                                Command(2124, "1/&8 大小")})}});
}

}  // namespace resources
