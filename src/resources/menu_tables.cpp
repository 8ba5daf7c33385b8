// The program's own menu, accelerator and tool-bar tables. Each window's subsystem adds
// a function that registers its tables and calls it from LoadBuiltinTables.
#include "resources/menus.h"

namespace resources {

void RegisterBrowserBarTables();    // bar_tables.cpp
void RegisterFileListMenuTables();  // file_list_menu_table.cpp
void RegisterBrowserMenuTables();   // browser_menu_table.cpp
void RegisterDragDropMenuTables();  // drag_drop_menu_table.cpp
void RegisterTaskPaneMenuTables();  // task_pane_menu_table.cpp
// ---- the browser's organise commands and pop-ups
void RegisterBrowserOrganiseMenuTables();  // browser_organise_menu_table.cpp
// ---- the folder tree's context menu
void RegisterFolderTreeMenuTables();  // folder_tree_menu_table.cpp
// ---- the preview control's context menu
void RegisterPreviewMenuTables();  // preview_menu_table.cpp
// ---- the Calendar pane's keys
void RegisterCalendarKeyTables();  // calendar_key_table.cpp
// ---- the Properties pages' date fields
void RegisterPropertyPageMenuTables();  // property_page_menu_table.cpp

void LoadBuiltinTables() {
  RegisterBrowserBarTables();
  RegisterFileListMenuTables();
  RegisterBrowserMenuTables();
  RegisterDragDropMenuTables();
  RegisterTaskPaneMenuTables();
  RegisterBrowserOrganiseMenuTables();
  // ---- the folder tree's context menu
  RegisterFolderTreeMenuTables();
  RegisterPreviewMenuTables();
  // ---- the Calendar pane's keys
  RegisterCalendarKeyTables();
  // ---- the Properties pages' date fields
  RegisterPropertyPageMenuTables();
}

}  // namespace resources
