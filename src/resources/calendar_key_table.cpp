// The keys of the Calendar pane's controls (table 555): the views, the focus cell, scrolling
// and the previous or next dated cell.
#include <Qt>

#include "resources/menus.h"

namespace resources {

namespace {

Accelerator Key(BYTE modifiers, int key, UINT command) {
  return {BYTE(FVIRTKEY | modifiers), key, command};
}

}  // namespace

void RegisterCalendarKeyTables() {
  RegisterAccelerators(
      {555,
       {Key(0, Qt::Key_Y, 2146), Key(0, Qt::Key_M, 2147), Key(0, Qt::Key_D, 2148),
        Key(0, Qt::Key_Left, 2476), Key(0, Qt::Key_Right, 2477), Key(0, Qt::Key_Up, 2478),
        Key(0, Qt::Key_Down, 2479), Key(0, Qt::Key_PageUp, 2480), Key(0, Qt::Key_PageDown, 2481),
        Key(0, Qt::Key_Space, 2482), Key(0, Qt::Key_Comma, 2483), Key(0, Qt::Key_Period, 2484),
        Key(0, Qt::Key_Minus, 2471), Key(FSHIFT | FKEYPAD, Qt::Key_Minus, 2472),
        // The =/+ key gives Plus with Shift.
        Key(0, Qt::Key_Equal, 2474), Key(FSHIFT, Qt::Key_Plus, 2474),
        Key(FSHIFT | FKEYPAD, Qt::Key_Plus, 2475), Key(FCONTROL, Qt::Key_Left, 2485),
        Key(FCONTROL, Qt::Key_Right, 2486)}});
}

}  // namespace resources
