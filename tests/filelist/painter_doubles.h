/*
 * Answers a painter's questions about items from public fields, so a test can change one setting
 * and look at what gets drawn. Most answers ignore the item index: every item shares one
 * thumbnail, one image size and the same caption and tile entries. Thumbnails are reference
 * counted, with one reference held here and another added for each one handed out. Overlay drawing
 * paints nothing and is recorded in a list that the test can read afterwards.
 */
#pragma once
// A thumbnail source whose every answer is a field the test sets, with solid-colour
// thumbnails made as the cache would hand them out.
#include <map>
#include <string>
#include <vector>

#include "filelist/thumbnail_interface.h"
#include "imaging/dib.h"

namespace filelist_test {

// A 24-bit w x h thumbnail of one colour, with one reference for whoever takes it.
inline imaging::SharedDib* SolidThumbnail(int w, int h, COLORREF colour) {
  imaging::Dib dib;
  dib.Create(w, h, 24);
  // COLORREF keeps red in the low byte, while the pixel value has it in the high one, so the
  // channels are repacked: RGB(128, 0, 0) is 0x000080 and is written as 0x800000.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      dib.SetPixel24(
          x, y,
          (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) | GetBValue(colour));
  return new imaging::SharedDib(dib);
}

// One caption or tile entry: its text and the number of lines it takes up.
struct Entry {
  int lines;
  std::string text;
};

class FakeSource : public IThumbnailInterface {
 public:
  ~FakeSource() override {
    if (thumbnail) thumbnail->Release();
  }
  // The thumbnail every item shows (null: none); the source keeps one reference.
  void SetThumbnail(int w, int h, COLORREF colour) {
    // Drops only the source's own reference; a painter still holding the old thumbnail keeps it
    // alive.
    if (thumbnail) thumbnail->Release();
    thumbnail = SolidThumbnail(w, h, colour);
  }

  bool HasCaptionLines() override { return captions; }
  bool HasOverlays() override { return overlays; }
  bool IsShortcutOverlayShown() override { return true; }
  int GetThumbCaptionLineCount(int entry) override {
    // An entry outside the list takes no lines, and the field getter below returns false for it,
    // leaving `text` untouched.
    return entry >= 0 && entry < int(captionEntries.size()) ? captionEntries[entry].lines : 0;
  }
  bool GetThumbCaptionField(int, int entry, std::string& text) override {
    if (entry < 0 || entry >= int(captionEntries.size())) return false;
    text = captionEntries[entry].text;
    return true;
  }
  int GetThumbCaptionEntryCount() override { return int(captionEntries.size()); }
  int GetThumbCaptionLineTotal() override {
    // Sums lines, not entries: two entries of 1 and 2 lines give 3.
    int total = 0;
    for (const Entry& e : captionEntries) total += e.lines;
    return total;
  }
  int GetTileLineCount(int entry) override {
    return entry >= 0 && entry < int(tileEntries.size()) ? tileEntries[entry].lines : 0;
  }
  bool GetTileField(int, int entry, std::string& text) override {
    if (entry < 0 || entry >= int(tileEntries.size())) return false;
    text = tileEntries[entry].text;
    return true;
  }
  int GetTileEntryCount() override { return int(tileEntries.size()); }
  int GetItemIconIndex(int) override { return -1; }
  QIcon GetItemIcon(int, bool) override { return {}; }
  // Getting and querying give the same answer here, so nothing is ever pending.
  imaging::SharedDib* GetItemThumbnail(int, bool) override { return Hand(); }
  imaging::SharedDib* QueryItemThumbnail(int, bool) override { return Hand(); }
  bool AreLabelsShown() override { return labels; }
  bool IsDropShadowShown() override { return shadow; }
  bool IsThumbBorderShown() override { return border; }
  bool IsOuterBorderShown() override { return outerBorder; }
  int GetListKind() override { return 0; }
  SIZE GetItemImageSize(int) override { return imageSize; }
  COLORREF GetBackgroundColor() override { return RGB(255, 255, 255); }
  COLORREF GetFocusRectColor(int) override { return focusColour; }
  COLORREF GetThumbnailColor() override { return cellColour; }
  COLORREF GetInfoTextColor() override { return infoColour; }
  COLORREF GetLabelTextColor() override { return labelColour; }
  bool IsHighQualityScaling() override { return highQuality; }
  void DrawItemOverlays(int item, QPainter&, const RECT& area, bool selected) override {
    overlayCalls.push_back({item, area, selected});
  }
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

  bool captions = true, overlays = true, labels = true, shadow = true, border = true,
       outerBorder = true, highQuality = false;
  std::vector<Entry> captionEntries;
  std::vector<Entry> tileEntries;
  // Independent of the thumbnail's size: setting a thumbnail does not change it.
  SIZE imageSize{3000, 2000};
  COLORREF focusColour = RGB(0, 0, 128);
  COLORREF cellColour = RGB(240, 240, 240);
  COLORREF infoColour = RGB(0, 128, 0);
  COLORREF labelColour = RGB(128, 0, 0);
  // Replace it through SetThumbnail, which keeps the count right; the destructor releases whatever
  // is here.
  imaging::SharedDib* thumbnail = nullptr;
  struct OverlayCall {
    int item;
    RECT area;
    bool selected;
  };
  std::vector<OverlayCall> overlayCalls;

 private:
  // The reference is added before the pointer leaves, so each caller must release what it gets.
  // Null passes through uncounted.
  imaging::SharedDib* Hand() {
    if (thumbnail) thumbnail->AddRef();
    return thumbnail;
  }
};

}  // namespace filelist_test
