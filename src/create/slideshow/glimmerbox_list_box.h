#pragma once
// CGlimmerboxListBox: the slide-show wizard's list of its slides (and the PDF wizard's of its
// pages). Each 84-pixel entry shows the picture's thumbnail on the left and, on the right, its
// name and three links, the transition, the caption and the sound, each with its value. A
// click on a link tells the page (WM_APP+1: the entry's index, the link), which opens the
// matching dialog. The thumbnails come from the browse-and-scan manager's rescan, which
// announces each one (WM_APP+3 with the item's serial number); only an entry in view is
// redrawn for it.
#include <QCursor>
#include <QRect>
#include <array>
#include <string>

#include "create/slideshow/glimmerbox_file.h"
#include "filelist/thumbnail_interface.h"
#include "filelist/thumbnail_painter.h"
#include "ui/controls/list_box.h"
#include "ui/views/image_list.h"
#include "ui/window.h"

class IBrowser;
namespace app {
class COptions;
}

namespace create {

// The list box tells its page that a link was clicked: wParam the entry, lParam the link.
inline constexpr UINT WM_GLIMMERBOX_LINK = platform::WM_APP + 1;

// What the thumbnail painter asks about the wizard's records, by their index in the table.
class CGlimmerboxThumbnail : public IThumbnailInterface {
 public:
  CGlimmerboxThumbnail(const CGlimmerboxFileTable* files, app::COptions* options)
      : files_(files), options_(options) {}

  bool HasCaptionLines() override { return false; }
  bool HasOverlays() override { return false; }
  bool IsShortcutOverlayShown() override { return false; }
  int GetThumbCaptionLineCount(int) override { return 1; }
  bool GetThumbCaptionField(int, int, std::string&) override { return false; }
  int GetThumbCaptionEntryCount() override { return 0; }
  int GetThumbCaptionLineTotal() override { return 0; }
  int GetTileLineCount(int) override { return 1; }
  bool GetTileField(int, int, std::string&) override { return false; }
  int GetTileEntryCount() override { return 0; }
  int GetItemIconIndex(int item) override;
  QIcon GetItemIcon(int item, bool large) override;
  imaging::SharedDib* GetItemThumbnail(int item, bool flag) override;
  imaging::SharedDib* QueryItemThumbnail(int item, bool flag) override;
  bool AreLabelsShown() override { return false; }
  bool IsDropShadowShown() override { return true; }
  bool IsThumbBorderShown() override { return true; }
  bool IsOuterBorderShown() override { return true; }
  int GetListKind() override { return 0; }
  SIZE GetItemImageSize(int) override { return SIZE{0, 0}; }
  COLORREF GetBackgroundColor() override;
  COLORREF GetFocusRectColor(int item) override;
  COLORREF GetThumbnailColor() override;
  COLORREF GetInfoTextColor() override;
  COLORREF GetLabelTextColor() override;
  bool IsHighQualityScaling() override;
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

 private:
  DirEntryRefCountPtr ItemAt(int index) const;
  imaging::SharedDib* Thumbnail(int index, int mode);

  const CGlimmerboxFileTable* files_;
  app::COptions* options_;
};

class CGlimmerboxListBox : public ui::ListBox, public ui::Window {
 public:
  static constexpr UINT kControlId = 3909;
  static constexpr int kItemHeight = 84;
  static constexpr int kThumbSize = 60;
  static constexpr int kCellSize = 80;
  static constexpr int kTextLeft = 86;
  enum Link : int { kSound = 0, kCaption = 1, kTransition = 2 };

  // Made at once in `parent` over `rect`; the clicks go to `page`.
  CGlimmerboxListBox(IBrowser* browser, const CGlimmerboxFileTable* files, QWidget* parent,
                     QWidget* page, const QRect& rect);
  ~CGlimmerboxListBox() override;
  const ui::MessageMap& GetMessageMap() const override;

  // Empties the list and adds one entry per record, in order.
  void Fill();
  void SetLinkEnabled(int link, bool on) { enabled_[std::size_t(link)] = on; }
  bool IsLinkEnabled(int link) const { return enabled_[std::size_t(link)]; }
  CGlimmerboxFile* GetRecord(int entry) const;
  // The entry and link under a point (client coordinates); both -1 when none.
  void HitTest(QPoint point, int& entry, int& link) const;
  // A link's rectangle in an entry (client coordinates), as the last drawing laid it out.
  QRect LinkRect(int entry, int link) const;
  // The value an entry shows beside a link.
  std::string LinkValue(const CGlimmerboxFile& record, int link) const;
  // The entries redrawn for thumbnails since the last call (for tests).
  int TakeRedrawCount();

  void DrawItem(QPainter& painter, int entry, const QRect& rect, bool selected, bool focused);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  LRESULT OnThumbnailReady(WPARAM, LPARAM serial);
  LRESULT OnScanItemAdded(WPARAM, LPARAM) { return 0; }

  CGlimmerboxThumbnail source_;
  ThumbnailPainter painter_;
  ui::ImageList overlays_{16, 16};
  const CGlimmerboxFileTable* files_;
  QWidget* page_;
  QCursor hand_{Qt::PointingHandCursor};
  QCursor normal_;
  std::array<bool, 3> enabled_{true, true, true};
  int pressedEntry_ = -1;
  int pressedLink_ = -1;
  std::array<QRect, 3> links_;  // relative to an entry's top-left corner
  int redraws_ = 0;
};

}  // namespace create
