#pragma once
// CThumbListView: the comparator's thumbnail list. An icon-mode list view whose cells hold a
// thumbnail, a few text lines (size, date, dimensions, type), a caption box (file name and a
// caption expanded from a metadata template) and a tag badge. It lays the cells out and
// paints them; what a row shows is asked of the derived list (GetItemInfo).
//
// Rows keep their index for their whole life (row i is item i of the owner's tables); the
// order in which the user sees them is a permutation of the rows that a drag can change.
#include <QListView>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/window.h"
#include "viewer/comparator/compare_text.h"

class QAbstractListModel;

namespace imaging {
class Dib;
}  // namespace imaging

namespace viewer {

// Parts of ThumbItemInfo a caller asks for (and that came back).
inline constexpr UINT kThumbInfoThumbnail = 1;
inline constexpr UINT kThumbInfoSize = 4;
inline constexpr UINT kThumbInfoDimensions = 8;
inline constexpr UINT kThumbInfoTag = 32;
inline constexpr UINT kThumbInfoDate = 64;
inline constexpr UINT kThumbInfoType = 128;
inline constexpr UINT kThumbInfoCaption = 256;

inline constexpr int kThumbViewMode = 4;
inline constexpr int kBadgeSize = 16;

struct ThumbItemInfo {
  int row = -1;
  int width = 0, height = 0;
  int bitsPerPixel = 24;
  UINT flags = 0;
  const imaging::Dib* thumbnail = nullptr;
  std::uint64_t fileSize = 0;
  int imageWidth = 0, imageHeight = 0, imageBits = 0;
  int tagged = 0;
  std::string date, type, caption;
};

class CThumbListView : public QListView, public ui::Window {
 public:
  explicit CThumbListView(QWidget* parent = nullptr);
  ~CThumbListView() override;

  virtual void SetViewMode(int mode);
  // Fills what the row has of the asked parts and clears the flags of the others; 0 for
  // no such row.
  virtual int GetItemInfo(ThumbItemInfo& info);
  virtual void ApplySettings(const CompareTextSettings& settings) { settings_ = settings; }
  const CompareTextSettings& GetSettings() const { return settings_; }

  // True when the size changed (or `force`); cells and caption height are measured again.
  bool SetThumbnailSize(int width, int height, int border, bool force);
  QSize GetCellSize() const;
  void UpdateIconSpacing();
  void MeasureCaptions();
  int GetCaptionHeight() const { return captionHeight_; }
  int GetLineHeight() const { return lineHeight_; }
  int GetThumbWidth() const { return thumbWidth_; }
  int GetThumbHeight() const { return thumbHeight_; }
  int GetBorder() const { return border_; }
  void SetBadgesHidden(bool hidden) { badgesHidden_ = hidden; }
  bool AreBadgesShown() const { return !badgesHidden_; }
  void SetGamma(double gamma) { gamma_ = gamma; }
  double GetGamma() const { return gamma_; }

  // ---- rows and their visual order
  int GetRowCount() const { return int(order_.size()); }
  // The row shown at a position, and the position of a row; -1 when none.
  int RowAt(int position) const;
  int PositionOf(int row) const;
  const std::vector<int>& GetViewOrder() const { return order_; }
  // The selected row, -1 when none.
  int GetSelectedRow() const;
  // The row whose cell holds the point (viewport coordinates); -1 when none.
  int HitTest(const QPoint& point) const;
  // The cell of a row in viewport coordinates; empty when the row does not exist.
  QRect GetCellRect(int row) const;
  // Where the picture goes in a cell, and the badge's square.
  QRect GetImageRect(const QRect& cell) const;
  QRect GetBadgeRect(const QRect& cell) const;

  // Paints one cell (the delegate's work).
  void DrawCell(QPainter* painter, const QRect& cell, int row, bool selected, bool focused);

  // Row texts and tips come from the derived list.
  virtual QString RowText(int row) const = 0;
  virtual QString RowTip(int row) const = 0;

 protected:
  // A row inserted at a visual position (-1 = the end) / removed; row indices above the
  // removed one move down by one.
  void InsertRowAt(int row, int position);
  void RemoveRow(int row);
  void RemoveAllRows();
  // Moves a row to a visual position (its position before the move counts).
  void MoveRowTo(int row, int position);
  void RowChanged(int row);
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Model;
  class Delegate;
  int TextLineCount() const;

  Model* model_;
  std::vector<int> order_;
  CompareTextSettings settings_;
  int thumbWidth_ = 100, thumbHeight_ = 100, border_ = 10;
  int viewMode_ = 0;
  int lineHeight_ = 0;
  int captionHeight_ = 0;
  double gamma_ = 1.0;
  bool badgesHidden_ = false;
};

}  // namespace viewer
