/*
 * Turns category trees into exchange XML and back. Writing alternates between a list and its
 * categories until the leaves are reached. Reading mirrors that over parsed nodes and appends to
 * the caller's list, so items already there stay.
 */
#include "catalog/storage/category_xml.h"

#include <cstdlib>

#include "catalog/storage/db_init_xml.h"

namespace catalog {
namespace {

void WriteList(const std::vector<std::unique_ptr<xmlCategory>>& items,
               foundation::xmlBBuffer& out) {
  out.Append("<CategoryList>");
  for (const auto& c : items) c->Write(out);
  out.Append("</CategoryList>");
}

// Leading digits count, so "12abc" gives 12; text without a number, or one beyond 32 bits such as
// "3000000000", gives 0.
std::int32_t Number(const std::string& text) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || v < INT32_MIN || v > INT32_MAX) return 0;
  return std::int32_t(v);
}

}  // namespace

void xmlCategory::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Category><Name>" + XmlEscape(name) + "</Name><Attributes>" +
             std::to_string(attributes) + "</Attributes>");
  if (iconId != 0) out.Append("<IconID>" + std::to_string(iconId) + "</IconID>");
  if (newName) out.Append("<NewName>" + XmlEscape(*newName) + "</NewName>");
  // A leaf gets no nested list element, whereas an empty top-level list is still written as an
  // empty element.
  if (!children.empty()) WriteList(children, out);
  out.Append("</Category>");
}

void xmlCategoryList::Write(foundation::xmlBBuffer& out) const {
  WriteList(items, out);
}

void CategoriesFromNode(const xmlNode& list, xmlCategoryList& out) {
  // The reader bounds the nesting of the elements, so this walk is bounded too.
  for (const auto& node : list.nodes) {
    if (node->name != "Category") continue;
    auto c = std::make_unique<xmlCategory>();
    c->name = node->ChildText("Name");
    c->attributes = Number(node->ChildText("Attributes"));
    c->iconId = Number(node->ChildText("IconID"));
    // The presence test keeps an empty NewName distinct from an absent one, so it is written back.
    if (node->Child("NewName")) c->newName = node->ChildText("NewName");
    if (const xmlNode* children = node->Child("CategoryList")) {
      xmlCategoryList sub;
      CategoriesFromNode(*children, sub);
      c->children = std::move(sub.items);
    }
    out.items.push_back(std::move(c));
  }
}

}  // namespace catalog
