#pragma once
// The initial-lookup-lists document "dbinit.xml":
//   <DBInit Version="1.0"><LookupListInit>
//     <LookupList><Name>..</Name><IsKeyHidden>TRUE</IsKeyHidden><IsKeyAuto>FALSE</IsKeyAuto>
//       <LookupListItems><LookupListItem><Key>..</Key><Value>..</Value></LookupListItem>
//       </LookupListItems></LookupList>
//   </LookupListInit></DBInit>
// and the keyword element of the exchange document, <Keyword><Name/><NewName/></Keyword>.
// The file is read through the element runtime's sliding window; nesting is bounded, so a
// hostile file gives an error, never a deep recursion. The reader is our own, not a
// conforming XML parser: the documents this program writes keep every byte of the catalog's
// texts as it stands, and a conforming parser refuses control characters and bytes that are
// not UTF-8 (a Linux file name may hold both) and turns "\r\n" into "\n".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/xml/xml_binding.h"
#include "platform/markup.h"

namespace catalog {

// One element as read: its name, attributes, text (entities resolved) and children.
class xmlNode : public foundation::xmlBBase {
 public:
  xmlNode() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<std::unique_ptr<xmlNode>> nodes;
  const xmlNode* Child(std::string_view name) const;
  std::optional<std::string> Attribute(std::string_view name) const;
  // The trimmed text of the named child, or "" when absent.
  std::string ChildText(std::string_view name) const;
};

// Text and attribute values with the markup characters written as entities: every document
// the catalog writes escapes through the platform's one escaper.
inline std::string XmlEscape(std::string_view text) {
  return platform::EscapeMarkup(text);
}

// Reads the document's root element; null (with `error` set) when the file cannot be read
// or is not well-formed as far as this reader checks.
std::unique_ptr<xmlNode> ReadXmlFile(const std::string& path, std::string& error);

class xmlDBInit {
 public:
  struct Item {
    std::string key, value;
  };
  struct List {
    std::string name;
    bool keyHidden = false, keyAuto = false;
    std::vector<Item> items;
  };
  // False when the file cannot be opened or parsed, or its root is not "DBInit".
  bool Open(const std::string& path);
  const std::string& GetVersion() const { return version_; }
  const std::vector<List>& GetLists() const { return lists_; }
  const std::string& Error() const { return error_; }

 private:
  std::string version_, error_;
  std::vector<List> lists_;
};

class xmlKeyword : public foundation::xmlBBase {
 public:
  xmlKeyword() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name;
  std::optional<std::string> newName;
};

}  // namespace catalog
