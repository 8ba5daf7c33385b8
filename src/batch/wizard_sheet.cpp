#include "batch/wizard_sheet.h"

#include <QPixmap>
#include <string>

#include "resources/bitmaps.h"

namespace batch {

namespace {

constexpr UINT kHeaderBitmap = 4000;
constexpr UINT kWatermarkBitmap = 4001;

QPixmap Bitmap(UINT id) {
  QPixmap pixmap;
  const std::string png = resources::LoadBitmapPng(id);
  if (!png.empty())
    pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  return pixmap;
}

}  // namespace

CWizardSheet::CWizardSheet(UINT captionId, QWidget* parent) : ui::PropertySheet(captionId, parent) {
  SetWizardMode();
  SetHeaderBitmap(Bitmap(kHeaderBitmap));
  SetWatermark(Bitmap(kWatermarkBitmap));
  SetHasHelp(true);
  // No "?" caption button; modal to the window that started the tool.
  setWindowFlag(Qt::WindowContextHelpButtonHint, !HideContextHelp);
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

bool ShowWizard(CWizardSheet& sheet, CWizardSheet*& running,
                std::initializer_list<ui::PropertyPage*> pages,
                const std::function<void()>& closed) {
  for (ui::PropertyPage* page : pages) sheet.AddPage(page);
  CWizardSheet* previous = running;
  running = &sheet;
  const int result = sheet.DoModal();
  if (closed) closed();
  running = previous;
  return result == int(ui::ID_WIZFINISH);
}

}  // namespace batch
