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
inline constexpr unsigned kTextPacking = 22504;
inline constexpr unsigned kTextPackingMemos = 22505;
inline constexpr unsigned kTextReindexing = 22506;
inline constexpr unsigned kTextExportingXml = 22507;
inline constexpr unsigned kTextExportingCopy = 22508;
inline constexpr unsigned kTextImportingXml = 22509;
inline constexpr unsigned kTextImportingTable = 22510;
inline constexpr unsigned kTextRestoring = 22511;
inline constexpr unsigned kTextDone = 22512;
inline constexpr unsigned kTextImportingLarge = 22626;
inline constexpr unsigned kTextExportingKeywords = 22632;
inline constexpr unsigned kTextExportingCategories = 22633;
inline constexpr unsigned kTextImportingKeywords = 22634;
inline constexpr unsigned kTextImportingCategories = 22635;
inline constexpr unsigned kTextCompressingThumbs = 22749;
inline constexpr unsigned kTextExportingImages = 22751;
inline constexpr unsigned kTextImportingImages = 22752;
inline constexpr unsigned kTextImportingRoots = 22762;

}  // namespace catalog
