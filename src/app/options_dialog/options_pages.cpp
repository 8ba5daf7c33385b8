/*
 * Holds the table of option pages and decides which of them can be shown. The built-in rows are
 * created once, and each request for the table first appends registered extra pages that it lacks.
 * Rows carry a factory, so no page is built until a row's make is called.
 */
#include "app/options_dialog/options_pages.h"

#include <algorithm>
#include <vector>

#include "app/options_dialog/color_mgt_page.h"
#include "foundation/util/window_helpers.h"
#include "frames/options_page.h"

namespace app {

namespace {

// Every child row comes after its parent's row, as 124 does after 135; keep that order when adding
// rows.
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

// The span points into the shared vector. A later call that appends rows may reallocate it, so
// don't keep a span across calls.
std::span<const OptionsPageRow> OptionsPageTable() {
  std::vector<OptionsPageRow>& rows = Rows();
  for (const ExtraOptionsPage& page : ExtraOptionsPages()) {
    // Matching by page id keeps repeated calls from adding a page twice; an extra page with a
    // built-in id such as 134 is left out.
    const bool present = std::any_of(rows.begin(), rows.end(), [&](const OptionsPageRow& row) {
      return row.pageId == page.pageId;
    });
    if (present) continue;
    // Copied so that the stored lambda doesn't refer to the loop's page.
    const auto make = page.make;
    rows.push_back({page.pageId, page.parentPageId, PageCondition::Always,
                    [make](const OptionsPageContext& context) { return make(context.dataManager); },
                    page.offered});
  }
  return rows;
}

bool PageOffered(const OptionsPageRow& row) {
  // Built-in rows leave this callback null and depend on their condition alone.
  if (row.offered && !row.offered()) return false;
  switch (row.condition) {
    case PageCondition::Always:
      return true;
    case PageCondition::LowColorScreen: {
      // No screen at all (0) offers no dithering either.
      const int depth = foundation::GetScreenBitDepth();
      // Depths of 8 and 16 pass, 24 and 32 don't.
      return depth > 0 && depth <= 16;
    }
  }
  return false;
}

}  // namespace app
