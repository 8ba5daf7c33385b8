/*
 * Turns search criteria into the filter text, lookup pairs and index ranges used to search the
 * asset table. Init comes first: it copies the criteria, chooses where results go, fetches the
 * tables and compiles the name masks; InitStringORSearch then adds the words and relies on the
 * flags Init stored. Phrases are resolved to columns and built into conditions joined by .AND.,
 * while the date ranges become one named calculation that the filter calls. Building a phrase also
 * records which related tables it depends on, and the destructor resets the calculations that were
 * added.
 */
#include "catalog/services/search.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "catalog/services/field_set_interface.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_caches.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/temp_tables.h"
#include "foundation/util/wildcard.h"
#include "platform/text_case.h"
#include "xbase/context.h"
#include "xbase/index.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {

namespace {

// Bits gathered in relationNeeds_ while phrases are resolved. They are only ever added here, so
// two phrases with different needs leave both bits set.
constexpr std::uint32_t kNeedFileType = 0x01;
constexpr std::uint32_t kNeedLookupValue = 0x02;
constexpr std::uint32_t kNeedAssetType = 0x04;

constexpr std::int64_t kFolderEntryFileType = 1;

}  // namespace

// A name from a catalog row is pasted into filters: a crafted one must not carry syntax.
bool CDBSearch::IsPlainName(const std::string& s) {
  // A digit is allowed anywhere but first, so FILE_TP_ID passes, while 1X, A->B and a name with a
  // blank are refused.
  if (s.empty() || s.size() > 64) return false;
  const auto alpha = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!alpha(s[0])) return false;
  for (char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

namespace {

// Gives at least one value: empty text yields one empty string, and two separators in a row yield
// an empty value between them. Callers must therefore check for empty values, but can rely on
// having a first one.
std::vector<std::string> SplitValues(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(CDBQueryPhraseRec::kValueSeparator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// A decimal 64-bit number written whole, or false.
bool ParseId(const std::string& text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  // The whole text must be used up: "12a" reads as 12 but stops before the end, so it fails, as do
  // an empty text and an overflowing number. After "12a" the output already holds 12, so it must
  // not be read when the answer is false.
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// The outer brackets make the list one operand, so a group joined by .OR. can stand beside other
// conditions joined by .AND. without changing their meaning. No terms would give "()", so callers
// pass at least one.
std::string Join(const std::vector<std::string>& terms, const char* connective) {
  std::string out = "(";
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (i) out += connective;
    out += terms[i];
  }
  return out + ")";
}

// Arguments are pasted in order and not scanned again, so a "%s" inside a user's value stays plain
// text. Surplus arguments are dropped, which lets the memo forms with three places share a call
// that passes four.
std::string Format(const char* pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (const char* p = pattern; *p; ++p) {
    if (*p == '%' && p[1] == 's' && arg != args.end()) {
      out += *arg++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Each mask folded; one without a star matches anywhere in a name.
std::vector<foundation::WildcardPattern> CompileMasks(const std::vector<std::string>& masks) {
  std::vector<foundation::WildcardPattern> out;
  out.reserve(masks.size());
  for (const std::string& mask : masks) {
    const std::string m = platform::FoldCase(mask);
    // A mask "holiday" becomes "*HOLIDAY*", while "*.jpg" becomes "*.JPG" and stays tied to the
    // end of the name.
    out.emplace_back(m.find('*') == std::string::npos ? "*" + m + "*" : m);
  }
  return out;
}

// Without its trailing blanks, 32 bytes at a time: a name column is mostly blanks. The
// bytes are compared as words in place, without a call per block.
std::string_view TrimBlanks(std::string_view s) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  // The result is zero exactly when the eight bytes are all blanks. The copy through memcpy allows
  // any alignment.
  const auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + at, 8);
    return w ^ kBlanks;
  };
  // A three-letter name in a 43-byte column goes from 43 to 11 in the 32-byte step, then to 3 in
  // the 8-byte step, where the last loop finds a letter and stops.
  std::size_t n = s.size();
  while (n >= 32 && (word(n - 32) | word(n - 24) | word(n - 16) | word(n - 8)) == 0) n -= 32;
  while (n >= 8 && word(n - 8) == 0) n -= 8;
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Eight ASCII bytes with 'a' to 'z' made upper case; false (nothing written) when one of
// them is not ASCII. A byte below 0x80 plus 0x1f (or 0x05) carries into its own top bit
// only, from 'a' (or past 'z') on.
bool FoldAsciiWord(const char* in, char* out) {
  constexpr std::uint64_t kTop = 0x8080808080808080ull;
  std::uint64_t w = 0;
  std::memcpy(&w, in, 8);
  if (w & kTop) return false;
  const std::uint64_t fromA = w + 0x1f1f1f1f1f1f1f1full, pastZ = w + 0x0505050505050505ull;
  // Shifting the marker 0x80 right by two gives 0x20, the bit that separates the two cases. For
  // 'a', 0x61 + 0x1f = 0x80 sets the marker and 0x61 + 0x05 = 0x66 does not cancel it, so 0x61
  // becomes 0x41. For '{', 0x7b + 0x05 = 0x80 cancels it and the byte stays.
  w ^= ((fromA & ~pastZ) & kTop) >> 2;
  std::memcpy(out, &w, 8);
  return true;
}

// The name folded as FoldCase folds it, without its trailing blanks, into `out`: a plain
// ASCII name (nearly every one) eight bytes at a time; the first other byte hands the name
// to FoldCase.
void FoldName(std::string_view name, std::string& out) {
  name = TrimBlanks(name);
  out.resize(name.size());
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8)
    if (!FoldAsciiWord(name.data() + i, out.data() + i)) break;
  // Finishes the last bytes of a short block, or starts again at the block that was refused, where
  // it meets the non-ASCII byte within eight steps.
  for (; i < name.size(); ++i) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // The whole name is folded afresh, replacing the part already written, because a character
      // may span several bytes or change its length. Blanks are trimmed again on the folded text.
      out = platform::FoldCase(name);
      while (!out.empty() && out.back() == ' ') out.pop_back();
      return;
    }
    out[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
  }
}

// One matching mask is enough, and no masks at all let every name through. The scratch string
// belongs to the caller so that its memory can be reused from name to name.
bool NameMatches(const std::vector<foundation::WildcardPattern>& patterns, std::string_view name,
                 std::string& scratch) {
  if (patterns.empty()) return true;
  // A mask such as "*.jpg" is decided by the name's last bytes where they are ASCII: the
  // whole name is folded only for the masks those bytes cannot decide.
  name = TrimBlanks(name);
  bool folded = false;
  for (const foundation::WildcardPattern& p : patterns) {
    // An empty optional means the end of the name could not decide; false means this mask
    // certainly misses, and the next one is tried.
    if (const std::optional<bool> atEnd = p.MatchesUpperCasedEnd(name)) {
      if (*atEnd) return true;
      continue;
    }
    // Done at most once per name, however many masks need the folded form.
    if (!folded) FoldName(name, scratch);
    folded = true;
    if (p.Matches(scratch)) return true;
  }
  return false;
}

// Frees a relation set before the calculations it compiled are dropped.
using RelationPtr = std::unique_ptr<xbase::Relation>;

}  // namespace

// Takes an untyped pointer, which must point to a CDBAssetRecList made with new; the cast is what
// lets its destructor run. Null does nothing.
void DeleteAssetRecList(void* batch) {
  delete static_cast<CDBAssetRecList*>(batch);
}

// A null asset table is accepted here and leaves the core null as well; Init then answers
// kDbInvalidArg.
CDBSearch::CDBSearch(CDBTableBase* assets)
    : assets_(assets), core_(assets ? assets->Core() : nullptr) {}

CDBSearch::~CDBSearch() {
  ReleaseCalculations();
}

// Acts only when this search registered a calculation, and clears the flag first, so a second call
// does nothing. The reset takes no name: it applies to the context's calculations as a whole, not
// to DateExpr alone.
void CDBSearch::ReleaseCalculations() {
  if (!calculationsAdded_) return;
  calculationsAdded_ = false;
  if (xbase::Context* ctx = assets_ ? assets_->GetCodeBase() : nullptr) ctx->ResetCalculations();
}

// ---------------------------------------------------------------- set-up

int CDBSearch::Init(const char* fileMasks, const std::int64_t* folderIds, int folderCount,
                    const std::int64_t* categoryIds, int categoryCount,
                    const CCalendarDateRange* ranges, int rangeCount, std::int64_t dateFieldId,
                    const CDBQueryPhraseRec* phrases, int phraseCount, std::uint16_t searchFlags,
                    CDBAssetRecList* results, QueryResultQueue* queue) {
  if (core_) core_->LogTime("CDBSearch::Init", "Search Init Start");
  // The criteria are copied, so the caller's arrays need not outlive the call. They are appended
  // to what the object holds, so one object serves one Init.
  if (folderIds) folderIds_.AddArray(folderIds, folderCount);
  if (categoryIds) categoryIds_.AddArray(categoryIds, categoryCount);
  for (int i = 0; ranges && i < rangeCount; ++i) ranges_.push_back(ranges[i]);
  for (int i = 0; phrases && i < phraseCount; ++i) phrases_.push_back(phrases[i]);
  dateFieldId_ = dateFieldId;
  flags_ = searchFlags;
  // Listed categories win over the flag: asking for uncategorized assets counts only when no
  // category is given.
  uncategorizedOnly_ = categoryIds_.GetCount() == 0 && (flags_ & kSearchUncategorized);
  // A search without a single criterion is refused. An empty mask string is not null and does
  // count as one: it compiles to no patterns, and those let every name pass.
  if (!fileMasks && folderIds_.GetCount() == 0 && categoryIds_.GetCount() == 0 && ranges_.empty() &&
      phrases_.empty() && !uncategorizedOnly_)
    return kDbInvalidArg;
  // With a queue the caller's list is ignored and the search fills a list of its own; without one,
  // results go straight into the caller's list.
  if (queue) {
    ownedResults_ = std::make_unique<CDBAssetRecList>();
    results_ = ownedResults_.get();
    queue_ = queue;
  } else {
    results_ = results;
  }
  // Without somewhere to put the results there is nothing to search for.
  if (!results_ || !assets_ || !core_) return kDbInvalidArg;
  catalog_ = core_->GetCatalog();
  int rc = kDbOk;
  if (catalog_) {
    folders_ = catalog_->GetTable(TableSlot::kFolder);
    categories_ = catalog_->GetTable(TableSlot::kCategory);
    joinCategory_ = catalog_->GetTable(TableSlot::kJoinCategoryAsset);
    lookupValues_ = catalog_->GetTable(TableSlot::kLookupValueItem);
    fileTypes_ = catalog_->GetTable(TableSlot::kFileType);
    joinAssetType_ = catalog_->GetTable(TableSlot::kJoinAssetTypeFileType);
  }
  // All seven tables must be open, even those this search may not touch. A failure does not return
  // at once, but it skips the block that sets initialised_, so the object stays unready.
  for (CDBTableBase* t :
       {folders_, categories_, joinCategory_, lookupValues_, fileTypes_, joinAssetType_, assets_})
    if (!t || !t->IsOpen()) rc = kDbNoTable;
  lookupUnion_ = std::make_unique<CDBFieldSetLookupTempTable>(core_);
  current_ = &stageOneSet_;
  if (rc == kDbOk) {
    hasFileMaskText_ = fileMasks != nullptr;
    fileMaskText_ = fileMasks ? fileMasks : "";
    fileMasks_ = SplitFileMasks(fileMaskText_);
    // The stored masks are folded here, so later comparisons need only fold the name.
    for (std::string& m : fileMasks_) m = platform::FoldCase(m);
    maskPatterns_ = CompileMasks(fileMasks_);
    initialised_ = true;
  }
  core_->LogTime("CDBSearch::Init", "Search Init End");
  return rc;
}

// Must follow Init, because the text search is switched on only if the stored flags contain
// kSearchText. Earlier words and fields are replaced, and a call without words succeeds but leaves
// the text search off.
int CDBSearch::InitStringORSearch(const std::string* words, int wordCount,
                                  const std::int64_t* fieldIds, int fieldCount,
                                  std::int64_t lookupFieldId) {
  if (core_) core_->LogTime("CDBSearch::InitStringORSearch", "Search SOS Init Start");
  words_.clear();
  for (int i = 0; words && i < wordCount; ++i) words_.push_back(words[i]);
  textFieldIds_.clear();
  for (int i = 0; fieldIds && i < fieldCount; ++i) textFieldIds_.push_back(fieldIds[i]);
  lookupFieldId_ = lookupFieldId;
  textSearch_ = words && wordCount > 0 && (flags_ & kSearchText);
  if (core_) core_->LogTime("CDBSearch::InitStringORSearch", "Search SOS Init End");
  return kDbOk;
}

// Replaces any earlier choice of fields; a null array leaves the list empty whatever the count.
int CDBSearch::SetResultFields(const std::int64_t* fieldIds, int count, std::uint32_t mask) {
  resultFieldIds_.clear();
  for (int i = 0; fieldIds && i < count; ++i) resultFieldIds_.push_back(fieldIds[i]);
  resultMask_ = mask;
  return kDbOk;
}

int CDBSearch::SetAssetFilter(const CDBIDVector& assetIds) {
  // The first filter stays: a later call changes nothing and still answers kDbOk, as does a call
  // without a core. An empty ID list still creates a filter, which differs from having none.
  if (assetFilter_ || !core_) return kDbOk;
  assetFilter_ = std::make_unique<IdSet>();
  assetFilter_->Open();
  assetFilter_->ids = assetIds.Ids();
  assetFilter_->Seal();
  return kDbOk;
}

// ---------------------------------------------------------------- masks and words

std::vector<std::string> CDBSearch::SplitFileMasks(const std::string& text) {
  // Masks are split at blanks and semicolons, and quotes keep blanks inside a mask: *.jpg;"my
  // photo" b gives *.jpg, my photo and b.
  std::vector<std::string> out;
  const auto separator = [](char c) { return c == ' ' || c == ';'; };
  std::size_t i = 0;
  while (i < text.size()) {
    bool quoted = false;
    while (i < text.size() && (separator(text[i]) || text[i] == '"')) {
      // Remembers only the last character skipped, so a quote counts as opening only when it
      // stands directly before the mask.
      quoted = text[i] == '"';
      ++i;
    }
    if (i >= text.size()) break;
    std::size_t end = std::string::npos;
    if (quoted) {
      const std::size_t close = text.find('"', i);
      // With no closing quote the text falls through to the plain case and ends at the next
      // separator.
      if (close != std::string::npos && close > i) {
        out.push_back(text.substr(i, close - i));
        i = close + 1;
        continue;
      }
    }
    end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    out.push_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// Compiles the masks on every call, so it suits single questions; NamePasses uses the patterns
// Init compiled once.
bool CDBSearch::MatchFileMasks(const std::vector<std::string>& masks, const std::string& name) {
  std::string scratch;
  return NameMatches(CompileMasks(masks), name, scratch);
}

// Shares foldedName_ with NameBeginsWith as working space, so two threads must not ask the same
// search object at once.
bool CDBSearch::NamePasses(std::string_view name) {
  return NameMatches(maskPatterns_, name, foldedName_);
}

// The prefix must already be folded, since only the name is converted: "IMG_" finds "img_0042",
// but "img_" does not. An empty prefix fits every name.
bool CDBSearch::NameBeginsWith(std::string_view name, std::string_view prefix) {
  // Only the name's first bytes decide while they are ASCII, each folded on its own; a
  // blank past the name is never part of a prefix.
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A character outside ASCII cannot be folded byte by byte, so the whole name is folded and
      // compared again from its start.
      FoldName(name, foldedName_);
      return foldedName_.starts_with(prefix);
    }
    if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != prefix[i]) return false;
  }
  return true;
}

// Compares whole words without regard to case: "cat" is found in "a Cat sat" but not in
// "category". Only blanks and tabs divide words, so "cat," does not match either, and a search
// word containing a blank finds nothing.
bool CDBSearch::ContainsWord(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  const std::string w = platform::FoldCase(word);
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > i && platform::FoldCase(std::string_view(text).substr(i, end - i)) == w) return true;
    i = end;
  }
  return false;
}

