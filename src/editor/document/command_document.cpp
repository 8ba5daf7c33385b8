/*
 * Keeps typed settings as child elements of the command's parameters element and turns them back
 * into numbers or text. Setters and getters all go through FindParameter: setters let it append a
 * missing element, getters do not, so reading leaves the tree as it was. A tree has to be there
 * first, from Create, SetRoot or a successful Parse; without one the setters and getters answer 0.
 */
#include "editor/document/command_document.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "platform/utf8.h"

namespace editor {
namespace {

// Room for any int, and for any double in fixed notation with six decimals (up to 309
// integer digits): a buffer of the 128 characters of the format would overflow on values
// beyond 1e120.
constexpr std::size_t kNumberBuffer = 400;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipSpace(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  return s;
}

// The leading decimal number of `s` with its sign, held at the int range; 0 without digits.
int LeadingInt(std::string_view s) {
  s = SkipSpace(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long long value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') break;
    // Digits are no longer added once the value has passed INT_MAX + 1, so the long long cannot
    // overflow: 99999999999 stops at 9999999999 and is then held at INT_MAX.
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (c - '0');
  }
  // The sign goes on before the limits are applied; 2147483648 with a minus thus gives exactly
  // INT_MIN, where clamping first would give -2147483647.
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The leading floating-point number of `s`; 0.0 without one or beyond the double range.
double LeadingDouble(std::string_view s) {
  s = SkipSpace(s);
  // from_chars takes a minus but neither a plus nor leading blanks, so both are removed
  // beforehand.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0.0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  return result.ec == std::errc() ? value : 0.0;
}

}  // namespace

int CommandDocument::Create(std::string_view name) {
  // The declaration has to be the root with the command beneath it, because the writer accepts a
  // declaration only as the first element.
  auto declaration = std::make_unique<XmlElement>("xml");
  declaration->isDeclaration = 1;
  declaration->AddAttribute(std::make_unique<XmlAttribute>("version", "1.0"));
  XmlElement* command = declaration->AddChild(std::make_unique<XmlElement>("command"));
  command->AddChild(std::make_unique<XmlElement>("name"))->SetText(name);
  command->AddChild(std::make_unique<XmlElement>("parameters"));
  SetRoot(std::move(declaration));
  return 1;
}

XmlElement* CommandDocument::FindCommand() const {
  XmlElement* root = GetRoot();
  if (!root) return nullptr;
  // The command is a child of the root when the text had a declaration, and the root itself when
  // it had none.
  return root->name == "command" ? root : root->FindChild("command");
}

// The type is part of the key: an int and a float with the same id are two parameters. Among
// duplicates the first in document order is used. The element stays owned by the tree.
XmlElement* CommandDocument::FindParameter(std::string_view id, std::string_view type, int create) {
  XmlElement* command = FindCommand();
  XmlElement* parameters = command ? command->FindChild("parameters") : nullptr;
  if (!parameters) return nullptr;
  for (const auto& child : parameters->Children()) {
    if (child->name != type) continue;
    const XmlAttribute* attribute = child->FindAttribute("id");
    if (attribute && attribute->value == id) return child.get();
  }
  // A parameter the document could not write back is refused here, before it is added.
  if (!create || !XmlElement::IsWritableName(type) || !XmlElement::IsWritableAttributeValue(id))
    return nullptr;
  XmlElement* added = parameters->AddChild(std::make_unique<XmlElement>(type));
  added->AddAttribute(std::make_unique<XmlAttribute>("id", id));
  return added;
}

int CommandDocument::SetIntParameter(std::string_view id, int value) {
  XmlElement* element = FindParameter(id, "int", 1);
  if (!element) return 0;
  char text[kNumberBuffer];
  // to_chars writes no terminating NUL, so the length comes from result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, value);
  element->SetText(std::string_view(text, std::size_t(result.ptr - text)));
  return 1;
}

int CommandDocument::SetFloatParameter(std::string_view id, double value) {
  XmlElement* element = FindParameter(id, "float", 1);
  if (!element) return 0;
  char text[kNumberBuffer];
  // 0.5 is stored as 0.500000, while 0.0000001 becomes 0.000000 and reads back as zero.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  element->SetText(std::string_view(text, std::size_t(result.ptr - text)));
  return 1;
}

int CommandDocument::SetStringParameter(std::string_view id, const char* text) {
  XmlElement* element = FindParameter(id, "string", 1);
  if (!element) return 0;
  // Null text keeps the parameter but leaves it without text.
  element->SetText(text);
  return 1;
}

int CommandDocument::GetIntParameter(std::string_view id, int* out) {
  const XmlElement* element = FindParameter(id, "int", 0);
  if (!element) return 0;
  const char* text = element->GetText();
  // A null out makes the call a plain test for presence.
  if (out) *out = text ? LeadingInt(text) : 0;
  return 1;
}

int CommandDocument::GetFloatParameter(std::string_view id, double* out) {
  const XmlElement* element = FindParameter(id, "float", 0);
  if (!element) return 0;
  const char* text = element->GetText();
  if (out) *out = text ? LeadingDouble(text) : 0.0;
  return 1;
}

int CommandDocument::GetStringParameter(std::string_view id, char* out, int size) {
  const XmlElement* element = FindParameter(id, "string", 0);
  if (!element) return 0;
  const char* text = element->GetText();
  // Decided before the buffer is looked at, so a parameter without text answers 1 even for a null
  // out.
  if (!text) return 1;
  if (!out || size <= 0) return 0;
  const std::string_view value(text);
  // One byte is kept for the NUL: with size 4, "abcdef" is copied as "abc" and the answer is 0.
  const std::string_view kept = platform::utf8::Cut(value, std::size_t(size) - 1);
  std::memcpy(out, kept.data(), kept.size());
  out[kept.size()] = '\0';
  return kept.size() == value.size() ? 1 : 0;
}

}  // namespace editor
