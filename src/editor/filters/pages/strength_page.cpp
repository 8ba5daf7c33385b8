#include "editor/filters/pages/strength_page.h"

#include <algorithm>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"

namespace editor {

CStrengthPage::CStrengthPage(const PageFacts& facts, ui::DialogTemplate pageTemplate,
                             const char* commandName, int minimum, int maximum, int initial)
    : CBuiltPage(facts, std::move(pageTemplate)),
      command(commandName),
      min(minimum),
      max(maximum),
      strength(initial) {}

const ui::MessageMap& CStrengthPage::BaseMap() {
  using D = CStrengthPage;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged);
  return map;
}

bool CStrengthPage::OnInitDialog() {
  CListedPage::OnInitDialog();
  SetUpSlider(kStrength, 0, min, max, strength);
  SettingsChanged();
  return true;
}

void CStrengthPage::OnSliderChanged(WPARAM, LPARAM) {
  strength = GetStrength();
  SettingsChanged();
}

void CStrengthPage::SetStrength(int value) {
  strength = SetSliderValue(kStrength, std::clamp(value, min, max));
}

void CStrengthPage::Serialize(std::string* text) {
  if (text) *text = IntDocument(command, {{"Strength", GetStrength()}});
}

int CStrengthPage::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  int s = 0;
  ReadIntSetting(document, "Strength", &s);
  SetStrength(s);
  SettingsChanged();
  return 1;
}

}  // namespace editor
