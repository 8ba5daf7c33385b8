#pragma once
// The audio annotation editor as the windows see it: the browser's and the viewer's audio
// edit commands open it for the current item. The properties subsystem fills the slot at
// start-up; while it is empty the edit commands are greyed.
#include <string>

#include "model/item_fwd.h"

class QWidget;

class AudioAnnotationEditor {
 public:
  virtual ~AudioAnnotationEditor() = default;
  // Edits the item's annotation on a copy at `temporaryPath` (a ".wav" file of the caller's
  // in the private temporary folder, deleted when the editor ends); 1 when the editor ended
  // with OK, after which the caller refreshes the item's audio state.
  virtual int EditItemAudio(const DirEntryRefCountPtr& item, const std::string& temporaryPath,
                            QWidget* parent) = 0;
};

inline AudioAnnotationEditor*& AudioAnnotationEditorSlot() {
  static AudioAnnotationEditor* editor = nullptr;
  return editor;
}
