/*
 * Writes and reads the catalog's exchange document: keywords, nested categories, assets and
 * removable roots. Writing walks down from xmlZavDB, each element's Write calling Write on its
 * children, mostly through WriteList. Reading starts in ReadExchangeFile; ZavDBAcceptor_ makes
 * each element from its factory and has it read, and the list helpers hand it to the parent's Add
 * method. The readers share one xmlBContext holding position and error, so elements are tried in
 * the order they are written. Files of the earlier form pass through the same readers, with
 * allowances for empty lists, roots before assets and a Name child.
 */
#include "catalog/storage/exchange_xml.h"

#include "catalog/storage/xml_grammar.h"
#include "platform/markup.h"

namespace catalog {
namespace {

using foundation::xmlBBuffer;
using foundation::xmlBContext;
using namespace catalog::xml;

// The earlier writer's first line: a file that begins so is of the earlier form.
constexpr std::string_view kEarlierDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A list's tags around its elements, only when it holds one.
template <class T>
void WriteList(xmlBBuffer& out, std::string_view name, const xmlList<T>& list) {
  // Leaving the tags out matters to the lists read by ReadOneOrMore, which refuses an empty
  // "<KeywordList></KeywordList>" unless told to allow it.
  if (list.empty()) return;
  out.Append("<");
  out.Append(name);
  out.Append(">");
  out.Append(kLineEnd);
  for (const auto& e : list) e->Write(out);
  out.Append("</");
  out.Append(name);
  out.Append(">");
  out.Append(kLineEnd);
}

// The body of an element read by rule: ">" after optional white space, the content, the
// literal end tag.
template <class E>
void ReadBody(E& element, xmlBContext& c, std::string_view name) {
  c.SkipMisc();
  ExpectChar(c, '>');
  element.ReadContent(c);
  ReadEndTag(c, name);
}

// A list of one or more elements whose start tag has matched: ">" at once, the elements,
// the end tag. `create` reads one element and gives null on an error.
template <class Create, class Add>
void ReadOneOrMore(xmlBContext& c, std::string_view list, std::string_view item, bool allowEmpty,
                   Create create, Add add) {
  ExpectChar(c, '>');
  // `allowEmpty` lifts the one-or-more rule. The top-level keyword and category lists pass it on
  // for files of the earlier form; a nested CategoryList passes false in either form.
  ReadRepetition(c, item, create, add, allowEmpty);
  ReadEndTag(c, list);
}

// A list of zero or more whose start tag has matched: "/>", or ">", the elements, the end tag.
template <class Create, class Add>
void ReadZeroOrMore(xmlBContext& c, std::string_view list, std::string_view item, Create create,
                    Add add) {
  c.SkipMisc();
  // "<AssetList/>" ends here: Match2 has taken the "/>" and no end tag follows, so going on would
  // demand a ">" that never comes.
  if (c.HasError() || c.Match2('/', '>')) return;
  ExpectChar(c, '>');
  ReadRepetition(c, item, create, add, true);
  ReadEndTag(c, list);
}

// The text of an asset's keyword or category, also in the earlier form with a Name child.
void ReadValueText(xmlBContext& c, std::optional<std::string>& value, std::string_view name) {
  c.SkipMisc();
  ExpectChar(c, '>');
  value = ReadText(c);
  // For "<AssetKeyword>Sea</AssetKeyword>" the first ReadText gives "Sea" and this branch is
  // skipped. For "<AssetKeyword><Name>Sea</Name></AssetKeyword>" it gives no value, the Name child
  // matches and the second ReadText supplies "Sea". With neither, the value stays unset and that
  // is no error.
  if (!value && MatchOptionalTag(c, "<Name")) {
    ExpectChar(c, '>');
    value = ReadText(c);
    ExpectString(c, "</Name>");
  }
  ReadEndTag(c, name);
}

}  // namespace

// ---- Keyword

void xmlKeyword::Write(xmlBBuffer& out) const {
  WriteStartTag(out, "<Keyword");
  WriteContent(out);
  out.Append("</Keyword>");
}

void xmlKeyword::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  // NewName may be left out because the reader treats it as optional; Name is written without a
  // check because the reader requires it.
  if (NewName) WriteTextElement(out, "NewName", NewName);
}

void xmlKeyword::Read(xmlBContext& c) {
  ReadBody(*this, c, "Keyword");
}

void xmlKeyword::ReadContent(xmlBContext& c) {
  ReadRequiredText(c, "Name", Name);
  ReadOptionalText(c, "NewName", NewName);
}

// ---- Category

