#pragma once
// What a page decode produces, as owning types (a DIB section, its palette, a vector
// picture: whoever holds one frees it, a plain handle is only a view of someone else's),
// and what a painter on another thread reads of a decode still running.
#include <functional>
#include <memory>
#include <string>

#include "imaging/handles.h"
#include "platform/wintypes.h"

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

// What a painter on another thread reads of a running decode, published whole under one
// lock after the rows inside `filled` are written, so a reader that takes it sees those rows
// complete and never a mix of old and new values.
struct DecodeSnapshot {
  RECT filled{};         // the part of the result written, top counted from the top of the picture
  int pageProgress = 0;  // 0..10000
  int imageProgress = 0;
  int pass = 1;  // an optimised palette takes two: the picture, then its mapping
  int passCount = 1;
  int rowsMapped = 0;
  int resultHeight = 0;
  bool active = false;  // a band decode is prepared
  bool vector = false;  // the decoder gave a vector page

  int Progress(bool wholeImage) const;
};

// Told the filled area each time it changes, on the decode thread.
using AreaFilled = std::function<void(const RECT& filled)>;

}  // namespace plugins
