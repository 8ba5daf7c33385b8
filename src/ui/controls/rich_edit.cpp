/*
 * Converts a small RTF subset to HTML in one pass and shows the result in a text edit. The parser
 * keeps one format per open group on a stack and hands each piece of text with its current format
 * to HtmlWriter, which writes tags only where the format changes. Groups that hold no visible text
 * are parsed like the rest, but their output is dropped. Text without the RTF prefix takes a short
 * path that only escapes it and turns newlines into breaks.
 */
#include "ui/controls/rich_edit.h"

#include <QPalette>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/markup.h"
#include "ui/draw.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace ui {
namespace {

struct Format {
  bool bold = false, italic = false, underline = false;
  bool operator==(const Format&) const = default;
};

void AppendEscaped(std::string& out, char c) {
  out += platform::EscapeMarkup(std::string_view(&c, 1));
}

// ASCII goes through the escaping because it may be a markup character; higher code points are
// written as UTF-8 bytes. For example, 0xE9 becomes C3 A9.
void AppendCodePoint(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    AppendEscaped(out, char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// Emits the runs: opening and closing tags are written when the format changes.
class HtmlWriter {
 public:
  // Takes text that is already HTML: callers escape it first, which lets them also pass "<br>" and
  // entities.
  void Text(const std::string& utf8, const Format& f) {
    if (!(f == open_)) {
      // All tags are closed and reopened instead of only the differing ones, which keeps them
      // nested: going from bold to bold italic writes "</b><b><i>".
      Close();
      Open(f);
    }
    out_ += utf8;
  }
  std::string Finish() {
    Close();
    return out_;
  }

 private:
  void Open(const Format& f) {
    if (f.bold) out_ += "<b>";
    if (f.italic) out_ += "<i>";
    if (f.underline) out_ += "<u>";
    open_ = f;
  }
  void Close() {
    // The reverse of the order in Open, so the elements nest properly.
    if (open_.underline) out_ += "</u>";
    if (open_.italic) out_ += "</i>";
    if (open_.bold) out_ += "</b>";
    open_ = {};
  }
  std::string out_;
  Format open_;
};

}  // namespace

std::string RtfToHtml(const std::string& rtf) {
  if (rtf.rfind("{\\rtf1", 0) != 0) {
    std::string out;
    for (char c : rtf) {
      if (c == '\n')
        out += "<br>";
      else
        AppendEscaped(out, c);
    }
    return out;
  }
  HtmlWriter w;
  // An opening brace pushes a copy of the current format and the closing brace drops it, so
  // changes end with their group. The bottom entry is never popped, which keeps back() valid even
  // with surplus closing braces.
  std::vector<Format> stack{Format{}};
  std::vector<int> skipDepth;  // groups that are ignored ("{\*...}", font tables)
  int depth = 0;
  int ucSkip = 1;  // characters to skip after \uN
  size_t i = 0;
  // True in the ignored group and in groups nested inside it. In "{\rtf1 a{\fonttbl x}b}" the
  // value 2 is pushed, x at depth 2 is dropped, and b at depth 1 is written again.
  auto skipping = [&] { return !skipDepth.empty() && depth >= skipDepth.back(); };
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      stack.push_back(stack.back());
      ++i;
      continue;
    }
    if (c == '}') {
      // Compared before depth goes down, because the entry holds the depth inside the group.
      if (!skipDepth.empty() && depth == skipDepth.back()) skipDepth.pop_back();
      --depth;
      if (stack.size() > 1) stack.pop_back();
      ++i;
      continue;
    }
    // Line ends in the source are only layout; visible breaks come from \par and \line.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      // Plain text: take a whole UTF-8 sequence at once.
      size_t n = 1;
      const auto lead = static_cast<unsigned char>(c);
      if (lead >= 0xF0)
        n = 4;
      else if (lead >= 0xE0)
        n = 3;
      else if (lead >= 0xC0)
        n = 2;
      std::string piece;
      if (n == 1)
        AppendEscaped(piece, c);
      else
        piece = rtf.substr(i, n);
      if (!skipping()) w.Text(piece, stack.back());
      i += n;
      continue;
    }
    // A control word or symbol.
    ++i;
    // A lone backslash at the end of the text is dropped.
    if (i >= rtf.size()) break;
    const char s = rtf[i];
    if (s == '\\' || s == '{' || s == '}') {
      std::string piece(1, s);
      if (!skipping()) w.Text(piece, stack.back());
      ++i;
      continue;
    }
    if (s == '*') {
      skipDepth.push_back(depth);
      ++i;
      continue;
    }
    if (s == '\'') {
      unsigned v = 0;
      size_t digits = 0;
      // Takes up to two hex digits and stops at the first other character: \'e9 gives 14 * 16 + 9
      // = 233. With no digit at all nothing is written.
      while (digits < 2 && i + 1 + digits < rtf.size() &&
             std::isxdigit(static_cast<unsigned char>(rtf[i + 1 + digits]))) {
        const char h = char(std::tolower(static_cast<unsigned char>(rtf[i + 1 + digits])));
        v = v * 16 + unsigned(h <= '9' ? h - '0' : h - 'a' + 10);
        ++digits;
      }
      i += 1 + digits;
      std::string piece;
      AppendCodePoint(piece, v);  // a byte of the Western page: its code point
      if (!skipping() && digits) w.Text(piece, stack.back());
      continue;
    }
    if (s == '~') {
      if (!skipping()) w.Text("&nbsp;", stack.back());
      ++i;
      continue;
    }
    // Other control symbols are skipped together with their one character.
    if (!std::isalpha(static_cast<unsigned char>(s))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string word = rtf.substr(i, j - i);
    bool hasArg = false;
    long arg = 0;
    size_t k = j;
    if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
      size_t end = k + 1;
      while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end]))) ++end;
      // A lone minus or a number too large for long fails here, and the word then counts as having
      // no argument.
      hasArg = std::from_chars(rtf.data() + k, rtf.data() + end, arg).ec == std::errc();
      k = end;
    }
    if (k < rtf.size() && rtf[k] == ' ') ++k;  // the delimiting blank belongs to the word
    i = k;
    // The reference stays valid because the stack does not grow or shrink until the next brace.
    Format& f = stack.back();
    // "\b" and "\b1" switch bold on, "\b0" switches it off.
    const bool on = !hasArg || arg != 0;
    if (word == "b")
      f.bold = on;
    else if (word == "i")
      f.italic = on;
    else if (word == "ul")
      f.underline = on;
    else if (word == "ulnone")
      f.underline = false;
    else if (word == "plain")
      f = Format{};
    else if (word == "par" || word == "line") {
      if (!skipping()) w.Text("<br>", f);
    } else if (word == "tab") {
      if (!skipping()) w.Text("&#9;", f);
    } else if (word == "uc" && hasArg)
      ucSkip = int(arg);
    else if (word == "u" && hasArg) {
      std::string piece;
      // The argument is a signed 16-bit number, so upper code units arrive negative: -3913 + 65536
      // = 61623, which is U+F0B7.
      AppendCodePoint(piece, unsigned(arg < 0 ? arg + 65536 : arg));
      if (!skipping()) w.Text(piece, f);
      for (int n = 0; n < ucSkip && i < rtf.size(); ++n)
        i += (rtf[i] == '\\' && i + 1 < rtf.size() && rtf[i + 1] == '\'') ? 4 : 1;
    } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") {
      skipDepth.push_back(depth);
    }
  }
  return w.Finish();
}

RichEditCtrl::RichEditCtrl(QWidget* parent) : QTextEdit(parent) {
  // Pasted text comes in without its formatting; setHtml is not affected by this.
  setAcceptRichText(false);
  // textChanged also fires when SetWindowText replaces the content, so EN_CHANGE follows that too.
  connect(this, &QTextEdit::textChanged, this, [this] { NotifyParent(this, EN_CHANGE); });
}

void RichEditCtrl::SetWindowText(const std::string& text) {
  if (text.rfind("{\\rtf1", 0) == 0)
    setHtml(QString::fromStdString(RtfToHtml(text)));
  else
    setPlainText(QString::fromStdString(text));
}

std::string RichEditCtrl::GetWindowText() const {
  return toPlainText().toStdString();
}

void RichEditCtrl::SetBackgroundColor(COLORREF colour) {
  // Changing a copy of the current palette leaves its other colours as they are.
  QPalette p = palette();
  p.setColor(QPalette::Base, ToQColor(colour));
  setPalette(p);
}

}  // namespace ui
