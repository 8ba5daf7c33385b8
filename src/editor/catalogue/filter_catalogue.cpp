/*
 * Turns a constant table of groups and pages into the catalogue objects the editor looks things up
 * in. FilterCatalogue::Build runs each group's Build, which loads the titles from string resources
 * and expands the flag bits into fields; until then the lookups find no pages. Icons are loaded
 * later, when an entry is first asked for one. Lookups return pointers into the catalogue's own
 * storage, and building again invalidates the page pointers.
 */
#include "editor/catalogue/filter_catalogue.h"

#include "platform/text_case.h"
#include "resources/strings.h"
#include "ui/icons.h"

namespace editor {
namespace {

// Indexed by group code, so the order must stay that of FilterGroupCode and of the rows in
// Content.
constexpr const char* kGroupNames[kFilterGroupCount] = {
    "COLOR",  "EXPOSURE",     "SHARPNESS",     "NOISE",      "EFFECTS", "ROTATE",
    "RESIZE", "REDEYE",       "CROP",          "BUBBLETEXT", "DISTORT", "ARTISTIC",
    "EDGES",  "USER_DEFINED", "EFFECTS_COLOR", "LIGHT",
};

constexpr int kExtended = 1;  // belongs to the extended effect set
// Independent of kExtended: a direct page without that bit is offered even while the extended
// effects are off.
constexpr int kDirect = 2;    // applied at once, without the group's dialog

struct PageRow {
  int titleId;  // 0: no title
  int iconId;   // 0: no icon
  int flags;
};

struct GroupRow {
  int titleId;
  std::vector<PageRow> pages;
};

// The content of every group, indexed by code; pages in tab order.
const std::vector<GroupRow>& Content() {
  // A row's position is its group code. The row at 10, for instance, belongs to
  // kFilterGroupDistort and holds seven pages; inserting a row in the middle would shift every
  // later group.
  static const std::vector<GroupRow> content = {
      {26625, {{26635, 0, 0}, {26634, 0, 0}, {26636, 0, 0}, {26637, 0, 0}}},
      {26620, {{26633, 0, 0}, {26632, 0, 0}, {26631, 0, 0}}},
      {26626, {{26626, 0, 0}, {26630, 0, 0}, {26639, 0, 0}}},
      {26622, {{26650, 0, 0}, {26629, 0, 0}}},
      {26624, {{0, 0, 0}}},
      {26628, {{26647, 0, 0}, {26628, 0, 0}}},
      {26627, {{26627, 0, 0}}},
      {26621, {{26621, 0, 0}}},
      {26623, {{26623, 0, 0}}},
      {26651, {{26651, 0, 0}}},
      {26791,
       {{26726, 26135, kExtended},
        {26744, 26137, kExtended},
        {26775, 26139, kExtended},
        {26840, 26138, kExtended},
        {26852, 26136, kExtended},
        {26861, 26140, kExtended},
        {26821, 26134, kExtended}}},
      {26794,
       {{26781, 26143, kExtended},
        {26788, 26144, kExtended},
        {26830, 26141, kExtended},
        {26748, 26145, kExtended},
        {26738, 26153, 0},
        {26766, 26146, kExtended},
        {26836, 26147, 0},
        {26845, 26148, kExtended},
        {26730, 26142, kExtended},
        {26856, 26149, kExtended},
        {26826, 26150, kExtended},
        {26752, 26151, kExtended},
        {26808, 26154, kDirect},
        {26809, 26152, kDirect}}},
      {26802, {{26804, 26156, kDirect}}},
      {26803, {{26764, 26155, kExtended}}},
      {26805,
       {{26728, 26157, kExtended},
        {26862, 26160, kExtended},
        {26806, 26158, kDirect},
        {26807, 26159, kDirect}}},
      {26810, {{26734, 26161, kExtended}}},
  };
  return content;
}

}  // namespace

QIcon FilterCatalogueEntry::GetIcon() {
  // A load that yields a null icon is tried again on the next call, since only a non-null icon
  // counts as loaded.
  if (iconId != 0 && icon.isNull()) icon = ui::LoadIcon(UINT(iconId));
  return icon;
}

void FilterCatalogueGroup::Build(int groupCode) {
  pages.clear();
  code = groupCode;
  title.clear();
  // An unknown code leaves the group empty and untitled, with the code still recorded.
  if (groupCode < 0 || groupCode >= kFilterGroupCount) return;
  const GroupRow& row = Content()[std::size_t(groupCode)];
  title = resources::LoadString(UINT(row.titleId));
  int index = 0;
  for (const PageRow& page : row.pages) {
    FilterCatalogueEntry entry;
    entry.pageIndex = index++;
    entry.iconId = page.iconId;
    if (page.titleId) entry.title = resources::LoadString(UINT(page.titleId));
    entry.groupTitle = title;
    // The two bits are tested separately: flags of kDirect give opensDialog 0 and extended 0,
    // flags of 0 give 1 and 0.
    entry.opensDialog = (page.flags & kDirect) ? 0 : 1;
    entry.extended = (page.flags & kExtended) ? 1 : 0;
    pages.push_back(std::move(entry));
  }
}

FilterCatalogueEntry* FilterCatalogueGroup::FindPage(std::string_view text) {
  for (FilterCatalogueEntry& page : pages)
    if (page.title == text) return &page;
  return nullptr;
}

int FilterCatalogueGroup::CountVisiblePages(int n, bool showExtended) const {
  if (showExtended) return n;
  int visible = 0;
  // In the artistic group, n = 6 without the extended pages gives 1, because of pages 0 to 5 only
  // page 4 is not extended; page 6 is therefore tab 1. An n beyond the page count stops at the
  // last page here, whereas with showExtended it comes back unchanged.
  for (int i = 0; i < n && i < GetPageCount(); ++i)
    if (!pages[std::size_t(i)].extended) ++visible;
  return visible;
}

void FilterCatalogue::Build() {
  for (int code = 0; code < kFilterGroupCount; ++code) groups_[std::size_t(code)].Build(code);
}

const char* FilterCatalogue::GetGroupName(int code) {
  return code >= 0 && code < kFilterGroupCount ? kGroupNames[code] : nullptr;
}

FilterCatalogueGroup* FilterCatalogue::GetGroup(int code) {
  return code >= 0 && code < kFilterGroupCount ? &groups_[std::size_t(code)] : nullptr;
}

FilterCatalogueGroup* FilterCatalogue::FindGroupByTitle(std::string_view text) {
  // Before Build the titles are empty, so the result means something only after it.
  for (FilterCatalogueGroup& group : groups_)
    if (platform::EqualsNoCase(group.title, text)) return &group;
  return nullptr;
}

FilterCatalogueEntry* FilterCatalogue::FindPage(std::string_view text) {
  for (FilterCatalogueGroup& group : groups_)
    if (FilterCatalogueEntry* page = group.FindPage(text)) return page;
  return nullptr;
}

}  // namespace editor
