#pragma once
// The sheet every batch wizard is shown in, and the showing of it.
#include <functional>
#include <initializer_list>
#include <string>

#include "ui/property_sheet.h"

namespace batch {

// A batch wizard: header 4000, watermark 4001 (a wizard of another tool on this sheet names
// its own, and may give its caption as text and the page it starts on), no "?" caption
// button, modal to its owner.
class CWizardSheet : public ui::PropertySheet {
 public:
  static constexpr UINT kHeaderBitmap = 4000;
  static constexpr UINT kWatermarkBitmap = 4001;
  CWizardSheet(UINT captionId, QWidget* parent, UINT headerBitmap = kHeaderBitmap,
               UINT watermarkBitmap = kWatermarkBitmap);
  CWizardSheet(const std::string& caption, QWidget* parent, UINT headerBitmapId,
               UINT watermarkBitmapId, int startPage = 0);
  bool HideContextHelp = true;

 private:
  void SetLooks(UINT headerBitmapId, UINT watermarkBitmapId);
};

// Shows `sheet` with `pages` until it closes; meanwhile `running` names it (tests find the
// running sheet there). `closed` runs once the sheet has closed, while `running` still names
// it: it stops what the pages started. True when the wizard ended with Finish.
bool ShowWizard(CWizardSheet& sheet, CWizardSheet*& running,
                std::initializer_list<ui::PropertyPage*> pages,
                const std::function<void()>& closed = {});

}  // namespace batch
