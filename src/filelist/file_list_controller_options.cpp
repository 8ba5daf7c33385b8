// What the list reads of its window's option groups: the view, the columns' look, the
// thumbnails' look and their caption lines. A controller without options reads the groups'
// defaults.
#include <algorithm>

#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"

using app::COptions;
using namespace filelist_detail;

// Answers the list's questions about its settings by reading one option group at a time through
// ReadOption, ReadOptions or IsOptionOn. Nothing is cached here, so a changed option shows in the
// next answer. The group's lock lasts for a single read, so two getters called in a row may see
// the options before and after a change; values that belong together are therefore read in one
// lambda. Results are returned by value and stay usable once the lock is released.
int CFileListControllerBase::GetViewMode() {
  return ReadOption(options_, &COptions::GetFileListOptions, &app::CFileListOptions::listStyle);
}

bool CFileListControllerBase::IsFilmstripMode() {
  return IsOptionOn(options_, &COptions::GetFileListOptions, &app::CFileListOptions::filmstripMode);
}

// This switch lives in the browser group, not in the file list group that holds most of the view's
// switches.
bool CFileListControllerBase::IsHotTracking() {
  return IsOptionOn(options_, &COptions::GetBrowserOptions, &app::CBrowserOptions::hotTracking);
}

// Both distances are read in one lambda, under one lock, so a change of the options cannot pair an
// old width with a new height.
SIZE CFileListControllerBase::GetThumbSpacing() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions, [](const app::CThumbnailOptions& o) {
    return SIZE{o.spacingX, o.spacingY};
  });
}

SIZE CFileListControllerBase::GetThumbSize() {
  return OptionsThumbSize(false);
}

// Unlike its neighbours this goes through GetOptions() instead of the options_ field, so keep that
// call if the two can differ.
SIZE CFileListControllerBase::OptionsThumbSize(bool small) {
  return ReadOptions(GetOptions(), &COptions::GetThumbnailOptions,
                     [small](const app::CThumbnailOptions& o) {
                       // The size is filled before the call because GetThumbSize takes it by
                       // pointer: it starts at 100 x 75, or 80 x 60 for the small one, and
                       // whatever the call leaves untouched is returned as it stands.
                       SIZE size{small ? 80 : 100, small ? 60 : 75};
                       o.GetThumbSize(&size, small);
                       return size;
                     });
}

bool CFileListControllerBase::IsSortReversed() {
  return IsOptionOn(options_, &COptions::GetFileListOptions, &app::CFileListOptions::sortReverse);
}

bool CFileListControllerBase::IsFullRowSelect() {
  return IsOptionOn(options_, &COptions::GetFileListOptions, &app::CFileListOptions::fullRowSelect);
}

bool CFileListControllerBase::IsGridShown() {
  return IsOptionOn(options_, &COptions::GetFileListOptions, &app::CFileListOptions::showGrid);
}

bool CFileListControllerBase::AreInfoTipsShown() {
  return IsOptionOn(options_, &COptions::GetFileListOptions, &app::CFileListOptions::showInfoTips);
}

// Returned as the stored number, not as a switch, so callers can tell several styles apart.
int CFileListControllerBase::GetHighlightStyle() {
  return ReadOption(options_, &COptions::GetFileListOptions,
                    &app::CFileListOptions::highlightStyle);
}

bool CFileListControllerBase::IsColumnAutoWidth() {
  return IsOptionOn(options_, &COptions::GetFileListOptions,
                    &app::CFileListOptions::columnAutoWidth);
}

bool CFileListControllerBase::IsSortColumnHighlighted() {
  return IsOptionOn(options_, &COptions::GetFileListOptions,
                    &app::CFileListOptions::highlightSortColumn);
}

// The switch and the value are read under one lock. With the switch off the stored value is
// ignored: a gamma of 2.2 with useGamma at 0 gives 1.0, which changes nothing.
double CFileListControllerBase::GetDisplayGamma() {
  return ReadOptions(options_, &COptions::GetDisplayOptions,
                     [](const app::CDisplayOptions& o) { return o.useGamma ? o.gamma : 1.0; });
}

int CFileListControllerBase::GetPreviewDelay() {
  return ReadOption(options_, &COptions::GetBrowserOptions, &app::CBrowserOptions::previewDelay);
}

bool CFileListControllerBase::IsClickToRename() {
  return IsOptionOn(options_, &COptions::GetFileListOptions, &app::CFileListOptions::clickToRename);
}

// Passes a getter, not a field: ReadOption invokes it on the group while the lock is held.
// HitTestOverlay asks this first and skips its search of the slots when the answer is false.
bool CFileListControllerBase::HasOverlays() {
  return ReadOption(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::IsAnyOverlayShown);
}

// Capturing entry by reference is fine here, because ReadOptions runs the lambda before it returns
// and does not keep it.
int CFileListControllerBase::GetThumbCaptionLineCount(int entry) {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [&](const app::CFileListOptions& o) { return o.GetThumbsLineCount(entry); });
}

// The overload without an entry gives the count for the whole caption, where
// GetThumbCaptionLineCount asks about one entry of it.
int CFileListControllerBase::GetThumbCaptionLineTotal() {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [](const app::CFileListOptions& o) { return o.GetThumbsLineCount(); });
}

int CFileListControllerBase::GetTileLineCount(int entry) {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [&](const app::CFileListOptions& o) { return o.GetTilesLineCount(entry); });
}

// The labels' switch is in the thumbnail group, while the caption line counts above come from the
// file list group.
bool CFileListControllerBase::AreLabelsShown() {
  return IsOptionOn(options_, &COptions::GetThumbnailOptions, &app::CThumbnailOptions::showLabels);
}

bool CFileListControllerBase::IsDropShadowShown() {
  return IsOptionOn(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::showDropShadow);
}

bool CFileListControllerBase::IsThumbBorderShown() {
  return IsOptionOn(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::showThumbBorder);
}

bool CFileListControllerBase::IsOuterBorderShown() {
  return IsOptionOn(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::showOuterBorder);
}

COLORREF CFileListControllerBase::GetBackgroundColor() {
  return ReadOption(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetBackgroundColor);
}

// The item index is ignored, so the answer is the same colour for each item.
COLORREF CFileListControllerBase::GetFocusRectColor(int /*item*/) {
  return ReadOption(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetFocusRectColor);
}

COLORREF CFileListControllerBase::GetThumbnailColor() {
  return ReadOption(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetThumbnailColor);
}

COLORREF CFileListControllerBase::GetInfoTextColor() {
  return ReadOption(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetInfoTextColor);
}

COLORREF CFileListControllerBase::GetLabelTextColor() {
  return ReadOption(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetLabelTextColor);
}

bool CFileListControllerBase::IsHighQualityScaling() {
  return IsOptionOn(options_, &COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::highQualityScaling);
}
