/*
 * Holds one search criterion per metadata field and writes it as a phrase of the catalog query.
 * Make picks the class by the field's type, and that class fixes which operators SetOperator
 * accepts. Typed numbers pass through ReadNumber and SetBound, which refuse bad input and keep the
 * old bound; NormalizeRange puts in order bounds that got out of order some other way. AddToQuery
 * then writes the field id, the operator and the values as text or dates, and returns how many
 * phrases it wrote.
 */
#include "panes/search/search_property.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/util/format_helpers.h"
#include "model/metadata_field.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

using catalog::CDBQueryPhraseRec;
using catalog::DBDateTime;

constexpr int kIs = catalog::kPhraseIs;
constexpr int kIsNot = catalog::kPhraseIsNot;
constexpr int kLess = catalog::kPhraseLess;
constexpr int kLessEqual = catalog::kPhraseLessEqual;
constexpr int kGreater = catalog::kPhraseGreater;
constexpr int kGreaterEqual = catalog::kPhraseGreaterEqual;
constexpr int kBetween = catalog::kPhraseBetween;
constexpr int kAnyOf = catalog::kPhraseAnyOf;
constexpr int kIncludes = catalog::kPhraseIncludes;
constexpr int kContains = catalog::kPhraseContains;
constexpr int kStartsWith = catalog::kPhraseStartsWith;

// The first entry becomes the operator of a new criterion, so a list of operators must not be
// empty.
const std::vector<int> kNumberOperators = {kIs,      kIsNot,        kLess,   kLessEqual,
                                           kGreater, kGreaterEqual, kBetween};

std::string Decimal(long long value) {
  return std::to_string(value);
}

// "%lf" in the C locale's form whatever the process locale: the catalog reads it back.
std::string FixedSix(double value) {
  // The longest finite double needs 309 digits, a sign, a point and 6 decimals, 317 characters in
  // all, so the buffer holds it. 2.5 becomes "2.500000".
  char buf[512];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
}

void Inform(UINT stringId) {
  // The criteria have no window of their own to own the box.
  ui::MessageBox(nullptr, stringId, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
}

// The text's number after the checks every typed value passes; false (after string 1371)
// when it is no number. An empty text is 0.
bool ReadNumber(const std::string& text, double& out) {
  if (!foundation::ValidateNumberText(nullptr, {}, text)) {
    Inform(kNotANumberString);
    return false;
  }
  out = 0;
  if (text.empty()) return true;
  // from_chars does not accept a leading plus sign, so it is taken off.
  std::string digits = text.front() == '+' ? text.substr(1) : text;
  // A sign on its own counts as 0, like an empty text.
  if (digits.empty() || digits == "-") return true;
  // "5." and ".5" are numbers to the check; from_chars wants a digit on each side.
  if (digits.back() == '.') digits += '0';
  const std::size_t dot = digits.find('.');
  // ".5" becomes "0.5", and in "-.5" the zero goes in after the sign, giving "-0.5". A lone "."
  // has become ".0" above and ends as "0.0".
  if (dot == 0 || (dot == 1 && digits[0] == '-')) digits.insert(dot, "0");
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  // The whole text must be used up, not just its start, and a value too large for a double is
  // refused as well.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(out)) {
    Inform(kNotANumberString);
    return false;
  }
  if (out == 0) out = 0;  // -0 is stored as 0
  return true;
}

DBDateTime ToCatalog(const SYSTEMTIME& time) {
  // The bound's calendar fields as they stand, to the second; no time-zone conversion.
  SYSTEMTIME t = time;
  t.wMilliseconds = 0;
  DBDateTime value;
  value.FromSystemTime(t);
  return value;
}

bool IsValidDate(const SYSTEMTIME& time) {
  // A year of 0 marks a date that is not set.
  return time.wYear != 0 && foundation::IsValidSystemDate(time);
}

