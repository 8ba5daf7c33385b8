#pragma once
// CSearchControlButtonsDlg (dialog 232): the bar under the Search pane's groups with Start,
// Stop and Clear at its right edge, and a busy indicator that runs while a search does.
#include "panes/search/search_group_dlg.h"

namespace foundation {
class CEZSnakeCtrl;
}  // namespace foundation

class CSearchControlButtonsDlg : public CSearchGroupDlg {
 public:
  static constexpr UINT kTemplateId = 232;
  static constexpr UINT kStartId = 3795;
  static constexpr UINT kStopId = 3796;
  static constexpr UINT kClearId = 3797;
  static constexpr UINT kSnakeId = 3612;
  static constexpr UINT kSnakeTimer = 32;
  static constexpr UINT kSnakeTickMs = 100;

  // The buttons post WM_SEARCH_COMMAND to `searchWnd`.
  CSearchControlButtonsDlg(QWidget* searchWnd, QWidget* parent);

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  // Busy: Start off, Stop on, the indicator running; idle the other way round.
  void SetBusy(bool busy);
  bool IsBusy() const { return busy_; }
  foundation::CEZSnakeCtrl* Snake() const { return snake_; }

 private:
  void OnStart();
  void OnStop();
  void OnClear();
  void OnTimer(UINT id);
  void Post(WPARAM command);

  foundation::CEZSnakeCtrl* snake_ = nullptr;
  bool busy_ = false;
};
