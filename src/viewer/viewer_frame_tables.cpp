#include "viewer/viewer_frame_tables.h"

#include <QKeySequence>

#include "resources/menus.h"
#include "resources/strings.h"

namespace viewer {

namespace {

using resources::Command;
using resources::Popup;
using resources::Separator;

// Item texts carry their shortcut after a tab, as the accelerators below give it.
resources::Menu MainMenu() {
  return {
      kViewerMenu,
      {Popup("檔案(&F)", {Command(2232, "結束(&X)")}),
       Popup(
           "檢視(&V)",
           {Command(2153, "下一幅圖像(&X)\tPageDn"), Command(2154, "上一幅圖像(&P)\tPageUp"),
            Command(2234, "首張圖像(&I)\tHome"), Command(2236, "末張圖像(&L)\tEnd"), Separator(),
            Command(2248, "首頁(&F)\tShift+Home"), Command(2249, "下一頁(&N)\tShift+PageDn"),
            Command(2250, "上一頁(&P)\tShift+PageUp"), Command(2251, "末頁(&L)\tShift+End"),
            Separator(), Command(2237, "重新載入(&O)\tF5"), Separator(),
            Command(200, resources::LoadString(954)), Command(2325, resources::LoadString(1483))}),
       Popup("工具(&T)",
             {Command(2243, "開始(&S)/停止\tPause"), Command(2269, "下一幅圖像(&E)\tSpace"),
              Command(2271, "上一幅圖像(&R)\tBackspace"), Separator(),
              Command(VIEWER_EFFECTS, resources::LoadString(598)),
              Popup("編輯器(&D)", {Command(EDITORS_DUMMY, "編輯器")}),
              Popup("類別(&C)", {Command(CATEGORY_DUMMY1, "類別")})}),
       Popup("說明(&H)", {Command(PI_HELP, "外掛程式說明")})}};
}

void RegisterAccelerators() {
  using resources::FSHIFT;
  using resources::FVIRTKEY;
  resources::RegisterAccelerators({kViewerAccelerators,
                                   {{FVIRTKEY, Qt::Key_PageDown, 2153},
                                    {FVIRTKEY, Qt::Key_PageUp, 2154},
                                    {FVIRTKEY, Qt::Key_Home, 2234},
                                    {FVIRTKEY, Qt::Key_End, 2236},
                                    {FVIRTKEY | FSHIFT, Qt::Key_Home, 2248},
                                    {FVIRTKEY | FSHIFT, Qt::Key_PageDown, 2249},
                                    {FVIRTKEY | FSHIFT, Qt::Key_PageUp, 2250},
                                    {FVIRTKEY | FSHIFT, Qt::Key_End, 2251},
                                    {FVIRTKEY, Qt::Key_F5, 2237},
                                    {FVIRTKEY, Qt::Key_Pause, 2243},
                                    {FVIRTKEY, Qt::Key_Space, 2269},
                                    {FVIRTKEY, Qt::Key_Backspace, 2271}}});
}

}  // namespace

void RegisterViewerTables() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  resources::RegisterMenu(MainMenu());
  resources::RegisterMenu(
      {kViewerContextMenu,
       {Popup("", {Command(VIEWER_ZOOM_TO_SELECTION, "縮放至選取範圍"), Separator(),
                   Command(2259, "列印圖像(&P)..."),
                   Popup("桌布(&W)", {Command(2265, "置中(&C)"), Command(2266, "並列(&T)")})})}});
  resources::RegisterMenu(
      {kViewerSelectionMenu, {Popup("", {Command(VIEWER_ZOOM_TO_SELECTION, "縮放至選取範圍")})}});
  resources::RegisterMenu({kViewerEffectsMenu, {Popup("", {})}});
  resources::RegisterMenu({kViewerEffectsEditorMenu, {Popup("", {})}});
  resources::RegisterMenu(
      {kViewerEditorsMenu,
       {Popup("", {Separator(), Command(CONFIGURE_EDITORS, "設定編輯器(&C)...")})}});
  resources::RegisterMenu(
      {kViewerToolBarMenu,
       {Popup("", {}), Popup("", {Command(2349, resources::LoadString(1043))})}});
  RegisterAccelerators();
  resources::RegisterToolBar({kViewerMainToolBar,
                              kViewerMainToolBar,
                              16,
                              16,
                              {{2154, 0, resources::TBBS_BUTTON},
                               {2153, 1, resources::TBBS_BUTTON},
                               {0, -1, resources::TBBS_SEPARATOR},
                               {2237, 2, resources::TBBS_BUTTON}}});
  resources::RegisterToolBar(
      {kViewerModeToolBar,
       kViewerModeToolBar,
       16,
       16,
       {{2353, 0, resources::TBBS_BUTTON}, {2354, 1, resources::TBBS_BUTTON}}});
  resources::RegisterToolBar({kViewerThirdToolBar, kViewerThirdToolBar, 16, 16, {}});
}

}  // namespace viewer
