// The pop-up menus of the browser's task pane: the image editors (420), acquiring images
// (421), printing (423) and sharing (424).
#include "resources/menus.h"

namespace resources {

void RegisterTaskPaneMenuTables() {
  RegisterMenu({420, {Popup("編輯器", {Command(2215, "編輯器")})}});  // filled with the editors
  RegisterMenu(
      {421,
       {Popup("擷取", {Command(2028, "從數位相機或讀卡機(&C)..."), Command(2532, "從掃描器(&S)..."),
                       Command(2538, "從行動電話資料夾(&M)..."), Separator(),
                       Command(2863, "編輯裝置同步(&E)..."), Separator(),
                       Command(2413, "Picora裝置偵測器(&A)")})}});
  RegisterMenu(
      {423,
       {Popup("列印", {Command(10377, "列印圖像(&P)..."), Command(10376, "列印圖檔目錄(&C)..."),
                       Command(2858, "列印版面(&L)...")})}});
  RegisterMenu({424, {Popup("分享", {Command(2391, "使用 Picora 分享(&S)")})}});
}

}  // namespace resources
