// What the view filter says about its scope: the description the title bar and the strip
// show, and the text over an empty list.
#include <QLocale>
#include <algorithm>
#include <cstdio>

#include "app/settings/options.h"
#include "browser/viewfilter/view_filter.h"
#include "foundation/util/date_time_fields.h"
#include "frames/browser.h"
#include "resources/strings.h"

namespace {

// " word " between two parts of a text.
std::string Joiner(UINT id) {
  // Supplies both spaces itself, so a caller puts the result straight between two parts.
  return " " + resources::LoadString(id) + " ";
}

// The parts separated by ", ", the last of two or more by `last` instead.
std::string List(const std::vector<std::string>& parts, const std::string& last) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Parts A, B and C with `last` " or " give "A, B or C", two parts give "A or B", and a single
    // part gets no separator. An empty vector yields an empty text.
    if (i > 0) text += i + 1 == parts.size() ? last : ", ";
    text += parts[i];
  }
  return text;
}

// "0" before a month, day or hour below 10.
std::string Pad(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string Date(const SYSTEMTIME& t) {
  return std::to_string(t.wYear) + "/" + Pad(t.wMonth) + "/" + Pad(t.wDay);
}

bool SameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The hour on the twelve-hour clock, 0 shown as 12.
std::string TwelveHour(const SYSTEMTIME& t) {
  // Hours 0 and 12 both leave remainder 0 and are shown as 12; hour 13 becomes 1.
  const int hour = t.wHour % 12;
  return std::to_string(hour == 0 ? 12 : hour);
}

std::string Marker(const SYSTEMTIME& t) {
  return resources::LoadString(t.wHour < 12 ? 1120 : 1121);
}

// The range as briefly as its ends allow: whole years, whole months, whole days, or hours.
std::string RangeText(const catalog::CCalendarDateRange& range, bool use24HourClock) {
  const SYSTEMTIME s = range.GetStart().ToSystemTime(), e = range.GetEnd().ToSystemTime();
  // The tests run from the coarsest span to the finest. A whole year also passes the month test
  // below, so with the order swapped it would read "2023/01 - 2023/12" instead of "2023".
  if (s.wMonth == 1 && s.wDay == 1 && s.wHour == 0 && e.wMonth == 12 && e.wDay == 31 &&
      e.wHour == 23)
    return s.wYear == e.wYear ? std::to_string(s.wYear)
                              : std::to_string(s.wYear) + " - " + std::to_string(e.wYear);
  // The year decides the length of February: 2024/02/01 hour 0 to 2024/02/29 hour 23 shortens to
  // "2024/02", while in 2023 the range has to end on the 28th.
  if (s.wDay == 1 && s.wHour == 0 && e.wDay == foundation::DaysInMonth(e.wYear, e.wMonth) &&
      e.wHour == 23) {
    const std::string from = std::to_string(s.wYear) + "/" + Pad(s.wMonth);
    if (s.wYear == e.wYear && s.wMonth == e.wMonth) return from;
    return from + " - " + std::to_string(e.wYear) + "/" + Pad(e.wMonth);
  }
  if (s.wHour == 0 && e.wHour == 23) return SameDate(s, e) ? Date(s) : Date(s) + " - " + Date(e);
  // The locale's own clock decides, unless the calendar is told to use the 24-hour one.
  const QLocale locale;
  // Only the marker for the start's half of the day is looked up; an empty one means that the
  // locale writes no marker, so the 24-hour form is used for both ends.
  const bool localeHasMarker = !(s.wHour < 12 ? locale.amText() : locale.pmText()).isEmpty();
  const bool twentyFour = use24HourClock || !localeHasMarker;
  if (SameDate(s, e) && s.wHour == e.wHour)
    return twentyFour ? Date(s) + " " + Pad(s.wHour) + ":00"
                      : Date(s) + " " + TwelveHour(s) + ":00 " + Marker(s);
  // The end hour belongs to the range, hence ":59": hours 9 to 17 of one day read "2024/03/05
  // 09:00 - 2024/03/05 17:59".
  if (twentyFour)
    return Date(s) + " " + Pad(s.wHour) + ":00 - " + Date(e) + " " + Pad(e.wHour) + ":59";
  return Date(s) + " " + TwelveHour(s) + ":00 " + Marker(s) + " - " + Date(e) + " " +
         TwelveHour(e) + " " + Marker(e);
}

}  // namespace

std::string CViewFilter::GetScopeText(int* icon) const {
  // -1 tells the caller that there is no icon; only the single-folder case below replaces it.
  if (icon) *icon = -1;
  const unsigned mode = GetMode();
  // The whole value is compared, not single bits, so a mode that carries further bits falls to the
  // default and gets its text put together part by part below.
  switch (mode) {
    case kModeFolders:
      if (scopeFolders_.size() == 1 && scopeFolders_.front()) {
        const DirEntryRefCountPtr& folder = scopeFolders_.front();
        if (icon) *icon = folder->GetIconIndex(false);
        // The opened folder's path is preferred; the entry's own path is the fallback when
        // GetFolder yields nothing.
        if (FolderPtr opened = folder->GetFolder(false, true)) return opened->GetPath();
        return folder->GetPath();
      }
      return GetFoldersText();
    case kModeCategories:
      return GetCategoriesText();
    case kModeCalendar:
      return GetDateRangesText();
    case kModeSearch:
      return resources::LoadString(1255);
    default:
      break;
  }
  // Selective browsing: the parts in force, each with its rules.
  std::string text;
  // An empty `text` marks the first part, which gets the introductory string; later parts get the
  // joiner. The test therefore has to come before the part is appended.
  const auto add = [&](const std::string& part) {
    text += text.empty() ? resources::LoadString(1254) : Joiner(1322);
    text += part;
  };
  // A part needs both a scope and its mode bit, so a scope that is still stored while its bit is
  // off stays out of the text.
  if (!scopeFolders_.empty() && (mode & kModeFolders)) add(GetFoldersText());
  if (HasCategoryScope() && (mode & kModeCategories)) add(GetCategoriesText());
  if (!scopeDateRanges_.empty() && (mode & kModeCalendar)) add(GetDateRangesText());
  return text.empty() ? resources::LoadString(816) : text;
}