std::uint64_t Order(const SYSTEMTIME& t) {
  // Each factor is larger than the greatest value of the part added after it (13 for months, 32
  // for days), so comparing two results compares the dates. 31 January 2024 gives (2024 * 13 + 1)
  // * 32 + 31 = 842047 before the time is added, and 1 February gives 842049. Milliseconds do not
  // count. The seconds push the result past 32 bits, hence the 64-bit type.
  return ((((std::uint64_t(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 +
          t.wMinute) *
             60 +
         t.wSecond;
}

// A value typed into the lower or the upper box; between two bounds, one may not pass the
// other.
template <class T>
bool SetBound(int op, T value, bool upper, T& low, T& high) {
  // With bounds 2 and 5, an upper value of 1 is refused and 5 stays; equal bounds are allowed.
  if (op == kBetween) {
    if (!upper && value > high) return false;
    if (upper && value < low) return false;
    (upper ? high : low) = value;
  } else {
    // Outside Between there is one value, kept in `low` whichever box it came from; `high` stays
    // as it was.
    low = value;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the family

CSearchProperty::CSearchProperty(DataManager* hub, int group, MetadataField* field, int kind,
                                 std::vector<int> operators)
    : operators_(std::move(operators)),
      operator_(operators_.front()),
      kind_(kind),
      hub_(hub),
      group_(group),
      field_(field) {}

std::unique_ptr<CSearchProperty> CSearchProperty::Make(DataManager* hub, int group,
                                                       MetadataField* field) {
  // The result is null for a missing field and for a type that has no criterion, so callers have
  // to check it.
  if (!field) return nullptr;
  std::unique_ptr<CSearchProperty> made;
  switch (field->type) {
    case kMetaInt:
      made = std::make_unique<CIntSearchProperty>(hub, group, field);
      break;
    case kMetaReal:
      made = std::make_unique<CDoubleSearchProperty>(hub, group, field);
      break;
    case kMetaBool:
      made = std::make_unique<CBooleanSearchProperty>(hub, group, field);
      break;
    case kMetaDateTime:
      made = std::make_unique<CDateSearchProperty>(hub, group, field);
      break;
    case kMetaText:
    case kMetaLongText:
      made = std::make_unique<CStringSearchProperty>(hub, group, field);
      break;
    case kMetaCachedList:
    case kMetaList:
      // The last argument tells a field with several values from one with a single value, which
      // decides the operators on offer.
      made = std::make_unique<CListSearchProperty>(hub, group, field, field->type == kMetaList);
      break;
    case kMetaRational:
      made = std::make_unique<CRationalSearchProperty>(hub, group, field);
      break;
    default:
      return nullptr;
  }
  made->NormalizeRange();
  return made;
}

std::string CSearchProperty::GetOperatorText() const {
  return GetOperatorText(operator_);
}

std::string CSearchProperty::GetOperatorText(int op) const {
  // Both operators of a yes/no criterion read as "is": the operator holds the answer itself, not a
  // way of comparing.
  if (kind_ == kCriterionBool) return resources::LoadString(kFirstOperatorString + kIs);
  if (kind_ == kCriterionDate && op == kLessEqual) return resources::LoadString(kBeforeString);
  if (kind_ == kCriterionDate && op == kGreaterEqual) return resources::LoadString(kAfterString);
  // The strings are numbered in the order of the operators, so the operator's number is the
  // offset; a new operator needs its string at the matching place.
  return resources::LoadString(kFirstOperatorString + UINT(op));
}

bool CSearchProperty::SetOperator(int op) {
  // An operator that the class does not offer is refused and the current one stays. The bounds are
  // not touched here; putting them in order is the job of NormalizeRange.
  if (std::find(operators_.begin(), operators_.end(), op) == operators_.end()) return false;
  operator_ = op;
  return true;
}

std::int64_t CSearchProperty::GetFieldId() const {
  return field_ ? field_->fieldSetFieldId : 0;
}

bool CSearchProperty::IsRating() const {
  // Group and code must both match; the code alone does not make a field the rating.
  return group_ == kRatingGroup && field_ && field_->code == kRatingField;
}

std::string CSearchProperty::FieldText() const {
  // The whole id: a catalog id past 32 bits still names its own field.
  return Decimal(GetFieldId());
}

// ---------------------------------------------------------------- integers

CIntSearchProperty::CIntSearchProperty(DataManager* hub, int group, MetadataField* field)
    : CSearchProperty(hub, group, field, kCriterionInt, kNumberOperators) {}

int CIntSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  const std::string field = FieldText();
  // Less than and at most on the rating never ask for unrated items, except less than 1,
  // which asks for them alone.
  if (IsRating() && (operator_ == kLess || operator_ == kLessEqual) && lower_ > 0) {
    // A bound of 0 or below skips this branch and is sent as it stands.
    if (lower_ == 1) {
      // Less than 1 becomes "is 0", the unrated items; at most 1 becomes "is 1".
      phrase->Set(field, kIs, Decimal(operator_ == kLessEqual ? 1 : 0), {}, {});
    } else {
      // Less than 3 becomes between 1 and 2, and at most 3 becomes between 1 and 3.
      phrase->Set(field, kBetween, Decimal(1), {}, {});
      phrase->AddValue(Decimal(operator_ == kLess ? lower_ - 1LL : lower_));
    }
    return 1;
  }
  phrase->Set(field, operator_, Decimal(lower_), {}, {});
  if (operator_ == kBetween) phrase->AddValue(Decimal(upper_));
  return 1;
}

void CIntSearchProperty::NormalizeRange() {
  // The lower bound wins: between 5 and 3 becomes between 5 and 5.
  if (operator_ == kBetween && upper_ < lower_) upper_ = lower_;
}

bool CIntSearchProperty::SetValue(const std::string& text, bool upper) {
  double number = 0;
  if (!ReadNumber(text, number)) return false;
  // The leading integer; a decimal part is dropped.
  const double whole = std::trunc(number);
  // The range is tested while the value is still a double, because converting one that does not
  // fit an int32 is undefined.
  if (whole < -2147483648.0 || whole > 2147483647.0) {
    Inform(kNotANumberString);
    return false;
  }
  const auto value = std::int32_t(whole);
  // The test sees the truncated number, so 5.9 passes as 5 and -0.5 as 0, while 6 is refused.
  if (IsRating() && (value < 0 || value > 5)) {
    Inform(kInvalidRatingString);
    return false;
  }
  // A bound that would pass the other one returns false without a message box, unlike the failures
  // above.
  return SetBound(operator_, value, upper, lower_, upper_);
}

// ---------------------------------------------------------------- floating point

CDoubleSearchProperty::CDoubleSearchProperty(DataManager* hub, int group, MetadataField* field)
    : CSearchProperty(hub, group, field, kCriterionDouble, kNumberOperators) {}

int CDoubleSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  // The value goes out with six decimals: 1.23456789 is searched as 1.234568.
  phrase->Set(FieldText(), operator_, FixedSix(lower_), {}, {});
  if (operator_ == kBetween) phrase->AddValue(FixedSix(upper_));
  return 1;
}

void CDoubleSearchProperty::NormalizeRange() {
  // As with integers, an upper bound below the lower one is raised to it.
  if (operator_ == kBetween && upper_ < lower_) upper_ = lower_;
}

bool CDoubleSearchProperty::SetValue(const std::string& text, bool upper) {
  double value = 0;
  if (!ReadNumber(text, value)) return false;
  return SetBound(operator_, value, upper, lower_, upper_);
}

std::string CDoubleSearchProperty::FormatValue(double value) {
  // Whole numbers drop their decimals, so 3.0 reads "3" and 2.5 reads "2.500000". The limit of
  // 1e15 keeps the cast well inside the range of long long.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return Decimal(static_cast<long long>(value));
  return FixedSix(value);
}

// ---------------------------------------------------------------- yes/no

CBooleanSearchProperty::CBooleanSearchProperty(DataManager* hub, int group, MetadataField* field)
    : CSearchProperty(hub, group, field, kCriterionBool, {kIs, kIsNot}) {}

int CBooleanSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  // The operator alone says yes (1) or no (2).
  phrase->Set(FieldText(), operator_, {}, {}, {});
  return 1;
}

// ---------------------------------------------------------------- dates

CDateSearchProperty::CDateSearchProperty(DataManager* hub, int group, MetadataField* field)
    : CSearchProperty(hub, group, field, kCriterionDate, {kLessEqual, kGreaterEqual, kBetween}) {
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  // A new criterion covers today in local time, from 00:00:00 to 23:59:59. The upper bound is
  // copied after the time was cleared, so its milliseconds are 0 too.
  lower = now;
  lower.wHour = lower.wMinute = lower.wSecond = lower.wMilliseconds = 0;
  upper = lower;
  upper.wHour = 23;
  upper.wMinute = upper.wSecond = 59;
}

int CDateSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  // At most reads the upper date and at least the lower one, so the bound not in use has no
  // effect. With the starting time of 23:59:59, at most 31 January takes in that whole day.
  const DBDateTime from = ToCatalog(lower), to = ToCatalog(upper);
  if (operator_ == kLessEqual)
    phrase->Set(FieldText(), operator_, {}, to, {});
  else if (operator_ == kGreaterEqual)
    phrase->Set(FieldText(), operator_, {}, from, {});
  else
    phrase->Set(FieldText(), operator_, {}, from, to);
  return 1;
}

void CDateSearchProperty::NormalizeRange() {
  // Dates that are not set or not valid are left alone, since their order would mean nothing.
  if (operator_ == kBetween && IsValidDate(lower) && IsValidDate(upper) &&
      Order(lower) > Order(upper))
    upper = lower;
}

std::string CDateSearchProperty::FormatValue(const SYSTEMTIME& t) {
  char buf[64];
  // The month comes first: 9 March 2024 at 8:05 gives "03/09/2024 08:05:00".
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", int(t.wMonth), int(t.wDay),
                int(t.wYear), int(t.wHour), int(t.wMinute), int(t.wSecond));
  return buf;
}

// ---------------------------------------------------------------- texts

CStringSearchProperty::CStringSearchProperty(DataManager* hub, int group, MetadataField* field)
    : CSearchProperty(hub, group, field, kCriterionText,
                      {kIs, kIsNot, kAnyOf, kContains, kStartsWith}) {}

int CStringSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  if (operator_ != kAnyOf) {
    // As typed: the catalog quotes what it puts into its filters.
    phrase->Set(FieldText(), operator_, text, {}, {});
    return 1;
  }
  // Each item becomes a value of the one phrase. A text with no items still gives a phrase, with
  // no values, and counts as 1.
  phrase->Set(FieldText(), operator_, {}, {}, {});
  for (const std::string& item : SplitAnyOf(text)) phrase->AddValue(item);
  return 1;
}

