#include "app/settings/slide_show_options.h"

#include <gtest/gtest.h>

#include <cstring>

#include "store_helpers.h"

namespace app {
namespace {

using namespace app::test;

class SlideShowOptionsTest : public SettingsTest {};

TEST_F(SlideShowOptionsTest, NewUserDefaultsAndSavedNames) {
  {
    CSlideShowOptions options(kRegistryRoot, kSlideShowPrefix);
    std::vector<int> transitions;
    options.GetTransitions(transitions);
    EXPECT_EQ(transitions, (std::vector<int>{2, 5}));
    EXPECT_EQ(options.delay, 3);
    EXPECT_EQ(options.repeat, 1);
    EXPECT_EQ(options.bgColor, 0u);
    EXPECT_EQ(options.headerFontColor, 0xFFFFFFu);
    EXPECT_EQ(options.footerFontColor, 0xFFFFFFu);
    EXPECT_EQ(options.GetMedia(), 2);
    EXPECT_EQ(options.GetFolderChoice(), 3);
    ui::LOGFONT header, footer;
    options.GetHeaderFont(&header);
    options.GetFooterFont(&footer);
    const ui::LOGFONT system = CSlideShowOptions::DefaultFont();
    EXPECT_EQ(std::memcmp(&header, &system, sizeof header), 0);
    EXPECT_EQ(std::memcmp(&footer, &system, sizeof footer), 0);
    EXPECT_FALSE(ui::GetFaceName(system).empty());
  }
  const auto values = ReadAll();
  ASSERT_EQ(values.size(), 35u);
  for (const StoredValue& v : values) EXPECT_EQ(v.name.rfind("SlideShow", 0), 0u) << v.name;
  EXPECT_EQ(values[3].name, "SlideShowTransCount");
  EXPECT_EQ(values[4].name, "SlideShowTrans");
  EXPECT_EQ(values[4].type, platform::REG_BINARY);
  EXPECT_EQ(values[4].data, (std::vector<BYTE>{2, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_EQ(values[19].name, "SlideShowHeaderFont");
  EXPECT_EQ(values[19].data.size(), 60u);
  EXPECT_EQ(values[34].name, "SlideShowMediaFolderDontAsk");
}

TEST_F(SlideShowOptionsTest, TransitionCounts) {
  const BYTE three[12] = {1, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    DWORD count;
    DWORD storedBytes;  // of `three`; 0: no "Trans" value
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0, {2, 5}},
      {0, 12, {}},
      {0xFFFFFFFE, 12, {}},
      {2, 12, {1, 9}},
      {3, 12, {1, 9, -1}},
      {5, 8, {1, 9}},
      {0x7FFFFFFF, 12, {1, 9, -1}},  // a huge count reads only what is there
      {3, 0, {}},
      {3, 7, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    SettingsTest::SetUp();
    PutDWORD("SlideShowTransCount", c.count);
    if (c.storedBytes) PutBinary("SlideShowTrans", three, c.storedBytes);
    CSlideShowOptions options(kRegistryRoot, kSlideShowPrefix);
    std::vector<int> transitions;
    options.GetTransitions(transitions);
    EXPECT_EQ(transitions, c.expected);
  }
  // An emptied list keeps the old array but stores the count 0.
  {
    CSlideShowOptions options(kRegistryRoot, kSlideShowPrefix);
    options.SetTransitions({});
  }
  EXPECT_EQ(GetDWORD("SlideShowTransCount"), 0u);
  EXPECT_TRUE(Has("SlideShowTrans"));
  std::vector<int> transitions{7};
  CSlideShowOptions(kRegistryRoot, kSlideShowPrefix).GetTransitions(transitions);
  EXPECT_TRUE(transitions.empty());
}

TEST_F(SlideShowOptionsTest, TwoPrefixesKeepTheirOwnValues) {
  {
    CSlideShowOptions kespa(kRegistryRoot, kScreenSaverPrefix);
    kespa.delay = 9;
    kespa.SetHeaderText("屏幕保護");
    ui::LOGFONT font;
    ui::SetFaceName(font, "DejaVu Serif");
    font.lfHeight = -20;
    kespa.SetFooterFont(&font);
  }
  CSlideShowOptions show(kRegistryRoot, kSlideShowPrefix);
  EXPECT_EQ(show.delay, 3);
  EXPECT_EQ(show.GetHeaderText(), "");
  CSlideShowOptions kespa(kRegistryRoot, kScreenSaverPrefix);
  EXPECT_EQ(kespa.delay, 9);
  EXPECT_EQ(kespa.GetHeaderText(), "屏幕保護");
  ui::LOGFONT font;
  kespa.GetFooterFont(&font);
  EXPECT_EQ(ui::GetFaceName(font), "DejaVu Serif");
  EXPECT_EQ(font.lfHeight, -20);
  EXPECT_EQ(GetDWORD("KespaDelay"), 9u);
}

}  // namespace
}  // namespace app
