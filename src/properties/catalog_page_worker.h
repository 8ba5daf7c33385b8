#pragma once
// CPropsDatabaseRequestManager: reads the catalog fields of a list of items on a thread of its
// own and posts them to the catalog page one field at a time (caption, date, author, rating,
// notes, keywords, categories), each reduced to one value for the whole list with a flag that
// says whether the items disagree. It holds at most one pending request: a new one replaces
// it and makes a running one stop at its next check, and a stopped request posts nothing more.
//
// The state the thread uses (the semaphores, the pending list, the flags and the payloads not
// yet collected) is shared between the manager and the thread and freed by whichever lets go
// of it last: Stop never kills the thread, it asks it to end and waits a while, and a page
// destroyed meanwhile only loses the results still on their way.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "platform/wintypes.h"
#include "ui/messages.h"

class DataManager;

// The results, posted with the payload's address in wParam; the page collects the payload
// with Take and owns it from then on.
inline constexpr UINT WM_PROPS_CAPTION = ui::WM_USER + 10;
inline constexpr UINT WM_PROPS_DATE = ui::WM_USER + 11;
inline constexpr UINT WM_PROPS_AUTHOR = ui::WM_USER + 12;
inline constexpr UINT WM_PROPS_RATING = ui::WM_USER + 13;
inline constexpr UINT WM_PROPS_NOTES = ui::WM_USER + 14;
inline constexpr UINT WM_PROPS_KEYWORDS = ui::WM_USER + 15;
inline constexpr UINT WM_PROPS_CATEGORIES = ui::WM_USER + 16;
// The earliest and latest catalog dates of a whole list (the no-selection page's summary).
inline constexpr UINT WM_PROPS_SUMMARY_DATES = ui::WM_USER + 17;

struct PropsResult {
  virtual ~PropsResult() = default;
};
struct PropsTextResult : PropsResult {
  std::string text;
  int mixed = 0;
};
struct PropsDateResult : PropsResult {
  SYSTEMTIME date{};
  int mixed = 0;
};
struct PropsRatingResult : PropsResult {
  int rating = 0;
  int mixed = 0;
};
struct PropsKeywordsResult : PropsResult {
  std::string richText;
  // Keyword -> the number of listed items that carry it.
  std::map<std::string, int> occurrences;
};
struct PropsCategoriesResult : PropsResult {
  std::string richText;
};
struct PropsSummaryDatesResult : PropsResult {
  // The tag the request was submitted with: the page drops an answer for a list it no
  // longer shows.
  std::uint64_t tag = 0;
  // Empty when no item of the list has a catalog date.
  catalog::DBDateTime first, last;
};

class CPropsDatabaseRequestManager {
 public:
  static constexpr const char* kThreadName = "CPropsDatabaseRequestManager-worker";
  static constexpr int kStopWaitMs = 3000;

  explicit CPropsDatabaseRequestManager(DataManager* dataManager);
  ~CPropsDatabaseRequestManager();
  CPropsDatabaseRequestManager(const CPropsDatabaseRequestManager&) = delete;
  CPropsDatabaseRequestManager& operator=(const CPropsDatabaseRequestManager&) = delete;

  // Starts the thread, which posts its results to `pageWindow`.
  bool Start(HWND pageWindow);
  // Replaces the pending request by the list; false (list not taken) once stopping.
  bool Submit(std::unique_ptr<CDirRefTable> items);
  // Replaces the pending request by a summary of the list: its earliest and latest catalog
  // dates, posted as one WM_PROPS_SUMMARY_DATES that carries `tag`. False once stopping.
  bool SubmitSummary(std::unique_ptr<CDirRefTable> items, std::uint64_t tag);
  // Drops the pending request and stops a running one; false once stopping.
  bool Cancel();
  // Asks the thread to end and waits for it at most kStopWaitMs; true when it has ended. A
  // thread still busy ends by itself at its next check; nothing is killed.
  bool Stop();

  // The payload a result message carries, now owned by the caller; null for an address that
  // is not an uncollected payload of this manager.
  std::unique_ptr<PropsResult> Take(WPARAM wParam);
  template <class T>
  std::unique_ptr<T> TakeAs(WPARAM wParam) {
    std::unique_ptr<PropsResult> any = Take(wParam);
    if (auto* typed = dynamic_cast<T*>(any.get())) {
      any.release();
      return std::unique_ptr<T>(typed);
    }
    return nullptr;
  }

  // The state shared with the thread (catalog_page_worker.cpp).
  struct Shared;
  std::shared_ptr<Shared> GetShared() const { return shared_; }
  // Run on the thread before each item a gather reads (the field 0 to 6 in posting order, 7
  // for the summary's dates; the item's index): tests hold the thread up or replace a request
  // there. Set before Start.
  void SetItemHook(std::function<void(int, std::size_t)> hook);
  bool IsRunning() const;

  // The reductions the thread runs, one field at a time; false when cancelled part-way.
  static bool GatherText(Shared& s, const CDirRefTable& items, int field, PropsTextResult& out);
  static bool GatherDate(Shared& s, const CDirRefTable& items, PropsDateResult& out);
  static bool GatherRating(Shared& s, const CDirRefTable& items, PropsRatingResult& out);
  static bool GatherKeywords(Shared& s, const CDirRefTable& items, PropsKeywordsResult& out);
  static bool GatherCategories(Shared& s, const CDirRefTable& items, DataManager* hub,
                               PropsCategoriesResult& out);
  // The summary's dates: what an item holds already is taken as it stands; the others are
  // read from the catalog kSummaryBatch at a time, in one request per batch and per catalog.
  static constexpr std::size_t kSummaryBatch = 256;
  static bool GatherSummaryDates(Shared& s, const CDirRefTable& items,
                                 PropsSummaryDatesResult& out);

 private:
  std::shared_ptr<Shared> shared_;
};

// The rich-text form the worker and the page put into the keyword and category fields:
// "{\rtf1 " + entries separated by ", " (italic ones between "\i " and "\i0 ") + "}". Texts are
// escaped so a backslash or a brace in a name stays text.
struct RichSegment {
  std::string text;
  bool italic = false;
};
std::string MakeSegmentRtf(const std::vector<RichSegment>& runs);
// Entries joined by ", " as runs of that form.
std::vector<RichSegment> JoinEntries(const std::vector<RichSegment>& entries);
// Reads that form (or plain text) back as runs of text with their italic flag; any other
// control word is dropped and unbalanced input is read as far as it goes.
std::vector<RichSegment> ParseSegmentRtf(const std::string& text);
