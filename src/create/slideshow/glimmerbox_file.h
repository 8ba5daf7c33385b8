#pragma once
// CGlimmerboxFile: one image of a slide show (or of a PDF document) with the caption, sound
// and transition its user gave it. The wizard keeps them in slide order in a table that owns
// them and deletes them through DeleteGlimmerboxFile.
#include <cstdint>
#include <string>

#include "foundation/containers/table.h"
#include "model/dir_entry.h"

namespace create {

struct CGlimmerboxFile {
  // Where the slide's sound comes from.
  enum AudioSource : std::int32_t { kNoSound = -1, kSoundFile = 0, kImageSound = 1 };

  CGlimmerboxFile() = default;
  explicit CGlimmerboxFile(DirEntryRefCountPtr image) : item(std::move(image)) {}

  DirEntryRefCountPtr item;
  std::string caption;  // may hold metadata tags
  std::string audioFile;
  std::string transitionName;
  std::int32_t transition = -1;  // -1 none, -2 random, else the engine's transition index
  std::int32_t audioSource = kSoundFile;
};

void DeleteGlimmerboxFile(CGlimmerboxFile* file);

// The slides in order; the wizard's table owns them and frees them with
// DeleteGlimmerboxFile.
using CGlimmerboxFileTable = foundation::Table<CGlimmerboxFile>;

// The path of the file's item; empty without one.
std::string GetGlimmerboxFilePath(const CGlimmerboxFile& file);

}  // namespace create