// ---------------------------------------------------------------- expressions

namespace {

std::string DateTimeCall(const SYSTEMTIME& t) {
  // Seven 16-bit numbers of at most five digits need 58 characters with the surrounding text, so
  // the buffer cannot overflow.
  char buf[96];
  std::snprintf(buf, sizeof buf, "DATETIME( %d, %d, %d, %d, %d, %d, %d)", int(t.wYear),
                int(t.wMonth), int(t.wDay), int(t.wHour), int(t.wMinute), int(t.wSecond),
                int(t.wMilliseconds));
  return buf;
}

// The calls that make a range's low and high ends ("" for an open end). A range open at its
// start still leaves out the empty date-time: its low end is the first day of year 1000.
void DateRangeEnds(const DBDateTime& start, const DBDateTime& end, std::string& low,
                   std::string& high) {
  // Year 0 marks an empty date and therefore an open end. When both ends are open, both calls stay
  // empty.
  const SYSTEMTIME s = start.ToSystemTime(), e = end.ToSystemTime();
  low.clear();
  high.clear();
  if (s.wYear != 0) {
    low = DateTimeCall(s);
  } else if (e.wYear != 0) {
    SYSTEMTIME first = s;
    first.wYear = 1000;
    first.wMonth = 1;
    first.wDay = 1;
    low = DateTimeCall(first);
  }
  if (e.wYear != 0) high = DateTimeCall(e);
}

}  // namespace

