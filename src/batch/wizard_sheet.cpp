/*
 * Both constructors give the sheet its wizard look through SetLooks, and ShowWizard then adds the
 * pages, runs the sheet modally and tells whether it ended with Finish.
 */
#include "batch/wizard_sheet.h"

#include <QPixmap>
#include <string>

#include "resources/bitmaps.h"

namespace batch {

namespace {

// An id without PNG data, or data that fails to decode, gives a null pixmap and no error.
QPixmap Bitmap(UINT id) {
  QPixmap pixmap;
  const std::string png = resources::LoadBitmapPng(id);
  if (!png.empty())
    pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  return pixmap;
}

}  // namespace

CWizardSheet::CWizardSheet(UINT captionId, QWidget* parent, UINT headerBitmap, UINT watermarkBitmap)
    : ui::PropertySheet(captionId, parent) {
  SetLooks(headerBitmap, watermarkBitmap);
}

CWizardSheet::CWizardSheet(const std::string& caption, QWidget* parent, UINT headerBitmapId,
                           UINT watermarkBitmapId, int startPage)
    : ui::PropertySheet(caption, parent, startPage) {
  SetLooks(headerBitmapId, watermarkBitmapId);
}

void CWizardSheet::SetLooks(UINT headerBitmapId, UINT watermarkBitmapId) {
  SetWizardMode();
  SetHeaderBitmap(Bitmap(headerBitmapId));
  SetWatermark(Bitmap(watermarkBitmapId));
  SetHasHelp(true);
  // No "?" caption button; modal to the window that started the tool.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !HideContextHelp);
  // Without a parent there is no window to be modal to, so the sheet blocks the whole application;
  // Qt applies a modality when the window is shown, so it is set before DoModal.
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}

bool ShowWizard(CWizardSheet& sheet, CWizardSheet*& running,
                std::initializer_list<ui::PropertyPage*> pages,
                const std::function<void()>& closed) {
  for (ui::PropertyPage* page : pages) sheet.AddPage(page);
  // Kept so that a wizard shown from within another hands `running` back to the outer sheet.
  CWizardSheet* previous = running;
  running = &sheet;
  const int result = sheet.DoModal();
  if (closed) closed();
  running = previous;
  return result == int(ui::ID_WIZFINISH);
}

}  // namespace batch
