#pragma once
// Makes the editor's custom controls known to dialog templates by the class names the
// templates use: "CFancySlider", "CHistogramGraph" and "CHistogramMarker".
namespace editor {
void RegisterEditorControlClasses();
}  // namespace editor
