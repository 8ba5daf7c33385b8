#include "app/settings/thumbnail_options.h"

#include <gtest/gtest.h>

#include "store_helpers.h"
#include "ui/draw.h"

namespace app {
namespace {

using namespace app::test;
using Thumbs = CThumbnailOptions;

class ThumbnailOptionsTest : public SettingsTest {};

struct NumberCase {
  const char* name;
  int Thumbs::*field;
  int loadDefault;
  int reset;
};

const NumberCase kNumbers[] = {
    {"ThumbColorScheme", &Thumbs::colorScheme, 0, 0},
    {"ThumbSpacingX", &Thumbs::spacingX, 10, 10},
    {"ThumbSpacingY", &Thumbs::spacingY, 10, 10},
    {"ThumbBorderSize", &Thumbs::borderSize, 3, 3},
    {"ThumbWidth", &Thumbs::thumbWidth, 100, 100},
    {"ShowLabels", &Thumbs::showLabels, 1, 1},
    {"ShowThumbOnFolder", &Thumbs::showThumbOnFolder, 1, 1},
    {"ShowDropShadow", &Thumbs::showDropShadow, 1, 1},
    {"ShowThumbBorder", &Thumbs::showThumbBorder, 1, 1},
    {"ShowOuterBorder", &Thumbs::showOuterBorder, 1, 1},
    {"ThumbHighQualityScaling", &Thumbs::highQualityScaling, 0, 0},
    {"MaxDisplayThumbSize", &Thumbs::maxDisplayThumbSize, 240, 240},
};

const char* const kOverlayNames[] = {
    "ShowMetadataOverlay", "ShowCategoryOverlay", "ShowAudioOverlay",    "ShowRatingsOverlay",
    "ShowIconOverlay",     "ShowOfflineOverlay",  "ShowExcludedOverlay", "ShowShortcutOverlay"};

TEST_F(ThumbnailOptionsTest, DefaultsStoredValuesAndReset) {
  {
    Thumbs options;
    for (const NumberCase& c : kNumbers) EXPECT_EQ(options.*c.field, c.loadDefault) << c.name;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(options.IsOverlayShown(i), i == 0 ? 0 : 1) << i;
    SIZE size;
    options.GetThumbSize(&size, false);
    EXPECT_EQ(size, (SIZE{100, 75}));
  }
  // Every value read back from the store, each a value of its own.
  int stored = 500;
  for (const NumberCase& c : kNumbers) PutDWORD(c.name, static_cast<DWORD>(++stored));
  for (int i = 0; i < 8; ++i) PutDWORD(kOverlayNames[i], static_cast<DWORD>(i % 2));
  Thumbs options;
  stored = 500;
  for (const NumberCase& c : kNumbers) EXPECT_EQ(options.*c.field, ++stored) << c.name;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(options.IsOverlayShown(i), i % 2) << kOverlayNames[i];
  options.SetDefaults();
  for (const NumberCase& c : kNumbers)
    EXPECT_EQ(options.*c.field, c.name == std::string("MaxDisplayThumbSize") ? 512 : c.reset)
        << c.name;
  EXPECT_EQ(options.aspect, 1.0f);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(options.IsOverlayShown(i), i == 0 ? 0 : 1);
}

TEST_F(ThumbnailOptionsTest, SavedNamesInOrderWithoutTheDisplayLimit) {
  { Thumbs options; }
  const std::vector<std::string> order = {
      "ThumbSpacingX",       "ThumbSpacingY",       "ThumbBorderSize",    "ShowLabels",
      "ShowThumbOnFolder",   "ThumbColorScheme",    "ShowThumbBorder",    "ShowDropShadow",
      "ShowOuterBorder",     "ThumbWidth",          "ThumbAspect",        "ThumbHighQualityScaling",
      "ShowMetadataOverlay", "ShowCategoryOverlay", "ShowAudioOverlay",   "ShowRatingsOverlay",
      "ShowIconOverlay",     "ShowShortcutOverlay", "ShowOfflineOverlay", "ShowExcludedOverlay"};
  const auto values = ReadAll();
  EXPECT_EQ(Names(values), order);
  for (const StoredValue& v : values) {
    EXPECT_EQ(v.type, platform::REG_DWORD) << v.name;
    EXPECT_EQ(v.data.size(), 4u) << v.name;
  }
  EXPECT_EQ(GetDWORD("ThumbAspect"), 750u);
}

TEST_F(ThumbnailOptionsTest, AspectInThousandthsAndCellSizes) {
  struct Case {
    DWORD stored;
    float aspect;
    SIZE cell;
    SIZE small;
  };
  const Case cases[] = {
      {750, 0.75f, {100, 75}, {80, 60}},
      {1000, 1.0f, {100, 100}, {80, 80}},
      {1250, 1.25f, {75, 100}, {60, 80}},
      {510, 0.51f, {100, 51}, {80, 40}},
      // Out of range: a negative cell width or a zero height would follow.
      {2500, 1.5f, {50, 100}, {40, 80}},
      {0, 0.5f, {100, 50}, {80, 40}},
      {static_cast<DWORD>(-300), 0.5f, {100, 50}, {80, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PutDWORD("ThumbAspect", c.stored);
    Thumbs options;
    EXPECT_FLOAT_EQ(options.aspect, c.aspect);
    SIZE size;
    options.GetThumbSize(&size, false);
    EXPECT_EQ(size.cx, c.cell.cx);
    EXPECT_NEAR(size.cy, c.cell.cy, 1);  // float truncation of the product
    options.GetThumbSize(&size, true);
    EXPECT_EQ(size.cx, c.small.cx);
    EXPECT_NEAR(size.cy, c.small.cy, 1);
  }
  {
    Thumbs options;
    options.aspect = 0.51f;
  }
  EXPECT_EQ(GetDWORD("ThumbAspect"), 510u);
  EXPECT_FLOAT_EQ(Thumbs().aspect, 0.51f);
}

TEST_F(ThumbnailOptionsTest, ColourSchemesAndOverlayCounts) {
  const COLORREF window = ui::GetSysColor(ui::COLOR_WINDOW);
  const COLORREF text = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
  struct Case {
    DWORD scheme;
    COLORREF background;
    COLORREF info;
    COLORREF label;
  };
  const Case cases[] = {
      {0, window, text, text},
      {2, 0, 0xFFFFFF, 0xFFFFFF},
      // Not a scheme: the first one rather than memory past the table.
      {3, window, text, text},
      {0xFFFFFFFF, window, text, text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    PutDWORD("ThumbColorScheme", c.scheme);
    Thumbs options;
    EXPECT_EQ(options.GetBackgroundColor(), c.background);
    EXPECT_EQ(options.GetInfoTextColor(), c.info);
    EXPECT_EQ(options.GetLabelTextColor(), c.label);
  }
  Thumbs options;
  EXPECT_EQ(options.CountIconOverlays(), 6);
  EXPECT_TRUE(options.IsAnyOverlayShown());
  options.SetOverlayShown(Thumbs::kShortcut, 0);
  options.SetOverlayShown(Thumbs::kAudio, 0);
  options.SetOverlayShown(Thumbs::kMetadata, 1);
  EXPECT_EQ(options.CountIconOverlays(), 5);  // metadata and shortcut are not icons
  for (int i = 0; i < 8; ++i) options.SetOverlayShown(i, 0);
  options.SetOverlayShown(8, 1);  // ignored
  EXPECT_FALSE(options.IsAnyOverlayShown());
}

}  // namespace
}  // namespace app
