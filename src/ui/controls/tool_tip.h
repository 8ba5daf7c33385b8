#pragma once
// Tooltips per tool: a tool is a widget, or a rectangle of it with its own id, whose text
// is fixed or asked for when the tip is about to show (a callback, or TTN_GETDISPINFO to
// the widget's parent window when no callback is given).
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/message_map.h"

namespace ui {

struct NMTTDISPINFO : NotifyHeader {
  UINT toolId = 0;
  std::string text;  // the handler fills it
};

class ToolTipCtrl : public QObject {
 public:
  using TextCallback = std::function<std::string(UINT toolId)>;

  explicit ToolTipCtrl(QObject* parent = nullptr);
  ~ToolTipCtrl() override;

  // A tool with fixed text. An empty rectangle means the whole widget.
  void AddTool(QWidget* widget, const std::string& text, const QRect& rect = {}, UINT toolId = 0);
  // A tool whose text is asked for each time (callback, or TTN_GETDISPINFO when null).
  void AddToolCallback(QWidget* widget, TextCallback callback, const QRect& rect = {},
                       UINT toolId = 0);
  void DelTool(QWidget* widget, UINT toolId = 0);
  void UpdateTipText(const std::string& text, QWidget* widget, UINT toolId = 0);
  void SetToolRect(QWidget* widget, UINT toolId, const QRect& rect);
  void Activate(bool on) { active_ = on; }
  bool IsActive() const { return active_; }
  int GetToolCount() const { return int(tools_.size()); }

  // The text the tip would show at `pos` (widget coordinates); empty when none.
  std::string TextAt(QWidget* widget, const QPoint& pos) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tool {
    QPointer<QWidget> widget;
    UINT id = 0;
    QRect rect;
    std::string text;
    bool callback = false;
    TextCallback fn;
  };
  Tool* Find(QWidget* widget, UINT id);
  void Watch(QWidget* widget);
  std::vector<Tool> tools_;
  bool active_ = true;
};

}  // namespace ui
