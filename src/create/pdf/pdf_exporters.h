#pragma once
// The two documents made of prepared JPEG pages: a plain picture document, one picture per
// page, and a full-screen slide show whose pages turn by themselves with a transition, with
// scripts that set the viewer's full-screen settings on opening and give them back on closing.
#include <cstdint>
#include <string>
#include <vector>

#include "create/pdf/pdf_export.h"
#include "create/pdf/pdf_image_entry.h"

namespace create {

// The scripts' common framing: a JavaScript stream whose text is made when it is written.
class PDFScript : public PDFObject {
 protected:
  void WriteBody(PDFWriter& out) override;
  void WriteStream(PDFWriter& out) override;
  virtual void GenerateScript() = 0;
  void Append(const std::string& line) { script_ += line + "\r\n"; }

 private:
  std::string script_;
};

// Saves the viewer's full-screen settings and sets the show's.
class PDFOpenScript : public PDFScript {
 public:
  double red = 0, green = 0, blue = 0;  // 0 to 1
  bool loop = false;
  bool timer = true;
  void SetColour(int r, int g, int b);

 protected:
  void GenerateScript() override;
};

// Gives back the settings the open script saved.
class PDFCloseScript : public PDFScript {
 protected:
  void GenerateScript() override;
};

class PDFImageExport : public PDFExport {
 public:
  bool fullScreen = false;
  void AddEntry(const PDFImageEntry& entry) { images_.push_back(entry); }
  std::vector<PDFImageEntry>& Images() { return images_; }
  // False without pictures (no file is written).
  bool Export(const std::string& path) override;

 private:
  std::vector<PDFImageEntry> images_;
};

class PDFSlideShowExport : public PDFExport {
 public:
  enum Order { kListOrder = 0, kReversed = 1, kRandom = 2 };
  bool manual = false;  // pages wait for the user
  bool loop = false;
  int red = 0, green = 0, blue = 0;

  void AddEntry(const PDFImageEntry& entry) { images_.push_back(entry); }
  std::vector<PDFImageEntry>& Images() { return images_; }
  // Takes 0, 1 or 2; any other value leaves the order as it was.
  void SetOrder(int order);
  int GetOrder() const { return order_; }
  // Puts the list in the page order, then writes it; false without pictures.
  bool Export(const std::string& path) override;

 private:
  void ArrangePages();

  std::vector<PDFImageEntry> images_;
  int order_ = kListOrder;
};

}  // namespace create
