#pragma once
// The general page of the Options dialog: gamma correction of the display, start-up tips,
// the acquisition wizard's welcome step, screen-capture tips, wallpaper stretching, image
// animation, the status bar's date and the program's date and time output format, with a
// sample of the format chosen.
#include <string>
#include <vector>

#include "app/options_dialog/options_dlg_template.h"
#include "platform/wintypes.h"

namespace app {

class COptionsNewDisplayDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kUseGammaId = 3267;
  static constexpr UINT kGammaEditId = 3268;
  static constexpr UINT kGammaSpinId = 3269;
  static constexpr UINT kTipOfDayId = 3302;
  static constexpr UINT kAcquireWelcomeId = 3423;
  static constexpr UINT kScreenCapTipsId = 3251;
  static constexpr UINT kStretchWallpaperId = 3253;
  static constexpr UINT kNoAnimationId = 3270;
  static constexpr UINT kStatusDateId = 3714;
  static constexpr UINT kSystemFormatId = 3563;
  static constexpr UINT kCustomFormatId = 3698;
  static constexpr UINT kDateFormatId = 3438;
  static constexpr UINT kTimeFormatId = 3689;
  static constexpr UINT kSampleId = 3703;
  static constexpr DWORD kChangeBits = 0x281;

  explicit COptionsNewDisplayDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;
  bool Validate() override;

  // The date formats offered, and the time formats for a locale with or without AM/PM.
  static const std::vector<std::string>& DateFormats();
  static std::vector<std::string> TimeFormats(bool localeHasAmPm);
  // Whether `text` holds only letters and digits of a date ("yMdg") or time ("hHmst")
  // picture; other characters are free.
  static bool IsFormatText(const std::string& text, bool date);
  const std::string& GetSample() const { return sample_; }

 private:
  LRESULT OnSpin(WPARAM, LPARAM control);
  void OnGammaEditChange();
  void OnUseGamma();
  void OnFormatRadio();
  void OnDateSelChange() { OnFormatSelChange(kDateFormatId, dateFormat_); }
  void OnTimeSelChange() { OnFormatSelChange(kTimeFormatId, timeFormat_); }
  void OnDateEditUpdate() { OnFormatEditUpdate(kDateFormatId, dateFormat_, true); }
  void OnTimeEditUpdate() { OnFormatEditUpdate(kTimeFormatId, timeFormat_, false); }
  void OnFormatEditChange();
  void OnFormatSelChange(UINT id, std::string& member);
  void OnFormatEditUpdate(UINT id, const std::string& member, bool date);

  void ShowGamma(int position);
  void EnableControls();
  void BuildSample();
  void ExchangeFormat(ui::DataExchange& dx, UINT id, std::string& member);
  // The gamma text as a number: the locale separator read as '.'; false when it is no number.
  bool ParseGammaText(double& value) const;

  std::string decimalSep_;
  SYSTEMTIME now_{};
  bool suppressGammaChange_ = false;

  double loadedGamma_ = 1.0;
  int noAnimation_ = 0, loadedNoAnimation_ = 0;
  int statusDate_ = 0, loadedStatusDate_ = 0;
  int customFormat_ = 0, loadedCustomFormat_ = 0;
  std::string dateFormat_, loadedDateFormat_;
  std::string timeFormat_, loadedTimeFormat_;
  std::string sample_;
};

}  // namespace app
