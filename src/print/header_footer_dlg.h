#pragma once
// CHeaderFooterDlg: the print dialog's header, footer and caption tabs. Each edits its band
// of the current format: whether it is used, its text with tokens, font and colour,
// alignment (and for contact-sheet captions their place), and a fixed line count.
#include "print/print_child_pages.h"
#include "print/print_formats.h"

namespace print {

enum HeaderFooterKind : int { kHeader = 0, kFooter = 1, kCaption = 2 };

inline constexpr UINT IDC_BAND_USE = 13148;
inline constexpr UINT IDC_BAND_INSERT = 13149;
inline constexpr UINT IDC_BAND_FONT = 13150;
inline constexpr UINT IDC_BAND_ALIGN = 13151;
inline constexpr UINT IDC_BAND_TEXT = 13152;
inline constexpr UINT IDC_BAND_LINES = 13153;
inline constexpr UINT IDC_BAND_PLACE = 13157;
inline constexpr UINT IDC_BAND_ALIGN_LABEL = 13213;
inline constexpr UINT IDC_BAND_LINES_CHECK = 13212;
inline constexpr UINT ID_INSERT_PAGE_NUMBER = 13023;
inline constexpr UINT ID_INSERT_PAGE_COUNT = 13024;
inline constexpr UINT kBandTextTimer = 1001;

class CHeaderFooterDlg : public CPrintChildPage {
 public:
  CHeaderFooterDlg(CPrintDlg& owner, int kind);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Refresh() override;
  int Index() const { return kind_; }

  // Puts a token in place of the template's selection (what the insert menu and
  // Ctrl+Shift+P / Ctrl+Shift+N do).
  void InsertToken(UINT command);

 private:
  static ui::DialogTemplate Template();
  TextBands& Bands();
  BYTE& UseFlag();
  std::string& Text();
  ui::LOGFONT& Font();
  COLORREF& Colour();
  LONG& Lines();
  LONG& LinesInForce();
  bool SheetCaption() const;
  void EnableControls();
  void OnUse();
  void OnTextChanged();
  void OnTimer(UINT id);
  void OnInsert();
  void OnFont();
  void OnAlign();
  void OnPlace();
  void OnLines();
  void OnLinesCheck();

  int kind_;
  bool initialised_ = false;
  int quiet_ = 0;
};

}  // namespace print
