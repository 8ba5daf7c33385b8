/*
 * Draws a strip of trapezoid tabs, hit-tests clicks against the same outlines and tells a listener
 * when the user picks another tab. LayoutTabs gives the tabs their rectangles and regions, and
 * both painting and clicking run it first, so the two agree on where a tab lies. The selection is
 * an index into the tabs, -1 for none. Clicks and next or previous steps end in Notify, while
 * selecting by value or by index leaves the listener uncalled.
 */
#include "properties/property_tab_ctrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "ui/messages.h"

// The right edge is left plus width, one more than QRect::right() would give. A tab at 0 with
// width 60 and slant height 17 has its top from 0 to 60 and its bottom from 8 to 52.
QPolygon CPropertyTabCtrlBtn::Outline() const {
  const int h = slantHeight;
  const int left = rect.left(), top = rect.top(), right = rect.left() + rect.width();
  return QPolygon({QPoint(left, top), QPoint(left + h / 2, top + h), QPoint(right - h / 2, top + h),
                   QPoint(right, top)});
}

CPropertyTabCtrl::CPropertyTabCtrl(QWidget* parent)
    : ui::Wnd(parent), tabHeight_(TabHeightFor(QFontMetrics(QApplication::font()).height())) {
  ui::SetControlId(this, 3913);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// An even font height gets 3 and an odd one 4, so the sum is odd either way: 16 and 15 both give
// 19.
int CPropertyTabCtrl::TabHeightFor(int fontHeight) {
  return fontHeight + (fontHeight % 2 == 0 ? 3 : 4);
}

int CPropertyTabCtrl::AddTab(const std::string& text, int value) {
  tabs_.push_back(std::make_unique<CPropertyTabCtrlBtn>(text, value, tabHeight_));
  update();
  return int(tabs_.size());
}

void CPropertyTabCtrl::RemoveAllTabs() {
  tabs_.clear();
  selected_ = -1;
  update();
}

// The old selection is dropped before the search, so a value that no tab carries leaves nothing
// selected. If several tabs share the value, the first one wins.
bool CPropertyTabCtrl::SelectTabByValue(int value) {
  selected_ = -1;
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->value == value) {
      selected_ = int(i);
      update();
      return true;
    }
  return false;
}

// An index out of range clears the selection instead of being clamped.
void CPropertyTabCtrl::SetSelectedIndex(int index) {
  selected_ = index >= 0 && index < int(tabs_.size()) ? index : -1;
  update();
}

// Answers 0 when nothing is selected, which a caller cannot tell from a selected tab whose value
// is 0.
int CPropertyTabCtrl::GetSelectedValue() const {
  return selected_ >= 0 && selected_ < int(tabs_.size()) ? tabs_[selected_]->value : 0;
}

void CPropertyTabCtrl::GetSelectedText(std::string& out) const {
  out = selected_ >= 0 && selected_ < int(tabs_.size()) ? tabs_[selected_]->text : std::string();
}

std::string CPropertyTabCtrl::GetSelectedCaption() const {
  std::string text;
  GetSelectedText(text);
  return text;
}

const CPropertyTabCtrlBtn* CPropertyTabCtrl::GetTab(int index) const {
  return index >= 0 && index < int(tabs_.size()) ? tabs_[index].get() : nullptr;
}

// Wraps from the last tab to the first. With no selection, -1 + 1 picks the first tab. A strip of
// one tab still notifies, though the index stays the same.
void CPropertyTabCtrl::SelectNextTab() {
  if (tabs_.empty()) return;
  selected_ = selected_ + 1 >= int(tabs_.size()) ? 0 : selected_ + 1;
  Notify();
}

// Wraps from the first tab to the last; with no selection it also lands on the last.
void CPropertyTabCtrl::SelectPreviousTab() {
  if (tabs_.empty()) return;
  selected_ = selected_ - 1 < 0 ? int(tabs_.size()) - 1 : selected_ - 1;
  Notify();
}

void CPropertyTabCtrl::Notify() {
  update();
  if (listener_) listener_();
}

