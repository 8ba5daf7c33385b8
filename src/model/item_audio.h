#pragma once
// The removal of an item's audio annotation as the windows' commands carry it out: the
// question first, then the sibling sound file deleted or the sound embedded in the picture
// stripped, and the item's view of its annotation made afresh.
#include <functional>
#include <string>

#include "model/dir_entry.h"

class QWidget;

// The item has a sibling audio file or audio inside the image.
bool HasAudioAnnotation(const DirEntryRefCountPtr& item);

// Asks string 1299 under caption 600 (question icon, Yes and No) over `owner`; on Yes `stop`
// silences the window's player, the annotation goes (a shortcut's from its target) and the
// item looks at its annotation again. True when it went. `goneFile`, when given, receives the
// sibling file that no longer exists afterwards (empty when there was none), for the window to
// drop from what it lists.
bool RemoveAudioAnnotation(const DirEntryRefCountPtr& item, QWidget* owner,
                           const std::function<void()>& stop, std::string* goneFile = nullptr);
