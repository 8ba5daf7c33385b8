#pragma once
// CPrinterSettingsDlg: the print dialog's printer tab. The printers the system knows (the
// default first), the chosen one's state, kind and paper, its own settings dialog, copies,
// which pages to print, and how pictures are prepared for it: resolution, resampling
// filter, gamma and the EXIF printing hints.
#include <string>
#include <vector>

#include "print/print_child_pages.h"
#include "print/print_formats.h"

namespace print {

inline constexpr UINT IDC_PRINTER_LIST = 13107;
inline constexpr UINT IDC_PRINTER_STATUS = 13109;
inline constexpr UINT IDC_PRINTER_TYPE = 13110;
inline constexpr UINT IDC_PRINTER_COPIES = 13111;
inline constexpr UINT IDC_PRINTER_COPIES_SPIN = 13112;
inline constexpr UINT IDC_PRINTER_ALL_PAGES = 13113;
inline constexpr UINT IDC_PRINTER_PAGE_RANGE = 13114;
inline constexpr UINT IDC_PRINTER_FROM = 13115;
inline constexpr UINT IDC_PRINTER_TO = 13116;
inline constexpr UINT IDC_PRINTER_RESOLUTION = 13117;
inline constexpr UINT IDC_PRINTER_FILTER = 13118;
inline constexpr UINT IDC_PRINTER_GAMMA = 13119;
inline constexpr UINT IDC_PRINTER_GAMMA_VALUE = 13120;
inline constexpr UINT IDC_PRINTER_GAMMA_SPIN = 13121;
inline constexpr UINT IDC_PRINTER_PAPER = 13122;
inline constexpr UINT IDC_PRINTER_PROPERTIES = 13123;
inline constexpr UINT IDC_PRINTER_EXIF = 13125;
inline constexpr UINT IDC_PRINTER_COLOR = 13187;
inline constexpr UINT IDC_PRINTER_GAMMA_LABEL = 13209;
// Shown while the system has no printer: opens the desktop's printer settings.
inline constexpr UINT IDC_PRINTER_ADD = 13400;

// The pages to print; from 0 when the range the user typed is not valid.
struct PageRange {
  int from = 0, to = 0;
};

class CPrinterSettingsDlg : public CPrintChildPage {
 public:
  explicit CPrinterSettingsDlg(CPrintDlg& owner);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Refresh() override;

  std::string GetSelectedPrinterName() const;
  // True when the selected entry is a printer of the system, false for the PDF file that
  // stands in while the system has none.
  bool IsSystemPrinterSelected() const;
  // False when the selected printer is gone, stopped, paused, offline or refusing jobs
  // (message 13357 tells); the PDF file is always ready.
  bool IsPrinterReady() const;
  void ShowPrinterInfo();
  std::string GetPaperName() const;
  // The range to print: all pages, or the typed one when it is valid; otherwise message
  // 13353, the edits corrected to the valid range and {0, 0}.
  PageRange GetPageRange();
  void SetPageRange(int from, int to, bool force);
  int Copies() const { return copies_; }

 private:
  static ui::DialogTemplate Template();
  void FillPrinters();
  // The desktop's printer settings, then the list read again; false when they cannot be
  // started.
  bool AddPrinter();
  void SelectPrinter(int index);
  void OnPrinterChanged();
  void OnProperties();
  void OnCopies();
  void OnRangeRadio();
  void OnGammaCheck();
  void OnGammaValue();
  void OnResolution();
  void OnFilter();
  void OnExif();
  void OnColor();
  void OnAddPrinter();
  void OnSpin(ui::NotifyHeader& header, LRESULT& result);
  void EnableGamma();

  std::vector<std::string> printers_;  // the PDF file alone when the system has no printer
  bool systemPrinters_ = false;        // printers_ are the system's
  int selected_ = -1;
  int copies_ = 1;
  bool initialised_ = false;
  int quiet_ = 0;
};

}  // namespace print