std::string CDBSearch::BuildDateTimeRangeExpr(const std::string& column, const DBDateTime& start,
                                              const DBDateTime& end) {
  // Two open ends give an empty string, which callers treat as no condition. A start alone gives
  // one comparison with >=; an end alone also gets the artificial low end, compared with > so that
  // an empty date fails; two ends give a range that includes both.
  std::string low, high;
  DateRangeEnds(start, end, low, high);
  if (high.empty()) return low.empty() ? std::string() : column + " >= " + low;
  // The brackets hold the two comparisons together when several ranges are joined by .OR. later.
  if (start.ToSystemTime().wYear != 0)
    return "(" + column + " >= " + low + " .AND. " + column + " <= " + high + ")";
  return "(" + column + " > " + low + " .AND. " + column + " <= " + high + ")";
}

// Prepares an index walk over the date ranges as a help to the filter, not a replacement. Leaving
// without a plan is no error: both members stay empty and DateExpr still tests the dates.
void CDBSearch::PlanDateWalk(const CDBFieldSetFieldRec& rec) {
  dateRanges_.clear();
  dateTag_.clear();
  xbase::Table* t = assets_->GetDataHandle();
  // A field kept in a side table has no usable tag on the asset table, so it gets no walk.
  xbase::Tag* tag = t && rec.sideTableId == 0 ? t->GetTag(rec.columnName) : nullptr;
  if (!tag) return;
  // Only a tag that holds every asset by the column's own value: a unique one leaves
  // assets of a shared date out, a filtered one others.
  const xbase::TagInfo& info = tag->Info();
  if (info.unique || info.descending || !info.filter.empty() ||
      !platform::EqualsNoCase(info.expression, rec.columnName) ||
      tag->KeyType() != xbase::ValueType::kDateTime)
    return;
  // Each end is the value the filter's own call gives, so the walk and the filter agree
  // on every clamped or odd part of a date.
  const auto value = [&](const std::string& call, std::optional<xbase::Value>& out) {
    // An empty call is an open end: the bound stays unset and this counts as success.
    if (call.empty()) return true;
    const auto e = xbase::Expr::Compile(*t, call);
    if (!e || e->Type() != xbase::ValueType::kDateTime) return false;
    out = e->Evaluate();
    return true;
  };
  std::vector<xbase::Relation::KeyRange> walk;
  for (const CCalendarDateRange& r : ranges_) {
    std::string low, high;
    DateRangeEnds(r.start, r.end, low, high);
    if (low.empty() && high.empty()) continue;
    xbase::Relation::KeyRange range;
    // One bound that cannot be evaluated drops the whole plan, because walking only the other
    // ranges would miss the assets of this one.
    if (!value(low, range.low) || !value(high, range.high)) return;
    walk.push_back(std::move(range));
  }
  // The members are set only after every range has succeeded, so an early return cannot leave half
  // a plan.
  dateRanges_ = std::move(walk);
  dateTag_ = tag->Name();
}

