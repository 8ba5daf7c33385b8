#pragma once
// What the tests of the recording layer share: "discs" that are libburn pseudo-drives on
// files of the test's own, handed to the layer in place of the system's recorders; a window
// that keeps the messages the worker threads post; content trees of real files; and the
// outputs of xorriso, osirrox and isoinfo, which read back what was recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "disc/recording/burner_wrapper.h"
#include "disc/recording/disc_content_node.h"
#include "disc/recording/recorder_devices.h"
#include "foundation/util/message_box.h"
#include "platform/messages.h"

namespace disc_test {

namespace fs = std::filesystem;

// Runs a program (no shell) and gives what it wrote on stdout; `status` its exit status.
std::string RunTool(const std::vector<std::string>& argv, int* status = nullptr);

// The recorders the layer sees while the object lives.
class ScopedRecorders {
 public:
  explicit ScopedRecorders(std::vector<disc::RecorderAddress> recorders);
  ~ScopedRecorders();
  ScopedRecorders(const ScopedRecorders&) = delete;
  ScopedRecorders& operator=(const ScopedRecorders&) = delete;
};

// One posted message.
struct Posted {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A window on a message queue pumped by the test's thread.
class MessageWindow : public platform::MessageTarget {
 public:
  MessageWindow();
  ~MessageWindow() override;
  HWND hwnd() const { return hwnd_; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Pumps until `done` is true or `boundMs` passed (a generous bound: the wait ends with
  // the event, never after a fixed time); false on the bound.
  bool PumpUntil(const std::function<bool()>& done, int boundMs = 120000);
  // Pumps until the last done message (lParam 1) of `doneMessage` came.
  bool WaitForJobEnd(UINT doneMessage, int boundMs = 120000);
  std::vector<Posted> messages;

 private:
  platform::MessageQueue queue_;
  platform::MessageDispatcher* previous_ = nullptr;
  HWND hwnd_ = nullptr;
};

// The texts of the message boxes shown while the object lives (each answered OK).
class MessageBoxes {
 public:
  MessageBoxes();
  ~MessageBoxes();
  std::vector<std::string> texts;

 private:
  foundation::MessageBoxHook previous_;
};

// A content node of the disc tree.
class Node : public disc::IDiscContentNode {
 public:
  Node(std::string name, bool folder, std::string localPath = {})
      : name_(std::move(name)), folder_(folder), path_(std::move(localPath)) {}
  Node* Add(std::unique_ptr<Node> child) {
    children_.push_back(std::move(child));
    return children_.back().get();
  }
  int GetKind() const override { return 0; }
  std::string GetDisplayName() const override { return name_; }
  bool IsFolder() const override { return folder_; }
  bool HasItem() const override { return !path_.empty(); }
  bool GetLocalPath(std::string& path) const override {
    path = path_;
    return !path_.empty();
  }
  std::size_t GetChildCount() const override { return children_.size(); }
  const disc::IDiscContentNode* GetChild(std::size_t i) const override {
    return i < children_.size() ? children_[i].get() : nullptr;
  }

 private:
  std::string name_;
  bool folder_;
  std::string path_;
  std::vector<std::unique_ptr<Node>> children_;
};

// Files below `root`: their paths relative to it, with their bytes.
using FileSet = std::map<std::string, std::string>;
FileSet ReadTree(const fs::path& root);

// `count` files in nested folders below `root`, named with blanks, Chinese characters and
// 64 characters (the longest Joliet name), of a few kilobytes each (one empty).
FileSet MakeTree(const fs::path& root, int count);
// The same tree as content nodes: one node per entry of `root`.
std::vector<std::unique_ptr<Node>> NodesOf(const fs::path& root);
std::vector<const disc::IDiscContentNode*> Pointers(
    const std::vector<std::unique_ptr<Node>>& nodes);

// Bytes of a fixed pattern (deterministic from the seed).
std::string Bytes(std::size_t size, unsigned seed);

// What the readers see of an image or a disc file.
std::vector<std::string> XorrisoFiles(const fs::path& disc);  // "/a/b" of every file
int XorrisoSessionCount(const fs::path& disc);
std::vector<std::string> IsoinfoJolietFiles(const fs::path& disc);
// The Joliet name isoinfo prints for a name: every character outside Latin-1 as '_'.
std::string IsoinfoName(const std::string& utf8);
// Extracts the disc with osirrox into `target`.
bool Extract(const fs::path& disc, const fs::path& target);

// A first session on a "disc" file as another program makes it: xorriso's mkisofs form with
// its table of contents for files, Rock Ridge and Joliet, closed and the disc appendable.
bool MakeFirstSession(const fs::path& disc, const fs::path& content, const std::string& volumeId);

// A disc that can only be read (closed): the file opened for reading, as libburn's
// "stdio:/dev/fd/N" address names it.
class ReadOnlyDisc {
 public:
  explicit ReadOnlyDisc(const fs::path& file);
  ~ReadOnlyDisc();
  ReadOnlyDisc(const ReadOnlyDisc&) = delete;
  ReadOnlyDisc& operator=(const ReadOnlyDisc&) = delete;
  std::string Address() const { return "stdio:/dev/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

// A wrapper made ready on a recorder: initialised, the recorder selected and its medium
// loaded. The recorder is the first one ScanRecorders gives.
struct Loaded {
  std::unique_ptr<disc::CBurnerWrapper> wrapper = std::make_unique<disc::CBurnerWrapper>();
  int recorder = -1;
  bool ok = false;
};
Loaded LoadRecorder(HWND window = nullptr);

}  // namespace disc_test
