#pragma once
// PDFOptions: the PDF wizard's settings that last from one run to the next, directly under
// the application's registry root. They are read when made and written, whole, when they go;
// a wizard that never built saves what it read.
#include <cstdint>
#include <string>

#include "platform/registry.h"
#include "platform/wintypes.h"

namespace create {

class PDFOptions {
 public:
  explicit PDFOptions(std::string keyPath = DefaultKeyPath());
  PDFOptions(const PDFOptions&) = delete;
  PDFOptions& operator=(const PDFOptions&) = delete;
  // Saves.
  virtual ~PDFOptions();

  // Without a saved transition time (absent or 0) nothing is read: every value keeps its
  // default.
  virtual void Load();
  virtual void Save();

  static std::string DefaultKeyPath();

  DWORD transitionTime = 2;  // seconds
  DWORD delay = 2;           // seconds a slide shows
  bool repeat = false;
  bool manual = false;
  // Image PDFs open in full screen: off until the user asks, a plain document being what a
  // reader expects of "one PDF of all pictures".
  bool fullScreen = false;
  DWORD direction = 0;            // 0 as listed, 1 reversed, 2 random
  COLORREF backgroundColour = 0;  // red in the low byte, then green, then blue
  std::string dirPath;            // the one-PDF-per-picture folder

 private:
  std::string keyPath_;
  HKEY root_ = platform::HKEY_CURRENT_USER;
};

}  // namespace create
