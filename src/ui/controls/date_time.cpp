/*
 * Wraps a Qt date or time editor, with an optional check box, behind SYSTEMTIME values that enter
 * through ToQ and leave through FromQ. User edits and clicks on the box both end in Changed, which
 * notifies the parent. SetTime and SetRange hold quiet_ above zero while they work, so the signals
 * they cause stop there.
 */
#include "ui/controls/date_time.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>

#include "ui/messages.h"
#include "ui/window.h"

namespace ui {
namespace {

// A picker's time has no zone: it is carried as UTC, which has no daylight-saving gaps and
// is never converted to or from the machine's zone on its way in or out.
QDateTime ToQ(const SYSTEMTIME& t) {
  return QDateTime(QDate(t.wYear, t.wMonth, t.wDay),
                   QTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds), Qt::UTC);
}

SYSTEMTIME FromQ(const QDateTime& dt) {
  SYSTEMTIME t;
  const QDate d = dt.date();
  const QTime tm = dt.time();
  t.wYear = WORD(d.year());
  t.wMonth = WORD(d.month());
  t.wDay = WORD(d.day());
  // Qt numbers Monday 1 to Sunday 7: Sunday gives 7 % 7 = 0 and Saturday stays 6.
  t.wDayOfWeek = WORD(d.dayOfWeek() % 7);  // Sunday = 0
  t.wHour = WORD(tm.hour());
  t.wMinute = WORD(tm.minute());
  t.wSecond = WORD(tm.second());
  t.wMilliseconds = WORD(tm.msec());
  return t;
}

}  // namespace

// Works on runs of one repeated character. "gg yyyy/M/d t" becomes " yyyy/M/d A": the era run is
// dropped, but the space after it stays.
std::string ToQtDateTimeFormat(const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    size_t n = 1;
    while (i + n < format.size() && format[i + n] == c) ++n;
    if (c == 't')
      out += n >= 2 ? "AP" : "A";
    else if (c == 'g') {
    }  // era: not shown
    else if (c == '\'') {
      // Quoted literal: copy through to the closing quote.
      const size_t end = format.find('\'', i + 1);
      // The quotes are copied too, as Qt marks literals the same way. An unclosed quote takes the
      // rest of the string.
      out += format.substr(i, (end == std::string::npos ? format.size() : end + 1) - i);
      i = end == std::string::npos ? format.size() : end + 1;
      continue;
    } else
      out += format.substr(i, n);
    i += n;
  }
  return out;
}

DateTimeCtrl::DateTimeCtrl(DWORD style, QWidget* parent) : QWidget(parent), style_(style) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  if (style & DTS_SHOWNONE) {
    none_ = new QCheckBox(this);
    none_->setChecked(true);
    layout->addWidget(none_);
    // clicked, unlike toggled, is not emitted by setChecked, so SetTime can change the box without
    // coming through here.
    connect(none_, &QCheckBox::clicked, this, [this](bool on) {
      edit_->setEnabled(on);
      Changed();
    });
  }
  // DTS_TIMEFORMAT has two bits and shares the lowest with DTS_UPDOWN; testing for any common bit
  // would take an up-down date picker for a time picker.
  const bool time = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
  // A date picker edits whatever its display format shows, the time of day included.
  edit_ = time ? static_cast<QDateTimeEdit*>(new QTimeEdit(this)) : new QDateTimeEdit(this);
  edit_->setTimeSpec(Qt::UTC);
  edit_->setCalendarPopup(!time && !(style & DTS_UPDOWN));
  const QLocale locale;
  if (time)
    edit_->setDisplayFormat(locale.timeFormat(QLocale::ShortFormat));
  else
    edit_->setDisplayFormat(locale.dateFormat(
        (style & DTS_LONGDATEFORMAT) && !time ? QLocale::LongFormat : QLocale::ShortFormat));
  const QDateTime now = QDateTime::currentDateTime();
  // The local clock's fields are relabelled as UTC, not converted: 14:30 here shows as 14:30.
  edit_->setDateTime(QDateTime(now.date(), now.time(), Qt::UTC));
  layout->addWidget(edit_, 1);
  setFocusProxy(edit_);
  // Connected after the first value is set, so building the control notifies nobody.
  connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(); });
}

DWORD DateTimeCtrl::GetTime(SYSTEMTIME& time) const {
  if (none_ && !none_->isChecked()) return GDT_NONE;
  time = FromQ(edit_->dateTime());
  return GDT_VALID;
}

bool DateTimeCtrl::SetTime(const SYSTEMTIME* time) {
  ++quiet_;
  bool ok = true;
  if (!time) {
    ok = none_ != nullptr;
    if (none_) {
      none_->setChecked(false);
      edit_->setEnabled(false);
    }
  } else {
    const QDateTime dt = ToQ(*time);
    // A month of 13, say, makes the date invalid; the value and the box then stay as they were.
    ok = dt.isValid();
    if (ok) {
      edit_->setDateTime(dt);
      if (none_) {
        none_->setChecked(true);
        edit_->setEnabled(true);
      }
    }
  }
  --quiet_;
  return ok;
}

void DateTimeCtrl::SetFormat(const std::string& format) {
  edit_->setDisplayFormat(QString::fromStdString(ToQtDateTimeFormat(format)));
}

void DateTimeCtrl::SetRange(const SYSTEMTIME* lower, const SYSTEMTIME* upper) {
  // A new bound can make the editor move its value into the range, which would otherwise be
  // notified as a user's change.
  ++quiet_;
  if (lower) edit_->setMinimumDateTime(ToQ(*lower));
  if (upper) edit_->setMaximumDateTime(ToQ(*upper));
  --quiet_;
}

void DateTimeCtrl::Changed() {
  if (!quiet_) NotifyParent(this, DTN_DATETIMECHANGE);
}

}  // namespace ui
