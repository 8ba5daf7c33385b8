#pragma once
// CImageHistory: the viewer's undo history of edits to the shown image. Only what closing
// and the editor's questions need stands so far: the entries' descriptions, counted and
// emptied; keeping the images to go back to comes with editing.
#include <string>
#include <vector>

class CImageHistory {
 public:
  void Add(std::string description) { undo_.push_back(std::move(description)); }
  int GetUndoCount() const { return int(undo_.size()); }
  bool CanRedo() const { return false; }
  std::string GetUndoDescription() const { return undo_.empty() ? std::string() : undo_.back(); }
  void Clear() { undo_.clear(); }

 private:
  std::vector<std::string> undo_;
};
