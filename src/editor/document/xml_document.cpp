#include "editor/document/xml_document.h"

#include <cstring>
#include <vector>

#include "platform/markup.h"
#include "platform/text_case.h"

namespace editor {
namespace {

constexpr std::string_view kLineSpace = " \r\n";

std::string_view Trim(std::string_view s, std::string_view set = kLineSpace) {
  const std::size_t first = s.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(set) - first + 1);
}

std::string_view TrimRight(std::string_view s, std::string_view set) {
  const std::size_t last = s.find_last_not_of(set);
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

// Cuts `rest` at the first of `delimiters`: the piece before it, with `rest` moved behind
// the delimiter. Without a delimiter the whole rest is the piece and *found is false.
std::string_view Cut(std::string_view& rest, std::string_view delimiters, bool* found) {
  const std::size_t at = rest.find_first_of(delimiters);
  *found = at != std::string_view::npos;
  const std::string_view piece = rest.substr(0, *found ? at : rest.size());
  rest.remove_prefix(*found ? at + 1 : rest.size());
  return piece;
}

// ---- writing ---------------------------------------------------------------------------

// The buffer grows as the writer's did: from kWriteBufferStart, doubling.
class WriteBuffer {
 public:
  explicit WriteBuffer(std::string* out) : out_(out) {
    out_->clear();
    out_->reserve(XmlDocument::kWriteBufferStart);
  }
  void Append(std::string_view s) {
    if (out_->size() + s.size() > out_->capacity()) {
      std::size_t capacity = std::max(out_->capacity(), XmlDocument::kWriteBufferStart);
      while (capacity < out_->size() + s.size()) capacity *= 2;
      out_->reserve(capacity);
    }
    out_->append(s);
  }

 private:
  std::string* out_;
};

void WriteElement(WriteBuffer& buffer, XmlElement& element) {
  buffer.Append("<");
  if (element.isDeclaration) buffer.Append("?");
  buffer.Append(element.name);
  for (const auto& attribute : element.Attributes()) {
    // Attribute values are written as they stand, never escaped.
    buffer.Append(" ");
    buffer.Append(attribute->name);
    buffer.Append("=\"");
    buffer.Append(attribute->value);
    buffer.Append("\"");
  }
  if (element.isDeclaration) buffer.Append("?");
  const char* escaped = element.GetEscapedText();
  const bool empty = element.Children().empty() && escaped == nullptr;
  buffer.Append(empty ? " />" : ">");
  if (escaped) buffer.Append(escaped);
  for (const auto& child : element.Children()) WriteElement(buffer, *child);
  if (empty || element.isDeclaration) return;
  buffer.Append("</");
  buffer.Append(element.name);
  buffer.Append(">");
}

// ---- reading ---------------------------------------------------------------------------

class Parser {
 public:
  Parser(XmlDocument& document, int* utf8) : document_(document), utf8_(utf8) {}

  // True when the text reads; the tree (null for a text without elements) is in *root.
  bool Run(std::string_view text, std::unique_ptr<XmlElement>* root) {
    std::string_view rest = text;
    for (;;) {
      bool found = false;
      const std::string_view between = Cut(rest, "<", &found);
      if (!found) break;  // trailing text is ignored
      if (!TakeText(between)) return false;
      const std::string_view tag = Cut(rest, ">", &found);
      if (!found || tag.empty() || !TakeTag(tag)) return false;
    }
    *root = std::move(root_);
    return true;
  }

 private:
  bool TakeText(std::string_view piece) {
    piece = Trim(piece);
    if (piece.empty()) return true;
    if (open_.empty()) return false;  // text outside every element
    std::string text = platform::ResolveMarkupText(piece);
    std::string replaced;
    if (document_.TextHook(text.c_str(), &replaced) != 0) text = std::move(replaced);
    open_.back()->SetText(std::string_view(text));
    return true;
  }

  bool TakeTag(std::string_view tag) {
    bool declaration = false;
    if (tag.front() == '?') {
      declaration = true;
      tag = Trim(tag, "?");
    } else if (tag.front() == '/') {
      // Closes the innermost open element whatever name the tag gives.
      if (open_.empty()) return false;
      open_.pop_back();
      return true;
    }
    bool selfClosing = false;
    if (!tag.empty() && tag.back() == '/') {
      selfClosing = true;
      tag.remove_suffix(1);
    }
    auto element = std::make_unique<XmlElement>(std::string_view{});
    element->isDeclaration = declaration ? 1 : 0;
    if (tag.find('=') == std::string_view::npos) {
      element->name = std::string(TrimRight(tag, " \t\r\n"));
    } else if (!TakeNameAndAttributes(tag, *element)) {
      return false;
    }
    XmlElement* added = Attach(std::move(element));
    if (!selfClosing) {
      if (open_.size() >= XmlDocument::kMaxOpenElements) return false;
      open_.push_back(added);
    }
    return true;
  }

  bool TakeNameAndAttributes(std::string_view tag, XmlElement& element) {
    bool found = false;
    element.name = std::string(Cut(tag, kLineSpace, &found));
    if (!found) return false;  // "=" but nothing separates the name from the attributes
    while (tag.find('=') != std::string_view::npos) {
      const std::string_view name = Trim(Cut(tag, "=", &found));
      const std::string_view value = Trim(Cut(tag, kLineSpace, &found), "\"");
      auto* attribute = element.AddAttribute(std::make_unique<XmlAttribute>(name, value));
      if (element.isDeclaration && platform::EqualsNoCase(attribute->name, "encoding") &&
          platform::EqualsNoCase(attribute->value, "utf-8"))
        *utf8_ = 1;
    }
    return true;
  }

  // The first element is the root; every later one goes into the innermost open element.
  // One with no open element around it (a second top-level element) is read and dropped.
  XmlElement* Attach(std::unique_ptr<XmlElement> element) {
    if (!root_) {
      root_ = std::move(element);
      return root_.get();
    }
    if (!open_.empty()) return open_.back()->AddChild(std::move(element));
    dropped_.push_back(std::move(element));
    return dropped_.back().get();
  }

  XmlDocument& document_;
  int* utf8_;
  std::unique_ptr<XmlElement> root_;
  std::vector<XmlElement*> open_;
  std::vector<std::unique_ptr<XmlElement>> dropped_;
};

}  // namespace

XmlDocument::~XmlDocument() = default;

int XmlDocument::TextHook(const char*, std::string*) {
  return 0;
}

void XmlDocument::SetRoot(std::unique_ptr<XmlElement> root) {
  root_ = std::move(root);
}

int XmlDocument::Write(std::string* out, XmlElement* element) const {
  if (!element) element = root_.get();
  if (!out || !element) return 0;
  WriteBuffer buffer(out);
  WriteElement(buffer, *element);
  // The text is UTF-8 already: a document read as UTF-8 is handed out as it stands.
  return 1;
}

int XmlDocument::Parse(std::string_view text) {
  root_.reset();
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  if (text.size() > kMaxParseBytes) return 0;
  Parser parser(*this, &utf8_);
  return parser.Run(text, &root_) ? 1 : 0;
}

int XmlDocument::Parse(const char* text) {
  if (!text) {
    root_.reset();
    return 0;
  }
  // Never looks further than one byte past the limit for the end of the text.
  return Parse(std::string_view(text, strnlen(text, kMaxParseBytes + 1)));
}

}  // namespace editor
