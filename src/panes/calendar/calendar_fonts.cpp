/*
 * Turns a locale into the fonts, flags and texts the calendar draws with. Refresh maps the locale
 * to a language id through kLanguages, derives the flags from that id and the calendar type, and
 * then creates the fonts, which depend on the flags. BuildNameTables reads the finished flags to
 * shorten names, so it needs a refreshed CCalendarFonts. FormatYearMonth and WritesDayHalves use
 * no flags and ask the QLocale directly.
 */
#include "panes/calendar/calendar_fonts.h"

#include <QApplication>
#include <QDate>
#include <QFontDatabase>
#include <QString>

namespace {

// The locale font's size where the calendar writes Japanese or Chinese captions.
constexpr int kLocaleFontPixels = 12;
// The face the calendar uses for Japanese: the CJK family of fonts-noto-cjk.
constexpr const char* kJapaneseFamily = "Noto Sans CJK JP";

struct LanguageRow {
  QLocale::Language language;
  QLocale::Territory territory;  // AnyTerritory: the language's row for every other one
  const char* id;
};

// Searched from the top and the first match wins, so a language's AnyTerritory row must stay below
// its specific ones. Placed first, the "0804" row would also take Taiwan and Hong Kong.
constexpr LanguageRow kLanguages[] = {
    {QLocale::Chinese, QLocale::Taiwan, "0404"},
    {QLocale::Chinese, QLocale::HongKong, "0c04"},
    {QLocale::Chinese, QLocale::Singapore, "1004"},
    {QLocale::Chinese, QLocale::Macao, "1404"},
    {QLocale::Chinese, QLocale::AnyTerritory, "0804"},
    {QLocale::Japanese, QLocale::AnyTerritory, "0411"},
    {QLocale::French, QLocale::France, "040c"},
    {QLocale::French, QLocale::Belgium, "080c"},
    {QLocale::French, QLocale::Canada, "0c0c"},
    {QLocale::French, QLocale::Switzerland, "100c"},
    {QLocale::French, QLocale::Luxembourg, "140c"},
    {QLocale::French, QLocale::Monaco, "180c"},
    {QLocale::French, QLocale::AnyTerritory, "040c"},
};

bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids) {
  for (const char* candidate : ids)
    if (id == candidate) return true;
  return false;
}

// The weight is set to Normal so that the bold fonts still stand out when the application font is
// itself bold.
QFont ApplicationFont() {
  QFont font = QApplication::font();
  font.setStyleStrategy(QFont::PreferQuality);
  font.setWeight(QFont::Normal);
  return font;
}

// isDigit covers decimal digits, but the Chinese numerals are not classed as such and have to be
// listed.
bool IsNumeral(QChar c) {
  static const QString kChineseNumerals = QStringLiteral("〇零一二三四五六七八九十");
  return c.isDigit() || kChineseNumerals.contains(c);
}

std::string ToUtf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

CCalendarFonts::CCalendarFonts() {
  Refresh();
}

void CCalendarFonts::Refresh() {
  Refresh(QLocale::system());
}

// The flags must be set before CreateFonts, which asks UsesLocaleCaptions and m_japanese for the
// size and family of the locale font. Existing fonts are dropped first.
void CCalendarFonts::Refresh(const QLocale& locale, int calendarType) {
  if (m_initialized) DeleteFonts();
  locale_ = locale;
  const std::string language = LanguageId(locale);
  m_latinCalendar =
      calendarType == 2 || calendarType == 9 || calendarType == 11 || calendarType == 12;
  m_french = IsOneOf(language, {"040c", "080c", "0c0c", "100c", "140c", "180c"});
  m_japanese = language == "0411";
  m_traditionalChinese = IsOneOf(language, {"0404", "0c04", "1004", "1404"});
  m_simplifiedChinese = language == "0804";
  CreateFonts();
  m_initialized = 1;
}

// Unlike IsChineseNames this includes Japanese. French, and languages without a row in kLanguages,
// get composed captions.
bool CCalendarFonts::UsesLocaleCaptions() const {
  return (m_japanese || m_traditionalChinese || m_simplifiedChinese) && !m_latinCalendar;
}

