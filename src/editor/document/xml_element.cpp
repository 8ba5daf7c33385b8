/*
 * Builds and searches the element tree and prepares texts and names for writing. Elements own
 * their children and attributes, and searches hand out plain pointers into them. The writability
 * checks mirror how the document's parser splits a tag.
 */
#include "editor/document/xml_element.h"

#include <cstring>

#include "platform/markup.h"

namespace editor {

XmlElement* XmlElement::AddChild(std::unique_ptr<XmlElement> child) {
  if (!child) return nullptr;
  children_.push_back(std::move(child));
  // The pointer stays good when the vector grows, since only the owning pointers move.
  return children_.back().get();
}

XmlAttribute* XmlElement::AddAttribute(std::unique_ptr<XmlAttribute> attribute) {
  if (!attribute) return nullptr;
  attributes_.push_back(std::move(attribute));
  return attributes_.back().get();
}

void XmlElement::SetText(const char* text) {
  if (text)
    text_.emplace(text);
  else
    text_.reset();
}

void XmlElement::SetText(std::string_view text) {
  text_.emplace(text);
}

XmlElement* XmlElement::FindChild(std::string_view wanted) const {
  for (const auto& child : children_)
    if (child->name == wanted) return child.get();
  return nullptr;
}

// The list belongs to the element and is refilled by the next call, which also resets the cursor,
// so two searches on one element cannot be walked side by side.
XmlMatchList<XmlElement>& XmlElement::FindChildren(std::string_view wanted) {
  childMatches_.Refill(children_, wanted);
  return childMatches_;
}

XmlMatchList<XmlAttribute>& XmlElement::FindAttributes(std::string_view wanted) {
  attributeMatches_.Refill(attributes_, wanted);
  return attributeMatches_;
}

const XmlAttribute* XmlElement::FindAttribute(std::string_view wanted) const {
  for (const auto& attribute : attributes_)
    if (attribute->name == wanted) return attribute.get();
  return nullptr;
}

const char* XmlElement::GetEscapedText() {
  if (!text_ || text_->empty()) return nullptr;
  // Line breaks anywhere and blanks at either end are written as character references: the
  // document stays one line, and the reader, which trims the layout around a text, gives
  // them back as they were.
  const std::string marked = platform::EscapeMarkupText(*text_);
  const std::size_t first = marked.find_first_not_of(' ');
  const std::size_t last = marked.find_last_not_of(' ');
  escapedText_.clear();
  for (std::size_t i = 0; i < marked.size(); ++i) {
    const char c = marked[i];
    if (c == '\n')
      escapedText_ += "&#10;";
    else if (c == '\r')
      escapedText_ += "&#13;";
    else if (c == ' ' && (first == std::string::npos || i < first || i > last))
      escapedText_ += "&#32;";
    else
      escapedText_ += c;
  }
  // The pointer leads into a member buffer that the next call overwrites.
  return escapedText_.c_str();
}

namespace {

bool IsNameByte(unsigned char c) {
  // Bytes are compared unsigned so that UTF-8 bytes from 0x80 up pass as name characters.
  return c > ' ' && c != 0x7F && !std::strchr("<>&\"'=/?", c);
}

}  // namespace

bool XmlElement::IsWritableName(std::string_view name) {
  // "x2" is accepted, "2x" is not.
  if (name.empty() || std::strchr("-.0123456789", name.front())) return false;
  for (const char c : name)
    if (!IsNameByte(static_cast<unsigned char>(c))) return false;
  return true;
}

bool XmlElement::IsWritableAttributeValue(std::string_view value) {
  for (const char c : value)
    if (static_cast<unsigned char>(c) < ' ' || std::strchr("<>&\" ", c)) return false;
  return true;
}

}  // namespace editor