void xmlCategory::Write(xmlBBuffer& out) const {
  WriteStartTag(out, "<Category");
  WriteContent(out);
  out.Append("</Category>");
}

void xmlCategory::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  // Written even when 0, since ReadContent requires it. IconID is optional there, so a 0 is
  // expressed by leaving the element out.
  WriteIntegerElement(out, "Attributes", Attributes);
  if (IconID != 0) WriteIntegerElement(out, "IconID", IconID);
  if (NewName) WriteTextElement(out, "NewName", NewName);
  WriteList(out, "CategoryList", categories_);
}

void xmlCategory::Read(xmlBContext& c) {
  ReadBody(*this, c, "Category");
}

void xmlCategory::ReadContent(xmlBContext& c) {
  ReadRequiredText(c, "Name", Name);
  ReadRequiredInteger(c, "Attributes", Attributes);
  ReadOptionalInteger(c, "IconID", IconID);
  ReadOptionalText(c, "NewName", NewName);
  // A category without subcategories ends here, before the depth check, so a leaf on the deepest
  // level is still accepted.
  if (!MatchOptionalTag(c, "<CategoryList")) return;
  // Each level is one more call deep: a bound keeps a hostile file from exhausting the stack.
  if (depth_ >= kMaxDepth) {
    // The error in the context is what carries the failure up, as this method returns nothing.
    // Depth counts from 1 at the top: with a bound of 3, a category on level 3 is read, but a
    // CategoryList inside it is the error.
    c.SetError("Elements nested too deeply");
    return;
  }
  const ZavDBAcceptor_& acceptor = ZavDBAcceptor_::Instance();
  ReadOneOrMore(
      c, "CategoryList", "<Category", false, [&] { return acceptor.CreateCategory(c, depth_ + 1); },
      [&](std::unique_ptr<xmlCategory> e) { AddCategory(std::move(e)); });
}

void xmlCategory::AddCategory(std::unique_ptr<xmlCategory> sub) {
  AdoptInto(categories_, std::move(sub));
}

// ---- AssetKeyword, AssetCategory

void xmlAssetKeyword::Write(xmlBBuffer& out) const {
  out.Append("<AssetKeyword>");
  // Escaping keeps a "<" or "&" in the text from being read back as markup; an unset value gives
  // an empty element.
  if (Value) out.Append(platform::EscapeMarkupValue(*Value));
  out.Append("</AssetKeyword>");
}

void xmlAssetKeyword::Read(xmlBContext& c) {
  ReadValueText(c, Value, "AssetKeyword");
}

void xmlAssetCategory::Write(xmlBBuffer& out) const {
  out.Append("<AssetCategory>");
  if (Value) out.Append(platform::EscapeMarkupValue(*Value));
  out.Append("</AssetCategory>");
}

void xmlAssetCategory::Read(xmlBContext& c) {
  ReadValueText(c, Value, "AssetCategory");
}

// ---- Asset

void xmlAsset::Write(xmlBBuffer& out) const {
  WriteStartTag(out, "<Asset");
  WriteContent(out);
  out.Append("</Asset>");
}

void xmlAsset::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  WriteTextElement(out, "Folder", Folder);
  WriteTextElement(out, "FileType", FileType);
  WriteTextElement(out, "ImageType", ImageType);
  // For SortOrder, CRC and Rating a 0 is left out. The optional texts are left out only when
  // unset, so a Caption set to an empty string is still written.
  if (SortOrder != 0) WriteIntegerElement(out, "SortOrder", SortOrder);
  if (CRC != 0) WriteIntegerElement(out, "CRC", CRC);
  if (DBDate) WriteTextElement(out, "DBDate", DBDate);
  if (Caption) WriteTextElement(out, "Caption", Caption);
  if (Author) WriteTextElement(out, "Author", Author);
  if (Notes) WriteTextElement(out, "Notes", Notes);
  if (Rating != 0) WriteIntegerElement(out, "Rating", Rating);
  WriteList(out, "AssetKeywordList", keywords_);
  WriteList(out, "AssetCategoryList", categories_);
}

void xmlAsset::Read(xmlBContext& c) {
  ReadBody(*this, c, "Asset");
}

