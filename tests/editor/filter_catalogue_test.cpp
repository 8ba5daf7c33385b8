/*
 * Pins down the content of the built filter catalogue and the lookups over it. Each test builds
 * its own catalogue, because the groups hold no pages before Build runs, then reads groups by code
 * and pages by position. The expected names and page counts sit in tables ordered by group code,
 * so reordering groups or adding pages means changing these tables too. Lookups are checked by
 * address: they must return the catalogue's own entries.
 */
#include "editor/catalogue/filter_catalogue.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include "qt_environment.h"

namespace editor {
namespace {

// The initialiser runs before main, so the environment is registered before tests start. Qt needs
// a QGuiApplication for the pixmaps painted below.
const auto* const kQt = picora::test::AddQtEnvironment();

TEST(FilterCatalogueTest, NamesTitlesAndPages) {
  FilterCatalogue catalogue;
  EXPECT_EQ(catalogue.GetGroup(0)->GetPageCount(), 0) << "empty until built";
  catalogue.Build();
  const char* names[] = {"COLOR",   "EXPOSURE",     "SHARPNESS",     "NOISE",
                         "EFFECTS", "ROTATE",       "RESIZE",        "REDEYE",
                         "CROP",    "BUBBLETEXT",   "DISTORT",       "ARTISTIC",
                         "EDGES",   "USER_DEFINED", "EFFECTS_COLOR", "LIGHT"};
  const int pageCounts[] = {4, 3, 3, 2, 1, 2, 1, 1, 1, 1, 7, 14, 1, 1, 4, 1};
  // The code indexes both tables, so they need one entry per group; a larger kFilterGroupCount
  // would read past their ends.
  for (int code = 0; code < kFilterGroupCount; ++code) {
    SCOPED_TRACE(code);
    EXPECT_STREQ(FilterCatalogue::GetGroupName(code), names[code]);
    FilterCatalogueGroup* group = catalogue.GetGroup(code);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->code, code);
    EXPECT_EQ(group->GetPageCount(), pageCounts[code]);
    EXPECT_FALSE(group->title.empty());
    for (int i = 0; i < group->GetPageCount(); ++i) {
      EXPECT_EQ(group->pages[std::size_t(i)].pageIndex, i);
      EXPECT_EQ(group->pages[std::size_t(i)].groupTitle, group->title);
    }
  }
  // 16 is the first code past the last group, whose code is 15.
  for (int code : {16, -1, -100}) {
    EXPECT_EQ(FilterCatalogue::GetGroupName(code), nullptr);
    EXPECT_EQ(catalogue.GetGroup(code), nullptr);
  }
  EXPECT_EQ(catalogue.GetGroup(kFilterGroupColor)->title, "顏色");
  EXPECT_EQ(catalogue.GetGroup(kFilterGroupRedEye)->title, "Red Eye ");
  EXPECT_EQ(catalogue.GetGroup(kFilterGroupEffects)->pages[0].title, "");
  // Flags of a few pages, as the effects browser reads them.
  const FilterCatalogueEntry& pencil = catalogue.GetGroup(kFilterGroupArtistic)->pages[13];
  EXPECT_EQ(pencil.title, "鉛筆畫");
  EXPECT_EQ(pencil.iconId, 26152);
  EXPECT_EQ(pencil.opensDialog, 0);
  EXPECT_EQ(pencil.extended, 0);
  const FilterCatalogueEntry& swirl = catalogue.GetGroup(kFilterGroupDistort)->pages[6];
  EXPECT_EQ(swirl.GetName(), "漩渦");
  EXPECT_EQ(swirl.iconId, 26134);
  EXPECT_EQ(swirl.opensDialog, 1);
  EXPECT_EQ(swirl.extended, 1);

  // Building again gives the same content.
  const std::string before = catalogue.GetGroup(kFilterGroupArtistic)->pages[6].title;
  // The title was copied to a string first, so the comparison doesn't depend on the entries
  // surviving a rebuild. Pages appended to the old ones would give 28 here, not 14.
  catalogue.Build();
  EXPECT_EQ(catalogue.GetGroup(kFilterGroupArtistic)->GetPageCount(), 14);
  EXPECT_EQ(catalogue.GetGroup(kFilterGroupArtistic)->pages[6].title, before);
}

TEST(FilterCatalogueTest, FindsGroupsAndPages) {
  FilterCatalogue catalogue;
  catalogue.Build();
  EXPECT_EQ(catalogue.FindGroupByTitle("exposure"), catalogue.GetGroup(kFilterGroupExposure))
      << "titles of groups compare without case";
  EXPECT_EQ(catalogue.FindGroupByTitle("red eye "), catalogue.GetGroup(kFilterGroupRedEye));
  EXPECT_EQ(catalogue.FindGroupByTitle("nothing"), nullptr);
  EXPECT_EQ(catalogue.FindPage("hsl"), nullptr) << "titles of pages compare with case";
  ASSERT_NE(catalogue.FindPage("HSL"), nullptr);
  FilterCatalogueEntry* flip = catalogue.FindPage("翻轉");
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip, &catalogue.GetGroup(kFilterGroupRotate)->pages[0]);
  // The sharpness group's first page shares the group's title and is found in it.
  EXPECT_EQ(catalogue.FindPage("清晰"), &catalogue.GetGroup(kFilterGroupSharpness)->pages[0]);
  FilterCatalogueGroup* artistic = catalogue.GetGroup(kFilterGroupArtistic);
  EXPECT_EQ(artistic->FindPage("油畫"), &artistic->pages[6]);
  // The catalogue finds this title in the rotate group, but a group searches just its own pages.
  EXPECT_EQ(artistic->FindPage("翻轉"), nullptr);

  // The tab of a page in a sheet without the extended pages.
  const struct {
    // How many leading pages to look at; a number above the group's 14 pages counts them all.
    int n;
    bool showExtended;
    int visible;
  } cases[] = {{6, false, 1},  {6, true, 6},   {7, false, 2},
               {14, false, 4}, {99, false, 4}, {0, false, 0}};
  // Without extended pages, the first 6 contain one visible page and the seventh adds another, so
  // 7 gives 2. All 14 give 4, as does 99.
  for (const auto& c : cases)
    EXPECT_EQ(artistic->CountVisiblePages(c.n, c.showExtended), c.visible)
        << c.n << (c.showExtended ? " with" : " without") << " extended pages";
}

// Every page with an icon id gets an icon that paints; pages without one have none.
TEST(FilterCatalogueTest, EveryPageIconLoads) {
  FilterCatalogue catalogue;
  catalogue.Build();
  int withIcons = 0;
  for (int code = 0; code < kFilterGroupCount; ++code) {
    for (FilterCatalogueEntry& page : catalogue.GetGroup(code)->pages) {
      SCOPED_TRACE(page.title);
      const QIcon icon = page.GetIcon();
      if (page.iconId == 0) {
        EXPECT_TRUE(icon.isNull());
        continue;
      }
      ++withIcons;
      ASSERT_FALSE(icon.isNull());
      EXPECT_FALSE(icon.pixmap(16, 16).isNull());
      EXPECT_FALSE(page.icon.isNull()) << "kept for the next call";
    }
  }
  // 26161 - 26134 + 1 = 28. The page counts above add up to 47, so 19 pages take the branch
  // without an icon.
  EXPECT_EQ(withIcons, 28) << "icons 26134 to 26161";
}

}  // namespace
}  // namespace editor
