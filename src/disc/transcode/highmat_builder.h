#pragma once
// The HighMAT folder of a disc. Its index files are written by an outside writer library;
// none exists for Linux, so the builder collects the disc's files and leaves the folder
// "HIGHMAT" empty, and the disc wizard does not offer the layout (HasHighMatWriter).
#include <string>
#include <vector>

namespace disc {

class IDiscContentNode;

class CHighMATBuilder {
 public:
  struct CHighMATFile {
    const IDiscContentNode* node = nullptr;
    std::string path;  // on the disc, relative, without a leading separator
  };

  // The builder's folder is `tempFolder`/"HIGHMAT", emptied (made anew).
  explicit CHighMATBuilder(const std::string& tempFolder);
  ~CHighMATBuilder();
  CHighMATBuilder(const CHighMATBuilder&) = delete;
  CHighMATBuilder& operator=(const CHighMATBuilder&) = delete;

  // Appends a file; always 1.
  int AddFile(const IDiscContentNode* node, const std::string& discPath);
  // Has the writer build the index into the folder; always 0 (the caller goes by what the
  // folder holds). Without a writer nothing is written.
  int Build();
  std::string GetFolder() const { return folder_; }
  const std::vector<CHighMATFile>& Files() const { return files_; }

 private:
  std::vector<CHighMATFile> files_;
  std::string folder_;
};

// Whether a HighMAT writer is present; the answer is looked for once.
bool HasHighMatWriter();

}  // namespace disc