// A phrase names its field either by a non-zero decimal ID or by one of the built-in names. "0" is
// not taken as an ID and, matching no built-in name, ends as kDbInvalidArg.
int CDBSearch::ResolvePhraseField(const std::string& name, PhraseField& field) {
  field = PhraseField{};
  std::int64_t id = 0;
  if (ParseId(name, id) && id != 0) {
    CDBFieldSetFieldRec rec;
    auto* fieldSets = core_->GetFieldSetInterface();
    if (!fieldSets) return kDbNoTable;
    if (const int rc = fieldSets->GetFieldSetFieldInfo(id, &rec); rc != kDbOk) return rc;
    field.id = rec.id;
    field.kind = rec.dataType;
    field.width = 2 * rec.size;  // text columns are made twice the field's size
    field.column = rec.columnName;
    // The column name goes into the filter text, so it must be plain. An ID-list field is exempt
    // because its phrase is matched through pairs of IDs and writes no column.
    if (field.kind != kFieldIDList && !IsPlainName(field.column)) return kDbInvalidArg;
    if (rec.sideTableId != 0 && field.kind != kFieldIDList) {
      auto* assets = static_cast<CDBAssetTable*>(assets_);
      CDBFieldSetSideTable* side = assets->SideTable(rec.sideTableId);
      xbase::Table* handle = side ? side->GetDataHandle() : nullptr;
      if (!handle) return kDbNoTable;
      if (!IsPlainName(handle->Alias())) return kDbInvalidArg;
      // Noted by table ID, so several phrases on one side table leave a single entry. The alias
      // prefix then directs the column to that table inside the filter.
      sideTables_[rec.sideTableId] = side;
      field.prefix = handle->Alias() + "->";
    }
    return kDbOk;
  }
  struct BuiltIn {
    const char* name;
    const char* column;
    int kind;
    std::uint32_t needs;
  };
  static const BuiltIn kBuiltIns[] = {
      {"CRC", "CRC", kFieldInt, 0},
      {"NAME", "NAME", kFieldString, 0},
      {"FolderID", "FOLDER_ID", kFieldInt64, 0},
      {"AssetID", "ASSET_ID", kFieldInt64, 0},
      {"FileTypeID", "FILE_TP_ID", kFieldInt64, kNeedFileType},
      {"SortOrder", "SORT_ORDER", kFieldInt, 0},
      {"AssetTypeID", "ASST_TP_ID", kFieldInt64, kNeedFileType | kNeedAssetType},
  };
  for (const BuiltIn& b : kBuiltIns) {
    // Built-in names are compared without regard to case, unlike the numeric form, which must be
    // digits with at most a minus sign.
    if (!platform::EqualsNoCase(name, b.name)) continue;
    field.column = b.column;
    field.kind = b.kind;
    relationNeeds_ |= b.needs;
    if (b.kind == kFieldString) {
      xbase::Table* t = assets_->GetDataHandle();
      xbase::Field* f = t ? t->GetField(b.column) : nullptr;
      field.width = f ? f->Length() : 2 * CDBAssetTable::kNameWidth;
    }
    if (b.needs & kNeedAssetType) {
      xbase::Table* t = joinAssetType_->GetDataHandle();
      if (!t || !IsPlainName(t->Alias())) return kDbInvalidArg;
      // This prefix is also the mark by which BuildPhraseTerm recognises an asset-type phrase and
      // sends it to BuildAssetTypeTerm.
      field.prefix = t->Alias() + "->";
    }
    return kDbOk;
  }
  return kDbInvalidArg;
}

