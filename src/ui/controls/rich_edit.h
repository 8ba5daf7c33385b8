#pragma once
// The rich-edit control, for the small formatted text the program shows: a text that
// starts with "{\rtf1" is read as rich text of a small subset (bold, italic and underline
// runs, paragraph and line breaks, tabs, \'hh and \uN characters, escaped \ { }); any
// other text is plain. EN_CHANGE follows changes of the text.
#include <QTextEdit>
#include <string>

#include "platform/wintypes.h"

namespace ui {

class RichEditCtrl : public QTextEdit {
 public:
  explicit RichEditCtrl(QWidget* parent = nullptr);
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;  // the plain text
  void SetReadOnly(bool on) { setReadOnly(on); }
  void SetBackgroundColor(COLORREF colour);
};

// The rich-text subset converted to HTML (for QTextEdit); plain text is escaped.
std::string RtfToHtml(const std::string& rtf);

}  // namespace ui
