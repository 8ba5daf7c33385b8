/*
 * Answers the tooltip events of watched widgets with text looked up in one list of tools. Adding a
 * tool replaces the entry with the same widget and id and installs this object as the widget's
 * event filter. From then on eventFilter hands a ToolTip event to TextAt, which picks the tool
 * under the pointer and takes its fixed text or asks for it; the answer is shown, or the tip
 * hidden when it is empty.
 */
#include "ui/controls/tool_tip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include "ui/messages.h"
#include "ui/window.h"

namespace ui {

ToolTipCtrl::ToolTipCtrl(QObject* parent) : QObject(parent) {}

ToolTipCtrl::~ToolTipCtrl() {
  // A widget destroyed earlier reads as null through its QPointer and is skipped.
  for (auto& t : tools_)
    if (t.widget) t.widget->removeEventFilter(this);
}

void ToolTipCtrl::Watch(QWidget* widget) {
  widget->removeEventFilter(this);  // at most once
  widget->installEventFilter(this);
}

void ToolTipCtrl::AddTool(QWidget* widget, const std::string& text, const QRect& rect,
                          UINT toolId) {
  DelTool(widget, toolId);
  tools_.push_back({widget, toolId, rect, text, false, {}});
  Watch(widget);
}

void ToolTipCtrl::AddToolCallback(QWidget* widget, TextCallback callback, const QRect& rect,
                                  UINT toolId) {
  DelTool(widget, toolId);
  tools_.push_back({widget, toolId, rect, {}, true, std::move(callback)});
  Watch(widget);
}

void ToolTipCtrl::DelTool(QWidget* widget, UINT toolId) {
  std::erase_if(tools_, [&](const Tool& t) { return t.widget == widget && t.id == toolId; });
}

ToolTipCtrl::Tool* ToolTipCtrl::Find(QWidget* widget, UINT id) {
  for (auto& t : tools_)
    if (t.widget == widget && t.id == id) return &t;
  return nullptr;
}

void ToolTipCtrl::UpdateTipText(const std::string& text, QWidget* widget, UINT toolId) {
  if (Tool* t = Find(widget, toolId)) {
    t->text = text;
    // With the flag cleared TextAt returns the text and no longer reaches fn, though that stays
    // stored.
    t->callback = false;
  }
}

void ToolTipCtrl::SetToolRect(QWidget* widget, UINT toolId, const QRect& rect) {
  if (Tool* t = Find(widget, toolId)) t->rect = rect;
}

std::string ToolTipCtrl::TextAt(QWidget* widget, const QPoint& pos) const {
  if (!active_) return {};
  // Tools with a rectangle win over the whole-widget tool.
  const Tool* hit = nullptr;
  // The loop goes on past a whole-widget tool, since a later rectangle may still contain pos;
  // among overlapping rectangles the one added first wins.
  for (const auto& t : tools_) {
    if (t.widget != widget) continue;
    if (!t.rect.isEmpty() && t.rect.contains(pos)) {
      hit = &t;
      break;
    }
    if (t.rect.isEmpty() && !hit) hit = &t;
  }
  if (!hit) return {};
  if (!hit->callback) return hit->text;
  if (hit->fn) return hit->fn(hit->id);
  NMTTDISPINFO info;
  info.toolId = hit->id;
  NotifyParent(widget, TTN_GETDISPINFO, &info);
  return info.text;
}

bool ToolTipCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    const std::string text = TextAt(widget, help->pos());
    if (text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), QString::fromStdString(text), widget);
    // The event is consumed even without text, so the widget's own toolTip() does not appear
    // instead.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
