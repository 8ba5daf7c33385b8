/*
 * Moves values between a dialog's controls and its members, in the direction fixed when the
 * DataExchange was made. A call finds its control through the dialog and either writes the member
 * or fills the control; the calls built on Exchange skip a missing or differently typed control.
 * Reading text and numbers also validates: after the first failure the remaining calls do nothing,
 * so members handled before it already hold new values while later ones keep theirs. The number
 * parsing and formatting functions need no dialog.
 */
#include "ui/data_exchange.h"

#include <QLocale>
#include <QString>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/date_time.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/controls/static.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace ui {
namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Every occurrence of `from` in `text` replaced by `to` (built anew: no in-place edits).
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` would match at every position without moving `at` on, and the loop would not
  // end.
  if (from.empty()) return text;
  std::string out;
  size_t at = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
    out.append(text, at, hit - at);
    out += to;
    at = hit + from.size();
  }
  out.append(text, at, std::string::npos);
  return out;
}

// "%1" and "%2" replaced by the arguments.
std::string Fill(UINT id, const std::string& a, const std::string& b = {}) {
  return ReplaceAll(ReplaceAll(resources::LoadString(id), "%1", a), "%2", b);
}

size_t CodePointCount(const std::string& s) {
  return platform::utf8::Count(s);
}

}  // namespace

std::string FormatReal(double value) {
  char buf[64];
  // to_chars ignores the locale, and the shortest form of a double fits well within 64 characters:
  // 0.1 gives "0.1".
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

bool ParseReal(const std::string& text, double& value) {
  std::string t = Trim(text);
  const std::string sep = QLocale().decimalPoint().toStdString();
  // With ',' as separator "1,5" becomes "1.5", and "1.5" itself still parses; "1,2,3" becomes
  // "1.2.3", where parsing stops at the second point and the text is refused.
  if (sep != ".") t = ReplaceAll(t, sep, ".");
  if (t.empty()) return false;
  const char* first = t.data();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over.
  if (*first == '+') ++first;
  double v = 0;
  const auto r = std::from_chars(first, t.data() + t.size(), v);
  // The whole text must be used up, so "12 mm" fails; isfinite refuses "inf" and "nan", which
  // from_chars reads. The caller's value changes only on success.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseInt(const std::string& text, int& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  const char* first = t.data();
  if (*first == '+') ++first;
  int v = 0;
  const auto r = std::from_chars(first, t.data() + t.size(), v);
  // Refuses trailing characters ("12a") and numbers beyond int such as "3000000000", which come
  // back with an error code.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  value = v;
  return true;
}

QWidget* DataExchange::Item(UINT id) const {
  return dialog_.GetDlgItem(id);
}

void DataExchange::Fail(UINT id, const std::string& message) {
  if (failed_) return;
  failed_ = true;
  MessageBox(&dialog_, message, {}, MB_OK | MB_ICONEXCLAMATION);
  dialog_.GotoDlgCtrl(Item(id));
}

void DataExchange::Check(UINT id, int& value) {
  // A radio button of its own counts as a check box.
  Exchange<CheckBox>(
      id, [&](CheckBox& c) { value = c.GetCheck(); }, [&](CheckBox& c) { c.SetCheck(value); });
  Exchange<RadioButton>(
      id, [&](RadioButton& r) { value = r.GetCheck(); },
      [&](RadioButton& r) { r.SetCheck(value); });
}

void DataExchange::Check(UINT id, bool& value) {
  int v = value ? 1 : 0;
  Check(id, v);
  // Three-state value 2 also reads as true. When nothing was exchanged v still holds the old
  // state, so value stays as it was.
  if (save_) value = v != 0;
}

void DataExchange::Radio(UINT firstId, int& index) {
  if (failed_) return;
  // Any id of the group leads to it, and the index counts within the group: for ids 10, 11, 12
  // with 11 checked the member becomes 1. An id in no group gives an empty list, and saving then
  // leaves -1.
  const auto& group = dialog_.RadioGroupOf(firstId);
  if (save_) {
    index = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (auto* r = dynamic_cast<RadioButton*>(Item(group[i])); r && r->isChecked()) index = int(i);
  } else {
    for (size_t i = 0; i < group.size(); ++i)
      if (auto* r = dynamic_cast<RadioButton*>(Item(group[i])))
        r->SetCheck(int(i) == index ? 1 : 0);
  }
}

void DataExchange::Text(UINT id, std::string& value, int maxChars) {
  if (failed_) return;
  if (save_) {
    const std::string text = dialog_.GetDlgItemText(id);
    // The limit counts code points, not bytes: "é" takes two bytes in UTF-8 but counts once. Too
    // long a text leaves the member unchanged.
    if (maxChars > 0 && CodePointCount(text) > size_t(maxChars)) {
      Fail(id, Fill(kIdsMaxChars, std::to_string(maxChars)));
      return;
    }
    value = text;
  } else {
    QWidget* w = Item(id);
    if (maxChars > 0) {
      if (auto* e = dynamic_cast<Edit*>(w))
        e->LimitText(maxChars);
      else if (auto* c = dynamic_cast<ComboBox*>(w))
        c->LimitText(maxChars);
    }
    dialog_.SetDlgItemText(id, value);
  }
}

namespace {

// The texts and messages of the two kinds of number an edit exchanges.
std::string NumberText(int value) {
  return std::to_string(value);
}
std::string NumberText(double value) {
  return FormatReal(value);
}
bool ParseNumber(const std::string& text, int& value) {
  return ParseInt(text, value);
}
bool ParseNumber(const std::string& text, double& value) {
  return ParseReal(text, value);
}
template <class T>
constexpr UINT kNotANumber = std::is_same_v<T, int> ? kIdsParseInt : kIdsParseReal;
template <class T>
constexpr UINT kOutOfRange = std::is_same_v<T, int> ? kIdsParseIntRange : kIdsParseRealRange;

}  // namespace

template <class T>
void DataExchange::Number(UINT id, T& value, const T* min, const T* max) {
  if (failed_) return;
  if (!save_) {
    dialog_.SetDlgItemText(id, NumberText(value));
    return;
  }
  T v{};
  const bool parsed = ParseNumber(dialog_.GetDlgItemText(id), v);
  // min and max come together or not at all, so testing min covers both. Within a range,
  // unreadable text gets the range message too: for 1..99 both "abc" and "100" are answered with 1
  // and 99 filled in.
  if (min && (!parsed || v < *min || v > *max))
    return Fail(id, Fill(kOutOfRange<T>, NumberText(*min), NumberText(*max)));
  if (!parsed) return Fail(id, resources::LoadString(kNotANumber<T>));
  value = v;
}

void DataExchange::Int(UINT id, int& value) {
  Number<int>(id, value, nullptr, nullptr);
}

void DataExchange::Int(UINT id, int& value, int min, int max) {
  Number(id, value, &min, &max);
}

void DataExchange::Real(UINT id, double& value) {
  Number<double>(id, value, nullptr, nullptr);
}

void DataExchange::Real(UINT id, double& value, double min, double max) {
  Number(id, value, &min, &max);
}

void DataExchange::ComboIndex(UINT id, int& index) {
  Exchange<ComboBox>(
      id, [&](ComboBox& c) { index = c.GetCurSel(); }, [&](ComboBox& c) { c.SetCurSel(index); });
}

void DataExchange::ComboText(UINT id, std::string& text) {
  Exchange<ComboBox>(
      id, [&](ComboBox& c) { text = c.GetWindowText(); },
      [&](ComboBox& c) {
        // An editable box gets the exact text even after a match, since SelectString takes an item
        // that merely starts with it: "Ar" may select "Arial", and the edit part is then set back
        // to "Ar".
        if (c.SelectString(-1, text) == CB_ERR || c.isEditable()) c.SetWindowText(text);
      });
}

void DataExchange::ComboTextExact(UINT id, std::string& text) {
  Exchange<ComboBox>(
      id, [&](ComboBox& c) { text = c.GetWindowText(); },
      [&](ComboBox& c) {
        const int i = c.FindStringExact(-1, text);
        if (i != CB_ERR) c.SetCurSel(i);
        if (c.isEditable()) c.SetWindowText(text);
      });
}

void DataExchange::ListIndex(UINT id, int& index) {
  Exchange<ListBox>(
      id, [&](ListBox& l) { index = l.GetCurSel(); }, [&](ListBox& l) { l.SetCurSel(index); });
}

void DataExchange::ListText(UINT id, std::string& text) {
  Exchange<ListBox>(
      id, [&](ListBox& l) { text = l.GetText(l.GetCurSel()); },
      [&](ListBox& l) { l.SetCurSel(l.FindStringExact(-1, text)); });
}

void DataExchange::ListSelection(UINT id, std::vector<int>& rows) {
  Exchange<ListBox>(
      id, [&](ListBox& l) { rows = l.GetSelItems(); },
      [&](ListBox& l) {
        l.SetSel(-1, false);
        for (int r : rows) l.SetSel(r, true);
      });
}

void DataExchange::Slider(UINT id, int& pos) {
  Exchange<SliderCtrl>(
      id, [&](SliderCtrl& s) { pos = s.GetPos(); }, [&](SliderCtrl& s) { s.SetPos(pos); });
}

void DataExchange::Spin(UINT id, int& pos) {
  Exchange<SpinButton>(
      id, [&](SpinButton& s) { pos = s.GetPos(); }, [&](SpinButton& s) { s.SetPos(pos); });
}

void DataExchange::DateTime(UINT id, SYSTEMTIME& time, bool* none) {
  Exchange<DateTimeCtrl>(
      id,
      [&](DateTimeCtrl& d) {
        SYSTEMTIME t;
        const bool isNone = d.GetTime(t) == GDT_NONE;
        // A picker showing none leaves time as it was and reports through the flag, if one is
        // given.
        if (!isNone) time = t;
        if (none) *none = isNone;
      },
      [&](DateTimeCtrl& d) { d.SetTime(none && *none ? nullptr : &time); });
}

}  // namespace ui