// Success with an empty term is an ordinary result: an ID-list phrase stores pairs instead, and a
// date phrase may have only open ends. String phrases have their value changed to upper case in
// place, which is why the phrase is not const.
int CDBSearch::BuildPhraseTerm(CDBQueryPhraseRec& phrase, std::string& term) {
  term.clear();
  PhraseField f;
  if (const int rc = ResolvePhraseField(phrase.fieldName, f); rc != kDbOk) return rc;
  const std::string& P = f.prefix;
  const std::string& C = f.column;
  const int op = phrase.oper;
  // The asset type of an asset is any type its file type belongs to: the phrase becomes a
  // test of the file type against those that belong (or none that belongs) to the values.
  if (f.prefix.size() && joinAssetType_->GetDataHandle() &&
      f.prefix == joinAssetType_->GetDataHandle()->Alias() + "->")
    return BuildAssetTypeTerm(phrase, term);
  switch (f.kind) {
    case kFieldInt:
    case kFieldInt64:
    case kFieldDouble:
    case kFieldID:
    case kFieldRational: {
      std::vector<std::string> values;
      for (const std::string& v : SplitValues(phrase.value)) {
        // Numbers enter the filter unquoted, so every value must first become a valid literal; one
        // bad value fails the whole phrase.
        std::string lit = xbase::NumberLiteral(v);
        if (lit.empty()) return kDbBadOperator;
        values.push_back(std::move(lit));
      }
      std::vector<std::string> terms;
      switch (op) {
        // For CRC with the values 5 and 7 this gives ((CRC = 5).OR.(CRC = 7)).
        case kPhraseIs:
        case kPhraseAnyOf:
          for (const auto& v : values) terms.push_back(Format("(%s%s = %s)", {P, C, v}));
          term = Join(terms, ".OR.");
          return kDbOk;
        // The terms need .AND. here: with .OR. any number would pass, since it differs from at
        // least one of two distinct values.
        case kPhraseIsNot:
          for (const auto& v : values) terms.push_back(Format("(%s%s <> %s)", {P, C, v}));
          term = Join(terms, ".AND.");
          return kDbOk;
        case kPhraseLess:
        case kPhraseLessEqual:
        case kPhraseGreater:
        case kPhraseGreaterEqual: {
          if (values.size() != 1) return kDbBadOperator;
          // Indexed by the operator's distance from kPhraseLess, so the order of the forms must
          // follow the order of the four constants.
          static const char* const kForms[] = {"(%s%s < %s)", "(%s%s <= %s)", "(%s%s > %s)",
                                               "(%s%s >= %s)"};
          term = Format(kForms[op - kPhraseLess], {P, C, values[0]});
          return kDbOk;
        }
        case kPhraseBetween:
          if (values.size() != 2) return kDbBadOperator;
          term = Format("((%s%s >= %s) .AND. (%s%s <= %s))", {P, C, values[0], P, C, values[1]});
          return kDbOk;
        default:
          return kDbBadOperator;
      }
    }
    // The phrase's value is not read: the operator alone chooses between 1 and anything else.
    case kFieldBool:
      if (op == kPhraseIs)
        term = "(" + P + C + " = 1)";
      else if (op == kPhraseIsNot)
        term = "(" + P + C + " <> 1)";
      else
        return kDbBadOperator;
      return kDbOk;
    case kFieldDateTime:
      // Only the dates count here, not the value text. An empty date1 with "less or equal" leaves
      // both ends open, so the term is empty and the phrase sets no condition.
      if (op == kPhraseLessEqual)
        term = BuildDateTimeRangeExpr(P + C, {}, phrase.date1);
      else if (op == kPhraseGreaterEqual)
        term = BuildDateTimeRangeExpr(P + C, phrase.date1, {});
      else if (op == kPhraseBetween)
        term = BuildDateTimeRangeExpr(P + C, phrase.date1, phrase.date2);
      else
        return kDbBadOperator;
      return kDbOk;
    case kFieldString:
    case kFieldMemo: {
      // The column is wrapped in UPPER, so the value must be upper case too or it could not match.
      phrase.MakeValueUpper();
      const std::vector<std::string> values = SplitValues(phrase.value);
      const std::string W = std::to_string(f.width);
      const bool memo = f.kind == kFieldMemo;
      std::vector<std::string> terms;
      const auto each = [&](const char* form, bool quoteMemo) {
        for (const auto& v : values) {
          // The = of these filters is satisfied by a matching beginning, as the "starts with" form
          // below uses on purpose. The end mark added to both sides makes a memo comparison whole:
          // without it the value CAT would also match the memo CATALOG.
          const std::string q = xbase::QuoteXBaseString(quoteMemo ? v + '\x04' : v);
          terms.push_back(Format(form, {P, C, q, W}));
        }
      };
      switch (op) {
        case kPhraseIs:
        case kPhraseAnyOf:
        case kPhraseIsNot: {
          // Any of the values matches; "is not" wants every one of them unmatched.
          const bool isNot = op == kPhraseIsNot;
          static const char* const kMemoForms[] = {"(UPPER(%s%s)+'\x04' = %s)",
                                                   "(UPPER(%s%s)+'\x04' <> %s)"};
          // Columns have a fixed width, so the value is padded with blanks to that width; CAT then
          // equals only a column holding CAT and blanks.
          static const char* const kFieldForms[] = {"(UPPER(%s%s) = PADR(%s,%s))",
                                                    "(UPPER(%s%s) <> PADR(%s,%s))"};
          each(memo ? kMemoForms[isNot] : kFieldForms[isNot], memo);
          term = Join(terms, isNot ? ".AND." : ".OR.");
          return kDbOk;
        }
        case kPhraseLess:
        case kPhraseLessEqual:
        case kPhraseGreater:
        case kPhraseGreaterEqual: {
          if (memo) return kDbBadOperator;
          const bool needsText = op == kPhraseLess || op == kPhraseLessEqual;
          // An empty value is refused for "less" but allowed for "greater", where it is padded to
          // blanks and so selects columns that sort after blank text.
          if (values.size() != 1 || (needsText && values[0].empty())) return kDbBadOperator;
          static const char* const kForms[] = {
              "(UPPER(%s%s) < PADR(%s,%s))", "(UPPER(%s%s) <= PADR(%s,%s))",
              "(UPPER(%s%s) > PADR(%s,%s))", "(UPPER(%s%s) >= PADR(%s,%s))"};
          each(kForms[op - kPhraseLess], false);
          term = terms[0];
          return kDbOk;
        }
        case kPhraseBetween: {
          if (memo) return kDbBadOperator;
          if (values.size() != 2) return kDbBadOperator;
          const std::string lo = xbase::QuoteXBaseString(values[0]);
          const std::string hi = xbase::QuoteXBaseString(values[1]);
          term = Format("((UPPER(%s%s) >= PADR(%s,%s)) .AND. (UPPER(%s%s) <= PADR(%s,%s)))",
                        {P, C, lo, W, P, C, hi, W});
          return kDbOk;
        }
        case kPhraseContains:
          for (const auto& v : values) {
            if (v.empty()) return kDbBadOperator;
            // The $ operator asks whether the left text occurs within the right one, so the value
            // stands first and the column second.
            terms.push_back(Format("(%s $ UPPER(%s%s))", {xbase::QuoteXBaseString(v), P, C}));
          }
          term = Join(terms, ".OR.");
          return kDbOk;
        case kPhraseStartsWith:
          for (const auto& v : values) {
            if (v.empty()) return kDbBadOperator;
            // Neither padding nor an end mark is added, since the comparison must stop at the
            // value's own length.
            terms.push_back(Format("(UPPER(%s%s) = %s)", {P, C, xbase::QuoteXBaseString(v)}));
          }
          term = memo && terms.size() == 1 ? terms[0] : Join(terms, ".OR.");
          return kDbOk;
        default:
          return kDbBadOperator;
      }
    }
    case kFieldIDList:
      return AddLookupTerm(f.id, phrase);
    default:
      return kDbBadOperator;
  }
}

