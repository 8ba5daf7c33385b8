#pragma once
// What the folder tree tests share: items that are plain paths, made once per path as the
// hub makes them; a file-system source whose listings can be held at a gate; and a view
// that learns of the tree only through posted messages, as the tree control does.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/threads/observer.h"
#include "model/folder_tree.h"
#include "platform/messages.h"

namespace picora::test {

class PathItem : public CDirEntry {
 public:
  PathItem(const std::string& path, bool excluded)
      : CDirEntry(path, nullptr), excluded_(excluded) {}
  bool IsExcluded() override { return excluded_; }

 private:
  bool excluded_;
};

// One item per path, like the hub's item map.
class ItemTable {
 public:
  DirEntryRefCountPtr Get(const std::string& path);
  std::set<std::string> excluded;  // set before the items are made

 private:
  std::mutex lock_;
  std::map<std::string, DirEntryRefCountPtr> items_;
};

// Lists like the file-system source, records what it listed, and holds the listing of one
// path until it is released or the listing's quit token is set.
class GatedSource : public FileSystemFolderSource {
 public:
  explicit GatedSource(ItemTable& items);

  bool EnumerateAsFolder(const DirEntryRefCountPtr& item, const QuitToken& quit,
                         bool includeArchives, bool followShortcuts, CDirRefTable& out) override;

  void Gate(const std::string& path);
  void Release();
  // Waits until a listing waits at the gate; false after the time-out.
  bool WaitUntilHeld(std::chrono::milliseconds timeout);
  bool SawQuitAtGate();
  bool IsHeld();
  std::vector<std::string> Listed();
  void ClearListed();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::string gate_;
  bool released_ = false;
  bool held_ = false;
  bool sawQuit_ = false;
  std::vector<std::string> listed_;
};

// One message the view received, in the form the tree control's messages carry.
struct ViewMessage {
  int offset = 0;  // WM_USER + offset
  FolderTreeNodeId a = 0;
  FolderTreeNodeId b = 0;
  std::vector<FolderTreeNodeId> list;
  int value = 0;
};

// Turns folder-tree events into posted messages: 1 -> +1 (child, parent), 2 -> +3 (parent,
// list), 3 -> +5 (node) for its own window only, 4 -> forgets the node at once, 5 -> +7
// (node, value) for its own window only, 6 -> +8 (node), 7 -> +6 (redraw), 8 -> +2 (child,
// parent), 9 -> +4 (list), 10 -> +12 (list, value). Messages are handled on the pumping
// thread, where `onMessage` may call back into the tree as a view would.
class PostingView : public foundation::Observer, public platform::MessageTarget {
 public:
  PostingView();
  ~PostingView();

  HWND Window() const { return hwnd_; }
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Pumps until the predicate holds over the received messages; false after the time-out.
  bool PumpUntil(const std::function<bool(const std::vector<ViewMessage>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Pumps what is queued now and for a short while after.
  void Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
  std::vector<ViewMessage> Received(int offset) const;
  std::set<FolderTreeNodeId> Removed();

  std::function<void(const ViewMessage&)> onMessage;

 private:
  platform::MessageQueue queue_;
  platform::MessageDispatcher* previous_;
  HWND hwnd_;
  std::vector<ViewMessage> received_;
  std::mutex removedLock_;
  std::set<FolderTreeNodeId> removed_;
};

// A folder of its own below the test root, and helpers to fill it.
std::filesystem::path NewTreeFolder(const std::string& hint);
void MakeFolders(const std::filesystem::path& root, const std::vector<std::string>& relative);

// Ensures the thread library is up for the tree's workers.
void InitThreads();

}  // namespace picora::test
