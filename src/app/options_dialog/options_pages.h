#pragma once
// The pages of the Options dialog, one row each, in the order of the tree. A row names the
// page's dialog id, the page its item hangs under (0: the root), when the page is offered,
// and how it is made. Adding a page is adding a row (options_pages.cpp):
//
//   {134, 0, PageCondition::Always, &MakePage<COptionsNewUIDlg>},
//
// where the page class derives from COptionsDlgTemplate and is built from the context:
//   explicit COptionsNewUIDlg(const OptionsPageContext& context);
#include <memory>
#include <span>

#include "app/options_dialog/options_dlg_template.h"

namespace app {

enum class PageCondition {
  Always,
  LowColorScreen,        // a screen of 16 bits per pixel or less
  PhotoServerInstalled,  // the photo sharing server is installed
};

struct OptionsPageRow {
  UINT pageId;
  UINT parentPageId;  // 0: at the root
  PageCondition condition;
  std::unique_ptr<COptionsDlgTemplate> (*make)(const OptionsPageContext& context);
};

template <class Page>
std::unique_ptr<COptionsDlgTemplate> MakePage(const OptionsPageContext& context) {
  return std::make_unique<Page>(context);
}

std::span<const OptionsPageRow> OptionsPageTable();
bool PageConditionHolds(PageCondition condition);

// Dialog ids of the pages others open the dialog at.
inline constexpr UINT kGeneralPageId = 136;
inline constexpr UINT kDitherPageId = 132;
inline constexpr UINT kBrowserPanePageId = 126;
inline constexpr UINT kFileListPageId = 135;
inline constexpr UINT kThumbnailDisplayPageId = 124;
inline constexpr UINT kThumbnailProportionsPageId = 176;
inline constexpr UINT kDetailsViewPageId = 138;
inline constexpr UINT kViewerPageId = 129;

}  // namespace app