// Works in two steps: it reads from the join table which file types belong to the asset types,
// then tests the asset's own file type. If asset type 2 owns file types 10 and 11, "is" gives
// ((FILE_TP_ID = 10).OR.(FILE_TP_ID = 11)), and "is not" uses <> with .AND.
int CDBSearch::BuildAssetTypeTerm(const CDBQueryPhraseRec& phrase, std::string& term) {
  const int op = phrase.oper;
  if (op != kPhraseIs && op != kPhraseAnyOf && op != kPhraseIsNot) return kDbBadOperator;
  std::vector<std::string> types;
  for (const std::string& v : SplitValues(phrase.value)) {
    std::string lit = xbase::NumberLiteral(v);
    if (lit.empty()) return kDbBadOperator;
    types.push_back("ASST_TP_ID = " + lit);
  }
  // The file types that belong to one of the asset types, each once.
  std::set<std::int64_t> fileTypes;
  const int rc = joinAssetType_->ForEachWhere(Join(types, " .OR. "), [&] {
    fileTypes.insert(joinAssetType_->GetInt64("FILE_TP_ID"));
    return true;
  });
  if (rc != kDbOk) return rc;
  const bool is = op != kPhraseIsNot;
  // No file type belongs to the values, and an empty list would make the invalid term "()". A
  // constant takes its place: "is" matches nothing, "is not" matches everything.
  if (fileTypes.empty()) {
    term = is ? "(.F.)" : "(.T.)";
    return kDbOk;
  }
  std::vector<std::string> terms;
  for (const std::int64_t ft : fileTypes)
    terms.push_back("(FILE_TP_ID " + std::string(is ? "= " : "<> ") + std::to_string(ft) + ")");
  term = Join(terms, is ? ".OR." : ".AND.");
  return kDbOk;
}

