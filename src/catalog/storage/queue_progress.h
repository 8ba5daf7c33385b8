#pragma once
// Progress of a long catalog operation as the operations see it. The form that posts to a
// query result queue comes with that queue; every answer false means the client cancelled,
// which the operations turn into kDbCancelled.
#include <string>

namespace catalog {

class QueueProgress {
 public:
  virtual ~QueueProgress() = default;
  virtual void Start(int first, int offset, int last, int step) = 0;
  virtual bool SetText(const std::string& text) = 0;
  virtual bool SetTextAndStep(const std::string& text, int steps) = 0;
  virtual bool Step(int amount) = 0;
  virtual void Finish() = 0;
};

// The string-table IDs of the texts the long operations show as their progress (texts in
// src/resources).
enum ProgressText : unsigned {
  kTextPacking = 22504,
  kTextPackingMemos,
  kTextReindexing,
  kTextExportingXml,
  kTextExportingCopy,
  kTextImportingXml,
  kTextImportingTable,
  kTextRestoring,
  kTextDone,
  kTextImportingLarge = 22626,
  kTextExportingKeywords = 22632,
  kTextExportingCategories,
  kTextImportingKeywords,
  kTextImportingCategories,
  kTextCompressingThumbs = 22749,
  kTextExportingImages = 22751,
  kTextImportingImages,
  kTextImportingRoots = 22762
};

}  // namespace catalog
