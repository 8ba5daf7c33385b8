#pragma once
// The source side of every drag the program starts: it runs the drag of a
// DirEntriesDataObject, tells the drag loop whether to go on, drop or cancel, and marks the
// data once the drop happens.
#include <QPixmap>
#include <functional>

#include "foundation/util/hresult.h"
#include "platform/wintypes.h"

class DirEntriesDataObject;
class QWidget;

// Answers of QueryContinueDrag and GiveFeedback.
inline constexpr foundation::HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr foundation::HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr foundation::HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

class CDropSource {
 public:
  // The data being dragged; not owned.
  explicit CDropSource(DirEntriesDataObject* data) : data_(data) {}

  // Escape cancels; a mouse button still down (left or right) goes on; otherwise the drop
  // happens and the data learns it has left the drag loop.
  foundation::HRESULT QueryContinueDrag(bool escapePressed, DWORD keyState);
  // Copy and move offered together keep the cursor as it is (S_OK); anything else takes the
  // default cursors.
  foundation::HRESULT GiveFeedback(DWORD effect);

  // Runs the drag of the data from `source` with the effects it allows and the drag image;
  // the data is taken over (it goes with the drag). The effect of the drop, 0 when none.
  DWORD DoDragDrop(QWidget* source, DWORD allowedEffects, const QPixmap& image);

  // Tests run the drag themselves: the hook gets the source window, the data (alive while
  // the hook runs), the allowed effects and the image, and answers the effect of the drop.
  using DragHook = std::function<DWORD(QWidget* source, DirEntriesDataObject* data, DWORD allowed,
                                       const QPixmap& image)>;
  static DragHook SetDragHook(DragHook hook);

 private:
  DirEntriesDataObject* data_;
};
