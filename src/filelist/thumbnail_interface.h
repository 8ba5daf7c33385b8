#pragma once
// What the thumbnail painter and the list control ask a list's controller about its items,
// colours and options. Items are list indexes; an index outside the list answers 0, false,
// an empty text or a null thumbnail.
#include <QIcon>
#include <string>

#include "platform/wintypes.h"

class QPainter;
namespace imaging {
class SharedDib;
}  // namespace imaging

class IThumbnailInterface {
 public:
  virtual ~IThumbnailInterface() = default;

  virtual bool HasCaptionLines() = 0;
  virtual bool HasOverlays() = 0;
  virtual bool IsShortcutOverlayShown() = 0;
  // Lines of the thumbnail caption entry; 0 for a bad index.
  virtual int GetThumbCaptionLineCount(int entry) = 0;
  virtual bool GetThumbCaptionField(int item, int entry, std::string& text) = 0;
  virtual int GetThumbCaptionEntryCount() = 0;
  // The lines of all caption entries together.
  virtual int GetThumbCaptionLineTotal() = 0;
  virtual int GetTileLineCount(int entry) = 0;
  virtual bool GetTileField(int item, int entry, std::string& text) = 0;
  virtual int GetTileEntryCount() = 0;
  // The item's index in the item icon list; -1 when it has none.
  virtual int GetItemIconIndex(int item) = 0;
  virtual QIcon GetItemIcon(int item, bool large) = 0;
  // The cached thumbnail with one reference for the caller (who releases it), or null.
  // GetItemThumbnail never loads; QueryItemThumbnail may load a stored one, never decodes.
  virtual imaging::SharedDib* GetItemThumbnail(int item, bool flag) = 0;
  virtual imaging::SharedDib* QueryItemThumbnail(int item, bool flag) = 0;
  virtual bool AreLabelsShown() = 0;
  virtual bool IsDropShadowShown() = 0;
  virtual bool IsThumbBorderShown() = 0;
  virtual bool IsOuterBorderShown() = 0;
  // 0 for most lists; the browser's own list is 1.
  virtual int GetListKind() = 0;
  // The full image's size; {0, 0} when unknown.
  virtual SIZE GetItemImageSize(int item) = 0;
  virtual COLORREF GetBackgroundColor() = 0;
  virtual COLORREF GetFocusRectColor(int item) = 0;
  virtual COLORREF GetThumbnailColor() = 0;
  virtual COLORREF GetInfoTextColor() = 0;
  virtual COLORREF GetLabelTextColor() = 0;
  virtual bool IsHighQualityScaling() = 0;
  virtual void DrawItemOverlays(int item, QPainter& dc, const RECT& area, bool selected) = 0;
  // True when the point (list coordinates) hit one of the item's overlay icons and the
  // controller handled it.
  virtual bool HitTestOverlay(int item, POINT cellOrigin, POINT point) = 0;
};
