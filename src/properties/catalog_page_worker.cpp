#include "properties/catalog_page_worker.h"

#include <QString>
#include <cctype>
#include <chrono>
#include <functional>
#include <mutex>
#include <semaphore>

#include "catalog/client/protocols.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/item_hub.h"
#include "model/metadata_value.h"
#include "resources/strings.h"

namespace {

constexpr UINT kMixedValues = 748;
constexpr int kCatalogGroup = 2;
constexpr int kKeywordsCode = 22;
// Read mode: what the item holds, loading it from the catalog when it has not yet.
constexpr int kLoadWhenNeeded = 1;

// The fields in the order they are gathered and posted.
enum Field { kCaption, kDate, kAuthor, kRating, kNotes, kKeywords, kCategories, kSummary };

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
}

}  // namespace

// ---------------------------------------------------------------- the rich-text form

std::string MakeSegmentRtf(const std::vector<RichSegment>& runs) {
  std::string out = "{\\rtf1 ";
  for (const RichSegment& run : runs) {
    if (run.text.empty()) continue;
    if (run.italic) out += "\\i ";
    AppendEscaped(out, run.text);
    if (run.italic) out += "\\i0 ";
  }
  out += "}";
  return out;
}

std::vector<RichSegment> JoinEntries(const std::vector<RichSegment>& entries) {
  std::vector<RichSegment> runs;
  for (const RichSegment& entry : entries) {
    if (!runs.empty()) runs.push_back({", ", false});
    runs.push_back(entry);
  }
  return runs;
}

std::vector<RichSegment> ParseSegmentRtf(const std::string& text) {
  std::vector<RichSegment> runs;
  auto append = [&runs](char c, bool italic) {
    if (runs.empty() || runs.back().italic != italic) runs.push_back({{}, italic});
    runs.back().text += c;
  };
  if (text.rfind("{\\rtf1", 0) != 0) {
    for (char c : text) append(c, false);
    return runs;
  }
  bool italic = false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth <= 0) break;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) break;
      const char next = text[i + 1];
      if (next == '\\' || next == '{' || next == '}') {
        append(next, italic);
        ++i;
        continue;
      }
      // A control word: letters, an optional number, and one blank that belongs to it.
      std::size_t j = i + 1;
      while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      const std::string word = text.substr(i + 1, j - i - 1);
      std::size_t k = j;
      if (k < text.size() && text[k] == '-') ++k;
      while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k;
      const std::string number = text.substr(j, k - j);
      if (k < text.size() && text[k] == ' ') ++k;
      if (word == "i") italic = number != "0";
      i = k - 1;
    } else if (c != '\r' && c != '\n') {
      append(c, italic);
    }
  }
  return runs;
}

// ---------------------------------------------------------------- shared state

struct CPropsDatabaseRequestManager::Shared {
  std::binary_semaphore lock{0};  // guards pending and cancel's reset
  // Released once per request: several requests before the thread wakes leave spare counts,
  // which only make it look for a request that is not there.
  std::counting_semaphore<1 << 20> wake{0};
  std::binary_semaphore done{0};
  std::unique_ptr<CDirRefTable> pending;
  // The pending request is a summary of the list, answered with its tag.
  bool pendingSummary = false;
  std::uint64_t pendingTag = 0;
  std::atomic<int> cancel{0};
  std::atomic<int> stopping{0};
  std::atomic<bool> started{false};
  std::atomic<bool> ended{false};
  HWND page{};
  DataManager* hub = nullptr;
  DWORD thread = 0;
  // Payloads posted and not yet collected by the page; freed with the state.
  std::mutex outboxLock;
  std::map<const PropsResult*, std::unique_ptr<PropsResult>> outbox;
  // Run on the thread before each item a gather reads (field, index): tests slow it down or
  // replace a request at a chosen point.
  std::function<void(int, std::size_t)> itemHook;

  bool Cancelled() const { return cancel.load(std::memory_order_acquire) != 0; }
  bool Check(int field, std::size_t index) {
    if (itemHook) itemHook(field, index);
    return !Cancelled();
  }
  void Post(UINT message, std::unique_ptr<PropsResult> payload) {
    const PropsResult* key = payload.get();
    {
      std::lock_guard guard(outboxLock);
      outbox[key] = std::move(payload);
    }
    if (!platform::PostMessage(page, message, WPARAM(key), 0)) {
      std::lock_guard guard(outboxLock);
      outbox.erase(key);
    }
  }
};