void xmlAsset::ReadContent(xmlBContext& c) {
  // Each field is tried once, in the order WriteContent writes it, so a new field must go in at
  // the same place in both methods.
  ReadRequiredText(c, "Name", Name);
  ReadRequiredText(c, "Folder", Folder);
  ReadRequiredText(c, "FileType", FileType);
  ReadRequiredText(c, "ImageType", ImageType);
  ReadOptionalInteger(c, "SortOrder", SortOrder);
  ReadOptionalInteger(c, "CRC", CRC);
  ReadOptionalText(c, "DBDate", DBDate);
  ReadOptionalText(c, "Caption", Caption);
  ReadOptionalText(c, "Author", Author);
  ReadOptionalText(c, "Notes", Notes);
  ReadOptionalInteger(c, "Rating", Rating);
  const ZavDBAcceptor_& acceptor = ZavDBAcceptor_::Instance();
  if (MatchOptionalTag(c, "<AssetKeywordList"))
    ReadZeroOrMore(
        c, "AssetKeywordList", "<AssetKeyword", [&] { return acceptor.CreateAssetKeyword(c); },
        [&](std::unique_ptr<xmlAssetKeyword> e) { AddAssetKeyword(std::move(e)); });
  if (MatchOptionalTag(c, "<AssetCategoryList"))
    ReadZeroOrMore(
        c, "AssetCategoryList", "<AssetCategory", [&] { return acceptor.CreateAssetCategory(c); },
        [&](std::unique_ptr<xmlAssetCategory> e) { AddAssetCategory(std::move(e)); });
}

void xmlAsset::AddAssetKeyword(std::unique_ptr<xmlAssetKeyword> keyword) {
  AdoptInto(keywords_, std::move(keyword));
}

void xmlAsset::AddAssetCategory(std::unique_ptr<xmlAssetCategory> category) {
  AdoptInto(categories_, std::move(category));
}

// ---- RemovableRoot

void xmlRemovableRoot::Write(xmlBBuffer& out) const {
  WriteStartTag(out, "<RemovableRoot");
  WriteContent(out);
  out.Append("</RemovableRoot>");
}

void xmlRemovableRoot::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  WriteTextElement(out, "DiscID", DiscID);
  WriteTextElement(out, "RootType", RootType);
  WriteTextElement(out, "SysPath", SysPath);
  WriteTextElement(out, "DBRootPath", DBRootPath);
}

void xmlRemovableRoot::Read(xmlBContext& c) {
  ReadBody(*this, c, "RemovableRoot");
}

void xmlRemovableRoot::ReadContent(xmlBContext& c) {
  ReadRequiredText(c, "Name", Name);
  ReadRequiredText(c, "DiscID", DiscID);
  ReadRequiredText(c, "RootType", RootType);
  ReadRequiredText(c, "SysPath", SysPath);
  ReadRequiredText(c, "DBRootPath", DBRootPath);
}

// ---- ZavDB

void xmlZavDB::Write(xmlBBuffer& out) const {
  // The version is written as it stands: it is the catalog's own "%d.%d.%d".
  out.Append("<ZavDB Version=\"");
  if (Version) out.Append(*Version);
  out.Append("\">");
  out.Append(kLineEnd);
  WriteContent(out);
  out.Append("</ZavDB>");
}

void xmlZavDB::WriteContent(xmlBBuffer& out) const {
  // ReadContent expects this order of lists; of the four, only the assets and the removable roots
  // may also arrive swapped.
  WriteList(out, "KeywordList", keywords_);
  WriteList(out, "CategoryList", categories_);
  WriteList(out, "AssetList", assets_);
  WriteList(out, "RemovableRootList", roots_);
}

void xmlZavDB::Read(xmlBContext& c) {
  ReadVersionedRoot(c, "ZavDB", Version, [&] { ReadContent(c); });
}

void xmlZavDB::ReadContent(xmlBContext& c) {
  const ZavDBAcceptor_& acceptor = ZavDBAcceptor_::Instance();
  if (MatchOptionalTag(c, "<KeywordList"))
    ReadOneOrMore(
        c, "KeywordList", "<Keyword", acceptEmptyLists_, [&] { return acceptor.CreateKeyword(c); },
        [&](std::unique_ptr<xmlKeyword> e) { AddKeyword(std::move(e)); });
  if (MatchOptionalTag(c, "<CategoryList"))
    ReadOneOrMore(
        c, "CategoryList", "<Category", acceptEmptyLists_,
        [&] { return acceptor.CreateCategory(c, 1); },
        [&](std::unique_ptr<xmlCategory> e) { AddCategory(std::move(e)); });
  // Set as soon as an AssetList begins. In an earlier file with roots before assets, the first try
  // finds no AssetList, the roots are read, and the second try takes the assets. In the present
  // order the flag stops a second AssetList after the roots from being added to the first.
  bool assetsRead = false;
  auto readAssets = [&] {
    assetsRead = true;
    ReadZeroOrMore(
        c, "AssetList", "<Asset", [&] { return acceptor.CreateAsset(c); },
        [&](std::unique_ptr<xmlAsset> e) { AddAsset(std::move(e)); });
  };
  if (MatchOptionalTag(c, "<AssetList")) readAssets();
  if (MatchOptionalTag(c, "<RemovableRootList"))
    ReadZeroOrMore(
        c, "RemovableRootList", "<RemovableRoot", [&] { return acceptor.CreateRemovableRoot(c); },
        [&](std::unique_ptr<xmlRemovableRoot> e) { AddRemovableRoot(std::move(e)); });
  // The earlier form put the removable roots first.
  if (!assetsRead && MatchOptionalTag(c, "<AssetList")) readAssets();
}

