#pragma once
// The clipboard route for files. PasteFromClipboard pastes the clipboard's files into a
// folder as the desktop's file managers do: cut files are moved (and the clipboard emptied
// afterwards), copied files copied. CCutPasteDataSource is the clip the browser and the
// folder tree put on the clipboard for their own Cut and Copy; when the program itself
// pastes it, the window that cut the files is told how the paste ended (file managers
// cannot tell a program that, so a paste elsewhere leaves the cut marks until the clipboard
// changes).
#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "model/virtual_folder.h"
#include "platform/wintypes.h"

class DataManager;
class IBrowser;

// Bits of PasteFromClipboard's out kinds.
inline constexpr int kPastedFiles = 1;
inline constexpr int kPastedFolders = 2;

// Pastes the clipboard's files into `target`. `kinds` (may be null) receives which kinds of
// item the clip held; with `catalogue` the pasted items are handed to the browser for
// cataloguing. With an owner window, cut files pasted back into their own folder are
// refused with message 625. 1 pasted, 0 not (an empty or unreadable clipboard, the refusal,
// or a clip whose first file is the top of the file system, which is pasted but not told to
// the browser).
int PasteFromClipboard(DataManager* hub, IBrowser* browser, QWidget* owner, const FolderPtr& target,
                       int* kinds, bool catalogue);
// The same from a given data object (the clipboard's, normally).
int PasteFrom(const QMimeData* clip, DataManager* hub, IBrowser* browser, QWidget* owner,
              const FolderPtr& target, int* kinds, bool catalogue);

class CCutPasteDataSource : public QMimeData {
 public:
  // `owner` is told when this clip is pasted by the program.
  explicit CCutPasteDataSource(IBrowser* owner);

  // Puts the files on the clip as file managers read them: the file list, and whether they
  // were cut (moved by a paste) or copied; `categoryPaths` become the category-files format
  // (none: the same paths).
  void SetFiles(const std::vector<std::string>& paths, bool cut,
                const std::vector<std::string>& categoryPaths = {});
  bool IsCut() const { return cut_; }

  // The paste ended with the performed effect (1 copy, 2 move, 0 failed): the owner browser
  // hears it (HandlePaste) and the clipboard is emptied.
  void OnSetData(DWORD performedEffect);

 private:
  IBrowser* owner_;
  QPointer<QWidget> ownerWindow_;  // the owner's frame, to know it still stands
  bool hadWindow_ = false;
  bool cut_ = false;
};
