/*
 * Supplies the tree tests with one shared item per path, listings that can be stopped midway, and
 * a view fed through a message queue. A test closes the gate on one path, starts tree work, waits
 * until a worker is held there, and then releases it or lets its quit token end the wait. Tree
 * events reach the view on the thread that raises them and are turned into posted messages, which
 * the test thread handles when it pumps. Node lists travel as heap copies that the handling side
 * frees. State touched by several threads has its own lock, while the received messages belong to
 * the pumping thread.
 */
#include "folder_tree_support.h"

#include "foundation/threads/thread_lib.h"
#include "test_env.h"

namespace picora::test {

// Spellings that normalize alike share one item, so tests can compare items by pointer. The
// exclusion flag is read once, when the item is made; a path added to `excluded` later, or not in
// normalized form, has no effect.
DirEntryRefCountPtr ItemTable::Get(const std::string& path) {
  const std::string key = FileSystemFolderSource::Normalize(path);
  std::lock_guard lock(lock_);
  DirEntryRefCountPtr& item = items_[key];
  if (!item) item = std::make_shared<PathItem>(key, excluded.count(key) != 0);
  return item;
}

// The lambda holds the table by reference, so the table must outlive the source.
GatedSource::GatedSource(ItemTable& items)
    : FileSystemFolderSource([&items](const std::string& path) { return items.Get(path); }) {}

// The path is recorded before the gate is looked at, so a held or cancelled listing still counts
// as listed. The lock ends with the inner block, leaving the real listing free to run beside other
// threads' calls.
bool GatedSource::EnumerateAsFolder(const DirEntryRefCountPtr& item, const QuitToken& quit,
                                    bool includeArchives, bool followShortcuts, CDirRefTable& out) {
  const std::string path = GetPath(item);
  {
    std::unique_lock lock(lock_);
    listed_.push_back(path);
    // An empty gate holds nothing, and a released gate stays open until Gate is called again.
    if (!gate_.empty() && path == gate_ && !released_) {
      held_ = true;
      changed_.notify_all();
      // Polls the token as a slow listing would between entries.
      while (!released_ && !(quit && quit->IsQuitRequested()))
        changed_.wait_for(lock, std::chrono::milliseconds(2));
      // Set only when the token ended the wait. Nothing clears it, so it also tells of holds that
      // are already over.
      if (!released_) sawQuit_ = true;
      held_ = false;
      changed_.notify_all();
    }
  }
  return FileSystemFolderSource::EnumerateAsFolder(item, quit, includeArchives, followShortcuts,
                                                   out);
}

void GatedSource::Gate(const std::string& path) {
  std::lock_guard lock(lock_);
  gate_ = path;
  released_ = false;
}

void GatedSource::Release() {
  std::lock_guard lock(lock_);
  released_ = true;
  changed_.notify_all();
}

// The predicate makes this return at once if a listing is already held, so a hold that began
// before the call is not missed.
bool GatedSource::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock lock(lock_);
  return changed_.wait_for(lock, timeout, [&] { return held_; });
}

bool GatedSource::SawQuitAtGate() {
  std::lock_guard lock(lock_);
  return sawQuit_;
}

bool GatedSource::IsHeld() {
  std::lock_guard lock(lock_);
  return held_;
}

std::vector<std::string> GatedSource::Listed() {
  std::lock_guard lock(lock_);
  return listed_;
}

void GatedSource::ClearListed() {
  std::lock_guard lock(lock_);
  listed_.clear();
}

// ---- PostingView -------------------------------------------------------------------

PostingView::PostingView()
    : previous_(platform::SetMessageDispatcher(&queue_)),
      hwnd_(platform::CreateWindowHandle(this)) {}

// Queued messages may own node lists, so they are handled first, while the window still exists.
// The previous dispatcher comes back last, before the queue member is destroyed.
PostingView::~PostingView() {
  Drain(std::chrono::milliseconds(0));
  platform::DestroyWindowHandle(hwnd_);
  platform::SetMessageDispatcher(previous_);
}

