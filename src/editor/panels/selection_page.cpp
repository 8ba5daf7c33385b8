/*
 * Splits a page into its closed spans and the text between them, and writes it out again. Load
 * fills two lists in step: the text before element i is between[i] and the text after it is
 * between[i + 1], and Render walks them in that order. Elements are changed through Find in the
 * meantime. Load has to run before Render, which reads between[0] unconditionally.
 */
#include "editor/panels/selection_page.h"

#include <QString>
#include <cstdio>

namespace editor {

namespace {

// The value of attribute `name` in a tag's text (double-quoted); empty when absent.
std::string Attribute(const std::string& tag, const std::string& name) {
  const std::string key = name + "=\"";
  std::size_t at = 0;
  while ((at = tag.find(key, at)) != std::string::npos) {
    // Only a whole attribute name counts ("id" is not the end of "grid").
    if (at == 0 || tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n') {
      const std::size_t start = at + key.size();
      const std::size_t end = tag.find('"', start);
      if (end == std::string::npos) return {};
      return tag.substr(start, end - start);
    }
    // In a tag with grid="3" id="7", the search for id first hits the end of grid, fails the test
    // above and goes on from here to find 7.
    at += key.size();
  }
  return {};
}

std::string Escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// A COLORREF keeps red in its lowest byte, so 0x000080FF gives "#ff8000". The eight bytes hold the
// hash, six digits and the closing null.
std::string Hex(COLORREF c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return out;
}

// The search resumes at the replaced spot; it ends because face, a hex colour, contains none of
// the names.
std::string WithButtonFace(std::string text, const std::string& face) {
  static const std::string names[] = {"buttonface", "ButtonFace", "BUTTONFACE"};
  for (const std::string& name : names)
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
      text.replace(at, name.size(), face);
  return text;
}

}  // namespace

void SelectionPage::Load(const std::string& html) {
  between.clear();
  elements.clear();
  std::size_t pos = 0;
  std::string pending;
  while (pos < html.size()) {
    const std::size_t open = html.find("<span", pos);
    const std::size_t tagEnd = open == std::string::npos ? open : html.find('>', open);
    const std::size_t close =
        tagEnd == std::string::npos ? tagEnd : html.find("</span>", tagEnd + 1);
    if (close == std::string::npos) {
      pending += html.substr(pos);
      break;
    }
    pending += html.substr(pos, open - pos);
    between.push_back(std::move(pending));
    pending.clear();
    const std::string tag = html.substr(open, tagEnd - open);
    PageElement e;
    e.id = Attribute(tag, "id");
    e.cls = Attribute(tag, "class");
    e.style = Attribute(tag, "style");
    e.text = html.substr(tagEnd + 1, close - tagEnd - 1);
    elements.push_back(std::move(e));
    pos = close + 7;
  }
  // Pushed even when empty, which keeps between one longer than elements.
  between.push_back(std::move(pending));
}

// The first element wins when an id repeats. The pointer holds until the next Load.
PageElement* SelectionPage::Find(const std::string& id) {
  for (PageElement& e : elements)
    if (e.id == id) return &e;
  return nullptr;
}

std::string SelectionPage::Render(COLORREF buttonFace) const {
  const std::string face = Hex(buttonFace);
  std::string out = WithButtonFace(between[0], face);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const PageElement& e = elements[i];
    std::string style = WithButtonFace(e.style, face);
    // The element's colour goes last, so it overrides a color in the page's own style.
    if (e.hasColour) style += (style.empty() ? "" : "; ") + std::string("color: ") + Hex(e.colour);
    const std::string attributes = " class=\"" + Escaped(e.cls) + "\" id=\"" + Escaped(e.id) +
                                   "\"" + (style.empty() ? "" : " style=\"" + style + "\"");
    if (e.cls == "filter")
      out += "<a href=\"" + std::string(kLinkScheme) + ":" + Escaped(e.id) + "\"" + attributes +
             ">" + e.text + "</a>";
    else
      out += "<span" + attributes + ">" + e.text + "</span>";
    out += WithButtonFace(between[i + 1], face);
  }
  return out;
}

}  // namespace editor
