/*
 * Moves print setup in both directions: a printer's sheet is read out as pixel metrics, and stored
 * settings are written into a QPrinter, where an unusable printer name, page size or resolution
 * leaves the printer's own in place.
 */
#include "print/printer_metrics.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace print {

PageMetrics PageMetricsOf(QPrinter& printer) {
  PageMetrics metrics;
  const int dpi = printer.resolution();
  // With no resolution, or an empty sheet below, the caller gets a default PageMetrics.
  if (dpi <= 0) return metrics;
  const QPageLayout layout = printer.pageLayout();
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  if (full.width() <= 0 || full.height() <= 0) return metrics;
  metrics.width = full.width();
  metrics.height = full.height();
  metrics.dpiX = metrics.dpiY = dpi;
  // The left and top margins: at 600 dpi a quarter-inch margin gives an offset of 150.
  metrics.offsetX = paint.left();
  metrics.offsetY = paint.top();
  return metrics;
}

void ApplyPrinterSettings(const PrinterSettings& settings, QPrinter& printer) {
  if (!settings.printerName.empty()) {
    const QPrinterInfo info =
        QPrinterInfo::printerInfo(QString::fromStdString(settings.printerName));
    if (!info.isNull()) printer.setPrinterName(info.printerName());
  }
  if (settings.pageSizeId >= 0 && settings.pageSizeId <= QPageSize::LastPageSize)
    printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(settings.pageSizeId)));
  printer.setPageOrientation(settings.orientation == 1 ? QPageLayout::Landscape
                                                       : QPageLayout::Portrait);
  if (settings.resolution > 0) printer.setResolution(settings.resolution);
  printer.setCopyCount(std::max(settings.copies, 1));
}

}  // namespace print
