#pragma once
// What a page decode produces, as owning types: a DIB section, its palette, a vector picture.
// Whoever holds one of these frees it; a plain handle is only a view of someone else's.
#include <memory>
#include <string>

#include "imaging/handles.h"

namespace plugins {

// A vector page as its decoder handed it over: SVG text.
struct VectorPicture {
  std::string svg;
};
using HMETAFILE = VectorPicture*;

struct SectionDeleter {
  void operator()(imaging::HBITMAP section) const { imaging::DeleteObject(section); }
};
struct PaletteDeleter {
  void operator()(imaging::HPALETTE palette) const { imaging::DeleteObject(palette); }
};

using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<imaging::HBITMAP>, SectionDeleter>;
using OwnedPalette = std::unique_ptr<std::remove_pointer_t<imaging::HPALETTE>, PaletteDeleter>;
using OwnedPicture = std::unique_ptr<VectorPicture>;

}  // namespace plugins
