#include "app/options_dialog/options_pages.h"

#include <vector>

#include "app/options_dialog/color_mgt_page.h"
#include "foundation/util/window_helpers.h"
#include "frames/photo_server.h"

namespace app {

namespace {

std::vector<OptionsPageRow>& Rows() {
  static std::vector<OptionsPageRow> rows = {
      // From the general page to the file list's children.
      {136, 0, PageCondition::Always, &MakePage<COptionsNewDisplayDlg>},
      {132, 0, PageCondition::LowColorScreen, &MakePage<COptionsDisplayDitherDlg>},
      {126, 0, PageCondition::Always, &MakePage<COptionsNewBrowserDlg>},
      {135, 0, PageCondition::Always, &MakePage<COptionsNewFilelistDlg>},
      {124, 135, PageCondition::Always, &MakePage<COptionsNewThumbnailDisplayDlg>},
      {176, 135, PageCondition::Always, &MakePage<COptionsThumbnailAppearance>},
      {138, 135, PageCondition::Always, &MakePage<COptionsDetailsDlg>},
      // From the preview to the viewer's display.
      {134, 0, PageCondition::Always, &MakePage<COptionsNewUIDlg>},
      {151, 0, PageCondition::Always, &MakePage<COptionsFolderDlg>},
      {130, 0, PageCondition::Always, &MakePage<COptionsCategoriesDlg>},
      {131, 0, PageCondition::Always, &MakePage<COptionsCalendarDlg>},
      {125, 0, PageCondition::Always, &MakePage<COptionsNewFileMgmtDlg>},
      {172, 0, PageCondition::Always, &MakePage<COptionsColorMgtDlg>},
      {127, 0, PageCondition::Always, &MakePage<COptionsNewDatabaseDlg>},
      {129, 0, PageCondition::Always, &MakePage<COptionsNewViewerDlg>},
      {128, 129, PageCondition::Always, &MakePage<COptionsNewViewerWndDlg>},
  };
  return rows;
}

}  // namespace

std::span<const OptionsPageRow> OptionsPageTable() {
  return Rows();
}

void AddOptionsPageRow(const OptionsPageRow& row) {
  std::vector<OptionsPageRow>& rows = Rows();
  for (const OptionsPageRow& present : rows)
    if (present.pageId == row.pageId) return;
  rows.push_back(row);
}

bool PageConditionHolds(PageCondition condition) {
  switch (condition) {
    case PageCondition::Always:
      return true;
    case PageCondition::LowColorScreen: {
      // No screen at all (0) offers no dithering either.
      const int depth = foundation::GetScreenBitDepth();
      return depth > 0 && depth <= 16;
    }
    case PageCondition::PhotoServerInstalled: {
      PhotoServer* server = PhotoServerSlot();
      return server && server->IsPhotoServerInstalled();
    }
  }
  return false;
}

}  // namespace app
