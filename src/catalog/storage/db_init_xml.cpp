#include "catalog/storage/db_init_xml.h"

#include "catalog/storage/xml_grammar.h"

namespace catalog {
namespace {

using foundation::xmlBBuffer;
using foundation::xmlBContext;
using namespace catalog::xml;

void StartElement(xmlBBuffer& out, std::string_view tag) {
  out.Append(tag);
  out.Append(">");
  out.Append(kLineEnd);
}

void Line(xmlBBuffer& out, std::string_view text) {
  out.Append(text);
  out.Append(kLineEnd);
}

template <class T>
std::unique_ptr<T> Accepted(std::unique_ptr<T> element, xmlBContext& c) {
  element->Read(c);
  if (c.HasError()) return nullptr;
  return element;
}

}  // namespace

// ---- LookupListItem

void xmlLookupListItem::Write(xmlBBuffer& out) const {
  StartElement(out, "<LookupListItem");
  WriteContent(out);
  out.Append("</LookupListItem>");
}

void xmlLookupListItem::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Key", Key);
  WriteTextElement(out, "Value", Value);
}

void xmlLookupListItem::Read(xmlBContext& c) {
  c.SkipMisc();
  ExpectChar(c, '>');
  ReadContent(c);
  ReadEndTag(c, "LookupListItem");
}

void xmlLookupListItem::ReadContent(xmlBContext& c) {
  ReadRequiredText(c, "Key", Key);
  ReadRequiredText(c, "Value", Value);
}

// ---- LookupList

void xmlLookupList::Write(xmlBBuffer& out) const {
  StartElement(out, "<LookupList");
  WriteContent(out);
  out.Append("</LookupList>");
}

void xmlLookupList::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  WriteBooleanElement(out, "IsKeyHidden", IsKeyHidden);
  WriteBooleanElement(out, "IsKeyAuto", IsKeyAuto);
  Line(out, "<LookupListItems>");
  for (const auto& item : items_) item->Write(out);
  Line(out, "</LookupListItems>");
}

void xmlLookupList::Read(xmlBContext& c) {
  c.SkipMisc();
  ExpectChar(c, '>');
  ReadContent(c);
  ReadEndTag(c, "LookupList");
}

void xmlLookupList::ReadContent(xmlBContext& c) {
  ReadRequiredText(c, "Name", Name);
  ReadRequiredBoolean(c, "IsKeyHidden", IsKeyHidden);
  ReadRequiredBoolean(c, "IsKeyAuto", IsKeyAuto);
  ReadRequiredTag(c, "<LookupListItems");
  int count = 0;
  const DBInitAcceptor_& acceptor = DBInitAcceptor_::Instance();
  while (!c.HasError() && MatchOptionalTag(c, "<LookupListItem")) {
    auto item = acceptor.CreateLookupListItem(c);
    if (!item) return;
    AddLookupListItem(std::move(item));
    ++count;
  }
  if (c.HasError()) return;
  if (count == 0) {
    c.SetError(kOneOrMore);
    return;
  }
  ReadEndTag(c, "LookupListItems");
}

void xmlLookupList::AddLookupListItem(std::unique_ptr<xmlLookupListItem> item) {
  if (!item) return;
  Adopt(item.get());
  items_.push_back(std::move(item));
}

// ---- DBInit

void xmlDBInit::Write(xmlBBuffer& out) const {
  out.Append("<DBInit Version=\"");
  if (Version) out.Append(*Version);
  out.Append("\">");
  out.Append(kLineEnd);
  WriteContent(out);
  out.Append("</DBInit>");
}

void xmlDBInit::WriteContent(xmlBBuffer& out) const {
  if (lists_.empty()) return;
  Line(out, "<LookupListInit>");
  for (const auto& list : lists_) list->Write(out);
  Line(out, "</LookupListInit>");
}

void xmlDBInit::Read(xmlBContext& c) {
  for (;;) {
    c.SkipMisc();
    if (c.HasError() || !c.MatchString("Version=")) break;
    ReadAttribute(c, "Version", Version);
  }
  if (c.HasError()) return;
  if (!Version) {
    c.SetError("Mandatory attribute missing: Version in DBInit");
    return;
  }
  if (c.Match2('/', '>')) return;
  ExpectChar(c, '>');
  ReadContent(c);
  ReadEndTag(c, "DBInit");
}

void xmlDBInit::ReadContent(xmlBContext& c) {
  if (!MatchOptionalTag(c, "<LookupListInit")) return;
  ExpectChar(c, '>');
  int count = 0;
  const DBInitAcceptor_& acceptor = DBInitAcceptor_::Instance();
  while (!c.HasError() && MatchOptionalTag(c, "<LookupList")) {
    auto list = acceptor.CreateLookupList(c);
    if (!list) return;
    AddLookupList(std::move(list));
    ++count;
  }
  if (c.HasError()) return;
  if (count == 0) {
    c.SetError(kOneOrMore);
    return;
  }
  ReadEndTag(c, "LookupListInit");
}

void xmlDBInit::AddLookupList(std::unique_ptr<xmlLookupList> list) {
  if (!list) return;
  Adopt(list.get());
  lists_.push_back(std::move(list));
}

// ---- acceptor

const DBInitAcceptor_& DBInitAcceptor_::Instance() {
  static const DBInitAcceptor_ instance;
  return instance;
}

std::unique_ptr<xmlDBInit> DBInitAcceptor_::CreateDBInit(xmlBContext& c) const {
  return Accepted(factory_->NewDBInit(), c);
}
std::unique_ptr<xmlLookupList> DBInitAcceptor_::CreateLookupList(xmlBContext& c) const {
  return Accepted(factory_->NewLookupList(), c);
}
std::unique_ptr<xmlLookupListItem> DBInitAcceptor_::CreateLookupListItem(xmlBContext& c) const {
  return Accepted(factory_->NewLookupListItem(), c);
}

std::unique_ptr<xmlDBInit> DBInitAcceptor_::ReadDocument(xmlBContext& c) const {
  if (!ReadDocumentStart(c, "<DBInit")) return nullptr;
  return CreateDBInit(c);
}

std::unique_ptr<xmlDBInit> ReadDBInitFile(const std::string& path, std::string& error) {
  foundation::xmlBFileContext c;
  if (!c.Open(path)) {
    error = c.HasError() ? c.GetErrorText() : "Cannot open file";
    return nullptr;
  }
  auto root = DBInitAcceptor_::Instance().ReadDocument(c);
  if (!root) error = c.GetErrorText() + " at " + std::to_string(c.GetErrorPosition());
  return root;
}

}  // namespace catalog
