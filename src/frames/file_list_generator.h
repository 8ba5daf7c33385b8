#pragma once
// The file-list generator as the browser starts it: writes "Folder-Contents.txt" about the
// chosen list in the temporary folder and opens it. The file-list subsystem fills the slot at
// start-up; while it is empty the command is greyed.
class IBrowser;

class FileListGenerators {
 public:
  virtual ~FileListGenerators() = default;
  // `fromBasket`: the image basket's list, else the file list.
  virtual void GenerateFileList(IBrowser* browser, bool fromBasket) = 0;
};

inline FileListGenerators*& FileListGeneratorsSlot() {
  static FileListGenerators* generators = nullptr;
  return generators;
}
