#pragma once
// CRedeyeDlg: the Red Eye group's page. The user marks an eye with the red-eye tool, picks the
// replacement colour and the amount; the page repairs the marked rectangle only.
#include "editor/filters/pages/page_classes.h"
#include "ui/common_dialogs.h"

namespace editor {

class CRedeyeTool;

class CRedeyeDlg : public CBuiltPage<CRedeyeDlg> {
 public:
  static constexpr UINT kTemplateId = 26023;
  static constexpr UINT kAmount = 26363;
  static constexpr UINT kEyeColour = 26369;
  static constexpr UINT kShowOutline = 26407;
  static constexpr UINT kInstructions = 26620;  // the paragraph above the slider
  static constexpr const char* kCommand = "Redeye";
  static constexpr const char* kSettingsKey = "Software\\Zav Systems\\ReziZiz\\Version 1.0";
  static constexpr const char* kShowOutlineValue = "Redeye-ShowOutline";
  static constexpr int kCustomColour = 4;

  CRedeyeDlg();
  // Stores the outline setting when the page's window existed.
  ~CRedeyeDlg() override;

  static const ui::MessageMap& BaseMap();

  // Repairs the tool's marked rectangle, clipped to the image; an image without a mark (or
  // with one wholly outside) comes back unchanged.
  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  int IsModified() override;
  int HasPresets() override { return 0; }
  void OnImageChanged() override;

  int GetAmount() const { return SliderValue(kAmount, amount); }
  int GetEyeColour() const;
  int GetShowOutline() const;
  COLORREF GetCustomColour() const { return customColour; }
  // The marked rectangle clipped to a width x height image; false when nothing of it is
  // inside.
  static bool ClipMark(const RECT& mark, int width, int height, RECT* clipped);

 protected:
  bool OnInitDialog() override;

 private:
  CRedeyeTool* Tool() const;
  void OnSliderChanged(WPARAM, LPARAM);
  void OnEyeColour();
  void OnShowOutline();
  static int StoredShowOutline();
  void StoreShowOutline(int show) const;

  int amount = 128;
  COLORREF customColour = RGB(0, 0, 0);
  ui::CustomColors customColours;
};

}  // namespace editor
