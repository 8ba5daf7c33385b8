#pragma once
// The Rotate/Flip group's pages: CFlipDlg mirrors the picture, CRotateAngleDlg turns it by a
// right angle or any angle, typed, set on a dial, or taken from a line the user draws on the
// picture with the rotate-angle tool (the line becomes plumb or level).
#include <string>

#include "editor/filters/pages/page_classes.h"

namespace editor {

class CRotateAngleTool;

class CFlipDlg : public CBuiltPage<CFlipDlg> {
 public:
  static constexpr UINT kTemplateId = 26025;
  static constexpr UINT kVertical = 26416, kHorizontal = 26417;
  static constexpr UINT kIdsMirror = 26690;
  static constexpr const char* kCommand = "Flip";

  CFlipDlg();
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  int IsModified() override;

 protected:
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void OnBox() { SettingsChanged(); }
  int Box(UINT id) const { return IsCreated() ? IsDlgButtonChecked(id) : 0; }
};

class CRotateAngleDlg : public CBuiltPage<CRotateAngleDlg> {
 public:
  static constexpr UINT kTemplateId = 26006;
  static constexpr UINT kRadioNone = 26415, kRadioLeft = 26384, kRadio180 = 26385,
                        kRadioRight = 26386, kRadioCustom = 26387;
  static constexpr UINT kDial = 26388;
  static constexpr UINT kAngleEdit = 26431, kAngleSpin = 26433;
  static constexpr UINT kColourLabel = 26450, kColourPicker = 26412;
  static constexpr UINT kPlumbLine = 26448, kLevelLine = 26449;
  static constexpr UINT kPlumbIcon = 26130, kLevelIcon = 26110;
  static constexpr UINT kIdsPresetKey = 26749;
  static constexpr UINT kIdsNinety = 26687, kIdsUpsideDown = 26688, kIdsFortyFive = 26689;
  static constexpr const char* kCommand = "AngleRotate";
  enum AngleType { kNone = 0, kLeft = 1, k180 = 2, kRight = 3, kCustom = 4 };

  CRotateAngleDlg();
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void Activate() override;
  void ResetToDefaults() override;
  int IsModified() override;
  // The drawn line's angle (code 0, a double).
  void OnNotify(int code, void* data) override;

  // Into [0, 360); a value that is not finite, or too large for the subtraction to reach
  // the range, gives 0.
  static double NormalizeAngle(double angle);
  static double ReverseAngle(double angle) { return NormalizeAngle(360.0 - angle); }
  // The page's rotation of `source` by `angle` (counter-clockwise degrees) with `fill` in
  // the corners; null when a step fails.
  static imaging::Dib* RotateByPageAngle(const imaging::Dib* source, double angle, COLORREF fill,
                                         imaging::DibProgressProc progress,
                                         imaging::DibProgressContext context);

  void SelectAngleType(int type);
  void UpdateAngleEdit();
  void ExitLineMode();
  double GetAngle() const { return angle; }
  int GetAngleType() const { return angleType; }
  COLORREF GetBackgroundColor() const { return backgroundColor; }
  int GetLineReference() const { return lineReference; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  CRotateAngleTool* Tool() const;
  void OnRadio(UINT id);
  void OnRadioNone() { SelectAngleType(kNone); }
  void OnAngleTyped();
  LRESULT OnDialChanged(WPARAM, LPARAM lParam);
  LRESULT OnColourChanged(WPARAM, LPARAM);
  void OnPlumbLine() { StartLine(1); }
  void OnLevelLine() { StartLine(0); }
  void StartLine(int reference);
  void UpdateColourEnabling();
  void ShowDial();
  void SetEditText(const std::string& text);

  double angle = 0.0;
  int angleType = kNone;
  COLORREF backgroundColor = 0;
  int lineReference = 1;
  int inLineButton = 0;
  int spinGuard = 0;
};

}  // namespace editor
