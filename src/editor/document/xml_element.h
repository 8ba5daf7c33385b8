#pragma once
// The small XML element model behind the editor's command documents: named elements with
// attributes and children kept in the order they were added, and the text of an element.
// It holds the program's own settings texts only: no namespaces, comments or entities
// beyond the three that escaping produces.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

class XmlAttribute {
 public:
  XmlAttribute(std::string_view name, std::string_view value) : name(name), value(value) {}

  std::string name;
  std::string value;
};

// The result of a search by name: the matching items (not owned) and a cursor that Next()
// moves over them. A new search refills the list and puts the cursor back to the start.
template <typename T>
class XmlMatchList {
 public:
  void Refill(const std::vector<std::unique_ptr<T>>& items, std::string_view name) {
    matches_.clear();
    cursor_ = 0;
    for (const auto& item : items)
      if (item->name == name) matches_.push_back(item.get());
  }
  std::size_t Count() const { return matches_.size(); }
  T* At(std::size_t i) const { return i < matches_.size() ? matches_[i] : nullptr; }
  // The match under the cursor, moving the cursor on; null after the last one.
  T* Next() { return cursor_ < matches_.size() ? matches_[cursor_++] : nullptr; }
  std::size_t Cursor() const { return cursor_; }

 private:
  std::vector<T*> matches_;
  std::size_t cursor_ = 0;
};

class XmlElement {
 public:
  explicit XmlElement(std::string_view name) : name(name) {}
  XmlElement(const XmlElement&) = delete;
  XmlElement& operator=(const XmlElement&) = delete;

  // Both take ownership and answer the item added.
  XmlElement* AddChild(std::unique_ptr<XmlElement> child);
  XmlAttribute* AddAttribute(std::unique_ptr<XmlAttribute> attribute);
  // A copy of `text` replaces the element's text; null leaves the element without text.
  void SetText(const char* text);
  void SetText(std::string_view text);
  // The text; null when the element has none.
  const char* GetText() const { return text_ ? text_->c_str() : nullptr; }

  // The first child named exactly `name` (case counts), or null.
  XmlElement* FindChild(std::string_view name) const;
  XmlMatchList<XmlElement>& FindChildren(std::string_view name);
  XmlMatchList<XmlAttribute>& FindAttributes(std::string_view name);
  // The first attribute named exactly `name`, or null.
  const XmlAttribute* FindAttribute(std::string_view name) const;

  // The text as the document writes it: "&", "<" and ">" as entities, line breaks and the
  // blanks at either end as character references; null when the text is null or empty.
  const char* GetEscapedText();

  // Whether a name (of an element or an attribute) or an attribute value can be written so
  // that it reads back as it stands: names of the markup's own characters, blanks or control
  // characters, and values with quotes, markup characters, blanks or control characters,
  // would read back as something else, or not at all.
  static bool IsWritableName(std::string_view name);
  static bool IsWritableAttributeValue(std::string_view value);

  const std::vector<std::unique_ptr<XmlAttribute>>& Attributes() const { return attributes_; }
  const std::vector<std::unique_ptr<XmlElement>>& Children() const { return children_; }

  std::string name;
  int isDeclaration = 0;

 private:
  std::vector<std::unique_ptr<XmlAttribute>> attributes_;
  std::vector<std::unique_ptr<XmlElement>> children_;
  std::optional<std::string> text_;
  std::string escapedText_;
  XmlMatchList<XmlAttribute> attributeMatches_;
  XmlMatchList<XmlElement> childMatches_;
};

}  // namespace editor
