#include "foundation/controls/numeric_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>
#include <cstdio>

#include "foundation/util/format_helpers.h"

namespace foundation {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Whatever reaches the text (a paste, a drop, an input method) passes the rule typed keys
// pass: digits and at most one separator.
class NumberValidator : public QValidator {
 public:
  NumberValidator(QString separator, QObject* parent)
      : QValidator(parent), separator_(std::move(separator)) {}
  State validate(QString& input, int&) const override {
    QString rest = input;
    if (!separator_.isEmpty()) {
      const qsizetype at = rest.indexOf(separator_);
      if (at >= 0) rest.remove(at, separator_.size());
    }
    for (const QChar c : rest)
      if (c < u'0' || c > u'9') return Invalid;
    return Acceptable;
  }

 private:
  QString separator_;
};

}  // namespace

CNumericEdit::CNumericEdit(QWidget* parent)
    : ui::Edit(0, parent), separator_(QLocale().decimalPoint().toStdString()) {
  if (QLineEdit* line = lineEdit()) {
    line->setValidator(new NumberValidator(QString::fromStdString(separator_), line));
    line->installEventFilter(this);
  }
}

double CNumericEdit::GetValue() const {
  std::string text = GetWindowText();
  ReplaceAll(text, separator_, ".");
  // The separator is gone already: what is left reads the same in every locale.
  std::string plain = text;
  return ParseLocaleDouble(plain);
}

void CNumericEdit::SetValue(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  std::string text = buffer;
  // printf follows the C library's locale: take either point as the decimal point.
  ReplaceAll(text, ",", ".");
  ReplaceAll(text, ".", separator_);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (separator_.size() == 1 && !text.empty() && text.back() == separator_[0]) text += "00";
  SetWindowText(text);
}

bool CNumericEdit::eventFilter(QObject* watched, QEvent* event) {
  const QKeyEvent* key = TypingKeyPress(watched, event);
  // One character at a time is judged here; longer input (an input method's) meets the
  // validator.
  if (key && key->text().size() == 1) {
    QLineEdit* line = lineEdit();
    const QString typed = key->text();
    const std::string ch = typed.toStdString();
    if (separator_.size() == 1 && ch == separator_) {
      if (line->text().isEmpty()) {
        line->setText(QString::fromStdString("0" + separator_));
        line->setCursorPosition(2);
        return true;
      }
      if (line->text().contains(QString::fromStdString(separator_))) return true;
      return ui::Edit::eventFilter(watched, event);
    }
    if (typed[0] >= u'0' && typed[0] <= u'9') return ui::Edit::eventFilter(watched, event);
    return true;
  }
  return ui::Edit::eventFilter(watched, event);
}

}  // namespace foundation
