#pragma once
// The batch tools as the browser and the viewer start them: which tool, the items it works
// on, and the three lists it fills while it works. The batch-tool subsystem fills the slot
// at start-up; while it is empty the tools are not installed and their commands are greyed.
#include <list>
#include <string>

#include "model/item_fwd.h"

class IBrowser;

enum class BatchToolKind {
  kConvert,    // BatchToolConvert
  kRotate,     // BatchToolRotate
  kResize,     // BatchToolResize
  kExposure,   // BatchToolExposure
  kTimeStamp,  // BatchToolTimeStamp
  kRename,     // BatchToolRename
  kCopyExif,   // BatchToolCopyExif
  kSetExif,    // BatchToolSetExif
};

struct BatchToolRequest {
  BatchToolKind kind = BatchToolKind::kConvert;
  IBrowser* browser = nullptr;
  std::string helpFile;
  std::string registryRoot;  // the application's registry root key
  std::string destination;   // the default destination folder
  std::string filterName;    // "EXPOSURE" for the exposure tool, else empty
  CDirRefTable items;
};

// What a tool did on disk, as full paths.
struct BatchToolResult {
  std::list<std::string> overwritten;
  std::list<std::string> created;
  std::list<std::string> removed;
};

class BatchTools {
 public:
  virtual ~BatchTools() = default;
  // Runs the tool's wizard modally and fills `result` while it works.
  virtual void RunWizard(const BatchToolRequest& request, BatchToolResult& result) = 0;
  // Whether the tool of `kind` is installed; the commands of the others stay greyed.
  virtual bool Offers(BatchToolKind /*kind*/) const { return true; }
};

inline BatchTools*& BatchToolsSlot() {
  static BatchTools* tools = nullptr;
  return tools;
}
