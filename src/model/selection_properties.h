#pragma once
// The summary of a pane's selection that the window's commands and status read: how many
// items, and the facts that enable or disable what can be done with them all.
#include "model/dir_entry.h"

class CSelectionProperties {
 public:
  // Recomputes every fact from `items`; `owner` says which pane the summary belongs to.
  void Compute(const CDirRefTable& items, int owner = 0);

  int owner = 0;
  int count = 0;
  bool allImages = false;     // every item an image, and none an audio file
  bool anyInArchive = false;  // some item lies inside an archive
  bool anyOffline = false;    // some item is on offline media
  bool anyNoEncoder = false;  // some image is of a type no encoder writes
  bool anyFolder = false;
};
