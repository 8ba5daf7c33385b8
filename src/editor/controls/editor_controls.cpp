/*
 * Ties each custom control's class name to a factory that builds the widget as a child of the
 * dialog's own. Each name is checked before it is registered, so a repeated call changes nothing.
 */
#include "editor/controls/editor_controls.h"

#include "editor/controls/fancy_slider.h"
#include "editor/controls/histogram_graph.h"
#include "editor/controls/histogram_marker.h"
#include "ui/dialog_template.h"

namespace editor {

void RegisterEditorControlClasses() {
  // CFancySlider makes that check itself, because its constructor also calls RegisterClass.
  CFancySlider::RegisterClass();
  if (!ui::IsControlClassRegistered(kHistogramGraphClassName))
    ui::RegisterControlClass(kHistogramGraphClassName,
                             [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
                               return new CHistogramGraph(parent);
                             });
  if (!ui::IsControlClassRegistered(kHistogramMarkerClassName))
    ui::RegisterControlClass(kHistogramMarkerClassName,
                             [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
                               return new CHistogramMarker(parent);
                             });
}

}  // namespace editor
