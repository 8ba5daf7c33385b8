#pragma once
// CCalendarFonts: the four fonts the calendar controls draw with, made from the application
// font, and the flags of the user's locale that decide how the controls write names and
// captions (whole or shortened names, the locale's own captions or composed ones). Rebuilt
// when the locale or the application font changes (Refresh).
#include <QFont>
#include <QLocale>
#include <QString>
#include <array>
#include <string>

class CCalendarFonts {
 public:
  // The calendar type of a locale whose calendar writes its names in the language itself;
  // types 2, 9, 11 and 12 are the Latin-script Gregorian ones. No POSIX setting tells it,
  // so the localized one is assumed.
  static constexpr int kLocalizedCalendar = 1;

  // Refresh() from the system locale.
  CCalendarFonts();

  void Refresh();
  void Refresh(const QLocale& locale, int calendarType = kLocalizedCalendar);
  // The fonts from fresh copies of the application font, normal, bold, locale, locale bold.
  void CreateFonts();
  void DeleteFonts();

  const QFont& GetNormalFont() const { return m_normalFont; }
  const QFont& GetBoldFont() const { return m_boldFont; }
  const QFont& GetLocaleFont() const { return m_localeFont; }
  const QFont& GetLocaleBoldFont() const { return m_localeBoldFont; }

  bool IsLatinCalendar() const { return m_latinCalendar != 0; }
  bool IsFrench() const { return m_french != 0; }
  bool IsJapanese() const { return m_japanese != 0; }
  bool IsTraditionalChinese() const { return m_traditionalChinese != 0; }
  bool IsSimplifiedChinese() const { return m_simplifiedChinese != 0; }
  bool IsInitialized() const { return m_initialized != 0; }
  // The controls write the locale's own captions (Japanese or Chinese, localized calendar).
  bool UsesLocaleCaptions() const;
  bool IsChineseNames() const {
    return (IsTraditionalChinese() || IsSimplifiedChinese()) && !IsLatinCalendar();
  }

  // The four-digit language id of a locale ("0404" Chinese (Taiwan), "0c0c" French
  // (Canada) ...), empty for a language the calendar has no rule for.
  static std::string LanguageId(const QLocale& locale);
  const QLocale& GetLocale() const { return locale_; }

 private:
  QFont m_normalFont;
  QFont m_boldFont;
  QFont m_localeFont;
  QFont m_localeBoldFont;
  int m_latinCalendar = 0;
  int m_french = 0;
  int m_japanese = 0;
  int m_traditionalChinese = 0;
  int m_simplifiedChinese = 0;
  int m_initialized = 0;
  QLocale locale_;
};

// The month and weekday names the controls draw, from the locale and the flags: short month
// names cut at their first "."; whole month names without their leading numeral and weekday
// names reduced to their last character in Chinese; French weekday names cut to two
// characters. Lengths count characters, never bytes.
struct CalendarNameTables {
  std::array<std::string, 12> shortMonthNames;
  std::array<std::string, 12> monthNames;
  std::array<std::string, 7> weekdayNames;  // 0 = Sunday
  bool operator==(const CalendarNameTables&) const = default;
};
CalendarNameTables BuildNameTables(const CCalendarFonts& fonts);

// A month of a year as the locale writes it on its own ("1998年7月", "July 1998").
QString FormatYearMonth(const QLocale& locale, int year, int month);
// The locale writes its clock in two halves of twelve hours with AM and PM designators
// (most locales with a 24-hour clock write none).
bool WritesDayHalves(const QLocale& locale);
