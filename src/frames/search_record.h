#pragma once
// The record of a search the Search pane asks the window's view filter to browse (event 28).
// The pane fills it, the view filter copies what it keeps; the fields pass through to the
// catalog search unchanged, so what the user typed arrives as typed.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "catalog/storage/records.h"
#include "model/dir_entry.h"

struct CSearchRecord {
  std::string namePatterns;  // the file-name text
  CDirRefTable folders;
  std::vector<std::int64_t> categoryIds;
  std::vector<catalog::CCalendarDateRange> dateRanges;
  std::vector<catalog::CDBQueryPhraseRec> phrases;
  std::vector<std::string> searchWords;
  std::vector<std::int64_t> textFieldIds;
  std::int64_t lookupFieldId = 0;
  std::uint16_t flags = 0;
};
