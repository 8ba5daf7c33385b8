/*
 * Gives the disc tests pseudo-recorders, a window that collects messages, repeatable file trees
 * and independent readings of finished images. A test installs a recorder list with
 * ScopedRecorders, opens the first entry through LoadRecorder and, for work on a thread, hands
 * over a MessageWindow and pumps it until the result arrives. The image helpers run command-line
 * tools through RunTool and turn their output into sorted lists or counts that can be compared
 * directly. The scanner, the message dispatcher and the message box hook live outside these
 * objects, so the scoped types set them on construction and undo that on destruction, and have to
 * be nested accordingly.
 */
#include "disc_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

#include "disc/recording/burner_codes.h"
#include "platform/utf8.h"
#include "test_env.h"

extern char** environ;

namespace disc_test {

// Returns what the tool writes to standard output and drops its error output. The status is the
// exit code, or -1 if the tool didn't start or was ended by a signal. A failed pipe returns before
// status is written, so callers preset it to -1.
std::string RunTool(const std::vector<std::string>& argv, int* status) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both pipe ends are close-on-exec, but the duplicate on descriptor 1 is not, so the tool keeps
  // just that one.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // The pointers lead into the caller's strings, which stay alive through the spawn; the null
  // pointer added next ends the list.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's write end is closed by now. While it stayed open, the read loop below would never
  // see the end of the output.
  std::string out;
  if (spawned == 0) {
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, std::size_t(n));
  }
  ::close(pipeFds[0]);
  int code = -1;
  // Waiting comes after the pipe is drained, because a tool blocked on a full pipe would never
  // exit.
  if (spawned == 0) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  if (status) *status = code;
  return out;
}

// The lambda holds its own copy of the list, so the scanner doesn't depend on the caller's vector.
ScopedRecorders::ScopedRecorders(std::vector<disc::RecorderAddress> recorders) {
  disc::SetRecorderScanner([recorders] { return recorders; });
}
// This clears the scanner instead of restoring an earlier one, so two of these objects must not
// overlap.
ScopedRecorders::~ScopedRecorders() {
  disc::SetRecorderScanner({});
}

MessageWindow::MessageWindow() {
  previous_ = platform::SetMessageDispatcher(&queue_);
  hwnd_ = platform::CreateWindowHandle(this);
}

// Reverse order of the constructor: the window goes while its own queue is still the dispatcher.
MessageWindow::~MessageWindow() {
  platform::DestroyWindowHandle(hwnd_);
  platform::SetMessageDispatcher(previous_);
}

LRESULT MessageWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  messages.push_back({message, wParam, lParam});
  return 0;
}

// The condition is tested before the deadline, so one that already holds succeeds even with a
// bound of 0. Pumping in short slices lets both be checked again in between.
bool MessageWindow::PumpUntil(const std::function<bool()>& done, int boundMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    queue_.Pump(50);
  }
  return true;
}

// Only a done message with lParam 1 ends the wait. Messages collected earlier count as well, so
// clear them before waiting for a second job.
bool MessageWindow::WaitForJobEnd(UINT doneMessage, int boundMs) {
  return PumpUntil(
      [&] {
        return std::any_of(messages.begin(), messages.end(), [&](const Posted& p) {
          return p.message == doneMessage && p.lParam == 1;
        });
      },
      boundMs);
}

// Answers every box with IDOK so that no test stops at one, and keeps the text for checking. The
// hook captures this, so the object has to stay in place until its destructor restores the
// previous hook.
MessageBoxes::MessageBoxes() {
  previous_ = foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
    texts.push_back(r.text);
    return foundation::IDOK;
  });
}
MessageBoxes::~MessageBoxes() {
  foundation::SetMessageBoxHook(previous_);
}

// Keys are relative to root, so trees under different roots compare equal. Folders are not
// recorded, which means an empty one goes unnoticed.
FileSet ReadTree(const fs::path& root) {
  FileSet files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), root).string()] = picora::test::ReadFile(entry.path());
  }
  return files;
}

// A linear congruential generator on wrapping 32-bit arithmetic: equal size and seed give equal
// bytes on every run. The byte comes from bits 16 to 23, as the lowest bits of such a generator
// repeat after short periods.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 16);
  }
  return bytes;
}

FileSet MakeTree(const fs::path& root, int count) {
  // Folders two and three deep, with the names a user's pictures have.
  const std::vector<std::string> folders = {
      "",          "Trip 2024",        "Trip 2024/Day 1",
      "旅行 照片", "旅行 照片/第一天", std::string(60, 'f') + "long",  // a 64-character folder name
  };
  FileSet files;
  for (int i = 0; i < count; ++i) {
    // Six folders and four name forms cycle at different rates, so the pairs repeat every 12
    // files; the index in each name keeps paths distinct.
    const std::string& folder = folders[std::size_t(i) % folders.size()];
    std::string name;
    switch (i % 4) {
      case 0:
        name = "photo " + std::to_string(i) + ".jpg";
        break;
      case 1:
        name = "照片 第" + std::to_string(i) + "張.jpg";
        break;
      case 2: {  // exactly 64 characters
        // For i = 10 the tail " 10.jpg" has 7 characters, so 57 letters go in front to make 64.
        const std::string tail = " " + std::to_string(i) + ".jpg";
        name = std::string(64 - tail.size(), 'n') + tail;
        break;
      }
      default:
        name = "IMG_" + std::to_string(1000 + i) + ".JPG";
    }
    const std::string relative = folder.empty() ? name : folder + "/" + name;
    // Sizes run from 1000 to 5999: file 150 gets 1000 + 5550 % 5000 = 1550 bytes. File 7 is left
    // empty to cover that case, so a tree needs a count of at least 8 to include it.
    const std::string bytes =
        i == 7 ? std::string() : Bytes(1000 + std::size_t(i * 37 % 5000), unsigned(i));
    picora::test::WriteFile(root / relative, bytes);
    files[relative] = bytes;
  }
  return files;
}

