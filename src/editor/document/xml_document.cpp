#include "editor/document/xml_document.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/markup.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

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

// False, with the output unfinished, when a name or an attribute value could not be read back
// as it stands (a damaged document read in may carry such names).
// A declaration holds the rest of the document and never closes, so it is written only as
// the element written first.
bool WriteElement(WriteBuffer& buffer, XmlElement& element, bool first) {
  if (!XmlElement::IsWritableName(element.name) || (element.isDeclaration && !first)) return false;
  buffer.Append("<");
  if (element.isDeclaration) buffer.Append("?");
  buffer.Append(element.name);
  for (const auto& attribute : element.Attributes()) {
    if (!XmlElement::IsWritableName(attribute->name) ||
        !XmlElement::IsWritableAttributeValue(attribute->value))
      return false;
    buffer.Append(" ");
    buffer.Append(attribute->name);
    buffer.Append("=\"");
    buffer.Append(attribute->value);
    buffer.Append("\"");
  }
  if (element.isDeclaration) buffer.Append("?");
  // An element without text (an empty one is none) or children closes itself; a declaration
  // holds no text and never closes itself: "<?xml?>" and its children follow it.
  const char* escaped = element.isDeclaration ? nullptr : element.GetEscapedText();
  const bool empty = !element.isDeclaration && element.Children().empty() && escaped == nullptr;
  buffer.Append(empty ? " />" : ">");
  if (escaped) buffer.Append(escaped);
  for (const auto& child : element.Children())
    if (!WriteElement(buffer, *child, false)) return false;
  if (empty || element.isDeclaration) return true;
  buffer.Append("</");
  buffer.Append(element.name);
  buffer.Append(">");
  return true;
}

// The code point of a character reference ("#10", "#x1F600") as UTF-8; nothing for a
// reference to no character, to NUL, or to a surrogate.
bool ResolveReference(std::string_view digits, std::string& out) {
  int base = 10;
  if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t cp = 0;
  for (const char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    cp = cp * std::uint32_t(base) + std::uint32_t(d);
    if (cp > 0x10FFFF) return false;
  }
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  platform::utf8::Encode(char32_t(cp), out);
  return true;
}

// The text of an element as it stood before writing: character references and the three
// entities resolved in one pass from the left, any other '&' left as it is.
std::string ResolveText(std::string_view piece) {
  std::string out;
  out.reserve(piece.size());
  std::size_t done = 0;
  for (std::size_t at = piece.find('&'); at != std::string_view::npos; at = piece.find('&', done)) {
    out += platform::ResolveMarkupText(piece.substr(done, at - done));
    const std::size_t end = piece.find(';', at);
    if (end != std::string_view::npos && at + 1 < piece.size() && piece[at + 1] == '#' &&
        ResolveReference(piece.substr(at + 2, end - at - 2), out)) {
      done = end + 1;
      continue;
    }
    // Not a character reference: the entities (or the plain '&') from here to the next '&'.
    const std::size_t next = piece.find('&', at + 1);
    const std::size_t stop = next == std::string_view::npos ? piece.size() : next;
    out += platform::ResolveMarkupText(piece.substr(at, stop - at));
    done = stop;
  }
  out += platform::ResolveMarkupText(piece.substr(done));
  return out;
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
    // A declaration holds the document's elements, never a text (one would be written
    // where a reader takes it for trailing text).
    if (open_.back()->isDeclaration) return true;
    std::string text = ResolveText(piece);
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
  if (!WriteElement(buffer, *element, true)) {
    out->clear();
    return 0;
  }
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
