#include "widget_fit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "test_env.h"

namespace picora::test {
namespace {

constexpr const char* kChildVariable = "PICORA_CHINESE_DESKTOP_CHILD";

std::string Describe(const QWidget* w) {
  std::ostringstream s;
  s << w->metaObject()->className();
  if (!w->objectName().isEmpty()) s << " '" << w->objectName().toStdString() << "'";
  const QVariant id = w->property("picoraControlId");
  if (id.isValid()) s << " #" << id.toUInt();
  QString text;
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
  if (!text.isEmpty()) s << " \"" << text.left(40).toStdString() << "\"";
  return s.str();
}

std::string Rect(const QRect& r) {
  std::ostringstream s;
  s << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  return s.str();
}

// Composite controls draw their own parts (a combo box's edit, a spin box's arrows, the
// rows of a list): what lies inside them is theirs to place.
bool OwnsItsInside(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QScrollBar*>(w) ||
         qobject_cast<const QTabBar*>(w);
}

// Whether `w`'s text or frame needs its least size to read: labels, buttons, group titles
// and spin boxes; a one-line edit or a combo box needs its height (its text scrolls).
void CheckOwnSize(const QWidget* w, std::vector<std::string>& out) {
  // A dock's float and close buttons are its frame's, drawn by the style over its title.
  if (w->objectName().startsWith(QLatin1String("qt_dockwidget_"))) return;
  const QSize need = w->minimumSizeHint();
  bool checkWidth = false, checkHeight = false;
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->wordWrap()) {
      if (label->hasHeightForWidth() && w->height() < label->heightForWidth(w->width()))
        out.push_back(Describe(w) + " at " + Rect(w->geometry()) + " needs " +
                      std::to_string(label->heightForWidth(w->width())) + " pixels of height");
      return;
    }
    checkWidth = checkHeight = !label->text().isEmpty() || !label->pixmap().isNull();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) {
      // A push or tool button reads while its text and icon show whole; the least width a
      // style asks of every button (80 pixels) says nothing about what it holds.
      QSize text = button->text().isEmpty()
                       ? QSize()
                       : w->fontMetrics().size(Qt::TextShowMnemonic, button->text());
      const auto* tool = qobject_cast<const QToolButton*>(w);
      // An arrow alone (a spin's up and down halves) is drawn to the button's size.
      if (tool && tool->arrowType() != Qt::NoArrow && button->text().isEmpty() &&
          button->icon().isNull())
        return;
      const bool iconShown = !button->icon().isNull() || (tool && tool->arrowType() != Qt::NoArrow);
      if (iconShown && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly))
        text = QSize(text.width() + button->iconSize().width() + (text.isEmpty() ? 0 : 4),
                     std::max(text.height(), button->iconSize().height()));
      if (w->width() < text.width() + 2 || w->height() < text.height())
        out.push_back(Describe(w) + " at " + Rect(w->geometry()) + " shows " +
                      std::to_string(text.width()) + "x" + std::to_string(text.height()) +
                      " of text and icon");
      return;
    }
    checkWidth = checkHeight = true;  // a check box or radio button: its box and its text
  } else if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) {
    checkWidth = checkHeight = true;
  } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)) {
    checkHeight = true;
  }
  if ((checkWidth && need.width() > 0 && w->width() < need.width()) ||
      (checkHeight && need.height() > 0 && w->height() < need.height()))
    out.push_back(Describe(w) + " at " + Rect(w->geometry()) + " needs " +
                  std::to_string(need.width()) + "x" + std::to_string(need.height()));
}

void Walk(const QWidget* parent, std::vector<std::string>& out) {
  // A scroll area's view may hold more than it shows in each direction it can scroll.
  bool scrollsX = false, scrollsY = false;
  if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
    if (area->viewport() == parent) {
      scrollsX = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
      scrollsY = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    }
  const QRect room = parent->rect();
  for (const QObject* o : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisible()) continue;
    const QRect r = w->geometry();
    const bool outX = r.left() < room.left() || r.right() > room.right();
    const bool outY = r.top() < room.top() || r.bottom() > room.bottom();
    if ((outX && !scrollsX) || (outY && !scrollsY))
      out.push_back(Describe(w) + " at " + Rect(r) + " lies outside " + Describe(parent) + " of " +
                    Rect(room));
    CheckOwnSize(w, out);
    if (!OwnsItsInside(w)) Walk(w, out);
  }
}

}  // namespace

std::vector<std::string> FitProblems(const QWidget* root) {
  std::vector<std::string> out;
  if (root) Walk(root, out);
  return out;
}

void SettleLayouts(const QWidget* root) {
  if (!root) return;
  const auto geometries = [root] {
    std::vector<QRect> out{root->geometry()};
    for (const QWidget* child : root->findChildren<QWidget*>()) out.push_back(child->geometry());
    return out;
  };
  // Each pass takes what the last one posted, so a change can surface a pass after the event
  // that caused it: two still passes in a row end the wait. A layout that still moves after
  // this many passes is checked as it stands.
  constexpr int kMostPasses = 50;
  std::vector<QRect> before = geometries();
  int still = 0;
  for (int pass = 0; pass < kMostPasses && still < 2; ++pass) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    std::vector<QRect> after = geometries();
    still = after == before ? still + 1 : 0;
    before = std::move(after);
  }
}

bool InChineseDesktop() {
  if (const char* child = std::getenv(kChildVariable); child && *child) return true;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  // Every locale variable that would win over LANG is emptied, which counts as unset.
  const int pid = SpawnSelf(filter, {"LANG=zh_TW.UTF-8", "LANGUAGE=zh_TW", "LC_ALL=", "LC_CTYPE=",
                                     "LC_MESSAGES=", std::string(kChildVariable) + "=1"});
  EXPECT_GT(pid, 0) << "the test could not start itself again";
  if (pid > 0) {
    EXPECT_EQ(WaitChild(pid), 0) << filter << " failed with the Chinese desktop's fonts";
  }
  return false;
}

}  // namespace picora::test
