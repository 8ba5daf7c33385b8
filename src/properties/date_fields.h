#pragma once
// The date fields of the Properties pages: CDBDateEdit shows one date and time read-only (the
// file page's three file times), CDBDateTimeCtrl is the picker of an editable date. Both copy
// their date to the clipboard in the program's date format beside plain text (Ctrl+C, or their
// context menu 414); the picker also pastes one (Ctrl+V).
#include <QLineEdit>
#include <optional>
#include <string>

#include "platform/wintypes.h"
#include "ui/controls/date_time.h"

inline constexpr UINT kMenuDateFields = 414;
inline constexpr UINT DATETIME_COPY = 2487;
inline constexpr UINT DATETIME_PASTE = 2488;

class CDBDateEdit : public QLineEdit {
 public:
  explicit CDBDateEdit(QWidget* parent = nullptr);
  // With a date: stores it and shows `text`, or the date and time in the user's form when
  // `text` is empty. Without one: "---".
  void SetDate(const std::optional<SYSTEMTIME>& date, const std::string& text = {});
  const SYSTEMTIME& GetDate() const { return date_; }
  // Puts the stored date on the clipboard; false (clipboard untouched) without a date.
  bool CopyDate();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  SYSTEMTIME date_{};
};

class CDBDateTimeCtrl : public ui::DateTimeCtrl {
 public:
  explicit CDBDateTimeCtrl(DWORD style = ui::DTS_SHORTDATEFORMAT, QWidget* parent = nullptr);
  // Sets the picker to the clipboard's date and focuses it; false when the clipboard holds
  // none (the picker unchanged).
  bool PasteDate();
  bool CopyDate();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool TakeKey(QKeyEvent* event);
};
