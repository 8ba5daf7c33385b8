#pragma once
// The data of every drag the program starts (the file lists, the image basket, the trees,
// the viewer): items turned into data that file managers and other programs understand.
// The file data is made only when a target asks for it, so archive members are extracted
// and disc items copied to local files at the drop, not when the drag starts.
#include <QMimeData>
#include <optional>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "platform/wintypes.h"

class DirEntriesDataObject : public QMimeData {
 public:
  DirEntriesDataObject() = default;

  // Keeps the items for the drag; false for an empty list. The allowed effects become copy,
  // move and link, less what the folder of any item refuses.
  bool Build(const CDirRefTable& items);
  // DROPEFFECT bits: 0 before Build.
  DWORD GetAllowedEffects() const { return allowedEffects_; }
  const CDirRefTable& GetItems() const { return items_; }

  // The items' real files, shortcuts followed, archive members extracted; false (and `out`
  // empty) when one item has no local file: no partial list is given. Made once per drag.
  bool GetLocalFiles(std::vector<std::string>& out) const;
  // The items' paths with shortcuts followed, nothing made on disk (the category-files
  // format, and what a target may look at while the mouse only moves).
  std::vector<std::string> GetItemPaths() const;

  // Whether the drag is still inside the desktop's drag loop: 1 from the start, 0 once the
  // drop happens.
  DWORD GetInShellDragLoop() const { return inShellDragLoop_; }
  void SetInShellDragLoop(DWORD value) { inShellDragLoop_ = value; }

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  CDirRefTable items_;
  DWORD allowedEffects_ = 0;
  DWORD inShellDragLoop_ = 1;
  mutable std::optional<std::vector<std::string>> localFiles_;
};
