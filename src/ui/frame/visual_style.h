#pragma once
// The visual style of every bar, pane caption and tool button: a QProxyStyle over the
// platform style whose colours the program sets (caption gradients of active and inactive
// panes, the bar background gradient, the highlight of hot and pressed buttons).
#include <QProxyStyle>

#include "platform/wintypes.h"

namespace ui {

class VisualStyle : public QProxyStyle {
 public:
  struct Colors {
    COLORREF captionActiveFrom, captionActiveTo, captionActiveText;
    COLORREF captionInactiveFrom, captionInactiveTo, captionInactiveText;
    COLORREF barFrom, barTo;
    bool barGradient = false;
    COLORREF highlightFrom, highlightTo, highlightBorder;
  };

  VisualStyle();

  // The style in use, after Install; null before.
  static VisualStyle* Instance();
  // Makes a VisualStyle the application's style (once); answers it.
  static VisualStyle* Install();
  // Makes `style` (a program's own derived style) the application's style in place of the
  // one installed, if any; answers it.
  static VisualStyle* Install(VisualStyle* style);

  const Colors& GetColors() const { return colors_; }
  void SetColors(const Colors& colors);
  static Colors DefaultColors();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

 private:
  Colors colors_;
};

}  // namespace ui
