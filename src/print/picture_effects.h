#pragma once
// The pixel effects a contact-sheet picture gets on paper and in files: a raised bevel, a
// colour fade at its edges and a soft drop shadow, computed pixel by pixel on the target
// bitmap; and the flat forms the preview draws instead. Rectangles are inclusive (left, top,
// right, bottom are pixels of the picture).
#include <QColor>
#include <QRect>

class QImage;
class QPainter;

namespace print {

int BevelWidth(const QRect& picture);
int EdgeFadeWidth(const QRect& picture);
int ShadowDepth(const QRect& picture);

void RaisedBevel(QImage& target, const QRect& picture);
void EdgeFade(QImage& target, const QRect& picture, QColor colour);
void DropShadow(QImage& target, const QRect& picture, QColor colour);

// The preview's flat forms.
void QuickEdgeFade(QPainter& painter, const QRect& picture, QColor colour);
void QuickDropShadow(QPainter& painter, const QRect& picture, QColor colour);

}  // namespace print
