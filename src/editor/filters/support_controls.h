#pragma once
// The small controls and dialogs the filter pages share: three wrappers that put a composite
// control (a colour choice, an angle dial with its number, one or two buttons) in the place of
// a placeholder on a page, the gradient strip beside the curve and under the histogram, the
// clipping tolerance and custom aspect ratio dialogs, a hue strip image and the colour of one
// pixel. The wrappers' children are children of the page, which hears their notifications by
// the ids below.
#include <QWidget>
#include <string>

#include "imaging/dib.h"
#include "ui/dialog.h"
#include "ui/window.h"

class QLabel;

class QComboBox;

namespace foundation {
class AngleControl;
class ColorPicker;
}  // namespace foundation

namespace ui {
class CheckBox;
class Edit;
class SpinButton;
}  // namespace ui

namespace editor {

// ---- the colour composite ---------------------------------------------------------------------

class CColorPickerWrapper {
 public:
  static constexpr UINT kImageCheck = 3323;

  // With `checkBox` the composite is a group titled `label` holding an image check box with
  // `checkText` (initially `checked`); without, the label beside the colour control.
  void Init(bool checkBox, const std::string& label, const std::string& checkText,
            void* module = nullptr, int checked = 0);
  // Builds the composite where `placeholder` was and deletes the placeholder. False without
  // a placeholder inside a window.
  bool ReplaceControl(QWidget* placeholder);

  COLORREF GetColor() const;
  void SetColor(COLORREF colour);
  // 1 only when the check box exists and is checked.
  int IsImageChecked() const;
  // Checks or clears the check box; the colour is chosen only while it is clear.
  void SetImageChecked(int state);
  void EnableColor(int enable);

  foundation::ColorPicker* GetPicker() const { return picker; }
  ui::CheckBox* GetCheckBox() const { return check; }
  QWidget* GetFrame() const { return frame; }

 private:
  std::string label, checkText;
  bool hasCheck = false;
  int initialCheck = 0;
  QWidget* frame = nullptr;
  ui::CheckBox* check = nullptr;
  foundation::ColorPicker* picker = nullptr;
};

// ---- the angle composite ----------------------------------------------------------------------

class CAngleCtrlWrapper {
 public:
  static constexpr UINT kAngleEdit = 3263;
  enum Layout { kHorizontal = 0, kVertical = 1 };

  void Init(const std::string& label, void* module = nullptr, int layout = kHorizontal);
  void SetInitialAngle(double degrees) { initialAngle = degrees; }
  // Builds label, dial, number and spin where `placeholder` was; `insertAfter` (may be null)
  // is the control the dial, the number and the spin follow in the tab order.
  bool ReplaceControl(QWidget* placeholder, QWidget* insertAfter = nullptr);
  int GetAngle(int modulo) const;
  // Stores the angle and shows it in the number (updateEdit) and on the dial (updateDial),
  // each only when it shows another value.
  void SetAngle(int degrees, int updateEdit, int updateDial);
  bool IsBusy() const { return busy; }

  foundation::AngleControl* GetDial() const { return dial; }
  ui::Edit* GetEdit() const { return edit; }
  ui::SpinButton* GetSpin() const { return spin; }

 private:
  std::string label;
  int layout = kHorizontal;
  double initialAngle = 0.0;
  int angle = 0;
  bool busy = false;
  QLabel* text = nullptr;
  foundation::AngleControl* dial = nullptr;
  ui::Edit* edit = nullptr;
  ui::SpinButton* spin = nullptr;
};

// ---- one or two buttons -----------------------------------------------------------------------

class CButtonGroupWrapper {
 public:
  static constexpr UINT kButton1 = 3363;
  static constexpr UINT kButton2 = 3364;
  enum Kind { kCheckBoxes = 0, kRadioButtons = 1 };

  void Init(bool hasCaption, bool hasButton1, bool hasButton2, const std::string& caption,
            const std::string& text1, const std::string& text2, int kind, void* module = nullptr,
            int value = 0);
  void SetInitialStates(int state1, int state2) {
    initial1 = state1;
    initial2 = state2;
  }
  bool ReplaceControl(QWidget* placeholder);
  // Checks or clears a button; in a radio group of two the other takes the opposite state.
  void SetButton1(int state);
  void SetButton2(int state);
  int GetButton1() const;
  int GetButton2() const;
  QWidget* GetButton(int which) const { return which == 1 ? button1 : button2; }

 private:
  void Set(QWidget* button, QWidget* other, int state);
  bool hasCaption = false, hasButton1 = false, hasButton2 = false;
  std::string caption, text1, text2;
  int kind = kRadioButtons;
  int initial1 = 0, initial2 = 0;
  QWidget* button1 = nullptr;
  QWidget* button2 = nullptr;
};

// ---- the gradient strip -----------------------------------------------------------------------

inline constexpr const char* kGradientWindowClassName = "CGradientWindow";

class CGradientWindow : public QWidget, public ui::Window {
 public:
  explicit CGradientWindow(QWidget* parent = nullptr);
  // 0 red, 1 blue, 2 green, anything else grey.
  void SetChannel(int code);
  int GetChannel() const { return channel; }
  // Dark at the bottom, bright at the top.
  void SetVertical();
  // Dark at the left, bright at the right.
  void SetHorizontal();
  bool IsVertical() const { return vertical; }
  // The colour of line i of n lines.
  static QRgb LineColour(int channel, int i, int n);

  // Makes the class known to dialog templates by its name.
  static void RegisterClass();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int channel = 3;
  bool vertical = true;
};

// ---- the clipping tolerance of the automatic levels ------------------------------------------

class CExposureLevelsToleranceDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 26007;
  static constexpr UINT kEdit = 26315;
  static constexpr UINT kSpin = 26331;

  explicit CExposureLevelsToleranceDlg(QWidget* parent = nullptr);
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;

  void SetTolerance(double value);
  double GetTolerance() const { return tolerance; }
  void SetMaximum(int value) { maximum = value; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnKillFocus();
  int maximum = 10;
  double tolerance = 0.5;
};

// ---- the custom aspect ratio of the resize page ----------------------------------------------

class CResizeCustomRatioDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 26009;
  static constexpr UINT kWidthEdit = 26317;
  static constexpr UINT kWidthSpin = 26333;
  static constexpr UINT kHeightEdit = 26321;
  static constexpr UINT kHeightSpin = 26337;

  explicit CResizeCustomRatioDlg(QWidget* parent = nullptr);
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;

  void SetRatio(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
  }
  void SetLimits(int newMinimum, int newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
  }
  void GetRatio(int* outWidth, int* outHeight) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Hold(UINT edit);
  void OnWidthChanged() { Hold(kWidthEdit); }
  void OnHeightChanged() { Hold(kHeightEdit); }
  int width = 1, height = 1;
  int minimum = 1, maximum = 1000;
};

// ---- images -----------------------------------------------------------------------------------

// A 24-bit strip whose column i has the hue i / width at full saturation and half lightness.
imaging::Dib* MakeHueStrip(int width, int height);
// Blue, green, red of pixel (x, row counted from the top) into `out`.
void ReadPixelColor(const imaging::Dib* image, int x, int row, BYTE out[3]);

// Two decimals, as the filter pages show fractional numbers ("1.00").
std::string TwoDecimals(double value);
// The number of an edit's text, a comma taken as the decimal point; false when there is none.
bool ParseDecimal(const std::string& text, double* value);

// A list of the convolution kernels' names takes the width of its row rather than the width
// of its longest name, which is wider than the edit panel; opened, it shows every name whole.
void LetKernelListNarrow(QComboBox* list);

}  // namespace editor
