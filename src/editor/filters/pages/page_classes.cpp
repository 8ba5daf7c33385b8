/*
 * Supplies what the filter pages have in common: their fixed facts, the text form of their
 * settings, and access to their sliders. A derived page sets its info values in its constructor,
 * and Initialize later passes them on. The slider helpers let a page keep a plain field beside
 * each slider: the slider counts once it exists, the field before that.
 */
#include "editor/filters/pages/page_classes.h"

#include <algorithm>
#include <cstring>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace editor {

// The formats are copied into a vector because an initializer_list does not own its elements; the
// array behind it is gone once the constructor call ends.
CListedPage::CListedPage(const PageFacts& facts, ui::DialogTemplate pageTemplate)
    : CTabFilterPage(std::move(pageTemplate)),
      titleId(facts.titleId),
      helpId(facts.helpId),
      formats(facts.formats),
      presetKeyId(facts.presetKeyId) {}

int CListedPage::Initialize(FilterInfo* info, IFilterCB* newHost) {
  CTabFilterPage::Initialize(info, newHost);
  FillInfo(info, infoFlags, infoOptions, titleId);
  return 1;
}

std::string CListedPage::GetDescription(int /*forHistory*/) {
  return resources::LoadString(titleId);
}

std::string CListedPage::GetPresetKeyName() {
  return presetKeyId ? resources::LoadString(presetKeyId) : CTabFilterPage::GetPresetKeyName();
}

int CListedPage::Listed(int format) const {
  // A page listing {40, 48} answers 1 for 40 and 0 for 32.
  return formats.empty() || std::find(formats.begin(), formats.end(), format) != formats.end() ? 1
                                                                                               : 0;
}

std::string CListedPage::IntDocument(const char* command,
                                     std::initializer_list<IntSetting> values) {
  CommandDocument document;
  document.Create(command);
  for (const auto& [id, value] : values) document.SetIntParameter(id, value);
  std::string text;
  document.Write(&text);
  return text;
}

void CListedPage::AddDefaultPreset(IDefaultConfigListSet* set, UINT nameId,
                                   const std::string& text) {
  // The length passed includes the terminating zero, hence the + 1.
  if (set)
    set->AddPreset(resources::LoadString(nameId).c_str(), int(text.size()) + 1, text.c_str());
}

bool CListedPage::SetUpSlider(UINT id, UINT captionId, int min, int max, int value) {
  auto* slider = GetDlgItem<CFancySlider>(id);
  if (!slider) return false;
  // std::clamp keeps a starting value outside the limits from reaching the slider.
  slider->SetRange(captionId ? resources::LoadString(captionId) : std::string(), float(min),
                   float(max), float(std::clamp(value, min, max)), 0);
  // The children must exist before the size hint is taken, so that the minimum size makes room for
  // them.
  slider->CreateControls();
  slider->setMinimumSize(slider->sizeHint());
  return true;
}

int CListedPage::SliderValue(UINT id, int fallback) const {
  const auto* slider = GetDlgItem<CFancySlider>(id);
  return slider ? slider->GetValue() : fallback;
}

int CListedPage::SetSliderValue(UINT id, int value) {
  auto* slider = GetDlgItem<CFancySlider>(id);
  if (!slider) return value;
  slider->SetValue(value);
  // Read back so that the caller's field matches what the slider really holds.
  return slider->GetValue();
}

}  // namespace editor