namespace {

using Shared = CPropsDatabaseRequestManager::Shared;

int WorkerMain(void* data) {
  // The thread's own reference: the state lives until both sides let go.
  std::unique_ptr<std::shared_ptr<Shared>> hold(static_cast<std::shared_ptr<Shared>*>(data));
  Shared& s = **hold;
  while (!s.stopping.load()) {
    s.wake.acquire();
    if (s.stopping.load()) break;
    s.lock.acquire();
    std::unique_ptr<CDirRefTable> items = std::move(s.pending);
    const bool summary = s.pendingSummary;
    const std::uint64_t tag = s.pendingTag;
    s.cancel.store(0, std::memory_order_release);
    s.lock.release();
    if (!items) continue;
    using M = CPropsDatabaseRequestManager;
    if (summary) {
      auto result = std::make_unique<PropsSummaryDatesResult>();
      result->tag = tag;
      if (M::GatherSummaryDates(s, *items, *result) && !s.Cancelled())
        s.Post(WM_PROPS_SUMMARY_DATES, std::move(result));
      continue;
    }
    // Gathers one kind of result into `result` and posts it; false once a gather fails or
    // the request is cancelled, which ends the round.
    auto post = [&](UINT message, auto result, auto gather) {
      if (!gather(*result) || s.Cancelled()) return false;
      s.Post(message, std::move(result));
      return true;
    };
    auto text = [&](int field, UINT message) {
      return post(message, std::make_unique<PropsTextResult>(),
                  [&](PropsTextResult& r) { return M::GatherText(s, *items, field, r); });
    };
    auto date = [&] {
      return post(WM_PROPS_DATE, std::make_unique<PropsDateResult>(),
                  [&](PropsDateResult& r) { return M::GatherDate(s, *items, r); });
    };
    auto rating = [&] {
      return post(WM_PROPS_RATING, std::make_unique<PropsRatingResult>(),
                  [&](PropsRatingResult& r) { return M::GatherRating(s, *items, r); });
    };
    auto keywords = [&] {
      return post(WM_PROPS_KEYWORDS, std::make_unique<PropsKeywordsResult>(),
                  [&](PropsKeywordsResult& r) { return M::GatherKeywords(s, *items, r); });
    };
    auto categories = [&] {
      return post(
          WM_PROPS_CATEGORIES, std::make_unique<PropsCategoriesResult>(),
          [&](PropsCategoriesResult& r) { return M::GatherCategories(s, *items, s.hub, r); });
    };
    (void)(text(kCaption, WM_PROPS_CAPTION) && date() && text(kAuthor, WM_PROPS_AUTHOR) &&
           rating() && text(kNotes, WM_PROPS_NOTES) && keywords() && categories());
    // The items go here, on the thread, so their last references drop outside the page.
  }
  s.ended.store(true);
  s.done.release();
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- the manager

CPropsDatabaseRequestManager::CPropsDatabaseRequestManager(DataManager* dataManager)
    : shared_(std::make_shared<Shared>()) {
  shared_->hub = dataManager;
}

CPropsDatabaseRequestManager::~CPropsDatabaseRequestManager() {
  Stop();
}

bool CPropsDatabaseRequestManager::Start(HWND pageWindow) {
  Shared& s = *shared_;
  if (s.started.exchange(true)) return false;
  s.page = pageWindow;
  // The category names come from the window's cached tree: built here, on the window's
  // thread, so the worker only reads it.
  if (s.hub)
    if (CCategoryManager* categories = s.hub->GetCategoryManager()) categories->BuildCategoryTree();
  auto* hold = new std::shared_ptr<Shared>(shared_);
  const DWORD id = foundation::ThreadLib::CreateThread(&WorkerMain, hold, 1);
  if (!id) {
    delete hold;
    s.ended.store(true);
    s.done.release();
    s.lock.release();
    return false;
  }
  s.thread = id;
  foundation::ThreadLib::SetThreadName(id, kThreadName);
  foundation::ThreadLib::ResumeThread(id);
  s.lock.release();
  return true;
}

bool CPropsDatabaseRequestManager::Submit(std::unique_ptr<CDirRefTable> items) {
  Shared& s = *shared_;
  if (s.stopping.load() || !s.started.load()) return false;
  std::unique_ptr<CDirRefTable> replaced;
  s.lock.acquire();
  replaced = std::move(s.pending);
  s.cancel.store(1, std::memory_order_release);
  const bool wake = items != nullptr;
  s.pending = std::move(items);
  s.pendingSummary = false;
  s.lock.release();
  if (wake) s.wake.release();
  return true;
}

bool CPropsDatabaseRequestManager::SubmitSummary(std::unique_ptr<CDirRefTable> items,
                                                 std::uint64_t tag) {
  Shared& s = *shared_;
  if (s.stopping.load() || !s.started.load()) return false;
  std::unique_ptr<CDirRefTable> replaced;
  s.lock.acquire();
  replaced = std::move(s.pending);
  s.cancel.store(1, std::memory_order_release);
  const bool wake = items != nullptr;
  s.pending = std::move(items);
  s.pendingSummary = true;
  s.pendingTag = tag;
  s.lock.release();
  if (wake) s.wake.release();
  return true;
}

bool CPropsDatabaseRequestManager::Cancel() {
  Shared& s = *shared_;
  if (s.stopping.load() || !s.started.load()) return false;
  std::unique_ptr<CDirRefTable> dropped;
  s.lock.acquire();
  s.cancel.store(1, std::memory_order_release);
  dropped = std::move(s.pending);
  s.lock.release();
  return true;
}

bool CPropsDatabaseRequestManager::Stop() {
  Shared& s = *shared_;
  if (s.stopping.exchange(1)) return s.ended.load();
  s.cancel.store(1, std::memory_order_release);
  if (!s.started.load()) return true;
  s.wake.release();
  const bool ended = s.done.try_acquire_for(std::chrono::milliseconds(kStopWaitMs));
  // Still running: it is between two checks of the flags and ends at the next one; the
  // shared state stays with it until then.
  if (s.lock.try_acquire_for(std::chrono::milliseconds(ended ? kStopWaitMs : 0))) {
    s.pending.reset();
    s.lock.release();
  }
  return ended;
}

void CPropsDatabaseRequestManager::SetItemHook(std::function<void(int, std::size_t)> hook) {
  shared_->itemHook = std::move(hook);
}

bool CPropsDatabaseRequestManager::IsRunning() const {
  return shared_->started.load() && !shared_->ended.load();
}

std::unique_ptr<PropsResult> CPropsDatabaseRequestManager::Take(WPARAM wParam) {
  Shared& s = *shared_;
  std::lock_guard guard(s.outboxLock);
  const auto found = s.outbox.find(reinterpret_cast<const PropsResult*>(wParam));
  if (found == s.outbox.end()) return nullptr;
  std::unique_ptr<PropsResult> payload = std::move(found->second);
  s.outbox.erase(found);
  return payload;
}

// ---------------------------------------------------------------- the gathers

bool CPropsDatabaseRequestManager::GatherText(Shared& s, const CDirRefTable& items, int field,
                                              PropsTextResult& out) {
  out.text.clear();
  out.mixed = 0;
  auto read = [field](const DirEntryRefCountPtr& item) {
    // The caption too is loaded when the item has not read it yet: an item listed without
    // its caption column would otherwise show an empty caption and count as differing.
    if (field == kCaption) return item->GetCaption(kLoadWhenNeeded);
    if (field == kAuthor) return item->GetAuthor(kLoadWhenNeeded);
    return item->GetNotes(kLoadWhenNeeded);
  };
  bool first = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!s.Check(field, i)) return false;
    const DirEntryRefCountPtr& item = items[i];
    if (!item) continue;
    const std::string value = read(item);
    if (first) {
      out.text = value;
      first = false;
    } else if (!SameTextIgnoringCase(value, out.text)) {
      out.text = resources::LoadString(kMixedValues);
      out.mixed = 1;
      break;
    }
  }
  return true;
}

