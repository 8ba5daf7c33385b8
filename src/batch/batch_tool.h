#pragma once
// What every batch tool shares: the selection it works on, the three path lists it hands
// back to the window that started it, one result line per file that failed or was skipped,
// the output-folder check and the re-cataloguing of written files.
//
// A run works on several files at once (batch_run.h). Result lines are kept per item, so
// the finish page lists them in selection order whatever order the files finished in; the
// path lists and the catalog are touched on the user-interface thread only.
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "model/item_fwd.h"

class DataManager;
class IBrowser;
class QWidget;
namespace foundation {
class RegKey;
}  // namespace foundation

namespace batch {

class BatchRun;
class ReadOnlyQuestion;
struct ConfirmAllRequest;
struct ExistingTargetRule;
struct ResolvedTarget;

class BatchTool {
 public:
  BatchTool(IBrowser* owner, std::list<std::string>* changedFiles, std::list<std::string>* newFiles,
            std::list<std::string>* removedFiles, std::string helpFile);
  virtual ~BatchTool();
  BatchTool(const BatchTool&) = delete;
  BatchTool& operator=(const BatchTool&) = delete;

  std::list<std::string>* ChangedFiles;
  std::list<std::string>* NewFiles;
  std::list<std::string>* RemovedFiles;
  std::string HelpFile;
  // Lines of the whole run, in the order the finish page shows them (CollectResultLines).
  std::vector<std::string> ResultLines;
  IBrowser* Owner;
  DataManager* Data;

  void SetItems(const CDirRefTable* items);
  int GetItemCount() const;
  DirEntryRefCountPtr GetItem(int index) const;

  // "name : message" for item `index`, `path` giving the name; safe from any worker.
  void AddResultLine(int index, const std::string& path, const std::string& message);
  // The lines of every item in selection order, after the tool's own head lines.
  void CollectResultLines();
  bool HasResultLines() const;

  // User-interface thread: a written file's thumbnail is dropped and its item catalogued
  // again by the window (rescan), or, for a folder just made, catalogued now. The rescans
  // of one run go to the window together (StartPendingScans): each rescan the window starts
  // stops the ones before it.
  void RegisterChangedFile(const DirEntryRefCountPtr& item, bool refreshThumbnail, bool rescan);
  void StartPendingScans();

  // The output folder as the tools check it: a relative path is taken below `baseFolder`
  // (the selection's folder) and `path` becomes absolute; a missing folder is made after
  // asking; the folder must take a new file. False keeps the user where he is.
  bool ValidateOutputFolder(QWidget* owner, std::string& path, const std::string& baseFolder);

  // The folder of the first item, the base of relative output folders.
  std::string SelectionFolder() const;
  // The output folder a run writes into: with `fileOutput` 2 a relative `folder` is taken
  // below the selection's folder; otherwise `folder` as it stands.
  std::string RunOutputFolder(int fileOutput, const std::string& folder) const;

  // ---- a run's files and questions
  // User-interface thread, before a run: the local path of every item.
  void TakeSourcePaths();
  // A run over files given by path, without items (nothing is catalogued).
  void UseSourcePaths(std::vector<std::string> paths);
  bool HasSourcePaths() const { return !sourcePaths_.empty(); }
  const std::string& SourcePathOf(int index) const;
  // The items, or the paths of a run without items.
  int SourceCount() const;
  // Where questions are asked over.
  QWidget* PromptOwner = nullptr;
  // The four-answer prompt over PromptOwner; from a worker of `run` it is asked on the
  // user-interface thread (null `run`: here and now). Answers a ConfirmAnswer.
  int Ask(ConfirmAllRequest& request, BatchRun* run);

  // Whether the file of `source` is written to `target` (renamed when the rule renames) and
  // how: beside the source or into a folder (`fileOutput` 1 or 2) the run's rule for an
  // existing target decides; in place (0) a read-only source is asked about first. A file
  // left alone gets result line `skippedText` (beside or into a folder) or `readOnlyText`
  // (in place) for item `index`, each only when not empty.
  bool ChooseTarget(int index, const std::string& source, int fileOutput, std::string& target,
                    ResolvedTarget& resolved, ExistingTargetRule& rule, ReadOnlyQuestion& readOnly,
                    BatchRun* run, const std::string& skippedText, const std::string& readOnlyText);

 protected:
  // Room for the result lines of `count` files (a run over paths rather than items).
  void ReserveLines(int count);

 private:
  const CDirRefTable* items_ = nullptr;
  std::vector<std::string> sourcePaths_;
  CDirRefTable pendingScans_;
  mutable std::mutex linesLock_;
  std::vector<std::vector<std::string>> itemLines_;
};

// The name part of a path (after its last '/').
std::string GetFileNamePart(const std::string& path);
// Where a transforming tool writes `source`: `fileOutput` 0 over the source itself, 1 beside
// it with "_<suffix>" before the extension, 2 under its name into `folder`.
std::string ToolOutputPath(const std::string& source, int fileOutput, const std::string& suffix,
                           const std::string& folder);
// A tool's stored output folder (string value `name` of `key`, cut at its first NUL), or
// `defaultFolder` when there is none.
std::string ReadOutputFolder(const foundation::RegKey& key, const char* name,
                             const std::string& defaultFolder);
// The folder part of a path, without a trailing '/' (except for "/").
std::string GetFolderOfPath(const std::string& path);
// True when the path lies on a CD or DVD file system (ISO 9660 or UDF).
bool IsOnCDROM(const std::string& path);

}  // namespace batch