void CPropertyTabCtrl::LayoutTabs() {
  const QFontMetrics metrics(QApplication::font());
  int x = 0;
  for (auto& tab : tabs_) {
    // -1 marks a tab whose text has not been measured; the width is then kept for later layouts.
    if (tab->textWidth < 0)
      tab->textWidth = metrics.horizontalAdvance(QString::fromStdString(tab->text));
    tab->rect = QRect(x, 0, tabHeight_ + tab->textWidth + 4, height());
    tab->region = QRegion(tab->Outline());
    // The step is shorter than the tab's width, which makes neighbours overlap. With tab height 19
    // and a text 40 wide, the tab is 63 wide but the next starts 53 further on, an overlap of 10.
    x += tab->textWidth + tabHeight_ / 2 + 4;
  }
}

void CPropertyTabCtrl::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  update();
}

void CPropertyTabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  // The constructor sets WA_OpaquePaintEvent, so Qt does not erase the background and this fill
  // has to cover the whole strip.
  painter.fillRect(rect(), colours.color(QPalette::Base));
  painter.setPen(colours.color(QPalette::Disabled, QPalette::Text));
  painter.drawLine(0, 1, width(), 1);
  LayoutTabs();
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    DrawTab(painter, *tabs_[i], int(i) == selected_, true);
  painter.setPen(Qt::black);
  painter.drawLine(0, 0, width(), 0);
  // The selected tab lies over the line and over its neighbours.
  if (selected_ >= 0 && selected_ < int(tabs_.size()))
    DrawTab(painter, *tabs_[selected_], true, false);
}

void CPropertyTabCtrl::DrawTab(QPainter& painter, CPropertyTabCtrlBtn& tab, bool selected,
                               bool recompute) {
  const QPalette& colours = palette();
  const int h = tab.slantHeight;
  const int left = tab.rect.left(), top = tab.rect.top(), right = left + tab.rect.width();
  if (recompute) tab.region = QRegion(tab.Outline());
  QPainterPath path;
  path.addPolygon(QPolygonF(tab.Outline()));
  path.closeSubpath();
  painter.fillPath(path, colours.color(selected ? QPalette::Button : QPalette::Base));
  painter.setPen(colours.color(QPalette::ButtonText));
  painter.drawPolyline(QPolygon({QPoint(left, top), QPoint(left + h / 2, top + h),
                                 QPoint(right - h / 2, top + h), QPoint(right + 1, top - 1)}));
  painter.setPen(colours.color(QPalette::Dark));
  painter.drawPolyline(QPolygon({QPoint(left + h / 2 + 1, top + h + 1),
                                 QPoint(right - h / 2, top + h + 1), QPoint(right + 2, top - 1)}));
  // Unselected tabs get a dark line under their top edge; the selected one goes without it and
  // looks joined to the area above.
  if (!selected) painter.drawLine(left, top + 1, right, top + 1);
  painter.setPen(colours.color(QPalette::ButtonText));
  painter.drawPoint(right + 1, top);
  // The text is bottom-aligned, so the rectangle that is 2 pixels shorter lifts the selected tab's
  // caption by 2 pixels.
  const QRect textRect(left, top, right - left, (selected ? h - 3 : h - 1));
  painter.setFont(QApplication::font());
  painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                   QString::fromStdString(tab.text));
}

void CPropertyTabCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return ui::Wnd::mousePressEvent(event);
  // Regions are empty until a layout has run, so a click that comes before the first paint would
  // otherwise hit nothing.
  LayoutTabs();
  const QPoint point = event->position().toPoint();
  // The selected tab is tested first because it is painted on top: where it overlaps a neighbour
  // the click belongs to it, and nothing changes or is notified.
  if (selected_ >= 0 && selected_ < int(tabs_.size()) && tabs_[selected_]->region.contains(point))
    return;
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->region.contains(point)) {
      selected_ = int(i);
      Notify();
      return;
    }
  ui::Wnd::mousePressEvent(event);
}
