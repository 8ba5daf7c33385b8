#pragma once
// The Batch Rename tool's engine: its settings, and the run that gives every selected file
// or folder its new name. The run goes in two passes, every item first to a temporary name
// in its own folder and then to its new name, so names can be exchanged inside the
// selection; clashes get numbered suffixes; nothing is ever renamed over an existing entry.
// When anything goes wrong every item is put back under its old name, again through
// temporary names, and an item that cannot be put back is named in a result line. The plan
// is kept in a journal in each folder (model/rename_journal.h) while the run goes on, so that
// a run a crash or a kill cuts short is finished or undone by the next look at the folder.
//
// Every rename goes through the data manager, so the catalog record, the thumbnail and the
// views follow the file; ChangedFiles receives the new paths.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "batch/batch_tool.h"
#include "batch/rename_template.h"
#include "model/rename_journal.h"

class QWidget;

namespace batch {

class CBatchRename : public BatchTool {
 public:
  // Outcome of a run (0 is success).
  enum RenameOperationError : int {
    kRenameDone = 0,
    kRenameCancelled = 1,
    kRenameFailed = 2,
    kRenameInvalidCharacters = 3,
    kRenameClashRefused = 4,
    kRenameExtensionRefused = 5,
    kRenamePathTooLong = 6,
  };

  static constexpr const char* kHistoryValue = "RenameHistTemplates";
  static constexpr int kHistoryEntries = 20;
  static constexpr int kHistoryBytes = 1024;

  using BatchTool::BatchTool;

  bool SaveSettings = true;
  bool AutoResolveConflicts = false;
  bool NoWarnExtensionChange = false;
  bool UseTemplate = true;
  int CounterKind = 0;  // 0 numbers, 1 letters
  std::string HistoryName = kHistoryValue;
  std::string Template = "########";
  long long StartNumber = 0;
  bool UseSearchAndReplace = false;
  std::string SearchFor;
  std::string ReplaceWith;
  bool AutoClose = false;
  int NameCase = kCaseUnchanged;
  std::string RegistryKeyPath;
  bool CaseSensitive = false;

  // One run's tables, by item index.
  std::vector<std::string> OldNames;
  std::vector<std::string> NewNames;

  // The wizard over `items`, modal to `owner`; true when it ended with Finish.
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);
  void ReadSettings(const std::string& keyPath, const CDirRefTable* items);
  void WriteSettings() const;

  // The settings of one expansion for item `index`.
  RenameExpansion ExpansionFor(int index) const;
  // The new name item `index` would get (empty with an empty template).
  std::string PreviewName(int index) const;

  // The run; `progress` is called before each step and answers false to stop.
  int RenameFiles(QWidget* owner, const std::function<bool()>& progress);
  // One item to `newName` in its folder, through the data manager.
  bool RenameItem(QWidget* owner, int index, const std::string& newName);

  // The OK/Cancel question with its "do not ask again" box, asked once per run: true at once
  // when `answered`; OK sets `answered` and, with the box ticked, `setting`.
  static bool AskOnce(QWidget* owner, bool& answered, bool& setting, unsigned textId,
                      unsigned checkTextId, unsigned captionId);

  // Tests: called before each rename with the item's index and the name it is to get;
  // answering false makes that rename fail.
  using RenameHook = std::function<bool(int index, const std::string& newName)>;
  static void SetRenameHookForTesting(RenameHook hook);

  // Finishes or undoes the runs a kill cut short in the folders of `items` (the journals
  // they left); the text to tell the user, empty when there were none.
  std::string FinishCutRuns(const CDirRefTable& items);

 private:
  std::string ItemPath(int index) const;
  // Every item back under its old name; the items that stay under another name get a line.
  // `arrived`: some items may have their new names already.
  void RollBack(QWidget* owner, bool arrived);
  // The run's journal entries by folder, and their writing and removal.
  std::map<std::string, std::vector<model::RenameJournalEntry>> JournalEntries() const;
  bool WriteJournals(model::RenamePhase phase) const;
  void RemoveJournals() const;
  std::vector<std::string> oldPaths_;
  std::vector<std::string> temporaryNames_;  // names in the items' own folders
  std::vector<std::string> finalNames_;
};

}  // namespace batch