std::string CViewFilter::GetFoldersText() const {
  const std::size_t count = scopeFolders_.size();
  std::string text =
      "[" + std::to_string(count) + " " + resources::LoadString(count > 1 ? 815 : 785);
  // With four or more folders only the count is shown, which bounds the length of the text.
  if (count <= 3) {
    std::vector<std::string> names;
    // A null entry still adds an empty name, so the list keeps as many parts as the count
    // announces.
    for (const DirEntryRefCountPtr& folder : scopeFolders_)
      names.push_back(folder ? folder->GetDisplayName() : std::string());
    text += ": " + List(names, Joiner(1321));
  }
  return text + "]";
}

std::string CViewFilter::GetCategoriesText() const {
  std::string flags;
  // The two flags exclude each other in the text: with both set, only the image well is named.
  if (categoryFlags_ & kCategoryImageWell)
    flags = "[" + resources::LoadString(1398) + "]";
  else if (categoryFlags_ & kCategoryUncategorized)
    flags = "[" + resources::LoadString(1399) + "]";

  std::string ratings;
  if ((categoryFlags_ & kCategoryRatings) && !scopeRatings_.empty()) {
    std::vector<int> listed;
    // Looping over the values on the outside sorts the ratings: a scope of 5, 0, 3 is listed as 0,
    // 3, 5. Values outside 0 to 5 drop out, and a duplicate is listed twice.
    for (int value = 0; value <= 5; ++value)
      for (int rating : scopeRatings_)
        if (rating == value) listed.push_back(value);
    // A scope holding only values outside 0 to 5 leaves `listed` empty, and front() must not be
    // called then.
    if (!listed.empty()) {
      std::vector<std::string> parts;
      for (int value : listed) parts.push_back(std::to_string(value));
      // The heading is glued to the first part so that List can join the rest unchanged: 3 and 5
      // become heading, ": 3", joiner, "5". A leading 0 is replaced by its own string and takes no
      // heading.
      if (listed.front() == 0)
        parts.front() = resources::LoadString(1397);
      else
        parts.front() = resources::LoadString(listed.size() > 1 ? 829 : 797) + ": " + parts.front();
      ratings = "[" + List(parts, Joiner(1321)) + "]";
    }
  }

  std::string categories;
  if (const std::size_t count = scopeCategories_.size(); count > 0) {
    bool matchAll = false;
    if (browser_ && browser_->GetOptions())
      matchAll = browser_->GetOptions()->GetCategoryTreeOptions().Access()->matchAll != 0;
    // Whether all or one must match matters only from two categories on, so a single category
    // shows just the count and noun.
    categories = count > 1 ? "[" + resources::LoadString(matchAll ? 811 : 812) + " " +
                                 std::to_string(count) + " " + resources::LoadString(814)
                           : "[" + std::to_string(count) + " " + resources::LoadString(786);
    if (count <= 3) {
      std::vector<std::string> names;
      for (const CCategory& category : scopeCategories_) names.push_back(category.GetName());
      categories += ": " + List(names, Joiner(matchAll ? 1320 : 1321));
    }
    categories += "]";
  }

  std::string text = flags;
  // A joiner is added only between two parts that both have text, so a missing part leaves no
  // stray joiner. Flags and ratings are joined first, then the categories with a different word.
  if (!text.empty() && !ratings.empty()) text += Joiner(1320);
  text += ratings;
  if (!text.empty() && !categories.empty()) text += Joiner(1322);
  return text + categories;
}

std::string CViewFilter::GetDateRangesText() const {
  const std::size_t count = scopeDateRanges_.size();
  if (count == 0) return {};
  std::string text =
      "[" + std::to_string(count) + " " + resources::LoadString(count > 1 ? 813 : 787);
  if (count <= 3) {
    // Without a browser or its options this stays false, and the locale decides in RangeText.
    bool use24HourClock = false;
    if (browser_ && browser_->GetOptions())
      use24HourClock = browser_->GetOptions()->GetCalendarViewOptions().Access()->use24HourClock;
    std::vector<std::string> ranges;
    for (const catalog::CCalendarDateRange& range : scopeDateRanges_)
      ranges.push_back(RangeText(range, use24HourClock));
    text += ": " + List(ranges, Joiner(1321));
  }
  return text + "]";
}

int CViewFilter::GetEmptyListTextId() const {
  const unsigned mode = GetMode();
  // A running browse wins over the mode, since the list may be empty only because items are still
  // arriving.
  if (IsBrowseRunning()) return 1373;
  // Tested before the single modes because a selective mode can carry their bits too, as
  // GetScopeText shows, and would otherwise get the text of one of them.
  if (mode & kModeSelective) return 1332;
  if (mode & kModeSearch) return 1336;
  if (mode & kModeCategories) return 1330;
  if (mode & kModeCalendar) return 1331;
  if (mode & kModeFolders) return 1329;
  return 1319;
}