// Writes no filter text. The phrase's pairs go into a table of its own and also into a union
// shared by all lookup phrases.
int CDBSearch::AddLookupTerm(std::int64_t fieldId, const CDBQueryPhraseRec& phrase) {
  relationNeeds_ |= kNeedLookupValue;
  // The shared table is created by the first lookup phrase; later ones find it open and add to it.
  if (!lookupUnion_->IsOpen())
    if (const int rc = lookupUnion_->Create(); rc != kDbOk) return rc;
  // Each lookup phrase has its pairs and its hit counter, and whether every pair must hit.
  auto lookup = std::make_unique<CDBFieldSetLookupTempTable>(core_);
  if (const int rc = lookup->Create(); rc != kDbOk) return rc;
  CDBFieldSetLookupTempTable& table = *lookup;
  // Ownership moves to the list, but the object itself stays where it is, so the reference taken
  // before remains valid.
  lookupPhrases_.push_back(std::move(lookup));
  if (phrase.oper == kPhraseAnyOf)
    table.mode = 0;
  else if (phrase.oper == kPhraseIncludes)
    table.mode = 1;
  else
    return kDbBadOperator;
  for (const std::string& v : SplitValues(phrase.value)) {
    std::int64_t item = 0;
    // Values must be non-zero decimal IDs. Pairs added before a bad value stay in the tables, so
    // after an error the search must not go on with them.
    if (!ParseId(v, item) || item == 0) return kDbBadOperator;
    if (const int rc = lookupUnion_->AddPair(fieldId, item); rc != kDbOk) return rc;
    if (const int rc = table.AddPair(fieldId, item); rc != kDbOk) return rc;
  }
  return kDbOk;
}

