#include "editor/document/xml_element.h"

#include "platform/markup.h"

namespace editor {

XmlElement* XmlElement::AddChild(std::unique_ptr<XmlElement> child) {
  if (!child) return nullptr;
  children_.push_back(std::move(child));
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
  escapedText_ = platform::EscapeMarkupText(*text_);
  return escapedText_.c_str();
}

}  // namespace editor
