#pragma once
// The Copy EXIF tool: copies one metadata field into another for every selected file, from
// an EXIF field of the file into a catalog field of its item, or from a catalog field into
// an EXIF field written into the file (through the metadata writer, which replaces the file
// in one rename). Text destinations take the copied text in place of theirs or after it.
//
// Fields are named by the string id of their display name; each maps to a metadata group
// and field code of the item model.
#include <string>
#include <vector>

#include "batch/batch_tool.h"

class MetadataValue;

namespace batch {

class BatchRun;

class BatchToolCopyExif : public BatchTool {
 public:
  using BatchTool::BatchTool;

  // ---- settings
  int CopyFromExif = 1;
  int AppendData = 0;
  int SourceFieldId = 0;
  int DestinationFieldId = 0;
  int SkipOptions = 0;
  int AutoClose = 0;
  int SaveSettings = 1;
  std::string RegistryKeyPath;

  void ReadSettings(const std::string& keyPath);
  void WriteSettings() const;
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);

  // ---- the fields
  // (group, code) of a field id; false (both unchanged) for an id not in the table.
  static bool MapFieldId(int id, int& group, int& code);
  static bool IsDateField(int id);
  static bool IsCatalogField(int id);
  // The source list of a direction and the destinations of a source, in list order.
  static std::vector<int> SourceFields(bool fromExif);
  static std::vector<int> DestinationFields(int sourceId);

  // Notes as one line: the lines joined by single spaces, a line end's "\r" dropped where
  // there is one, empty lines skipped.
  static std::string JoinNoteLines(const std::string& text);
  // The words of a text split at commas, semicolons and spaces, each once, in order.
  static std::vector<std::string> SplitKeywords(const std::string& text);
  // A keywords value (group 2, code 22) of the words of `text`; words the master keyword list
  // lacks are added to it. False when the catalog refused one.
  bool BuildKeywordValue(MetadataValue& out, const std::string& text);

  // ---- the run
  void PrepareRun();
  // Read-only files among EXIF destinations: asked once; false when the user said No.
  bool ConfirmReadOnly(BatchRun* run);
  // Copies the field of item `index`; true when it was set. Runs on a worker of `run`.
  bool CopyField(int index, BatchRun* run);
  // Everything on the calling thread.
  void CopyFields();

  // The user refused to change read-only files.
  bool Aborted = false;
};

}  // namespace batch
