#pragma once
// The edit control: single or multi-line, read-only, digits only, length limit, password.
// EN_UPDATE then EN_CHANGE follow every change of the text (also one made by code, as
// edit controls do); EN_SETFOCUS / EN_KILLFOCUS follow the keyboard focus.
#include <QWidget>
#include <string>

#include "platform/wintypes.h"

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;

namespace ui {

inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

class Edit : public QWidget {
 public:
  explicit Edit(DWORD style = 0, QWidget* parent = nullptr);

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  // Limit in characters (code points) of what the user can type; 0 = none. Text set by
  // code is not cut (data exchange reports it as too long).
  void LimitText(int chars);
  int GetLimitText() const { return limit_; }
  void SetReadOnly(bool on);
  bool IsReadOnly() const;
  // Selection in characters; (0, -1) selects all, (-1, ...) removes the selection.
  void SetSel(int start, int end);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(const std::string& text);
  int GetLineCount() const;
  bool IsMultiLine() const { return multi_ != nullptr; }
  DWORD GetStyle() const { return style_; }

  QLineEdit* lineEdit() const { return line_; }
  QPlainTextEdit* textEdit() const { return multi_; }
  QWidget* inner() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // For filters of typed characters: the event when it is a key press on the one-line edit
  // that types printable text (Ctrl and Alt not held), else null, so that editing and
  // shortcut keys keep their meaning.
  const QKeyEvent* TypingKeyPress(const QObject* watched, QEvent* event) const;

 private:
  void OnTextChanged();
  DWORD style_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  int limit_ = 0;
  bool cutting_ = false;
  bool byCode_ = false;
};

}  // namespace ui
