#pragma once
// The date-time picker: a date (short or long form) or a time, optionally with a "none"
// check box in front. DTN_DATETIMECHANGE follows the user's changes only.
#include <QWidget>
#include <string>

#include "platform/wintypes.h"

class QCheckBox;
class QDateTimeEdit;

namespace ui {

inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;

class DateTimeCtrl : public QWidget {
 public:
  explicit DateTimeCtrl(DWORD style = DTS_SHORTDATEFORMAT, QWidget* parent = nullptr);

  // GDT_VALID with the time, or GDT_NONE when the "none" box is unchecked.
  DWORD GetTime(SYSTEMTIME& time) const;
  // Null sets "none" (only with DTS_SHOWNONE). False for an invalid date.
  bool SetTime(const SYSTEMTIME* time);
  // A display format in the picker's own letters (yyyy, MM, MMM, d, HH, h, mm, ss, tt).
  void SetFormat(const std::string& format);
  void SetRange(const SYSTEMTIME* lower, const SYSTEMTIME* upper);

  QDateTimeEdit* editor() const { return edit_; }
  QCheckBox* noneBox() const { return none_; }

 private:
  void Changed();
  DWORD style_;
  QCheckBox* none_ = nullptr;
  QDateTimeEdit* edit_;
  int quiet_ = 0;
};

// Converts a picker format ("h:mm:ss tt") to the Qt form ("h:mm:ss AP").
std::string ToQtDateTimeFormat(const std::string& format);

}  // namespace ui