// Splits at blanks, tabs, semicolons and commas, except inside quotes: a, "b c";d gives the three
// items a, b c and d.
std::vector<std::string> CStringSearchProperty::SplitAnyOf(const std::string& text) {
  const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ';' || c == ','; };
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && separator(text[i])) ++i;
    // Separators at the end of the text do not produce an empty item.
    if (i >= text.size()) break;
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      // A quote that is never closed is treated as an ordinary character: "ab cd without its
      // closing quote gives "ab, quote included, and cd.
      if (close != std::string::npos) {
        // An empty pair of quotes asks for nothing.
        if (close > i + 1) items.push_back(text.substr(i + 1, close - i - 1));
        // The next item may follow the closing quote directly, so "a"b gives a and b.
        i = close + 1;
        continue;
      }
    }
    // Only a quote at the start of an item opens a quoted one. Inside a word it is kept as a
    // character, and a blank after it still ends the item.
    std::size_t end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    items.push_back(text.substr(i, end - i));
    i = end;
  }
  return items;
}

// ---------------------------------------------------------------- lookup lists

CListSearchProperty::CListSearchProperty(DataManager* hub, int group, MetadataField* field,
                                         bool multiValued)
    : CSearchProperty(
          hub, group, field, multiValued ? kCriterionMultiList : kCriterionList,
          multiValued ? std::vector<int>{kAnyOf, kIncludes} : std::vector<int>{kAnyOf}) {}

int CListSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  phrase->Set(FieldText(), operator_, {}, {}, {});
  // The ids go out as decimal text, one value each; an empty selection leaves the phrase without
  // values.
  for (const std::int64_t id : ids) phrase->AddValue(Decimal(id));
  return 1;
}

std::int64_t CListSearchProperty::GetLookupListId() const {
  return field_ ? field_->lookupListId : 0;
}

// ---------------------------------------------------------------- ratios

CRationalSearchProperty::CRationalSearchProperty(DataManager* hub, int group, MetadataField* field)
    : CSearchProperty(hub, group, field, kCriterionRatio, kNumberOperators) {}

bool CRationalSearchProperty::CanSearch() const {
  // A denominator of 0 means the bound is not filled in. The upper bound matters for Between
  // alone.
  return lower_.denominator != 0 && (operator_ != kBetween || upper_.denominator != 0);
}

int CRationalSearchProperty::AddToQuery(CDBQueryPhraseRec* phrase) {
  // Nothing is written to the phrase in this case, and the 0 tells the caller so.
  if (!CanSearch()) return 0;
  // The numerator is made a double before the division, so 1/125 gives "0.008000" and not an
  // integer 0.
  const auto value = [](const Ratio& r) { return FixedSix(double(r.numerator) / r.denominator); };
  phrase->Set(FieldText(), operator_, value(lower_), {}, {});
  if (operator_ == kBetween) phrase->AddValue(value(upper_));
  return 1;
}

void CRationalSearchProperty::NormalizeRange() {
  if (operator_ != kBetween || lower_.denominator == 0 || upper_.denominator == 0) return;
  // The ratios are compared by value, not by their parts: from 1/30 to 1/60 is out of order, and
  // the upper bound becomes 1/30.
  if (double(upper_.numerator) / upper_.denominator < double(lower_.numerator) / lower_.denominator)
    upper_ = lower_;
}

CRationalSearchProperty::Ratio CRationalSearchProperty::GetBound(bool upper) const {
  const Ratio& r = upper ? upper_ : lower_;
  // A bound that is not filled in comes back as a default Ratio, whatever numerator it holds.
  return r.denominator == 0 ? Ratio{} : r;
}

void CRationalSearchProperty::SetBound(std::int32_t numerator, std::int32_t denominator,
                                       bool upper) {
  // A zero denominator is ignored and the old bound stays. The two bounds are not compared here;
  // NormalizeRange does that.
  if (denominator == 0) return;
  (upper ? upper_ : lower_) = Ratio{numerator, denominator};
}
