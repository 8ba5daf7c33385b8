#pragma once
// DialogAnchor: keeps a resizable dialog's controls in place as its client area changes.
// The client area is a chain of nested panes, each cut off one edge of the one before with a
// fixed or proportional thickness; every control belongs to one pane and, per direction, is
// anchored to the pane's edges, placed in per mille of it, or kept at its size and centred.
#include <memory>
#include <vector>

#include "platform/wintypes.h"

class QWidget;

namespace foundation {

// Pane flags: the edge cut from (the first set counts, in this order), proportional size,
// the cut line measured from the opposite edge.
inline constexpr unsigned kPaneTop = 0x01;
inline constexpr unsigned kPaneBottom = 0x02;
inline constexpr unsigned kPaneLeft = 0x04;
inline constexpr unsigned kPaneRight = 0x08;
inline constexpr unsigned kPanePerMille = 0x10;
inline constexpr unsigned kPaneFromOpposite = 0x40;
// Control flags: edges keeping their offsets from the pane's edges, sizes kept.
inline constexpr unsigned kAnchorLeft = 0x01;
inline constexpr unsigned kAnchorRight = 0x02;
inline constexpr unsigned kAnchorTop = 0x04;
inline constexpr unsigned kAnchorBottom = 0x08;
inline constexpr unsigned kKeepWidth = 0x10;
inline constexpr unsigned kKeepHeight = 0x20;

class DialogAnchor {
 public:
  DialogAnchor();
  ~DialogAnchor();
  DialogAnchor(const DialogAnchor&) = delete;
  DialogAnchor& operator=(const DialogAnchor&) = delete;

  void Init(QWidget* dialog, int clientWidth, int clientHeight);
  // Cuts a pane off the last pane of the chain (0 for any other parent or an unknown id).
  // With kPanePerMille the size in pixels becomes per mille of the parent's current height
  // (top, bottom) or width (left, right). Answers the new pane's id.
  int AddPane(int parentId, int size, unsigned flags);
  // Records the control's place relative to the pane; false for an unknown pane or control.
  bool AddControl(UINT controlId, int paneId, unsigned flags);
  // Lays out every pane and moves every control for the new client size.
  void Resize(int clientWidth, int clientHeight);
  // The pane's rectangle from the last layout (right and bottom exclusive); empty if unknown.
  RECT GetPaneRect(int paneId) const;

 private:
  struct Control {
    UINT id;
    QWidget* window;
    unsigned flags;
    int offLeft, offTop, offRight, offBottom;
    int pmLeft, pmTop, pmRight, pmBottom;
    int width, height;
  };
  struct Pane {
    Pane* parent = nullptr;
    std::unique_ptr<Pane> child;
    int id = 0;
    unsigned flags = 0;
    int size = 0;
    RECT rc{};
    std::vector<Control> controls;
  };
  Pane* Find(int id) const;
  void Layout(Pane& pane, const RECT& rc, bool moveControls);
  void Place(const Pane& pane, const Control& c) const;

  QWidget* dialog_ = nullptr;
  Pane root_;
  int nextId_ = 1;
};

}  // namespace foundation
