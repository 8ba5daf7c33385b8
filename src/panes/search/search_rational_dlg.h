#pragma once
// CSearchRationalDlg (dialog 208): one bound of a ratio criterion. A numerator and a
// denominator typed as digits, a negative box, and a preview of the ratio; OK only while the
// denominator is not 0. What was accepted is kept apart from what is being typed.
#include <cstdint>

#include "ui/dialog.h"

class CSearchRationalDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 208;
  static constexpr UINT kPreviewId = 3695;
  static constexpr UINT kNumeratorId = 3696;
  static constexpr UINT kNegativeId = 3697;
  static constexpr UINT kDenominatorId = 3540;

  // The numerator's absolute value is shown; its sign is the negative box.
  CSearchRationalDlg(QWidget* parent, std::int32_t numerator, std::int32_t denominator,
                     bool negative);

  bool OnInitDialog() override;

  std::int32_t GetNumerator() const { return numerator_; }
  std::int32_t GetDenominator() const { return denominator_; }
  bool IsNegative() const { return negative_; }

 protected:
  const ui::MessageMap& GetMessageMap() const override;
  void OnOK() override;

 private:
  void Refresh(std::int32_t numerator, std::int32_t denominator, bool negative);
  void OnNumeratorChange();
  void OnDenominatorChange();
  void OnNegative();
  std::int32_t Typed(UINT id, bool* empty = nullptr) const;

  std::int32_t numerator_;
  std::int32_t denominator_;
  bool negative_;
  std::int32_t typedNumerator_;
  bool refreshing_ = false;
};
