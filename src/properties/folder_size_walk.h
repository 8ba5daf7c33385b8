#pragma once
// The folder-size walk of the file page: adds up the sizes of every file below folders,
// reporting the running total as it goes and stopping when asked. Symbolic links are never
// followed (a link to an ancestor would loop), and a file reached through several hard links
// counts once.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FolderSizeWalk {
 public:
  // `stop` is asked after every entry; `report` gets the running total now and then (about
  // three times a second at most).
  FolderSizeWalk(std::function<bool()> stop, std::function<void(std::int64_t)> report);

  // Adds everything below the folder; false when the walk was stopped. A folder that cannot
  // be opened adds nothing.
  bool AddFolder(const std::string& path);
  void AddFile(std::int64_t size) { total_ += size; }
  std::int64_t GetTotal() const { return total_; }

 private:
  bool WalkOne(const std::string& path, bool followTop, std::vector<std::string>& subfolders);
  bool AfterEntry();

  std::function<bool()> stop_;
  std::function<void(std::int64_t)> report_;
  std::int64_t total_ = 0;
  std::int64_t lastReportMs_ = 0;
  // (device, inode) of linked files and of folders already counted.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
};
