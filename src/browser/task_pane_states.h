#pragma once
// The task pane's context state: which set of tasks it offers follows the part of the
// browser that holds the focus and what is selected there. The browser works the state out
// every 50 ms from plain facts it gathers (TaskPaneContext) and hands it to the task pane.
#include <optional>

// What a selection holds, as far as the task pane cares.
struct TaskPaneSelection {
  int count = 0;
  bool allImages = false;   // every selected item is an image, none is audio
  bool withFolder = false;  // some selected item is a folder
  bool inArchive = false;   // some selected item lies in an archive
  bool offline = false;     // some selected item lies on offline media
  bool noEncoder = false;   // some selected image has no encoder plug-in
};

struct TaskPaneContext {
  // The part with the focus, numbered as the browser's GetFocusedPane answers.
  enum Part {
    kNone = -1,
    kFolders = 0,
    kCategories = 1,
    kCalendar = 2,
    kImageBasket = 3,
    kFileList = 4,
    kSearch = 5,
    kProperties = 6
  };
  int focusedPart = kNone;

  // Folders: the folder tree's selected item.
  bool folderSelected = false;
  bool folderIsShortcutOrFile = false;
  bool folderOffline = false;

  // Categories: the category tree's selected node.
  enum CategoryNode { kNoNode, kSpecialNode, kOrdinaryNode };
  CategoryNode categoryNode = kNoNode;
  int specialKind = 0;  // kind of a special node (1, 2 or 3)
  bool specialHasCategoryId = false;
  bool specialIsCategoriesRoot = false;  // the special node named "類別"
  bool categoryFlagBit0 = false;         // bit 0 of an ordinary node's category flags

  int calendarViewMode = 0;  // 0, 1 or 2

  // The file list's selection (Properties and File list) and the image basket's items.
  TaskPaneSelection fileList;
  TaskPaneSelection basket;
};

// The state for the context; nullopt keeps the task pane's current state.
std::optional<int> ComputeTaskPaneState(const TaskPaneContext& context);