// Runs on the raising thread and must not touch `received_`. What the view needs later is packed
// into the message, because the event may be gone by the time it is handled.
int PostingView::OnNotify(foundation::Observable* /*source*/, foundation::ObserverEvent* event) {
  const auto& e = *static_cast<FolderTreeEvent*>(event);
  const auto post = [&](int offset, WPARAM w, LPARAM l) {
    platform::PostMessage(hwnd_, platform::WM_USER + UINT(offset), w, l);
  };
  // Ownership of the copy passes to the message, and HandleMessage deletes it. Call this only as
  // an argument of a post, or the list leaks.
  const auto copy = [&] { return LPARAM(new std::vector<FolderTreeNodeId>(e.nodes)); };
  switch (e.code) {
    case kFolderTreeChildAdded:
      post(1, WPARAM(e.nodeB), LPARAM(e.nodeA));
      break;
    case kFolderTreeChildrenListed:
      post(3, WPARAM(e.nodeA), copy());
      break;
    case kFolderTreePopulated:
      // Answers meant for another window are dropped, so a test sees the populations its own view
      // asked for.
      if (e.target == hwnd_) post(5, WPARAM(e.nodeB), 0);
      break;
    // Recorded at once instead of posted, so Removed() is right as soon as the removing call
    // returns, without pumping.
    case kFolderTreeNodeRemoved: {
      std::lock_guard lock(removedLock_);
      removed_.insert(e.nodeB);
      break;
    }
    case kFolderTreeReveal:
      if (e.target == hwnd_) post(7, WPARAM(e.nodeB), LPARAM(e.value));
      break;
    case kFolderTreeNoChildren:
      post(8, WPARAM(e.nodeB), 0);
      break;
    case kFolderTreeRefreshEnded:
      post(6, 0, 0);
      break;
    case kFolderTreeChildAnnounced:
      post(2, WPARAM(e.nodeB), LPARAM(e.nodeA));
      break;
    case kFolderTreeNodesChanged:
      post(4, copy(), 0);
      break;
    case kFolderTreeSelect:
      post(12, copy(), LPARAM(e.value));
      break;
    default:
      break;
  }
  return 1;
}

// Undoes the packing of OnNotify. The two must agree on which parameter holds the list: lParam for
// 3, wParam for 4 and 12.
LRESULT PostingView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  ViewMessage m;
  m.offset = int(message - platform::WM_USER);
  switch (m.offset) {
    case 1:
    case 2:
      m.b = FolderTreeNodeId(wParam);
      m.a = FolderTreeNodeId(lParam);
      break;
    case 3: {
      m.a = FolderTreeNodeId(wParam);
      std::unique_ptr<std::vector<FolderTreeNodeId>> list(
          reinterpret_cast<std::vector<FolderTreeNodeId>*>(lParam));
      m.list = *list;
      break;
    }
    case 4:
    case 12: {
      std::unique_ptr<std::vector<FolderTreeNodeId>> list(
          reinterpret_cast<std::vector<FolderTreeNodeId>*>(wParam));
      m.list = *list;
      m.value = int(lParam);
      break;
    }
    default:
      m.b = FolderTreeNodeId(wParam);
      m.value = int(lParam);
      break;
  }
  // Stored before the callback runs, so a callback that looks at the received messages finds the
  // current one among them.
  received_.push_back(m);
  if (onMessage) onMessage(m);
  return 0;
}

// The predicate is tried before the clock, so a condition that already holds succeeds without
// pumping. It sees all messages since the view was made, not just new ones.
bool PostingView::PumpUntil(const std::function<bool(const std::vector<ViewMessage>&)>& done,
                            std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done(received_)) {
    if (std::chrono::steady_clock::now() > end) return false;
    queue_.Pump(5);
  }
  return true;
}

// Each successful pump restarts the quiet period, so this ends only after `quiet` has passed
// without a message. With zero it takes what is queued and returns.
void PostingView::Drain(std::chrono::milliseconds quiet) {
  auto end = std::chrono::steady_clock::now() + quiet;
  do {
    if (queue_.Pump(quiet.count() ? 5 : 0)) end = std::chrono::steady_clock::now() + quiet;
  } while (std::chrono::steady_clock::now() < end);
  while (queue_.Pump(0)) {
  }
}

std::vector<ViewMessage> PostingView::Received(int offset) const {
  std::vector<ViewMessage> out;
  for (const ViewMessage& m : received_)
    if (m.offset == offset) out.push_back(m);
  return out;
}

std::set<FolderTreeNodeId> PostingView::Removed() {
  std::lock_guard lock(removedLock_);
  return removed_;
}

// ---- folders -----------------------------------------------------------------------

std::filesystem::path NewTreeFolder(const std::string& hint) {
  return MakeTempDir(hint);
}

void MakeFolders(const std::filesystem::path& root, const std::vector<std::string>& relative) {
  for (const std::string& r : relative) std::filesystem::create_directories(root / r);
}

// The static makes Init run once per process, however many fixtures call this.
void InitThreads() {
  static const DWORD main = foundation::ThreadLib::Init();
  (void)main;
}

}  // namespace picora::test
