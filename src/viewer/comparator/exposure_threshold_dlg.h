#pragma once
// CExposureWarningThresholdDlg: the comparator's threshold dialog. Two sliders choose the
// under-exposure threshold (1..128) and the over-exposure threshold (128..254); a grey swatch
// beside each shows its level, and every move is sent to the dialog's parent (the comparator)
// as WM_EXPOSURE_THRESHOLD_PREVIEW so that the panes show the marks while the user chooses.
// After OK the two members hold the chosen values.
#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace editor {
class CFancySlider;
}  // namespace editor

namespace viewer {

inline constexpr UINT IDD_EXPOSURE_THRESHOLD = 207;
inline constexpr UINT IDC_OVER_SLIDER = 3680;
inline constexpr UINT IDC_UNDER_SLIDER = 3683;
inline constexpr UINT IDC_UNDER_SWATCH = 3685;
inline constexpr UINT IDC_OVER_SWATCH = 3686;
// To the dialog's parent (sent): wParam the under threshold, lParam the over threshold.
inline constexpr UINT WM_EXPOSURE_THRESHOLD_PREVIEW = 0x0400 + 58;

class CExposureWarningThresholdDlg : public ui::Dialog {
 public:
  explicit CExposureWarningThresholdDlg(QWidget* parent);

  static ui::DialogTemplate Template();
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  // Store the value; once the dialog stands, the slider moves too (clamped to its range).
  void SetUnderThreshold(int value);
  void SetOverThreshold(int value);
  int GetUnderThreshold() const { return under_; }
  int GetOverThreshold() const { return over_; }

  editor::CFancySlider* UnderSlider() const;
  editor::CFancySlider* OverSlider() const;
  // The grey a swatch shows just now.
  int SwatchLevel(UINT id) const;

  bool OnInitDialog() override;

 private:
  LRESULT OnSliderChanged(WPARAM, LPARAM);

  int under_ = 9;
  int over_ = 239;
};

}  // namespace viewer