bool CPropsDatabaseRequestManager::GatherDate(Shared& s, const CDirRefTable& items,
                                              PropsDateResult& out) {
  out.date = SYSTEMTIME{};
  out.mixed = 0;
  bool first = true;
  std::uint64_t firstValue = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!s.Check(kDate, i)) return false;
    if (!items[i]) continue;
    catalog::DBDateTime time;
    items[i]->GetDatabaseTime(time, kLoadWhenNeeded);
    if (first) {
      firstValue = time.Value();
      out.date = time.ToSystemTime();
      first = false;
    } else if (time.Value() != firstValue) {
      out.mixed = 1;
      break;
    }
  }
  return true;
}

bool CPropsDatabaseRequestManager::GatherSummaryDates(Shared& s, const CDirRefTable& items,
                                                      PropsSummaryDatesResult& out) {
  out.first = out.last = catalog::DBDateTime();
  bool any = false;
  auto fold = [&](const catalog::DBDateTime& date) {
    if (date.IsEmpty()) return;
    // Only a strictly earlier (later) date replaces the one found first.
    if (!any || date.Value() < out.first.Value()) out.first = date;
    if (!any || date.Value() > out.last.Value()) out.last = date;
    any = true;
  };
  // Copies of the records still to read, all of one catalog session: the items' own records
  // stay unlocked while the catalog answers.
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> batch;
  CDatabaseSession* batchSession = nullptr;
  auto flush = [&] {
    if (batch.empty()) return;
    catalog::RecordPtrVector<catalog::CDBAssetRec> records;
    records.ownsRecords = false;
    for (const auto& record : batch) records.Add(record.get());
    std::uint32_t columns = catalog::kAssetMaskZavDate;
    if (batchSession->GetAssetInfo(records, columns, {}))
      for (const auto& record : batch)
        if (record->found == 1) fold(record->zavDate);
    batch.clear();
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!s.Check(kSummary, i)) return false;
    const DirEntryRefCountPtr& item = items[i];
    if (!item) continue;
    bool held = false;
    catalog::DBDateTime date;
    item->ReadRecord([&](const catalog::CDBAssetRec& record) {
      held = record.columnMask & catalog::kAssetMaskZavDate;
      date = record.zavDate;
    });
    if (held) {
      fold(date);
      continue;
    }
    if (item->IsShortcut()) {
      // The target's date: rare enough to be read on its own.
      item->GetDatabaseTime(date, kLoadWhenNeeded);
      fold(date);
      continue;
    }
    if (item->IsExcluded()) continue;
    ItemHub* hub = item->GetHub();
    CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
    if (!session) continue;
    if (session != batchSession) {
      flush();
      batchSession = session;
    }
    auto copy = std::make_unique<catalog::CDBAssetRec>();
    // The lock completes the folder ID the catalog finds an asset without an ID by.
    if (const catalog::CDBAssetRec* record = item->LockRecord()) {
      copy->id = record->id;
      copy->folderId = record->folderId;
      copy->name = record->name;
    }
    item->UnlockRecord();
    batch.push_back(std::move(copy));
    if (batch.size() >= kSummaryBatch) {
      flush();
      if (s.Cancelled()) return false;
    }
  }
  flush();
  return true;
}

