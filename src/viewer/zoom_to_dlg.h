#pragma once
// CZoomToDlg: the viewer's Zoom To dialog (107): fit the whole image, its width or its height,
// or a percentage typed or chosen from the zoom steps, and whether to lock that zoom for the
// next images. A percentage outside 1..10000 keeps the dialog open with string 958.
#include <string>

#include "ui/dialog.h"

namespace viewer {

inline constexpr UINT IDD_ZOOM_TO = 107;
inline constexpr UINT IDC_ZOOM_FIT_IMAGE = 3038;
inline constexpr UINT IDC_ZOOM_FIT_WIDTH = 3039;
inline constexpr UINT IDC_ZOOM_FIT_HEIGHT = 3040;
inline constexpr UINT IDC_ZOOM_SPECIFY = 3041;
inline constexpr UINT IDC_ZOOM_PERCENT = 3042;
inline constexpr UINT IDC_ZOOM_LOCK = 3043;

class CZoomToDlg : public ui::Dialog {
 public:
  explicit CZoomToDlg(QWidget* parent);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;

  // In and out: the percentage text, the mode (3 fit image, 1 fit width, 2 fit height, 5 the
  // percentage) and the lock; out: the percentage read from the text.
  std::string percentText;
  int mode = 5;
  bool lock = false;
  double percent = 0;

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnSpecify();
  void OnPercentChanged();
  void OnHelpButton();
  LRESULT OnHelpRequest(WPARAM, LPARAM info);
  LRESULT OnContextHelp(WPARAM window, LPARAM);
};

}  // namespace viewer
