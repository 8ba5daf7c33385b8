#include "properties/keyword_field.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "ui/window.h"

namespace {

// The keyword's text: the list keeps it in the value, the key as a fall-back.
QString KeywordText(const catalog::CDBLookupListItemRec& item) {
  return QString::fromStdString(item.value.empty() ? item.key : item.value);
}

}  // namespace

CKeywordRichEditCtrl::CKeywordRichEditCtrl(QWidget* parent) : QTextEdit(parent) {
  ui::SetControlId(this, kControlId);
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  connect(this, &QTextEdit::textChanged, this, [this] { OnTextChanged(); });
}

QSize CKeywordRichEditCtrl::sizeHint() const {
  const QFontMetrics metrics(font());
  return {QTextEdit::sizeHint().width(), metrics.height() + 2 * frameWidth() + 6};
}

void CKeywordRichEditCtrl::SetPartialKeywords(int italics,
                                              const std::vector<std::string>* partial) {
  italicsOn_ = italics;
  partialKeywords_ = partial;
}

void CKeywordRichEditCtrl::SetKeywordList(
    const std::vector<catalog::CDBLookupListItemRec>* keywords) {
  keywords_ = keywords;
}

void CKeywordRichEditCtrl::SetRichText(const std::string& text) {
  ++settingText_;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  for (const RichSegment& run : ParseSegmentRtf(text)) {
    QTextCharFormat format;
    format.setFontItalic(run.italic);
    cursor.insertText(QString::fromStdString(run.text), format);
  }
  cursor.endEditBlock();
  --settingText_;
}

std::string CKeywordRichEditCtrl::GetPlainText() const {
  return toPlainText().toStdString();
}

std::vector<RichSegment> CKeywordRichEditCtrl::GetRuns() const {
  std::vector<RichSegment> runs;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const bool italic = fragment.charFormat().fontItalic();
      const std::string text = fragment.text().toStdString();
      if (!runs.empty() && runs.back().italic == italic)
        runs.back().text += text;
      else
        runs.push_back({text, italic});
    }
  return runs;
}

void CKeywordRichEditCtrl::keyPressEvent(QKeyEvent* event) {
  // Deleting must not bring the completed rest back; any other key lets completion run.
  const int key = event->key();
  completionOn_ = key == Qt::Key_Delete || key == Qt::Key_Backspace ? 0 : 1;
  // One line: a line break never enters the field.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void CKeywordRichEditCtrl::insertFromMimeData(const QMimeData* source) {
  // Pasted text arrives on one line.
  QString text = source->text();
  text.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
  textCursor().insertText(text);
}

void CKeywordRichEditCtrl::OnTextChanged() {
  if (settingText_) return;
  if (completionOn_) Complete();
  if (onChange_) onChange_();
}

void CKeywordRichEditCtrl::Complete() {
  const QString text = toPlainText();
  const int caret = textCursor().selectionStart();
  if (caret <= 0 || !keywords_ || keywords_->empty()) return;
  int g = -1;
  for (int i = std::min<int>(caret, int(text.size())) - 1; i >= 0; --i)
    if (IsKeywordSeparator(text[i])) {
      g = i;
      break;
    }
  int h = -1;
  for (int i = caret; i < int(text.size()); ++i)
    if (IsKeywordSeparator(text[i])) {
      h = i;
      break;
    }
  const int wordStart = g + 1;
  const int wordEnd = h < 0 ? int(text.size()) : h;
  const QString word = text.mid(wordStart, wordEnd - wordStart);
  if (word.isEmpty()) return;
  const catalog::CDBLookupListItemRec* match = nullptr;
  for (const catalog::CDBLookupListItemRec& item : *keywords_)
    if (KeywordText(item).startsWith(word, Qt::CaseSensitive)) {
      match = &item;
      break;
    }
  if (!match) return;
  const QString keyword = KeywordText(*match);
  const QString completed =
      (g >= 0 ? text.left(g + 1) : QString()) + keyword + (h >= 0 ? text.mid(h) : QString());
  std::vector<RichSegment> runs;
  if (italicsOn_ && partialKeywords_) {
    // Every token that is a partial keyword is shown in italics again.
    int start = 0;
    auto token = [&](int end) {
      const QString part = completed.mid(start, end - start);
      const std::string bytes = part.toStdString();
      const bool italic = std::find(partialKeywords_->begin(), partialKeywords_->end(), bytes) !=
                          partialKeywords_->end();
      if (!part.isEmpty()) runs.push_back({bytes, italic});
    };
    for (int i = 0; i < int(completed.size()); ++i)
      if (IsKeywordSeparator(completed[i])) {
        token(i);
        runs.push_back({std::string(1, char(completed[i].unicode())), false});
        start = i + 1;
      }
    token(int(completed.size()));
    SetRichText(MakeSegmentRtf(runs));
  } else {
    ++settingText_;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(completed, QTextCharFormat());
    cursor.endEditBlock();
    --settingText_;
  }
  QTextCursor selection = textCursor();
  selection.setPosition(caret);
  selection.setPosition(wordStart + int(keyword.size()), QTextCursor::KeepAnchor);
  setTextCursor(selection);
}
