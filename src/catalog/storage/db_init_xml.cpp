#include "catalog/storage/db_init_xml.h"

#include "platform/utf8.h"

namespace catalog {
namespace {

constexpr int kMaxDepth = 32;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == ':' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The five predefined entities and numeric references; anything else stays as written.
std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    if (semi == std::string::npos || semi - i > 10) {
      out += s[i];
      continue;
    }
    const std::string e = s.substr(i + 1, semi - i - 1);
    static const std::pair<const char*, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [n, ch] : named)
      if (e == n) {
        out += ch;
        done = true;
      }
    if (!done && e.size() > 1 && e[0] == '#') {
      const bool hex = e[1] == 'x' || e[1] == 'X';
      char32_t cp = 0;
      bool ok = e.size() > (hex ? 2u : 1u);
      for (std::size_t k = hex ? 2 : 1; ok && k < e.size(); ++k) {
        const char c = e[k];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        ok = d >= 0 && cp < 0x110000;
        cp = cp * (hex ? 16 : 10) + char32_t(d);
      }
      if (ok && cp > 0 && cp < 0x110000 && (cp < 0xD800 || cp > 0xDFFF)) {
        platform::utf8::Encode(cp, out);
        done = true;
      }
    }
    if (done) {
      i = semi;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Whether the reader's position holds a character. A file is read through a window of a
// few pages that moves on only when a character past it is asked for, so the position
// must be read, not merely tested, or a name or tag that meets the window's edge would
// look like the end of the file. The real end records no error here.
bool More(foundation::xmlBContext& c) {
  const int at = c.GetPosition();
  if (c.IsValid(at)) return true;
  c.CharAt(at);
  return c.IsValid(at);
}

void SkipSpace(foundation::xmlBContext& c) {
  while (More(c) && IsSpace(c.Peek())) c.Advance();
}

std::string ReadName(foundation::xmlBContext& c) {
  std::string name;
  while (More(c) && IsNameChar(c.Peek()) && name.size() < 256) {
    name += c.Peek();
    c.Advance();
  }
  return name;
}

// Parses the element whose "<" was just passed.
std::unique_ptr<xmlNode> ParseElement(foundation::xmlBContext& c, int depth) {
  if (depth > kMaxDepth) {
    c.SetError("Elements nested too deeply");
    return nullptr;
  }
  auto node = std::make_unique<xmlNode>();
  node->name = ReadName(c);
  if (node->name.empty()) {
    c.SetError("Element name expected");
    return nullptr;
  }
  for (;;) {
    SkipSpace(c);
    if (c.HasError() || !More(c)) {
      c.SetError("Unexpected end of file");
      return nullptr;
    }
    if (c.Match2('/', '>')) return node;
    if (c.Peek() == '>') {
      c.Advance();
      break;
    }
    std::string attr = ReadName(c);
    if (attr.empty()) {
      c.SetError("Attribute expected");
      return nullptr;
    }
    SkipSpace(c);
    c.ExpectChar('=');
    SkipSpace(c);
    const char q = c.ExpectQuote();
    std::string value = c.ReadUntil(std::string(1, q), true).value_or("");
    if (c.HasError()) return nullptr;
    node->attributes.emplace_back(std::move(attr), Unescape(value));
  }
  std::string text;
  for (;;) {
    text += c.ReadUntil("<", true).value_or("");
    if (c.HasError()) return nullptr;
    if (c.MatchString("!--")) {
      c.ReadUntil("-->", false);
      continue;
    }
    if (c.MatchString("![CDATA[")) {
      text += c.ReadUntil("]]>", true).value_or("");
      continue;
    }
    if (!More(c)) {
      c.SetError("Unexpected end of file");
      return nullptr;
    }
    if (c.Peek() == '/') {
      c.Advance();
      if (ReadName(c) != node->name) {
        c.SetError("Mismatched end tag");
        return nullptr;
      }
      SkipSpace(c);
      // Stepped over without reading on: a document may end right after it.
      if (!More(c) || c.Peek() != '>') {
        c.SetError("'>' expected");
        return nullptr;
      }
      c.Advance();
      node->text = Unescape(text);
      return node;
    }
    auto child = ParseElement(c, depth + 1);
    if (!child) return nullptr;
    node->nodes.push_back(std::move(child));
  }
}

}  // namespace

void xmlNode::Write(foundation::xmlBBuffer& out) const {
  out.Append("<" + name);
  for (const auto& [n, v] : attributes) out.Append(" " + n + "=\"" + XmlEscape(v) + "\"");
  out.Append(">" + XmlEscape(text));
  for (const auto& n : nodes) n->Write(out);
  out.Append("</" + name + ">");
}

const xmlNode* xmlNode::Child(std::string_view n) const {
  for (const auto& c : nodes)
    if (c->name == n) return c.get();
  return nullptr;
}

std::optional<std::string> xmlNode::Attribute(std::string_view n) const {
  for (const auto& [name, value] : attributes)
    if (name == n) return value;
  return std::nullopt;
}

std::string xmlNode::ChildText(std::string_view n) const {
  const xmlNode* c = Child(n);
  return c ? Trim(c->text) : std::string();
}

std::unique_ptr<xmlNode> ReadXmlFile(const std::string& path, std::string& error) {
  foundation::xmlBFileContext c;
  if (!c.Open(path)) {
    error = "cannot open " + path;
    return nullptr;
  }
  c.SkipMisc();
  if (!c.HasError() && More(c) && c.Peek() == '<') {
    c.Advance();
    auto root = ParseElement(c, 0);
    if (root && !c.HasError()) return root;
  }
  if (!c.HasError()) c.SetError("Root element expected");
  error = c.GetErrorText() + " at " + std::to_string(c.GetErrorPosition());
  return nullptr;
}

bool xmlDBInit::Open(const std::string& path) {
  version_.clear();
  lists_.clear();
  auto root = ReadXmlFile(path, error_);
  if (!root) return false;
  if (root->name != "DBInit") {
    error_ = "the root is not DBInit";
    return false;
  }
  version_ = root->Attribute("Version").value_or("");
  const xmlNode* init = root->Child("LookupListInit");
  if (!init) return true;
  for (const auto& l : init->nodes) {
    if (l->name != "LookupList") continue;
    List list;
    list.name = l->ChildText("Name");
    list.keyHidden = l->ChildText("IsKeyHidden") == "TRUE";
    list.keyAuto = l->ChildText("IsKeyAuto") == "TRUE";
    if (const xmlNode* items = l->Child("LookupListItems")) {
      for (const auto& i : items->nodes)
        if (i->name == "LookupListItem")
          list.items.push_back({i->ChildText("Key"), i->ChildText("Value")});
    }
    lists_.push_back(std::move(list));
  }
  return true;
}

void xmlKeyword::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Keyword><Name>" + XmlEscape(name) + "</Name>");
  if (newName) out.Append("<NewName>" + XmlEscape(*newName) + "</NewName>");
  out.Append("</Keyword>");
}

}  // namespace catalog