void xmlZavDB::AddKeyword(std::unique_ptr<xmlKeyword> keyword) {
  AdoptInto(keywords_, std::move(keyword));
}

void xmlZavDB::AddCategory(std::unique_ptr<xmlCategory> category) {
  AdoptInto(categories_, std::move(category));
}

void xmlZavDB::AddAsset(std::unique_ptr<xmlAsset> asset) {
  AdoptInto(assets_, std::move(asset));
}

void xmlZavDB::AddRemovableRoot(std::unique_ptr<xmlRemovableRoot> root) {
  AdoptInto(roots_, std::move(root));
}

// ---- acceptor

const ZavDBAcceptor_& ZavDBAcceptor_::Instance() {
  // Built on the first call, and only once even when several threads make that call together.
  // Readers on every level can share it because the state of a read lives in the context and the
  // new elements, not here.
  static const ZavDBAcceptor_ instance;
  return instance;
}

std::unique_ptr<xmlZavDB> ZavDBAcceptor_::CreateZavDB(xmlBContext& c) const {
  return Accepted(factory_->NewZavDB(), c);
}
std::unique_ptr<xmlKeyword> ZavDBAcceptor_::CreateKeyword(xmlBContext& c) const {
  return Accepted(factory_->NewKeyword(), c);
}
// The depth goes in at construction because Accepted reads the element straight away, and its
// ReadContent needs the depth when it meets a nested list.
std::unique_ptr<xmlCategory> ZavDBAcceptor_::CreateCategory(xmlBContext& c, int depth) const {
  return Accepted(factory_->NewCategory(depth), c);
}
std::unique_ptr<xmlAsset> ZavDBAcceptor_::CreateAsset(xmlBContext& c) const {
  return Accepted(factory_->NewAsset(), c);
}
std::unique_ptr<xmlAssetKeyword> ZavDBAcceptor_::CreateAssetKeyword(xmlBContext& c) const {
  return Accepted(factory_->NewAssetKeyword(), c);
}
std::unique_ptr<xmlAssetCategory> ZavDBAcceptor_::CreateAssetCategory(xmlBContext& c) const {
  return Accepted(factory_->NewAssetCategory(), c);
}
std::unique_ptr<xmlRemovableRoot> ZavDBAcceptor_::CreateRemovableRoot(xmlBContext& c) const {
  return Accepted(factory_->NewRemovableRoot(), c);
}

std::unique_ptr<xmlZavDB> ZavDBAcceptor_::ReadDocument(xmlBContext& c) const {
  const int start = c.GetPosition();
  // This is only a look ahead: the position is put back whether or not it matched, because
  // ReadDocumentStart must see the document from its beginning. The match includes the line feed,
  // so the same declaration followed directly by "<ZavDB" does not count as the earlier form.
  const bool earlier = c.MatchString(kEarlierDeclaration) != 0;
  c.SetPosition(start);
  if (!ReadDocumentStart(c, "<ZavDB")) return nullptr;
  // Made from the factory and not by CreateZavDB, which would read the element at once: the
  // allowance for empty lists must be set before ReadContent uses it.
  auto root = factory_->NewZavDB();
  if (earlier) root->AcceptEmptyLists();
  return Accepted(std::move(root), c);
}

std::unique_ptr<xmlZavDB> ReadExchangeFile(const std::string& path, std::string& error) {
  foundation::xmlBFileContext c;
  if (!c.Open(path)) {
    error = c.HasError() ? c.GetErrorText() : "Cannot open file";
    return nullptr;
  }
  auto root = ZavDBAcceptor_::Instance().ReadDocument(c);
  // A null root means the read failed, and `error` then gives the reason and the position. It is
  // written only on failure, so callers must judge by the pointer and not by the text.
  if (!root) error = c.GetErrorText() + " at " + std::to_string(c.GetErrorPosition());
  return root;
}

}  // namespace catalog