namespace {

void AddNodes(const fs::path& folder, std::vector<std::unique_ptr<Node>>& out) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  // Directory iteration has no defined order; sorting makes the node order repeatable.
  std::sort(entries.begin(), entries.end());
  for (const fs::path& path : entries) {
    const bool isFolder = fs::is_directory(path);
    auto node = std::make_unique<Node>(path.filename().string(), isFolder, path.string());
    if (isFolder) {
      std::vector<std::unique_ptr<Node>> children;
      AddNodes(path, children);
      for (auto& child : children) node->Add(std::move(child));
    }
    out.push_back(std::move(node));
  }
}

}  // namespace

std::vector<std::unique_ptr<Node>> NodesOf(const fs::path& root) {
  std::vector<std::unique_ptr<Node>> nodes;
  AddNodes(root, nodes);
  return nodes;
}

// The result doesn't own the nodes, so the vector passed in must outlive it.
std::vector<const disc::IDiscContentNode*> Pointers(
    const std::vector<std::unique_ptr<Node>>& nodes) {
  std::vector<const disc::IDiscContentNode*> out;
  for (const auto& n : nodes) out.push_back(n.get());
  return out;
}

std::vector<std::string> XorrisoFiles(const fs::path& disc) {
  const std::string out = RunTool({"xorriso", "-indev", disc.string(), "-find", "/", "-type", "f"});
  std::vector<std::string> files;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // xorriso quotes each path: '/a/b'
    if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'')
      files.push_back(line.substr(1, line.size() - 2));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Counts only lines that begin with the marker. If the tool fails to start, the result is 0.
int XorrisoSessionCount(const fs::path& disc) {
  const std::string out = RunTool({"xorriso", "-indev", disc.string(), "-toc"});
  int sessions = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("ISO session", 0) == 0) ++sessions;
  return sessions;
}

std::vector<std::string> IsoinfoJolietFiles(const fs::path& disc) {
  const std::string out = RunTool({"isoinfo", "-J", "-l", "-i", disc.string()});
  std::vector<std::string> files;
  std::istringstream lines(out);
  std::string line, folder;
  const std::string heading = "Directory listing of ";
  while (std::getline(lines, line)) {
    if (line.rfind(heading, 0) == 0) {
      // Kept for the file lines that follow, and joined to each name without a separator.
      folder = line.substr(heading.size());
      continue;
    }
    if (line.empty() || line[0] != '-') continue;  // files only: their mode starts with '-'
    const std::size_t bracket = line.find("]  ");
    if (bracket == std::string::npos) continue;
    std::string name = line.substr(bracket + 3);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Padding is removed first, or the version suffix would not be at the end: "a.txt;1" has 7
    // characters and is cut to 5.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ";1") == 0)
      name.resize(name.size() - 2);
    files.push_back(folder + name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Gives a name the form expected in the listing: one underscore for each character beyond ASCII,
// so "照片 1.jpg" becomes "__ 1.jpg". A byte that can't be decoded also yields one underscore and
// advances by one, which keeps the loop moving.
std::string IsoinfoName(const std::string& utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    const std::size_t n = platform::utf8::Decode(utf8, at, &cp);
    out += n && cp < 0x80 ? char(cp) : '_';
    at += n ? n : 1;
  }
  return out;
}

bool Extract(const fs::path& disc, const fs::path& target) {
  int status = -1;
  RunTool({"osirrox", "-indev", disc.string(), "-extract", "/", target.string()}, &status);
  return status == 0;
}

bool MakeFirstSession(const fs::path& disc, const fs::path& content, const std::string& volumeId) {
  int status = -1;
  RunTool({"xorriso", "-as", "mkisofs", "--emul-toc", "-J", "-R", "-V", volumeId, "-o",
           disc.string(), content.string()},
          &status);
  return status == 0;
}

ReadOnlyDisc::ReadOnlyDisc(const fs::path& file) {
  fd_ = ::open(file.c_str(), O_RDONLY);
}
ReadOnlyDisc::~ReadOnlyDisc() {
  if (fd_ >= 0) ::close(fd_);
}

// Stops at the first step that fails and returns with ok still false; the wrapper is handed back
// all the same, so the caller can read lastError.
Loaded LoadRecorder(HWND window) {
  Loaded loaded;
  disc::CBurnerWrapper& w = *loaded.wrapper;
  if (window && !w.SetNotifyWindow(window)) return loaded;
  std::vector<disc::CDstDeviceInfo> writers;
  // The 0 leaves out the image device, and a zero result returns here, so front() is reached only
  // after recorders were found.
  if (!w.Initialize() || !w.EnumerateWriters(writers, 0)) return loaded;
  loaded.recorder = writers.front().deviceNumber;
  loaded.ok = w.SelectWriter(loaded.recorder, 0, 1) && w.LoadMedium();
  return loaded;
}

}  // namespace disc_test
