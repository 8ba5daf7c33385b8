/*
 * Edits a ratio as two digit-only boxes and a separate sign, with a preview of the result. The
 * change handlers read the boxes and pass all three parts to Refresh, which stores them and
 * enables OK only for a nonzero denominator. While the code itself writes to the boxes,
 * refreshing_ makes the numerator and denominator handlers return at once.
 */
#include "panes/search/search_rational_dlg.h"

#include <QIntValidator>
#include <QLineEdit>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "ui/controls/edit.h"

namespace {

ui::DialogTemplate RationalTemplate() {
  using namespace ui::tpl;
  return Template(CSearchRationalDlg::kTemplateId, "編輯比值")
      .Row(Label("請在下面兩個格子填入比值。").Stretch())
      .Row(Stretch(), Edit(CSearchRationalDlg::kNumeratorId, ui::ES_NUMBER).Chars(8), Label("/"),
           Edit(CSearchRationalDlg::kDenominatorId, ui::ES_NUMBER).Chars(8), Stretch())
      .Row(Stretch(), Check(CSearchRationalDlg::kNegativeId, "負數"), Stretch())
      .Row(Label("顯示成:"), Label("", CSearchRationalDlg::kPreviewId).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The absolute value of the smallest 32-bit integer does not fit the type, so -2147483648 becomes
// 2147483647; -3 simply becomes 3.
std::int32_t Magnitude(std::int32_t value) {
  return value == std::numeric_limits<std::int32_t>::min()
             ? std::numeric_limits<std::int32_t>::max()
             : std::abs(value);
}

}  // namespace

// The sign comes from `negative` alone: -3 and 2 with `negative` false open as 3/2.
// typedNumerator_ copies numerator_, so numerator_ must be declared before it in the class.
CSearchRationalDlg::CSearchRationalDlg(QWidget* parent, std::int32_t numerator,
                                       std::int32_t denominator, bool negative)
    : ui::Dialog(RationalTemplate(), parent),
      numerator_(Magnitude(numerator)),
      denominator_(Magnitude(denominator)),
      negative_(negative),
      typedNumerator_(numerator_) {}

const ui::MessageMap& CSearchRationalDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CSearchRationalDlg>(ui::Dialog::BaseMap())
          .Notify(kNumeratorId, ui::EN_CHANGE, &CSearchRationalDlg::OnNumeratorChange)
          .Notify(kDenominatorId, ui::EN_CHANGE, &CSearchRationalDlg::OnDenominatorChange)
          .Notify(kNegativeId, ui::BN_CLICKED, &CSearchRationalDlg::OnNegative);
  return map;
}

bool CSearchRationalDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Digits only, and no more than a 32-bit value holds.
  for (UINT id : {kNumeratorId, kDenominatorId})
    if (auto* edit = GetDlgItem<ui::Edit>(id))
      if (QLineEdit* line = edit->lineEdit())
        line->setValidator(new QIntValidator(0, std::numeric_limits<std::int32_t>::max(), line));
  EnableDlgItem(ui::IDOK, false);
  // Both boxes are filled before one Refresh, so no handler acts on a half-filled pair. A starting
  // denominator of 0 leaves OK disabled and the preview blank.
  refreshing_ = true;
  SetDlgItemText(kNumeratorId, std::to_string(numerator_));
  SetDlgItemText(kDenominatorId, std::to_string(denominator_));
  refreshing_ = false;
  Refresh(numerator_, denominator_, negative_);
  return true;
}

// Empty text and a number too large for 32 bits both fail to parse and give 0, as does a typed 0.
// `empty` lets the caller tell a cleared box from a zero.
std::int32_t CSearchRationalDlg::Typed(UINT id, bool* empty) const {
  const std::string text = GetDlgItemText(id);
  if (empty) *empty = text.empty();
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && value > 0 ? value : 0;
}

void CSearchRationalDlg::Refresh(std::int32_t numerator, std::int32_t denominator, bool negative) {
  numerator_ = numerator;
  negative_ = negative;
  CheckDlgButton(kNegativeId, negative ? 1 : 0);
  // A 0 still updates the numerator and sign but keeps the last accepted denominator and the old
  // preview.
  if (denominator == 0) {
    EnableDlgItem(ui::IDOK, false);
    return;
  }
  denominator_ = denominator;
  SetDlgItemText(kPreviewId, (negative ? "-" : "") + std::to_string(numerator_) + "/" +
                                 std::to_string(denominator_));
  EnableDlgItem(ui::IDOK, true);
}

void CSearchRationalDlg::OnNumeratorChange() {
  if (refreshing_) return;
  // A cleared box counts as 0, and a numerator of 0 is accepted: 0/4 can be confirmed.
  typedNumerator_ = Typed(kNumeratorId);
  Refresh(typedNumerator_, denominator_, IsDlgButtonChecked(kNegativeId) != 0);
}

// Starting from 3/4, clearing the box disables OK but denominator_ stays 4. Typing 0 next puts "4"
// back into the box and enables OK again, while typing 5 gives 3/5.
void CSearchRationalDlg::OnDenominatorChange() {
  if (refreshing_) return;
  bool empty = false;
  const std::int32_t typed = Typed(kDenominatorId, &empty);
  const bool negative = IsDlgButtonChecked(kNegativeId) != 0;
  if (typed != 0) {
    Refresh(numerator_, typed, negative);
  } else if (empty || denominator_ == 0) {
    // Nothing to search by yet: OK waits for a denominator.
    Refresh(numerator_, 0, negative);
  } else {
    // A typed 0 gives way to the denominator last accepted.
    refreshing_ = true;
    SetDlgItemText(kDenominatorId, std::to_string(denominator_));
    refreshing_ = false;
    Refresh(numerator_, denominator_, negative);
  }
}

void CSearchRationalDlg::OnNegative() {
  Refresh(typedNumerator_, denominator_, IsDlgButtonChecked(kNegativeId) != 0);
}

void CSearchRationalDlg::OnOK() {
  // Refresh has already stored the numerator, denominator and sign, so nothing is read from the
  // controls here.
  EndDialog(ui::IDOK);
}