bool CPropsDatabaseRequestManager::GatherRating(Shared& s, const CDirRefTable& items,
                                                PropsRatingResult& out) {
  out.rating = 0;
  out.mixed = 0;
  bool first = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!s.Check(kRating, i)) return false;
    if (!items[i]) continue;
    const int rating = items[i]->GetRating(kLoadWhenNeeded);
    if (first) {
      out.rating = rating;
      first = false;
    } else if (rating != out.rating) {
      out.rating = 0;
      out.mixed = 1;
      break;
    }
  }
  return true;
}

bool CPropsDatabaseRequestManager::GatherKeywords(Shared& s, const CDirRefTable& items,
                                                  PropsKeywordsResult& out) {
  out.occurrences.clear();
  int listed = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!s.Check(kKeywords, i)) return false;
    if (!items[i]) continue;
    ++listed;
    MetadataValue value;
    LookupListValue list;
    if (!items[i]->GetFieldValue(kCatalogGroup, kKeywordsCode, value, kLoadWhenNeeded) ||
        !value.GetList(list))
      continue;
    for (const catalog::CDBLookupListItemRec& keyword : list) {
      if (s.Cancelled()) return false;
      const std::string& text = keyword.value.empty() ? keyword.key : keyword.value;
      ++out.occurrences[text];
    }
  }
  // The map is sorted by bytes, as the field lists them.
  std::vector<RichSegment> entries;
  for (const auto& [text, count] : out.occurrences)
    if (!text.empty()) entries.push_back({text, listed > 1 && count != listed});
  out.richText = MakeSegmentRtf(JoinEntries(entries));
  return true;
}

bool CPropsDatabaseRequestManager::GatherCategories(Shared& s, const CDirRefTable& items,
                                                    DataManager* hub, PropsCategoriesResult& out) {
  CCategoryManager* categories = hub ? hub->GetCategoryManager() : nullptr;
  std::unique_ptr<catalog::CategoryStatusEntry[]> list;
  int count = 0;
  if (categories && !items.empty()) categories->GetCategoryStatusList(items, list, count);
  CCategoryTree* tree = categories && count > 0 ? categories->BuildCategoryTree() : nullptr;
  std::vector<RichSegment> entries;
  for (int i = 0; i < count; ++i) {
    if (!s.Check(kCategories, std::size_t(i))) return false;
    const CCategoryTreeNode* node =
        tree ? tree->FindNode(tree->GetRootNode(), list[i].categoryId, true) : nullptr;
    const std::string name = node ? CCategoryTree::GetNodeName(node) : std::string();
    entries.push_back({name, list[i].status == 1});
  }
  std::vector<RichSegment> runs;
  // An unnamed entry still takes its place between the separators.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) runs.push_back({", ", false});
    runs.push_back(entries[i]);
  }
  out.richText = MakeSegmentRtf(runs);
  return true;
}
