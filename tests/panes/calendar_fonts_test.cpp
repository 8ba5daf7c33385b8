// The calendar's locale flags and name tables for real locales (Qt's locale data): which
// language rules apply, the locale font, and the names shortened by characters.
#include "panes/calendar/calendar_fonts.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// One table row: a locale and what the fonts and name tables must answer for it. Rows are filled
// by position, so the five adjacent bools must keep their order; a swap would still compile.
struct LocaleCase {
  const char* name;
  const char* id;
  bool french, japanese, traditional, simplified, localeCaptions;
  const char* january;  // whole month name as drawn
  const char* monday;   // weekday name as drawn
};

TEST(CalendarFontsTest, FlagsAndNamesFollowTheLocale) {
  const LocaleCase cases[] = {
      {"zh_TW", "0404", false, false, true, false, true, "月", "一"},
      {"zh_HK", "0c04", false, false, true, false, true, "月", "一"},
      {"zh_CN", "0804", false, false, false, true, true, "月", "一"},
      {"ja_JP", "0411", false, true, false, false, true, "1月", "月"},
      {"fr_CA", "0c0c", true, false, false, false, false, "janvier", "lu"},
      {"fr_FR", "040c", true, false, false, false, false, "janvier", "lu"},
      {"en_US", "", false, false, false, false, false, "January", "Mon"},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    CCalendarFonts fonts;
    // Each row refreshes a new object, so no flag can carry over from the locale before it.
    fonts.Refresh(QLocale(QString::fromLatin1(c.name)));
    EXPECT_EQ(CCalendarFonts::LanguageId(QLocale(QString::fromLatin1(c.name))), c.id);
    EXPECT_EQ(fonts.IsFrench(), c.french);
    EXPECT_EQ(fonts.IsJapanese(), c.japanese);
    EXPECT_EQ(fonts.IsTraditionalChinese(), c.traditional);
    EXPECT_EQ(fonts.IsSimplifiedChinese(), c.simplified);
    EXPECT_FALSE(fonts.IsLatinCalendar());
    EXPECT_EQ(fonts.UsesLocaleCaptions(), c.localeCaptions);
    // Comparing with the flag checks both ways: 12 pixels where locale captions apply, any other
    // answer where they don't.
    EXPECT_EQ(fonts.GetLocaleFont().pixelSize() == 12, c.localeCaptions);
    EXPECT_TRUE(fonts.IsInitialized());

    const CalendarNameTables names = BuildNameTables(fonts);
    EXPECT_EQ(names.monthNames[0], c.january);
    // Weekday tables start on Sunday, so index 1 is Monday; months count from 0.
    EXPECT_EQ(names.weekdayNames[1], c.monday);
    for (int m = 0; m < 12; ++m) {
      EXPECT_FALSE(names.monthNames[std::size_t(m)].empty()) << m + 1;
      // French abbreviations such as "janv." normally carry a full stop, which must be gone here.
      EXPECT_EQ(names.shortMonthNames[std::size_t(m)].find('.'), std::string::npos) << m + 1;
    }
    if (c.traditional || c.simplified) {
      // January loses one numeral (一月 becomes 月), while November has two to lose (十一月), so
      // dropping a single character would leave 一月.
      EXPECT_EQ(names.monthNames[10], "月") << "two numerals dropped from the eleventh month";
      EXPECT_EQ(names.monthNames[11], "月");
      EXPECT_EQ(names.weekdayNames[0], "日");
    }
  }
}

TEST(CalendarFontsTest, ALatinCalendarTypeWritesComposedCaptions) {
  CCalendarFonts fonts;
  // The same locale without the second argument uses locale captions in the table above; the 2
  // alone turns them off, though the language flag stays set.
  fonts.Refresh(QLocale(QStringLiteral("zh_TW")), 2);
  EXPECT_TRUE(fonts.IsTraditionalChinese());
  EXPECT_TRUE(fonts.IsLatinCalendar());
  EXPECT_FALSE(fonts.UsesLocaleCaptions());
  EXPECT_EQ(fonts.GetLocaleFont(), fonts.GetNormalFont());
  // The names keep their numerals under a Latin-script calendar.
  EXPECT_NE(BuildNameTables(fonts).monthNames[0], "月");
}

TEST(CalendarFontsTest, FontsComeFromTheApplicationFontAndFollowItsChanges) {
  // The application font is shared by the whole process, so it is put back at the end. The checks
  // between are EXPECTs, which carry on after a failure and so still reach that line.
  const QFont previous = QApplication::font();
  QFont font = previous;
  font.setPointSize(13);
  QApplication::setFont(font);
  CCalendarFonts fonts;
  fonts.Refresh(QLocale(QStringLiteral("ja_JP")));
  EXPECT_EQ(fonts.GetNormalFont().pointSize(), 13);
  EXPECT_EQ(fonts.GetNormalFont().weight(), QFont::Normal);
  EXPECT_EQ(fonts.GetBoldFont().weight(), QFont::Black);
  EXPECT_EQ(fonts.GetLocaleBoldFont().weight(), QFont::Black);
  EXPECT_EQ(fonts.GetLocaleFont().family(), QStringLiteral("Noto Sans CJK JP"));

  font.setPointSize(9);
  QApplication::setFont(font);
  // Refreshing the same object must replace both the 13 points and the Japanese family taken
  // earlier.
  fonts.Refresh(QLocale(QStringLiteral("en_US")));
  EXPECT_EQ(fonts.GetNormalFont().pointSize(), 9);
  EXPECT_EQ(fonts.GetLocaleFont().family(), font.family());
  QApplication::setFont(previous);
}

}  // namespace
