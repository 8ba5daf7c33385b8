#pragma once
// A filter page of one strength slider, kept in its settings document as "Strength".
#include "editor/filters/pages/page_classes.h"

namespace editor {

class CStrengthPage : public CBuiltPage<CStrengthPage> {
 public:
  static constexpr UINT kStrength = 26351;

  // The slider runs from `minimum` to `maximum` and starts at `initial`; `commandName` names
  // the settings document.
  CStrengthPage(const PageFacts& facts, ui::DialogTemplate pageTemplate, const char* commandName,
                int minimum, int maximum, int initial);

  static const ui::MessageMap& BaseMap();

  int ReadSettings(SettingsBlob* blob) override;
  void Serialize(std::string* text) override;

  int GetStrength() const { return SliderValue(kStrength, strength); }
  // Held to the slider's range.
  void SetStrength(int value);

 protected:
  bool OnInitDialog() override;

 private:
  void OnSliderChanged(WPARAM, LPARAM);

  const char* command;
  int min, max;
  int strength;
};

}  // namespace editor
