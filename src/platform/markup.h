#pragma once
// Text in markup (XML documents, rich-text HTML): the characters that would read as markup
// written as entities, so that a text or an attribute value stays a value, whatever it holds.
#include <string>
#include <string_view>

namespace platform {

// `text` with '<', '>', '&' and '"' written as "&lt;", "&gt;", "&amp;" and "&quot;"; every
// other byte as it stands.
std::string EscapeMarkup(std::string_view text);

}  // namespace platform
