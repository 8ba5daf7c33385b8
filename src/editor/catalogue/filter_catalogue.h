#pragma once
// The editor's static description of its sixteen filter groups and the pages inside them:
// each group's code, its name (the name the edit manager creates the group by, and the
// settings key of the group) and title; each page's position, title, icon, whether a
// double-click opens the group's dialog on it or applies the effect at once, and whether it
// belongs to the extended effect set. The effects browser lists the pages with their icons
// and opens the right group and tab from them.
#include <QIcon>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

enum FilterGroupCode : int {
  kFilterGroupColor = 0,
  kFilterGroupExposure = 1,
  kFilterGroupSharpness = 2,
  kFilterGroupNoise = 3,
  kFilterGroupEffects = 4,
  kFilterGroupRotate = 5,
  kFilterGroupResize = 6,
  kFilterGroupRedEye = 7,
  kFilterGroupCrop = 8,
  kFilterGroupBubbleText = 9,
  kFilterGroupDistort = 10,
  kFilterGroupArtistic = 11,
  kFilterGroupEdges = 12,
  kFilterGroupUserDefined = 13,
  kFilterGroupEffectsColor = 14,
  kFilterGroupLight = 15,
  kFilterGroupCount = 16,
};

class FilterCatalogueEntry {
 public:
  // The page's icon, loaded on first use; a null icon when the page has none.
  QIcon GetIcon();
  std::string GetName() const { return title; }

  int pageIndex = 0;
  int iconId = 0;  // 0: none
  QIcon icon;
  std::string title;
  std::string groupTitle;
  int opensDialog = 1;  // 0: a double-click applies the effect at once
  int extended = 0;     // offered only while the extended effects are switched on
};

class FilterCatalogueGroup {
 public:
  // Replaces the pages by those of group `code` and loads the title.
  void Build(int groupCode);
  // The first page titled exactly `text` (case counts), or null.
  FilterCatalogueEntry* FindPage(std::string_view text);
  // How many of the first n pages are not extended (n itself with showExtended): the tab of
  // page n in a sheet built without the extended pages.
  int CountVisiblePages(int n, bool showExtended) const;
  int GetPageCount() const { return int(pages.size()); }

  int code = 0;
  std::vector<FilterCatalogueEntry> pages;
  std::string title;
};

class FilterCatalogue {
 public:
  // Builds every group from the content table; building again gives the same content.
  void Build();

  // "COLOR" ... "LIGHT"; null for any other code.
  static const char* GetGroupName(int code);
  // Codes 0 to 15; null otherwise.
  FilterCatalogueGroup* GetGroup(int code);
  // The first group, in code order, whose title equals `text` ignoring case; null if none.
  FilterCatalogueGroup* FindGroupByTitle(std::string_view text);
  // The first page, in code order and then page order, titled exactly `text`; null if none.
  FilterCatalogueEntry* FindPage(std::string_view text);

 private:
  std::array<FilterCatalogueGroup, kFilterGroupCount> groups_;
};

}  // namespace editor
