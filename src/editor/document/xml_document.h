#pragma once
// An XML document of the editor: one tree of XmlElement under a root, written as one line
// and read back by a tolerant hand-written parser. Text is UTF-8 throughout, so the "utf8"
// flag changes no bytes; it only records whether the text read declared encoding="utf-8",
// and a document read so declares it again when written (the declaration read is the root
// that is written back).
//
// Parse is fed settings a user can edit in the settings store: every input, however long or
// broken, ends in a clear 1 or 0 without a crash, a loop or growth beyond the input's size.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "editor/document/xml_element.h"

namespace editor {

class XmlDocument {
 public:
  // Limits of Parse: the program's own documents are one line of a few hundred bytes.
  static constexpr std::size_t kMaxParseBytes = std::size_t(1) << 20;
  static constexpr std::size_t kMaxOpenElements = 256;
  // The size Write's buffer starts at; it doubles whenever an append would not fit.
  static constexpr std::size_t kWriteBufferStart = 1024;

  XmlDocument() = default;
  virtual ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Offered the text of each element read; an answer other than 0 means `output` replaced
  // the text. The base leaves every text unchanged and answers 0.
  virtual int TextHook(const char* input, std::string* output);

  // Takes ownership; the previous tree is freed.
  void SetRoot(std::unique_ptr<XmlElement> root);
  XmlElement* GetRoot() const { return root_.get(); }

  // Writes `element` (the root when null) and its subtree into *out. 1, or 0 (with *out
  // empty) without an element or output, or when a name or an attribute value in the tree
  // could not be read back as it stands (XmlElement::IsWritableName).
  int Write(std::string* out, XmlElement* element = nullptr) const;

  // Reads `text` into a new tree that replaces the old one: 1, or 0 with no root kept. The
  // text ends at its first NUL or at the end of the view, whichever comes first; text above
  // kMaxParseBytes or nesting deeper than kMaxOpenElements fails.
  int Parse(std::string_view text);
  int Parse(const char* text);

  int IsUtf8() const { return utf8_; }

 protected:
  std::unique_ptr<XmlElement> root_;
  int utf8_ = 0;
};

}  // namespace editor