// Every phrase must hold. The first failing phrase ends the work with its code, and the output may
// then contain the terms before it, so it is usable only on kDbOk.
int CDBSearch::BuildPhraseFilter(std::string& out) {
  out.clear();
  for (CDBQueryPhraseRec& phrase : phrases_) {
    std::string term;
    if (const int rc = BuildPhraseTerm(phrase, term); rc != kDbOk) return rc;
    if (term.empty()) continue;
    if (!out.empty()) out += " .AND. ";
    out += term;
  }
  return kDbOk;
}

int CDBSearch::BuildDateExpr() {
  if (ranges_.empty()) return kDbOk;
  CDBFieldSetFieldRec rec;
  auto* fieldSets = core_->GetFieldSetInterface();
  if (!fieldSets) return kDbNoTable;
  if (const int rc = fieldSets->GetFieldSetFieldInfo(dateFieldId_, &rec); rc != kDbOk) return rc;
  // Checked before the name is pasted into the expression; a field of another kind has no date to
  // compare.
  if (rec.dataType != kFieldDateTime || !IsPlainName(rec.columnName)) return kDbInvalidArg;
  std::string joined;
  for (const CCalendarDateRange& r : ranges_) {
    const std::string e = BuildDateTimeRangeExpr(rec.columnName, r.start, r.end);
    if (e.empty()) continue;
    if (!joined.empty()) joined += " .OR. ";
    joined += e;
  }
  // When every range is open there is no date condition, and neither a walk nor a calculation is
  // set up.
  if (joined.empty()) return kDbOk;
  PlanDateWalk(rec);
  xbase::Table* t = assets_->GetDataHandle();
  if (!t) return kDbNotOpen;
  // Set before the attempt, so that ReleaseCalculations also cleans up after a failed one.
  calculationsAdded_ = true;
  if (const int rc = assets_->GetCodeBase()->AddCalculation(*t, "DateExpr", joined); rc != 0)
    return assets_->MapResult(rc);
  if (!filter_.empty()) filter_ += " .AND. ";
  // The filter calls the calculation by name, so the .OR. between the ranges stays inside it and
  // cannot mix with the .AND. of the other conditions.
  filter_ += "DateExpr()";
  return kDbOk;
}

std::string CDBSearch::TextSearchExpr(const std::string& column, const std::string& alias,
                                      bool anyWord, bool everyWord) const {
  const std::string target = alias.empty() ? column : alias + "->" + column;
  std::string out = "(";
  // Words beyond kMaxSearchWords are left out unless the caller asks for every word. There must be
  // at least one word, or the expression would be "()"; InitStringORSearch turns the text search
  // on only with a positive word count.
  const std::size_t n =
      everyWord ? words_.size() : std::min<std::size_t>(words_.size(), kMaxSearchWords);
  // anyWord overrides the search flag, so a caller can ask for rows holding at least one word even
  // in a search that wants them all.
  const bool all = (flags_ & kSearchTextAllWords) && !anyWord;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += all ? " .AND. " : " .OR. ";
    // Both sides go through UPPER, so the words may be stored as the user typed them; quoting
    // keeps their characters from being read as filter syntax.
    out += "UPPER(" + xbase::QuoteXBaseString(words_[i]) + ") $ UPPER(" + target + ")";
  }
  out += ")";
  // The words are one operand: a deleted row never passes, whichever word it holds. A
  // related table's column is tested in a calculation; its query tests the row.
  return alias.empty() ? out + " .AND. .NOT. DELETED()" : out;
}

}  // namespace catalog
