#pragma once
// CPageSettingsDlg: the print dialog's page tab. The picture's place on the page, the four
// margins in the unit shown, how many prints each picture gets, and for full pages whether
// pictures turn to the page, keep their proportions and are cropped or shrunk to fit.
#include "print/print_child_pages.h"

namespace print {

inline constexpr UINT IDC_PAGE_POSITION = 13131;
inline constexpr UINT IDC_PAGE_TOP = 13132;
inline constexpr UINT IDC_PAGE_BOTTOM = 13133;
inline constexpr UINT IDC_PAGE_LEFT = 13134;
inline constexpr UINT IDC_PAGE_RIGHT = 13135;
inline constexpr UINT IDC_PAGE_TOP_SPIN = 13136;
inline constexpr UINT IDC_PAGE_BOTTOM_SPIN = 13137;
inline constexpr UINT IDC_PAGE_LEFT_SPIN = 13139;
inline constexpr UINT IDC_PAGE_RIGHT_SPIN = 13141;
inline constexpr UINT IDC_PAGE_PRINTS = 13142;
inline constexpr UINT IDC_PAGE_PRINTS_SPIN = 13143;
inline constexpr UINT IDC_PAGE_AUTO_ROTATE = 13156;
inline constexpr UINT IDC_PAGE_KEEP_ASPECT = 13158;
inline constexpr UINT IDC_PAGE_CROP = 13159;
inline constexpr UINT IDC_PAGE_SHRINK = 13160;

class CPageSettingsDlg : public CPrintChildPage {
 public:
  explicit CPageSettingsDlg(CPrintDlg& owner);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Refresh() override;
  // With the flag keep-aspect is enabled and crop and shrink follow it; without, all three
  // are off (a picture at its own size has no proportions to keep).
  void EnableAspectControls(bool enable);

 private:
  static ui::DialogTemplate Template();
  float& Margin(UINT id);
  // The page's width or height in inches, 0 while unknown.
  double PageInches(bool height) const;
  void EnableControls();
  void OnMarginChanged(UINT id);
  void OnTop() { OnMarginChanged(IDC_PAGE_TOP); }
  void OnBottom() { OnMarginChanged(IDC_PAGE_BOTTOM); }
  void OnLeft() { OnMarginChanged(IDC_PAGE_LEFT); }
  void OnRight() { OnMarginChanged(IDC_PAGE_RIGHT); }
  void OnPrintsChanged();
  void OnSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnPosition();
  void OnAutoRotate();
  void OnKeepAspect();
  void OnCropOrShrink();

  bool initialised_ = false;
  int quiet_ = 0;  // inside our own text changes
};

}  // namespace print
