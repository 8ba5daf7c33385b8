/*
 * Translates a window's options into the parameters of a catalogue scan.
 */
#include "filelist/scan_settings.h"

#include "app/settings/options.h"
#include "browse/catalog_jobs.h"

void FillListScanSettings(app::COptions& options, CScanParam& scan, bool importMetadata) {
  scan.folderThumbnails = options.GetThumbnailOptions().Access()->showThumbOnFolder != 0;
  auto list = options.GetFileListOptions();
  auto access = list.Access();
  scan.useEmbeddedThumbnails = access->useEmbeddedThumbnails != 0;
  scan.readMetadata = importMetadata && access->importExifMetadata != 0;
  const int style = access->listStyle;
  // Filmstrip mode asks for thumbnails whatever the list style is.
  scan.makeThumbnails = style == 0 || style == 4 || style == 5 || access->filmstripMode != 0;
  scan.dateMode = access->dateMode;
  // In the other date modes fixedDate keeps the value the caller's scan already had.
  if (scan.dateMode == 3) scan.fixedDate = access->specificDate;
}
