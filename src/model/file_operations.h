#pragma once
// The engine that copies, moves and links the items of a request into a file-system folder,
// and keeps the hub's items and the catalog in step with every change on disk: records are
// copied with the files, re-parented and renamed with moves, folder trees are moved, and the
// exclusion of a copied folder is carried over.
//
// Files are copied in chunks to a temporary name beside the target and renamed over it only
// once complete; a move is a rename that never replaces anything, and becomes a copy and an
// unlink (a folder: a rebuild file by file) across file systems. Errors keep their errno.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/file_operation_request.h"

class DataManager;
class ItemHub;

// What the progress callback is shown: one record per running item loop, reused per item.
struct FileOperationProgress {
  void* callbackData = nullptr;
  int kind = 0;  // 0 progress, 1 the target exists (question), 2 the item failed (question)
  DirEntryRefCountPtr item;
  std::string targetFolder;
  std::string spareText;
  // The name the item gets in the target folder; the callback may rewrite it when it answers
  // 2 to a kind-1 question.
  std::string* targetName = nullptr;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytesTotal = 1;
  int position = 0, range = 0;        // the overall bar
  int filesDone = 0, filesTotal = 0;  // the files-remaining text
  int errorCode = 0;                  // the item's outcome, for kind 2
  int systemError = 0;                // the errno that goes with kFileOperationSystemError
};

// The paths of one item: where its bytes are read, its name at the target and the target.
struct FileOperationPaths {
  std::string source;
  std::string name;
  std::string target;
  std::string targetFolder;
  std::string sourceFolder;  // empty when the item has no parent
};

// Names longer than this, and paths of kMaxTargetPath bytes or more, do not fit the file
// system: the item fails with kFileOperationPathTooLong.
inline constexpr std::size_t kMaxTargetName = 255;
inline constexpr std::size_t kMaxTargetPath = 4096;

// The data handed to CopyProgressThunk by a running copy.
struct CopyProgressData {
  FileOperationRequest* request = nullptr;
  FileOperationProgress* progress = nullptr;
  bool cancelled = false;
};
// Tells the request's callback how far the current file is; false (and `cancelled`) when
// the callback answered 0. Without a callback it goes on at once.
bool CopyProgressThunk(std::uint64_t done, std::uint64_t total, CopyProgressData& data);

// kFileOperationIntoItself when the target folder is one of the request's folder items, lies
// below one, or is reached through a link inside one; else 0.
int CheckCopyTarget(const FileOperationRequest& request, const std::string& targetFolder);

class FileOperationContext {
 public:
  // `hub` is the target folder's hub; without a data hub the disk changes and nothing else.
  explicit FileOperationContext(ItemHub* hub);

  // The item loop: runs every item of the request into `targetFolder`, removes the items
  // left out, those that failed (listed, with why, in the request's leftBehind) and, after an
  // abort, the rest from the request's list, and answers 0 or the last failure. In catalog-only
  // mode nothing on disk is touched: only catalog records are copied (archive members).
  int RunItems(FileOperationRequest& request, const std::string& targetFolder, bool catalogOnly);

 private:
  struct Run;
  int BuildPaths(Run& run, const DirEntryRefCountPtr& item, FileOperationPaths& paths);
  int RunItem(Run& run, const DirEntryRefCountPtr& item, FileOperationPaths& paths);
  // Whether an item whose run failed was still handled in part (moved all the same, or a
  // folder copied into its target item by item).
  static bool HandledInPart(const Run& run, const DirEntryRefCountPtr& item,
                            const FileOperationPaths& paths);
  static std::string ReasonOf(const FileOperationProgress& progress);
  int CopyItem(Run& run, const DirEntryRefCountPtr& item, FileOperationPaths& paths);
  // `replace`: an existing target is overwritten; otherwise a taken target fails (EEXIST).
  int CopyFileItem(Run& run, const DirEntryRefCountPtr& item, const FileOperationPaths& paths,
                   bool replace);
  int TransferFolder(Run& run, const DirEntryRefCountPtr& item, const std::string& target);
  int CopyArchiveMembers(Run& run, const DirEntryRefCountPtr& item, const std::string& target);
  int MoveItem(Run& run, const DirEntryRefCountPtr& item, FileOperationPaths& paths);
  int MoveFileItem(Run& run, const DirEntryRefCountPtr& item, const FileOperationPaths& paths);
  int ReplaceAndMove(Run& run, const DirEntryRefCountPtr& item, const FileOperationPaths& paths,
                     int keptError);
  int CreateShortcutItem(Run& run, const DirEntryRefCountPtr& item, FileOperationPaths& paths);
  // Asks the callback a kind-1 or kind-2 question; `fallback` without a callback.
  int Ask(Run& run, int kind, int fallback);
  // Copies the item's catalog record into the folder under `name` (best effort).
  void CopyRecord(const DirEntryRefCountPtr& item, const std::string& folderPath,
                  const std::string& name, bool catalogOnly);
  // Drops the hub's item of a path that is about to be replaced, with its catalog record.
  void DropTarget(const std::string& path, bool notify);
  // The folder's items, listed synchronously; false when the folder cannot be read.
  bool ListFolder(const FolderPtr& folder, CDirRefTable& out);

  ItemHub* itemHub_;
  DataManager* hub_;
};
