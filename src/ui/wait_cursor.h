#pragma once
// The wait cursor for the life of a scope, over every window of the program:
//
//   {
//     ui::WaitCursor wait;
//     LoadEverything();          // a message box in between may change the cursor:
//     wait.Restore();            // puts the wait cursor back
//   }                            // the earlier cursor returns
//
// Scopes nest; the cursor is the application's override cursor.
namespace ui {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Restore();
};

}  // namespace ui
