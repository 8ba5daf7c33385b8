// The keys of the Calendar pane's controls (table 555): the views, the focus cell, scrolling
// and the previous or next dated cell.
#include <Qt>

#include "resources/menus.h"

namespace resources {

void RegisterCalendarKeyTables() {
  RegisterAccelerators(
      {555,
       {VirtualKey(0, Qt::Key_Y, 2146), VirtualKey(0, Qt::Key_M, 2147),
        VirtualKey(0, Qt::Key_D, 2148), VirtualKey(0, Qt::Key_Left, 2476),
        VirtualKey(0, Qt::Key_Right, 2477), VirtualKey(0, Qt::Key_Up, 2478),
        VirtualKey(0, Qt::Key_Down, 2479), VirtualKey(0, Qt::Key_PageUp, 2480),
        VirtualKey(0, Qt::Key_PageDown, 2481), VirtualKey(0, Qt::Key_Space, 2482),
        VirtualKey(0, Qt::Key_Comma, 2483), VirtualKey(0, Qt::Key_Period, 2484),
        VirtualKey(0, Qt::Key_Minus, 2471), VirtualKey(FSHIFT | FKEYPAD, Qt::Key_Minus, 2472),
        // The =/+ key gives Plus with Shift.
        VirtualKey(0, Qt::Key_Equal, 2474), VirtualKey(FSHIFT, Qt::Key_Plus, 2474),
        VirtualKey(FSHIFT | FKEYPAD, Qt::Key_Plus, 2475), VirtualKey(FCONTROL, Qt::Key_Left, 2485),
        VirtualKey(FCONTROL, Qt::Key_Right, 2486)}});
}

}  // namespace resources
