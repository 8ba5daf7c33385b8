#pragma once
// CImageFlipperDlg: how the viewer flips through its items by itself (auto advance): the
// order, whether it starts again after the last item, the delay between images and whether
// the items' audio annotations play. Start stores the four values in the viewer's options.
#include <string>

#include "app/settings/options_template.h"
#include "app/settings/viewer_options.h"
#include "foundation/containers/locked_shared.h"
#include "ui/dialog.h"

namespace viewer {

inline constexpr UINT VIEWER_IMAGEFLIPPER = 2357;

inline constexpr UINT IDD_IMAGE_FLIPPER = 122;
inline constexpr UINT IDC_FLIP_ORDER_GROUP = 10097;
inline constexpr UINT IDC_FLIP_FORWARD = 3138;
inline constexpr UINT IDC_FLIP_REVERSE = 3139;
inline constexpr UINT IDC_FLIP_RANDOM = 3140;
inline constexpr UINT IDC_FLIP_REPEAT = 3128;
inline constexpr UINT IDC_FLIP_DELAY_TEXT = 3131;
inline constexpr UINT IDC_FLIP_PLAY_AUDIO = 3142;
inline constexpr UINT IDC_FLIP_SLIDER = 3143;
inline constexpr UINT IDC_FLIP_DELAY = 3144;

// The slider's delays in milliseconds, one per position.
inline constexpr int kFlipDelayCount = 37;
int FlipDelayAt(int index);
// The slider position whose delay lies nearest `milliseconds`; on a tie the later one.
int FindNearestDelayIndex(long long milliseconds);
// The text beside the slider: "(無延遲)" for 0, nothing below a second, else the delay
// rounded to seconds, minutes, hours or days, as "(n unit)".
std::string FormatDelayText(long long milliseconds);

class CImageFlipperDlg : public ui::Dialog {
 public:
  CImageFlipperDlg(foundation::LockedShared<app::CViewerOptions> options, QWidget* parent);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;

  // The values as the dialog holds them (0 forward, 1 reverse, 2 random).
  int order = 0;
  int repeat = 1;
  int delay = 5000;
  int playAudio = 1;

 private:
  void OnOrder(UINT id);
  void OnRepeat();
  void OnPlayAudio();
  LRESULT OnSlider(WPARAM, LPARAM control);
  void OnDelayEdited();
  void ShowDelayText(long long milliseconds);
  void OnHelpButton();
  LRESULT OnHelpRequest(WPARAM, LPARAM info);
  LRESULT OnContextHelp(WPARAM window, LPARAM);

  foundation::LockedShared<app::CViewerOptions> options_;
  bool settingEdit_ = false;
};

}  // namespace viewer
