/*
 * Converts the initial lookup lists between a tree of elements and XML text. On the way out, a
 * Write puts an element's tags around WriteContent, which calls Write on the children it holds. On
 * the way in, ReadDBInitFile opens the context, the acceptor checks the document start, and
 * ReadContent has the shared acceptor make and read the children, which the parent takes over
 * through its Add method. Position and errors travel in the one xmlBContext, so the read calls
 * must keep the element order of the write calls.
 */
#include "catalog/storage/db_init_xml.h"

#include "catalog/storage/xml_grammar.h"

namespace catalog {
namespace {

using foundation::xmlBBuffer;
using foundation::xmlBContext;
using namespace catalog::xml;

}  // namespace

// ---- LookupListItem

void xmlLookupListItem::Write(xmlBBuffer& out) const {
  WriteStartTag(out, "<LookupListItem");
  WriteContent(out);
  out.Append("</LookupListItem>");
}

void xmlLookupListItem::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Key", Key);
  WriteTextElement(out, "Value", Value);
}

// The repetition in xmlLookupList::ReadContent has already matched "<LookupListItem", so reading
// starts at the optional white space before ">".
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
  WriteStartTag(out, "<LookupList");
  WriteContent(out);
  out.Append("</LookupList>");
}

void xmlLookupList::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  WriteBooleanElement(out, "IsKeyHidden", IsKeyHidden);
  WriteBooleanElement(out, "IsKeyAuto", IsKeyAuto);
  // These tags are written even for a list with no items, because ReadContent requires the start
  // tag.
  WriteLine(out, "<LookupListItems>");
  for (const auto& item : items_) item->Write(out);
  WriteLine(out, "</LookupListItems>");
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
  const DBInitAcceptor_& acceptor = DBInitAcceptor_::Instance();
  ReadRepetition(
      c, "<LookupListItem", [&] { return acceptor.CreateLookupListItem(c); },
      [this](auto item) { AddLookupListItem(std::move(item)); });
  ReadEndTag(c, "LookupListItems");
}

void xmlLookupList::AddLookupListItem(std::unique_ptr<xmlLookupListItem> item) {
  AdoptInto(items_, std::move(item));
}

// ---- DBInit

void xmlDBInit::Write(xmlBBuffer& out) const {
  out.Append("<DBInit Version=\"");
  // An unset version still leaves the attribute in place, as Version="".
  if (Version) out.Append(*Version);
  out.Append("\">");
  out.Append(kLineEnd);
  WriteContent(out);
  out.Append("</DBInit>");
}

void xmlDBInit::WriteContent(xmlBBuffer& out) const {
  // With no lists the whole LookupListInit element is left out, and ReadContent takes its absence
  // as an empty result, not an error.
  if (lists_.empty()) return;
  WriteLine(out, "<LookupListInit>");
  for (const auto& list : lists_) list->Write(out);
  WriteLine(out, "</LookupListInit>");
}

void xmlDBInit::Read(xmlBContext& c) {
  ReadVersionedRoot(c, "DBInit", Version, [&] { ReadContent(c); });
}

void xmlDBInit::ReadContent(xmlBContext& c) {
  if (!MatchOptionalTag(c, "<LookupListInit")) return;
  ExpectChar(c, '>');
  const DBInitAcceptor_& acceptor = DBInitAcceptor_::Instance();
  ReadRepetition(
      c, "<LookupList", [&] { return acceptor.CreateLookupList(c); },
      [this](auto list) { AddLookupList(std::move(list)); });
  ReadEndTag(c, "LookupListInit");
}

void xmlDBInit::AddLookupList(std::unique_ptr<xmlLookupList> list) {
  AdoptInto(lists_, std::move(list));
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
  // Null here means the document start was not that of a DBInit; otherwise CreateDBInit carries on
  // from where the start left the position.
  if (!ReadDocumentStart(c, "<DBInit")) return nullptr;
  return CreateDBInit(c);
}

std::unique_ptr<xmlDBInit> ReadDBInitFile(const std::string& path, std::string& error) {
  foundation::xmlBFileContext c;
  if (!c.Open(path)) {
    // The context's own text is preferred; the fixed one covers a failed open that recorded no
    // error.
    error = c.HasError() ? c.GetErrorText() : "Cannot open file";
    return nullptr;
  }
  auto root = DBInitAcceptor_::Instance().ReadDocument(c);
  // An error "Bad tag" at position 120 gives "Bad tag at 120". On success `error` keeps what the
  // caller had in it, so the returned pointer tells the outcome.
  if (!root) error = c.GetErrorText() + " at " + std::to_string(c.GetErrorPosition());
  return root;
}

}  // namespace catalog
