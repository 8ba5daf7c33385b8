#pragma once
// A PDF 1.4 document built in memory as a list of numbered objects and written to its file in
// one pass: a header, the objects in list order, the cross-reference table with the offset of
// every object, and the trailer. Image data is never held: each JPEG file is copied into the
// output when its object is written.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace create {

class PDFWriter;
struct PDFImageEntry;

// One object of the file: its number, its dictionary body and what follows the dictionary.
class PDFObject {
 public:
  // Draws the next number from the process-wide counter.
  PDFObject();
  virtual ~PDFObject() = default;
  PDFObject(const PDFObject&) = delete;
  PDFObject& operator=(const PDFObject&) = delete;

  std::int32_t Number() const { return number_; }
  std::int32_t Generation() const { return generation_; }
  // "n 0 R".
  std::string Reference() const;
  // The bytes written for the object, counted while it is written.
  std::int32_t ByteSize() const { return byteSize_; }

  // Frames the object: the "obj" line, the dictionary around WriteBody, WriteStream, "endobj".
  void Write(PDFWriter& out);

  // Sets the object counter back so that the next document numbers from 1.
  static void ResetCounter();

 protected:
  virtual void WriteBody(PDFWriter& out) = 0;
  virtual void WriteStream(PDFWriter& out) { (void)out; }

 private:
  std::int32_t number_;
  std::int32_t generation_ = 0;
  std::int32_t byteSize_ = 0;
};

// The document information dictionary. Values are the user's texts: they are written as PDF
// strings, with the characters that would end or break a string escaped.
class PDFInfo : public PDFObject {
 public:
  std::string creator, producer, title, author, subject, keywords;
  // The creation date; the local time of the writing when unset.
  std::optional<std::time_t> created;

 protected:
  void WriteBody(PDFWriter& out) override;
};

class PDFPages;

class PDFCatalog : public PDFObject {
 public:
  PDFPages* pages = nullptr;  // not owned
  bool fullScreen = false;
  std::string openScript, closeScript;  // reference texts, empty for none

 protected:
  void WriteBody(PDFWriter& out) override;
};

class PDFPages : public PDFObject {
 public:
  void AddKid(const std::string& reference) { kids_.push_back(reference); }
  std::size_t KidCount() const { return kids_.size(); }

 protected:
  void WriteBody(PDFWriter& out) override;

 private:
  std::vector<std::string> kids_;
};

class PDFContentStream : public PDFObject {
 public:
  void AppendLine(std::string_view text);
  // The bytes from "q" through "Q".
  std::int32_t StreamLength() const { return 4 + length_; }

 protected:
  void WriteBody(PDFWriter& out) override;
  void WriteStream(PDFWriter& out) override;

 private:
  std::string buffer_;
  std::int32_t length_ = 0;
};

class PDFImage;

class PDFPage : public PDFObject {
 public:
  PDFPage(std::string parent, PDFContentStream* content);
  // Names the image on the page, sizes the page to it and draws it filling the page.
  void SetImage(const PDFImage& image);
  // A transition only when `transitionTime` is at least 1; a negative display time gives no
  // "/Dur" (the viewer waits for the user).
  void SetTransition(int style, int transitionTime, int displayTime);

  int TransitionStyle() const { return style_; }
  int DisplayDuration() const { return displayDuration_; }

 protected:
  void WriteBody(PDFWriter& out) override;

 private:
  std::string parent_;
  PDFContentStream* content_;  // not owned
  std::string contentReference_;
  std::int32_t width_ = 0, height_ = 0;
  std::string imageReference_, imageName_;
  int style_ = 0;
  int transitionDuration_ = 2;
  int displayDuration_ = 2;
};

class PDFImage : public PDFObject {
 public:
  explicit PDFImage(const PDFImageEntry& entry);
  std::string Name() const;
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

 protected:
  void WriteBody(PDFWriter& out) override;
  void WriteStream(PDFWriter& out) override;

 private:
  bool HasData() const { return width_ > 0 && height_ > 0 && byteSize_ > 0; }

  std::int32_t width_, height_, bitsPerComponent_, byteSize_;
  std::string colourSpace_;
  std::string jpegPath_;
};

// The name of a transition style (1 "Split" to 7 "R"); empty for any other number.
std::string_view PDFTransitionName(int style);

// The document: the objects in file order, owned; written by Export.
class PDFExport {
 public:
  PDFExport() = default;
  virtual ~PDFExport();
  PDFExport(const PDFExport&) = delete;
  PDFExport& operator=(const PDFExport&) = delete;

  // Writes the listed objects to `path`, replacing what stands there only once the file is
  // whole. Whether it succeeds or not, the document is left empty and the counter at 0, so
  // the next document numbers from 1; on failure nothing of the attempt is left and Error()
  // says why.
  virtual bool Export(const std::string& path);
  const std::string& Error() const { return error_; }

  // Takes the object (a null one is ignored).
  void AddObject(std::unique_ptr<PDFObject> object);
  void SetRoot(std::unique_ptr<PDFCatalog> catalog);
  void SetInfo(std::unique_ptr<PDFInfo> info);

 protected:
  // Drops the listed objects and resets the counter.
  void Clear();
  void SetError(std::string error) { error_ = std::move(error); }

 private:
  bool WriteFile(const std::string& path);

  std::string root_, info_;
  std::vector<std::unique_ptr<PDFObject>> objects_;
  std::map<std::int32_t, std::string> xref_;
  std::string error_;
};

}  // namespace create
