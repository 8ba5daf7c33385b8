#pragma once
// The slide show's twelve transitions. The index of a row is what slides and the stored
// "Trans" settings carry, so the order never changes. Each effect is a function of the slide
// leaving, the slide arriving and the progress (0 shows `from`, 1 shows `to`), painted at
// once into the output: frames are drawn as the display asks for them, never stored.
#include <QImage>
#include <string>

#include "platform/wintypes.h"

class QPainter;

namespace viewer {

inline constexpr int kTransitionCount = 12;

struct SlideTransition {
  UINT nameId;       // the display name in the string table
  const char* kind;  // the effect it looks like
};

// The table in index order.
const SlideTransition* TransitionTable();
std::string TransitionName(int index);

// Paints the transition `index` at `progress` over the painter's device, whose size is the
// images' size. An index outside the table cuts (from below 1, to at 1).
void DrawTransition(int index, QPainter& out, const QImage& from, const QImage& to,
                    double progress);

}  // namespace viewer
