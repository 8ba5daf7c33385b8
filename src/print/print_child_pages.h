#pragma once
// The print dialog's right-hand and band pages: the printer settings, the page setup, the
// contact-sheet output and the header, footer and caption. They are child dialogs of the
// print dialog; their controls come with their own pages' work, and until then each is an
// empty page that the print dialog creates, shows and refreshes like the finished ones.
#include "ui/dialog.h"

namespace print {

class CPrintDlg;

inline constexpr UINT IDD_PRINTER_SETTINGS = 13001;
inline constexpr UINT IDD_PAGE_SETTINGS = 13002;
inline constexpr UINT IDD_CONTACT_SHEET_OUTPUT = 13008;
inline constexpr UINT IDD_HEADER_FOOTER = 13009;

// What the child pages share: the print dialog they belong to, and Refresh, which fills
// their controls again from the current layout's record.
class CPrintChildPage : public ui::Dialog {
 public:
  CPrintChildPage(UINT templateId, CPrintDlg& owner);
  CPrintChildPage(ui::DialogTemplate t, CPrintDlg& owner);
  virtual void Refresh() {}
  CPrintDlg& Owner() const { return owner_; }

 private:
  CPrintDlg& owner_;
};

}  // namespace print
