/*
 * Builds a PDF as numbered objects and writes them out through a PDFWriter. Numbers are fixed when
 * objects are constructed, so pages, images and catalog can refer to one another as "n 0 R" texts
 * before anything is written. PDFObject::Write frames an object and calls its virtual WriteBody
 * and WriteStream. PDFExport owns the objects, notes the offset at which each begins, and turns
 * those offsets into the cross-reference table. A document is filled completely first, then
 * exported once, which empties it.
 */
#include "create/pdf/pdf_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "create/pdf/pdf_image_entry.h"
#include "create/pdf/pdf_writer.h"
#include "platform/files.h"
#include "platform/new_file.h"

namespace create {

namespace {

// One counter for the process: objects are numbered in the order they are made, and only
// one document is built at a time.
std::int32_t g_lastNumber = 0;

std::string Int(std::int64_t value) {
  return std::to_string(value);
}

// A PDF literal string: "(", ")" and "\" would end the string early or start an escape.
std::string PdfString(std::string_view text) {
  std::string out = "(";
  for (const char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// Local time as 14 digits with no zone: 5 March 2024, 07:08:09 gives 20240305070809. tm counts
// years from 1900 and months from 0, hence the two corrections.
std::string CreationDate(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The 18 characters of an object's cross-reference entry.
std::string XrefEntry(std::int64_t offset) {
  char text[24];
  // Readers find an entry by multiplying its number by 20 bytes, so the zero padding and the
  // two-byte line end that completes the 18 characters both matter.
  std::snprintf(text, sizeof text, "%010lld 00000 n", static_cast<long long>(offset));
  return text;
}

}  // namespace

// Incrementing first makes 1 the lowest number; 0 is reserved for the head of the free list in the
// cross-reference table.
PDFObject::PDFObject() : number_(++g_lastNumber) {}

void PDFObject::ResetCounter() {
  g_lastNumber = 0;
}

std::string PDFObject::Reference() const {
  return Int(number_) + " " + Int(generation_) + " R";
}

void PDFObject::Write(PDFWriter& out) {
  byteSize_ = 0;
  out.CountInto(&byteSize_);
  out.Line(Int(number_) + " " + Int(generation_) + " obj");
  out.Line("<<");
  WriteBody(out);
  out.Line(">>");
  WriteStream(out);
  out.Line("endobj");
  out.Line("");
  // Detaches the counter so that output after this object is not added to its size.
  out.CountInto(nullptr);
}

void PDFInfo::WriteBody(PDFWriter& out) {
  const std::pair<const char*, const std::string*> values[] = {
      {"/Creator", &creator}, {"/Producer", &producer}, {"/Title", &title},
      {"/Author ", &author},  {"/Subject", &subject},   {"/Keywords", &keywords}};
  for (const auto& [key, value] : values) out.Line(std::string(key) + " " + PdfString(*value));
  out.Line("/CreationDate (D:" + CreationDate(created ? *created : std::time(nullptr)) + ")");
}

void PDFCatalog::WriteBody(PDFWriter& out) {
  out.Line("/Type /Catalog");
  out.Line("/Pages " + (pages ? pages->Reference() : std::string()));
  out.Line("/PageLayout /SinglePage");
  if (fullScreen) out.Line("/PageMode /FullScreen");
  if (!closeScript.empty()) {
    out.Line("/OpenAction <</Type /Action /S /JavaScript /JS " + openScript + " >> ");
    out.Line("/AA <</WC <</Type /Action /S /JavaScript /JS " + closeScript + ">> >>");
  }
}

void PDFPages::WriteBody(PDFWriter& out) {
  out.Line("/Type /Pages");
  out.Line("/Count " + Int(static_cast<std::int64_t>(kids_.size())));
  std::string kids = "/Kids [";
  for (const auto& kid : kids_) kids += kid + " ";
  out.Line(kids + "]");
  out.Line("/Resources <</ProcSet [/PDF /ImageC]>>");
}

void PDFContentStream::AppendLine(std::string_view text) {
  buffer_.append(text);
  buffer_ += "\r\n";
  // The 2 is the line end just appended; length_ must stay equal to the size of buffer_.
  length_ += static_cast<std::int32_t>(text.size()) + 2;
}

void PDFContentStream::WriteBody(PDFWriter& out) {
  // The length goes out ahead of the data, so the content has to be complete by now. For a 640 by
  // 480 image named Image30, the two lines take 21 and 13 bytes; with "q", its line end and "Q"
  // that makes 38.
  out.Line("/Length " + Int(StreamLength()));
}

void PDFContentStream::WriteStream(PDFWriter& out) {
  out.Line("stream");
  // "q" and "Q" save and restore the graphics state around the page's matrix. The line end after
  // "Q" is not part of the declared length.
  out.Line("q");
  out.Put(buffer_);
  out.Line("Q");
  out.Line("endstream");
}

PDFPage::PDFPage(std::string parent, PDFContentStream* content)
    : parent_(std::move(parent)),
      content_(content),
      contentReference_(content ? content->Reference() : std::string()) {}

void PDFPage::SetImage(const PDFImage& image) {
  imageReference_ = image.Reference();
  imageName_ = image.Name();
  width_ = image.Width();
  height_ = image.Height();
  if (!content_) return;
  // An image is drawn into a unit square, so the matrix scales it to the page's width and height.
  // It must precede "Do", and the content stream must still be alive and not yet written.
  content_->AppendLine(Int(width_) + " 0  0 " + Int(height_) + " 0 0 cm");
  content_->AppendLine("/" + imageName_ + " Do");
}

void PDFPage::SetTransition(int style, int transitionTime, int displayTime) {
  if (transitionTime < 1) return;
  style_ = style;
  displayDuration_ = displayTime;
}

std::string_view PDFTransitionName(int style) {
  static constexpr std::string_view kNames[] = {"Split",    "Blinds",  "Box", "Wipe",
                                                "Dissolve", "Glitter", "R"};
  return style >= 1 && style <= 7 ? kNames[style - 1] : std::string_view();
}

void PDFPage::WriteBody(PDFWriter& out) {
  out.Line("/Type /Page");
  out.Line("/Parent " + parent_);
  out.Line("/Contents " + contentReference_);
  out.Line("/MediaBox [0 0 " + Int(width_) + " " + Int(height_) + "]");
  out.Line("/Resources <</ProcSet [/PDF /ImageC] /XObject <</" + imageName_ + " " +
           imageReference_ + ">>>>");
  // Without a transition the display time is left out as well, whatever displayDuration_ holds.
  if (style_ == 0) return;
  out.Line("/Trans <</Type /Trans /S /" + std::string(PDFTransitionName(style_)) + " /D " +
           Int(transitionDuration_) + " /Dm /H /Di 0>>");
  if (displayDuration_ >= 0) out.Line("/Dur " + Int(displayDuration_));
}

PDFImage::PDFImage(const PDFImageEntry& entry)
    : width_(entry.width),
      height_(entry.height),
      bitsPerComponent_(entry.bitsPerComponent),
      byteSize_(entry.byteSize),
      colourSpace_(entry.colourKind == 1 ? "/DeviceGray" : "/DeviceRGB"),
      jpegPath_(entry.jpegPath) {}

std::string PDFImage::Name() const {
  // Number and generation are run together: object 12 of generation 0 is "Image120". Names stay
  // distinct because the generation is 0 throughout.
  return "Image" + Int(Number()) + Int(Generation());
}

void PDFImage::WriteBody(PDFWriter& out) {
  // An image without data still becomes an object with an empty dictionary, so its number keeps an
  // entry in the table and references to it resolve.
  if (!HasData()) return;
  out.Line("/Type /XObject");
  out.Line("/Subtype /Image");
  out.Line("/Name /" + Name());
  out.Line("/Width " + Int(width_));
  out.Line("/Height " + Int(height_));
  out.Line("/BitsPerComponent " + Int(bitsPerComponent_));
  out.Line("/ColorSpace " + colourSpace_);
  out.Line("/Filter [/DCTDecode]");
  out.Line("/Length " + Int(byteSize_));
}

void PDFImage::WriteStream(PDFWriter& out) {
  if (!HasData()) return;
  out.Line("stream");
  // The JPEG is read only now, so it must exist until the export, with the size declared in
  // "/Length".
  out.CopyFile(jpegPath_, byteSize_);
  out.Line("");
  out.Line("endstream");
}

PDFExport::~PDFExport() {
  Clear();
}

void PDFExport::Clear() {
  objects_.clear();
  xref_.clear();
  // The counter is shared by the process, so clearing or destroying one document while another is
  // being built would make numbers repeat.
  PDFObject::ResetCounter();
}

void PDFExport::AddObject(std::unique_ptr<PDFObject> object) {
  if (object) objects_.push_back(std::move(object));
}

void PDFExport::SetRoot(std::unique_ptr<PDFCatalog> catalog) {
  if (!catalog) return;
  // The reference is taken before the move, which leaves the pointer null.
  root_ = catalog->Reference();
  objects_.push_back(std::move(catalog));
}

void PDFExport::SetInfo(std::unique_ptr<PDFInfo> info) {
  if (!info) return;
  info_ = info->Reference();
  objects_.push_back(std::move(info));
}

bool PDFExport::Export(const std::string& path) {
  error_.clear();
  const bool written = WriteFile(path);
  Clear();
  return written;
}

bool PDFExport::WriteFile(const std::string& path) {
  platform::NewFile file;
  if (const int error = file.Open(path, true, platform::NewFileMode(), ".picora-pdf-");
      error != 0) {
    error_ = "\"" + path + "\" cannot be created: " + std::strerror(error);
    return false;
  }
  // A named temporary starts private; the document gets the mode of any new file.
  if (::fchmod(file.Fd(), platform::NewFileMode()) != 0) {
    error_ = "\"" + path + "\" cannot be created: " + std::strerror(errno);
    return false;
  }
  PDFWriter out(file.Fd());
  out.Line("%PDF-1.4");
  // Bytes above 127 in a comment near the top mark the file as binary for tools that would
  // otherwise treat it as text.
  out.Line("%\x82\x96\x99\xA1\x8E\x9A");
  out.Line("");
  for (const auto& object : objects_) {
    const std::int64_t offset = out.Offset();
    object->Write(out);
    // Keyed by number because list order may differ from numbering order. Table entries are
    // identified by position alone, so every number drawn since the last reset must belong to a
    // listed object; a gap would shift all later entries.
    xref_[object->Number()] = XrefEntry(offset);
  }
  const std::int64_t xrefAt = out.Offset();
  out.Line("xref");
  // One more than the objects, for entry 0, the free entry written next.
  out.Line("0 " + Int(static_cast<std::int64_t>(objects_.size()) + 1));
  out.Line("0000000000 65535 f");
  for (const auto& [number, entry] : xref_) out.Line(entry);
  out.Line("trailer");
  out.Line("<</Size " + Int(static_cast<std::int64_t>(xref_.size()) + 1) + " /Info " + info_ +
           " /Root " + root_ + ">>");
  out.Line("startxref");
  out.Line(Int(xrefAt));
  out.Line("%%EOF");
  // Offsets and sizes are 32-bit fields of the format this writer keeps to.
  if (!out.Failed() && out.Offset() > std::numeric_limits<std::int32_t>::max()) {
    error_ = "\"" + path + "\" would be larger than 2 GiB";
    return false;
  }
  if (!out.Flush()) {
    error_ = "\"" + path + "\": " + out.Error();
    return false;
  }
  if (const int error = file.Finish(path, true); error != 0) {
    error_ = "\"" + path + "\" cannot be written: " + std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace create
