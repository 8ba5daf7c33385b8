#pragma once
// SelectionPage: the HTML page of the edit panel's second main menu as the panel edits it.
// The page's spans are its elements, each with an id, a class, an inline style, an inner
// text, and the colour and cursor the panel gives it; the rest of the page stays as written.
// Render turns the spans of class "filter" into anchors ("filter:<id>"), so that a text
// browser reports hovering and clicking them, and puts the system's button face where the
// page names "buttonface".
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace editor {

struct PageElement {
  std::string id;
  std::string cls;
  std::string style;
  std::string text;
  bool hasColour = false;
  COLORREF colour = 0;
  std::string cursor;
};

class SelectionPage {
 public:
  static constexpr const char* kLinkScheme = "filter";

  // Reads the page; a span without its end is kept as text.
  void Load(const std::string& html);
  PageElement* Find(const std::string& id);
  const std::vector<PageElement>& Elements() const { return elements; }
  // The page with the elements as they are now.
  std::string Render(COLORREF buttonFace) const;

 private:
  std::vector<std::string> between;  // the text around the elements: one more than them
  std::vector<PageElement> elements;
};

}  // namespace editor