// Chinese used in mainland China falls through the four specific rows to the last one and gives
// "0804", or "0404" if its script is traditional. Hong Kong matches its own row first and stays
// "0c04". English matches nothing, and the empty id leaves all the language flags off.
std::string CCalendarFonts::LanguageId(const QLocale& locale) {
  for (const LanguageRow& row : kLanguages) {
    if (row.language != locale.language()) continue;
    if (row.territory != QLocale::AnyTerritory && row.territory != locale.territory()) continue;
    // Chinese written in the traditional script counts as Taiwan's wherever it is used.
    if (row.language == QLocale::Chinese && row.territory == QLocale::AnyTerritory &&
        locale.script() == QLocale::TraditionalChineseScript)
      return "0404";
    return row.id;
  }
  return {};
}

void CCalendarFonts::CreateFonts() {
  m_normalFont = ApplicationFont();
  m_boldFont = ApplicationFont();
  m_boldFont.setWeight(QFont::Black);
  QFont locale = ApplicationFont();
  if (UsesLocaleCaptions()) {
    locale.setPixelSize(kLocaleFontPixels);
    // If the family is not installed, the application font's family stays and just the pixel size
    // differs.
    if (m_japanese && QFontDatabase::hasFamily(kJapaneseFamily)) locale.setFamily(kJapaneseFamily);
  }
  m_localeFont = locale;
  m_localeBoldFont = locale;
  m_localeBoldFont.setWeight(QFont::Black);
}

void CCalendarFonts::DeleteFonts() {
  m_normalFont = m_boldFont = m_localeFont = m_localeBoldFont = QFont();
  m_initialized = 0;
}

CalendarNameTables BuildNameTables(const CCalendarFonts& fonts) {
  const QLocale& locale = fonts.GetLocale();
  CalendarNameTables tables;
  for (int m = 1; m <= 12; ++m) {
    QString shortName = locale.monthName(m, QLocale::ShortFormat);
    // "janv." becomes "janv"; a name without a dot stays whole.
    if (const qsizetype dot = shortName.indexOf(u'.'); dot >= 0) shortName.truncate(dot);
    tables.shortMonthNames[std::size_t(m - 1)] = ToUtf8(shortName);
    QString name = locale.monthName(m, QLocale::LongFormat);
    if (fonts.IsChineseNames()) {
      // Counting stops before the last character, so a name made of numerals alone still keeps
      // one. "十二月" has two leading numerals and becomes "月".
      qsizetype numerals = 0;
      while (numerals < name.size() - 1 && IsNumeral(name[numerals])) ++numerals;
      name.remove(0, numerals);
    }
    tables.monthNames[std::size_t(m - 1)] = ToUtf8(name);
  }
  for (int d = 0; d < 7; ++d) {
    // Qt numbers the days from Monday (1) to Sunday (7).
    QString name = locale.dayName(d == 0 ? 7 : d, QLocale::ShortFormat);
    if (fonts.IsFrench()) {
      if (name.size() > 2) name.truncate(2);
    } else if (fonts.IsChineseNames() && name.size() > 1) {
      // The last character carries the day: "周日" becomes "日". A name of one character is left as
      // it is.
      name = name.right(1);
    }
    tables.weekdayNames[std::size_t(d)] = ToUtf8(name);
  }
  return tables;
}

QString FormatYearMonth(const QLocale& locale, int year, int month) {
  const QDate first(year, month, 1);
  switch (locale.language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
      return locale.toString(first, QStringLiteral("yyyy年M月"));
    case QLocale::Korean:
      return locale.toString(first, QStringLiteral("yyyy년 M월"));
    default:
      // The standalone form is used because no day number stands beside the month, and some
      // languages inflect the month name when one does.
      return locale.standaloneMonthName(month, QLocale::LongFormat) + u' ' + QString::number(year);
  }
}

// "h:mm AP" is accepted at its first letter, while "HH:mm" has neither a small h nor a designator
// and gives false. A locale lacking either the AM or the PM text is rejected before the format is
// read.
bool WritesDayHalves(const QLocale& locale) {
  if (locale.amText().isEmpty() || locale.pmText().isEmpty()) return false;
  // A 12-hour hour or a designator in the short time format, outside quoted text.
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  // Letters inside quotes are literal text and must not count. A doubled quote toggles twice and
  // so leaves the state unchanged.
  bool quoted = false;
  for (const QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    else if (!quoted && (c == u'h' || c == u'a' || c == u'A'))
      return true;
  }
  return false;
}
