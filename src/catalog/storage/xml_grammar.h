#pragma once
// The lexical rules the catalog's three XML formats share (the exchange file, the table dump
// and the initial lookup lists), over the element runtime's parse context. Each reading
// helper returns at once when the context already holds an error, so a reader states its
// grammar as a plain sequence of steps and the first error stops everything after it.
//
// The reader is our own, not a conforming XML parser: the catalog's texts are bytes kept as
// they stand (a Linux name may hold control characters and bytes that are not UTF-8), and a
// document type declaration is stepped over, never interpreted, so no entity it defines is
// ever expanded.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/xml/xml_binding.h"

namespace catalog::xml {

// The line end of every document written: two bytes on every system, so the files are the
// same wherever they are made.
inline constexpr std::string_view kLineEnd = "\r\n";

// The longest text between two tags and the longest attribute value a reader accepts: far
// above any column of the catalog, far below what would hurt to hold in memory.
inline constexpr std::size_t kMaxText = std::size_t(16) << 20;
inline constexpr int kMaxAttribute = 4096;
// How deeply a format's recursive elements (categories in categories) may nest.
inline constexpr int kMaxDepth = 32;

inline constexpr const char* kOneOrMore = "At least one element expected in repetition";

// The text and a line end.
void WriteLine(foundation::xmlBBuffer& out, std::string_view text);
// The start tag without attributes ("<Name" given) closed, and a line end.
void WriteStartTag(foundation::xmlBBuffer& out, std::string_view tag);
// "<Name>", the escaped text (nothing when absent), "</Name>" and a line end.
void WriteTextElement(foundation::xmlBBuffer& out, std::string_view name,
                      const std::optional<std::string>& text);
void WriteIntegerElement(foundation::xmlBBuffer& out, std::string_view name, int value);
void WriteBooleanElement(foundation::xmlBBuffer& out, std::string_view name, int value);

// Whether the document starts, after white space, comments and declarations, with `tag`
// ("<ZavDB") followed by something that is no letter or digit.
bool ReadDocumentStart(foundation::xmlBContext& c, std::string_view tag);

// A start tag without attributes that must stand here: skipping, `tag` ("<Name"), no letter
// or digit after it, then ">" at once.
void ReadRequiredTag(foundation::xmlBContext& c, std::string_view tag);
// The same when the tag may be absent: false, position kept, unless `tag` stands here
// followed by a delimiter (white space, '/', '<' or '>'); the ">" is not read.
bool MatchOptionalTag(foundation::xmlBContext& c, std::string_view tag);

// Text content up to the next '<' that starts no CDATA section: entities decoded, CDATA
// sections taken as they are, white space kept. Absent when nothing was collected.
std::optional<std::string> ReadText(foundation::xmlBContext& c);

// Whole text, number and truth children: the start tag, the value, the end tag.
void ReadRequiredText(foundation::xmlBContext& c, std::string_view name,
                      std::optional<std::string>& out);
void ReadOptionalText(foundation::xmlBContext& c, std::string_view name,
                      std::optional<std::string>& out);
void ReadRequiredInteger(foundation::xmlBContext& c, std::string_view name, int& out);
void ReadOptionalInteger(foundation::xmlBContext& c, std::string_view name, int& out);
void ReadRequiredBoolean(foundation::xmlBContext& c, std::string_view name, int& out);

// After the attribute's "Name=" has matched: the quoted raw value (no entities decoded) with
// its closing quote. A value already held makes this one "Duplicate attribute: Name".
void ReadAttribute(foundation::xmlBContext& c, std::string_view attribute,
                   std::optional<std::string>& out);

// The context's expectations, except that an input ending where the character or the text
// should stand records "Unexpected end of file": a cut file says so, not that a tag is wrong.
void ExpectChar(foundation::xmlBContext& c, char expected);
void ExpectString(foundation::xmlBContext& c, std::string_view expected);

// The end tag "</Name>" after skipping.
void ReadEndTag(foundation::xmlBContext& c, std::string_view name);

// A root element whose one attribute, Version, it must have, after its start tag has matched:
// the attribute, then nothing ("/>") or ">", what `readContent` reads and the end tag.
template <class ReadContent>
void ReadVersionedRoot(foundation::xmlBContext& c, std::string_view name,
                       std::optional<std::string>& version, ReadContent readContent) {
  for (;;) {
    c.SkipMisc();
    if (c.HasError() || !c.MatchString("Version=")) break;
    ReadAttribute(c, "Version", version);
  }
  if (c.HasError()) return;
  if (!version) {
    c.SetError("Mandatory attribute missing: Version in " + std::string(name));
    return;
  }
  if (c.Match2('/', '>')) return;
  ExpectChar(c, '>');
  readContent();
  ReadEndTag(c, name);
}

// The element after its start tag has matched, read whole; null once the context holds an
// error.
template <class Element>
std::unique_ptr<Element> Accepted(std::unique_ptr<Element> element, foundation::xmlBContext& c) {
  element->Read(c);
  if (c.HasError()) return nullptr;
  return element;
}

// A repetition of `item` elements ("<Field"): each whose tag matches is read by `create`
// (null on an error, which ends the repetition) and handed to `add`. None at all is the
// grammar's error unless `allowEmpty`.
template <class Create, class Add>
void ReadRepetition(foundation::xmlBContext& c, std::string_view item, Create create, Add add,
                    bool allowEmpty = false) {
  int count = 0;
  while (!c.HasError() && MatchOptionalTag(c, item)) {
    auto element = create();
    if (!element) return;
    add(std::move(element));
    ++count;
  }
  if (!c.HasError() && count == 0 && !allowEmpty) c.SetError(kOneOrMore);
}

}  // namespace catalog::xml

namespace catalog::xml {

enum class FileWrite {
  kWritten,
  kCannotCreate,  // no file could be made in the target's folder
  kFailed,        // a write, the close or the rename failed; errno tells why
};

// Writes the document to `path` whole or not at all: into a new file beside it, every write
// and the close checked, renamed over `path` only when complete. A failure removes the new
// file and leaves whatever stood at `path` before as it was.
FileWrite WriteDocumentFile(const foundation::xmlBBase& root, const std::string& path);

}  // namespace catalog::xml
