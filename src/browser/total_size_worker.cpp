/*
 * Adds up the sizes of a list of items on a background thread and posts the formatted total to a
 * window. Start tells earlier workers to quit, takes the next generation number and hands Run a
 * heap Context. Run checks its quit token before each item and again before posting, and the
 * generation travels with the text so that IsCurrent can turn down a late result.
 */
#include "browser/total_size_worker.h"

#include <memory>

#include "catalog/storage/records.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/format_helpers.h"
#include "ui/window.h"

namespace {

constexpr int kBelowNormal = 1;  // ThreadLib levels: 0 lowest, 2 normal

struct Context {
  HWND window = nullptr;
  CDirRefTable items;  // the worker's own copy
  foundation::CThreadStore::Token quit;
  std::uint64_t generation = 0;
};

}  // namespace

std::function<void(std::size_t)>& TotalSizeWorkers::ItemHookForTests() {
  static std::function<void(std::size_t)> hook;
  return hook;
}

int TotalSizeWorkers::Run(void* param) {
  // Run owns the context, so every return, the early ones included, frees it with its item
  // references.
  std::unique_ptr<Context> context(static_cast<Context*>(param));
  const auto& hook = ItemHookForTests();
  std::int64_t total = 0;
  for (std::size_t i = 0; i < context->items.size(); ++i) {
    if (context->quit->IsQuitRequested()) return -1;
    if (hook) hook(i);
    const DirEntryRefCountPtr& item = context->items[i];
    if (!item) continue;
    item->ReadRecord([&total](const catalog::CDBAssetRec& rec) {
      // Sizes of zero or below are left out, so records of 500, -1 and 300 add up to 800.
      if (rec.size > 0) total += std::int64_t(rec.size);
    });
  }
  // A quit that came during the last item still posts nothing.
  if (context->quit->IsQuitRequested()) return -1;
  auto text = std::make_unique<TotalSizeText>();
  text->text = foundation::FormatFileSize(total);
  text->generation = context->generation;
  ui::PostOwned(context->window, WM_TOTAL_SIZE_TEXT, 0, std::move(text));
  context->quit->Unregister();
  return 0;
}

std::uint64_t TotalSizeWorkers::Start(HWND window, CDirRefTable items) {
  store_.QuitAll(false);
  auto context = std::make_unique<Context>();
  context->window = window;
  context->items = std::move(items);
  context->quit = foundation::CThreadStore::Token(new foundation::CThreadStore::CQuitThread);
  std::lock_guard lock(lock_);
  // Ended workers need no join any more.
  std::erase_if(threads_, [](DWORD id) {
    return foundation::ThreadLib::GetThreadState(id) <= foundation::ThreadLib::kEnded;
  });
  context->generation = ++generation_;
  // Copied out because Run frees the context and may do so before this method returns.
  const std::uint64_t generation = context->generation;
  foundation::CThreadStore::Token token = context->quit;
  const DWORD id = foundation::ThreadLib::CreateThread(&TotalSizeWorkers::Run, context.get(), 1);
  // The generation has already moved on here, so texts of earlier workers are stale although no
  // new one runs.
  if (id == 0) return 0;
  foundation::ThreadLib::SetThreadName(id, "TotalSizeThread");
  foundation::ThreadLib::SetPriority(id, kBelowNormal);
  store_.Add(token, id);
  threads_.push_back(id);
  context.release();  // the thread owns it from here
  foundation::ThreadLib::ResumeThread(id);
  return generation;
}

bool TotalSizeWorkers::IsCurrent(const TotalSizeText& text) const {
  std::lock_guard lock(lock_);
  return text.generation == generation_;
}

void TotalSizeWorkers::QuitAndJoin() {
  store_.QuitAll(false);
  std::vector<DWORD> threads;
  {
    // The ids are moved out so that the waiting happens without lock_; a second call, such as the
    // destructor's after a close, finds none left to wait for.
    std::lock_guard lock(lock_);
    threads.swap(threads_);
    ++generation_;  // whatever is still queued is stale now
  }
  for (DWORD id : threads) foundation::ThreadLib::WaitForThreadExit(id, -1);
}

std::size_t TotalSizeWorkers::ThreadCount() const {
  std::lock_guard lock(lock_);
  return threads_.size();
}
