#pragma once
// The contact-sheet layout's settings on the print dialog's left: the grid (columns, rows,
// spacing) and each thumbnail's decoration (frame, bevel, drop shadow, fading edge, matte)
// and the page background. CContactSheetFormatDlg is the host page; the settings live in
// CContactSheetFormatDetailDlg inside it, which scrolls when taller than its host.
#include <memory>
#include <string>

#include "ui/common_dialogs.h"
#include "ui/dialog.h"

namespace print {

class CPrintDlg;

inline constexpr UINT IDD_CONTACT_SHEET_FORMAT = 13004;
inline constexpr UINT IDD_CONTACT_SHEET_DETAIL = 13007;
inline constexpr UINT IDC_CS_GROUP = 13166;
inline constexpr UINT IDC_CS_COLUMNS = 13167;
inline constexpr UINT IDC_CS_ROWS = 13168;
inline constexpr UINT IDC_CS_COLUMNS_TEXT = 13169;
inline constexpr UINT IDC_CS_SPACING_X = 13170;
inline constexpr UINT IDC_CS_ROWS_TEXT = 13171;
inline constexpr UINT IDC_CS_SPACING_Y = 13172;
inline constexpr UINT IDC_CS_SPACING_X_SPIN = 13173;
inline constexpr UINT IDC_CS_SPACING_Y_SPIN = 13174;
inline constexpr UINT IDC_CS_FRAME = 13175;
inline constexpr UINT IDC_CS_FRAME_X = 13176;
inline constexpr UINT IDC_CS_FRAME_Y = 13177;
inline constexpr UINT IDC_CS_FRAME_X_SPIN = 13178;
inline constexpr UINT IDC_CS_FRAME_Y_SPIN = 13179;
inline constexpr UINT IDC_CS_FRAME_SOLID = 13180;
inline constexpr UINT IDC_CS_FRAME_IMAGE = 13181;
inline constexpr UINT IDC_CS_FRAME_COLOR = 13182;
inline constexpr UINT IDC_CS_FRAME_WIDTH_LABEL = 13183;
inline constexpr UINT IDC_CS_FRAME_BROWSE = 13184;
inline constexpr UINT IDC_CS_SHADOW = 13185;
inline constexpr UINT IDC_CS_SHADOW_COLOR = 13186;
inline constexpr UINT IDC_CS_BEVEL = 13188;
inline constexpr UINT IDC_CS_EDGE_FADE = 13190;
inline constexpr UINT IDC_CS_EDGE_FADE_COLOR = 13192;
inline constexpr UINT IDC_CS_MATTE = 13194;
inline constexpr UINT IDC_CS_MATTE_COLOR = 13196;
inline constexpr UINT IDC_CS_BKGND_SOLID = 13200;
inline constexpr UINT IDC_CS_BKGND_IMAGE = 13202;
inline constexpr UINT IDC_CS_BKGND_COLOR = 13204;
inline constexpr UINT IDC_CS_BKGND_BROWSE = 13207;
inline constexpr UINT IDC_CS_SPACING_LABEL = 13213;
inline constexpr UINT IDC_CS_FRAME_LABEL = 13214;

class CContactSheetFormatDetailDlg : public ui::Dialog {
 public:
  explicit CContactSheetFormatDetailDlg(CPrintDlg& owner);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnCancel() override {}

  // Fills every control from the contact-sheet record.
  void Refresh();

 private:
  bool ToFile() const;
  LRESULT OnHScroll(WPARAM, LPARAM control);
  void OnLengthChanged(UINT id);
  void OnSpacingX() { OnLengthChanged(IDC_CS_SPACING_X); }
  void OnSpacingY() { OnLengthChanged(IDC_CS_SPACING_Y); }
  void OnFrameX() { OnLengthChanged(IDC_CS_FRAME_X); }
  void OnFrameY() { OnLengthChanged(IDC_CS_FRAME_Y); }
  void OnSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnFrame();
  void OnFrameSolid();
  void OnFrameImage();
  void OnBackgroundSolid();
  void OnBackgroundImage();
  void OnShadow();
  void OnBevel();
  void OnEdgeFade();
  void OnMatte();
  void OnColorButton(UINT id);
  void OnFrameColor() { OnColorButton(IDC_CS_FRAME_COLOR); }
  void OnShadowColor() { OnColorButton(IDC_CS_SHADOW_COLOR); }
  void OnEdgeFadeColor() { OnColorButton(IDC_CS_EDGE_FADE_COLOR); }
  void OnMatteColor() { OnColorButton(IDC_CS_MATTE_COLOR); }
  void OnBackgroundColor() { OnColorButton(IDC_CS_BKGND_COLOR); }
  void OnFrameBrowse();
  void OnBackgroundBrowse();
  // Answers whether the tile file was taken.
  bool BrowseTile(std::string& field);
  void ShowFrameControls();
  void ShowColorButtons();
  // A flag from a check box: stores it and asks for a layout when it changed.
  void TakeCheck(UINT id, LONG& field);
  float& LengthField(UINT id);

  CPrintDlg& owner_;
  ui::CustomColors customColors_{};
  int quiet_ = 0;
  bool initialised_ = false;
};

class CContactSheetFormatDlg : public ui::Dialog {
 public:
  explicit CContactSheetFormatDlg(CPrintDlg& owner);
  ~CContactSheetFormatDlg() override;

  static ui::DialogTemplate Template();
  bool OnInitDialog() override;
  void OnCancel() override {}

  void Refresh();
  CContactSheetFormatDetailDlg* Detail() const { return detail_.get(); }

 private:
  CPrintDlg& owner_;
  std::unique_ptr<CContactSheetFormatDetailDlg> detail_;
};

}  // namespace print
