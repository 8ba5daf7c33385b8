#pragma once
// Draws one item of a thumbnail list (the cell, the thumbnail or folder graphic or icon, its
// shadow and border, the shortcut arrow, the caption lines, the label, the overlay icons and
// the focus rectangle) and owns the layout arithmetic of a cell, so the list asks it for
// cell sizes, hit tests and the rename rectangle. Every fact about an item comes from the
// source; the painter never loads or decodes an image.
//
// Layout, for a thumbnail of W x H:
//   m = max(min(W, H) / 100 + 5, 5)            margin
//   b = max(min(W, H) / 35, 2) with borders    thumbnail border
//   s = 4 with drop shadows                    shadow depth
//   o = 10 with overlays                       the overlay strip above the thumbnail
//   c = caption lines x hI + 2 with captions   hI, hL: the info and label font heights
#include <QFont>
#include <string>

#include "filelist/thumbnail_interface.h"
#include "foundation/controls/theme.h"
#include "imaging/gamma.h"
#include "platform/wintypes.h"

class QPainter;
namespace imaging {
class Dib;
}  // namespace imaging
namespace ui {
class ImageList;
}  // namespace ui

class ThumbnailPainter {
 public:
  // Cell modes.
  static constexpr int kThumbnails = 0;
  static constexpr int kTiles = 1;
  static constexpr int kThumbsDetailsCell = 2;

  // Flags of a draw call.
  static constexpr UINT kSelected = 0x01;
  static constexpr UINT kFocused = 0x02;      // draws the focus rectangle
  static constexpr UINT kListFocused = 0x04;  // the list has the keyboard focus
  static constexpr UINT kCut = 0x08;          // ghosted
  static constexpr UINT kFolder = 0x10;       // drawn through an image of the cell
  static constexpr UINT kDropHilited = 0x20;
  static constexpr UINT kArchive = 0x40;  // archive colours of the folder graphic

  // HitTest answers.
  static constexpr int kHitLabel = 1;
  static constexpr int kHitCaption = 16;
  static constexpr int kHitFrame = 256;

  // Colours of the folder graphic.
  static constexpr COLORREF kFolderOutline = RGB(197, 140, 0);
  static constexpr COLORREF kFolderLight = RGB(255, 251, 158);
  static constexpr COLORREF kFolderDark = RGB(250, 208, 102);
  static constexpr COLORREF kArchiveLight = RGB(255, 189, 173);
  static constexpr COLORREF kArchiveDark = RGB(255, 100, 76);

  ThumbnailPainter() = default;
  ThumbnailPainter(const ThumbnailPainter&) = delete;
  ThumbnailPainter& operator=(const ThumbnailPainter&) = delete;

  // `infoHeight` and `labelHeight` are the fonts' line heights (QFontMetrics::height);
  // image 0 of `overlays` is the shortcut arrow. Answers 1.
  int Init(IThumbnailInterface* source, int infoHeight, const QFont& infoFont, int labelHeight,
           const QFont& labelFont, double gamma, const ui::ImageList* overlays);
  void SetGamma(double gamma);
  bool IsInitialised() const { return initialised_; }

  // ---- drawing
  int DrawItem(QPainter& dc, int mode, int item, int W, int H, int left, int top, int right,
               int bottom, UINT flags, int overlay, const std::string& label);
  // Column 0 of a thumbnails+details row: no captions, label, focus rectangle or outline.
  int DrawThumbsDetailsCell(QPainter& dc, int item, int W, int H, int left, int top, int right,
                            int bottom, UINT flags, int overlay, COLORREF background);
  // One text cell of a custom-drawn details row.
  void DrawSubItemText(QPainter& dc, int left, int top, int right, int bottom, UINT flags,
                       const std::string& text, UINT format, COLORREF background);

  // ---- layout (rectangles relative to the cell origin)
  SIZE GetItemSize(int W, int H, int mode);
  // kHitLabel, kHitCaption or kHitFrame (tested in that order) for a point in list
  // coordinates with the cell at `origin`; 0 elsewhere. The rectangle hit goes to `hit`.
  int HitTest(POINT point, POINT origin, const std::string& label, RECT* hit);
  // The label rectangle at `origin`, where the rename edit goes.
  void GetLabelEditRect(RECT* out, const std::string& label, POINT origin);
  RECT GetCellRect(int W, int H, int mode);
  RECT GetFrameRect(int W, int H, int mode);
  RECT GetImageRect(int W, int H, int mode);
  RECT GetLabelRect(int W, int H, int mode);
  RECT GetCaptionRect(int W, int H, int mode);
  RECT GetTextAreaRect(int W, int H, int mode);
  RECT GetItemRect(int W, int H, int mode);
  int GetMargin(int W, int H) const;
  int GetBorderWidth(int W, int H);
  int GetMinTileHeight(int W, int H);

  // Sets every pixel whose column and row have the same parity to white (24 bits) or to
  // palette index 255 (8 bits); other depths are left alone.
  static void GhostImage(imaging::Dib& image);
  // The folder graphic into (left, top, right, bottom).
  static void DrawFolderShape(QPainter& dc, int left, int top, int right, int bottom, bool archive);

 private:
  int ShadowDepth();
  int OverlayStrip();
  int CaptionHeight();
  RECT AtOrigin(RECT r) const;
  imaging::SharedDib* TakeThumbnail();
  void DrawIcon(const RECT& image, int overlay, bool folder);
  void DrawShortcutArrow(int x, int y, int overlay);
  void DrawDib(const imaging::Dib& dib, const RECT& target);
  void DrawThumbnail(UINT flags, int overlay);
  void DrawFolderThumbnail(UINT flags, int overlay);
  void DrawCaptionLines(UINT flags);
  void DrawLabel(const std::string& text, UINT flags);
  void DrawOverlays(UINT flags);
  void DrawFocusRect();
  // The item, look and thumbnail size of the cell about to be drawn.
  void BeginCell(int item, int mode, int width, int height);
  // Runs `draw` on the real painter, or through an image of the cell for folders.
  template <class Draw>
  void ThroughCellImage(QPainter& dc, bool folder, int left, int top, int right, int bottom,
                        Draw draw);
  void FillCell(UINT flags, COLORREF base);

  bool initialised_ = false;
  int mode_ = kThumbnails;
  IThumbnailInterface* source_ = nullptr;
  int infoHeight_ = 0;  // hI
  QFont infoFont_;
  int labelHeight_ = 0;  // hL
  QFont labelFont_;
  COLORREF cellColour_ = COLORREF(-1);
  int item_ = -1;
  int thumbWidth_ = 0;
  int thumbHeight_ = 0;
  double gamma_ = 1.0;
  imaging::GammaTable gammaTable_;
  foundation::CDropShadow shadow_;
  const ui::ImageList* overlays_ = nullptr;
  int originX_ = 0;
  int originY_ = 0;
  QPainter* dc_ = nullptr;
};
