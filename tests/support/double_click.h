#pragma once
// A double click on a widget as a user makes it. QTest's own (Qt 6.4) sends the double-click
// event alone and leaves the button marked as held for every later QTest mouse event of the
// process, whose moves then arrive as drags in whichever test runs next: the release that
// ends a real double click lets it go.
#include <QTest>
#include <QWidget>

namespace picora::test {

// `delay` as QTest's: the milliseconds before the click (-1: QTest's default), so that a
// double click may stand apart from a click just made.
inline void DoubleClick(QWidget* widget, Qt::MouseButton button, QPoint pos,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier, int delay = -1) {
  QTest::mouseDClick(widget, button, modifiers, pos, delay);
  QTest::mouseRelease(widget, button, modifiers, pos);
}

}  // namespace picora::test
