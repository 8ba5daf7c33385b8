/*
 * Deletes a slide record for its owning table and reads its item's path.
 */
#include "create/slideshow/glimmerbox_file.h"

namespace create {

void DeleteGlimmerboxFile(CGlimmerboxFile* file) {
  delete file;
}

std::string GetGlimmerboxFilePath(const CGlimmerboxFile& file) {
  return file.item ? file.item->GetPath() : std::string();
}

}  // namespace create
