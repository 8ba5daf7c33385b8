#pragma once
// Text in markup (XML documents, rich-text HTML): the characters that would read as markup
// written as entities, so that a text or an attribute value stays a value, whatever it holds.
#include <string>
#include <string_view>

namespace platform {

// `text` with '<', '>', '&' and '"' written as "&lt;", "&gt;", "&amp;" and "&quot;"; every
// other byte as it stands.
std::string EscapeMarkup(std::string_view text);

// The same and '\'' as "&apos;": a value that stays one in either quote (the catalog's XML).
std::string EscapeMarkupValue(std::string_view text);

// The same for the text of an element in formats whose writers leave quotes alone (the
// editor's settings documents): '<', '>' and '&' only.
std::string EscapeMarkupText(std::string_view text);

// The reverse of EscapeMarkupText: "&amp;", "&lt;" and "&gt;" become their characters in
// one pass from the left (so "&amp;lt;" gives "&lt;"); any other '&' stays as it is.
std::string ResolveMarkupText(std::string_view text);

}  // namespace platform
