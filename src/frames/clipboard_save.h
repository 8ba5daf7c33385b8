#pragma once
// Saving the clipboard's picture through the Save-As dialog, which the application owns: the
// file list offers it when a picture without files is pasted into a folder. The application
// fills the slot at start-up; while it is empty such a paste saves nothing.
#include <string>

class QWidget;

// Shows the dialog for a file in `folder` named `proposed`; true with the saved file's path
// in `chosen`, false when cancelled, failed (the dialog has said why) or no picture is there.
using ClipboardSaveAs = bool (*)(QWidget* owner, const std::string& folder,
                                 const std::string& proposed, std::string& chosen);

inline ClipboardSaveAs& ClipboardSaveAsSlot() {
  static ClipboardSaveAs save = nullptr;
  return save;
}
