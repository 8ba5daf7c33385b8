#pragma once
// The file-list generator as the browser starts it: writes "Folder-Contents.txt" about the
// chosen list in the temporary folder and opens it. The trees subsystem fills the slot at
// start-up; while it is empty the command is greyed.
#include <string>

class CFileListControllerBase;
class IBrowser;

class FileListGenerators {
 public:
  virtual ~FileListGenerators() = default;
  // `list` is the controller of the list to write: the image basket's when `fromBasket`,
  // else the file list's. `scopeDescription` is the browser's description of its scope,
  // named as the listing's source unless the basket is.
  virtual void GenerateFileList(IBrowser* browser, CFileListControllerBase* list, bool fromBasket,
                                const std::string& scopeDescription) = 0;
};

inline FileListGenerators*& FileListGeneratorsSlot() {
  static FileListGenerators* generators = nullptr;
  return generators;
}
