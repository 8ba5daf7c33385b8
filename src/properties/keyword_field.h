#pragma once
// CKeywordRichEditCtrl: the one-line field of the catalog page in which the keywords of the
// selection are shown and typed. While the user types a keyword, the first keyword of the
// catalog's list that begins with the typed letters is filled in with the rest selected, so
// further typing replaces it; after Delete or Backspace it waits for another key, so deleting
// the filled-in rest is not undone. Keywords that only some selected items carry show in
// italics, also after a completion rewrote the text.
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "properties/catalog_page_worker.h"

class CKeywordRichEditCtrl : public QTextEdit {
 public:
  static constexpr UINT kControlId = 3426;

  explicit CKeywordRichEditCtrl(QWidget* parent = nullptr);

  // The keywords to show in italics (owned by the page) and whether to.
  void SetPartialKeywords(int italics, const std::vector<std::string>* partial);
  // The catalog's keyword list in its own order (owned by the page); none disables completion.
  void SetKeywordList(const std::vector<catalog::CDBLookupListItemRec>* keywords);
  // Replaces the whole content (undoably) by rich text in the page's form or by plain text.
  void SetRichText(const std::string& text);
  std::string GetPlainText() const;
  // The runs of the content with their italic flag, as shown.
  std::vector<RichSegment> GetRuns() const;

  int IsCompletionOn() const { return completionOn_; }
  void SetCompletionOn(int on) { completionOn_ = on; }
  // Told of every change the user makes (not of SetRichText's).
  void SetChangeListener(std::function<void()> listener) { onChange_ = std::move(listener); }

  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void OnTextChanged();
  void Complete();

  int completionOn_ = 1;
  int italicsOn_ = 0;
  const std::vector<std::string>* partialKeywords_ = nullptr;
  const std::vector<catalog::CDBLookupListItemRec>* keywords_ = nullptr;
  int settingText_ = 0;
  std::function<void()> onChange_;
};

// Whether a character separates keywords: the comma, the semicolon and the space.
inline bool IsKeywordSeparator(QChar c) {
  return c == QChar(',') || c == QChar(';') || c == QChar(' ');
}
