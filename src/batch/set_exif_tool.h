#pragma once
// The Set EXIF tool: writes chosen values into up to eleven EXIF fields of every selected
// file (three dates, the two pixel dimensions and six texts). The values page shows what the
// files have in common, or a multiple-values mark where they differ; only the fields the user
// changed are written. A file takes all its changed fields in one rewrite through the
// metadata writer (a temporary copy replaced in one rename), so its pixels and every other
// field keep their bytes.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_tool.h"
#include "platform/wintypes.h"

class CMetadataManager;
class MetadataValue;

namespace batch {

class BatchRun;

enum class SetExifKind { kDate, kNumber, kText };

struct SetExifField {
  int Group = -1;
  int Code = -1;
  bool MultipleValues = false;
  bool Changed = false;
  std::string Text;   // text and number fields
  SYSTEMTIME Time{};  // date fields; all zero: no date
  bool IsNumber = false;
  SetExifKind Kind = SetExifKind::kText;
  UINT Control = 0;
};

inline constexpr int kSetExifFieldCount = 11;

class BatchToolSetExif : public BatchTool {
 public:
  BatchToolSetExif(IBrowser* owner, std::list<std::string>* changedFiles,
                   std::list<std::string>* newFiles, std::list<std::string>* removedFiles,
                   std::string helpFile);
  ~BatchToolSetExif() override;

  std::array<SetExifField, kSetExifFieldCount> Fields;
  bool Aborted = false;
  int AutoClose = 0;
  std::string RegistryKeyPath;

  void ReadSettings(const std::string& keyPath);
  void WriteSettings() const;
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);

  // The entries' groups, codes, kinds and controls, without marks (once per wizard run).
  void ResetFields();
  // The values the items hold: each field the first item's value, or the multiple-values
  // mark (`multipleText`) where another item differs.
  void ReadValues(const std::string& multipleText);

  // A number typed for the field: digits only, within an EXIF LONG. False for anything else.
  static bool ParseNumber(const std::string& text, std::uint32_t& out);
  // The first changed field whose value cannot be written (a number that does not parse, a
  // date outside 1900 to 9999); -1 when all can.
  int FindInvalidField() const;

  // ---- the run
  void PrepareRun();
  // A run over files given by path, without items (nothing is catalogued).
  void PrepareRunForPaths(std::vector<std::string> paths);
  // Read-only files: asked once; false when the user said No (Aborted).
  bool ConfirmReadOnly(BatchRun* run);
  // Writes every changed field into the file of item `index`; true when written. A field that
  // is not written gets a result line. Runs on a worker of `run` (null: here).
  bool SetValues(int index, BatchRun* run);
  // Everything on the calling thread.
  void SetAllValues();

 private:
  CMetadataManager* Manager();
  bool BuildValue(const SetExifField& entry, MetadataValue& out);

  // The fields of a run without a window's catalog.
  std::unique_ptr<CMetadataManager> ownManager_;
};

}  // namespace batch
