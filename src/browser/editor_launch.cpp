// The browser's side of opening items in an outside photo editor: the selection handed to
// the built-in viewer or to the editor's program (app/settings/photo_editor_launch.h).
#include "app/settings/photo_editor_launch.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"

// ---------------------------------------------------------------- the window's side

void CBrowser::OpenWithEditor(app::PhotoEditor& editor) {
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  const bool builtIn = editor.IsInternalEditor() != 0;
  if (builtIn || editor.AcceptsFileList()) {
    // These editors open pictures and media only.
    std::erase_if(items, [this](const DirEntryRefCountPtr& item) {
      return !item || !(item->IsImage() || item->IsMedia() || CanShowAsMedia(item));
    });
  }
  if (items.empty()) return;
  if (builtIn)
    ViewItems(items, 0, false, 1, false);
  else
    LaunchEditor(items, editor);
}

bool CBrowser::LaunchEditor(const CDirRefTable& items, app::PhotoEditor& editor) {
  std::vector<std::string> paths;
  for (const DirEntryRefCountPtr& item : items) {
    std::string path;
    if (item && item->GetLocalPath(path, false, nullptr, 0) && !path.empty()) paths.push_back(path);
  }
  app::EditorCommand command;
  if (!app::BuildEditorCommand(paths, app::TraitsOf(editor), command)) return false;
  return app::StartEditorCommand(command);
}
