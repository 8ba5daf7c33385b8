#pragma once
// CTranscodingProgressDlg: the small modeless window shown while a disc's media are converted:
// a bar for the whole batch, one for the current file, and Cancel. The converting code drives
// it only through its five messages, each of which answers whether Cancel was pressed, so the
// message that moves a bar also asks whether to stop. Cancel only raises the flag; the owner
// closes the window when the conversion is over.
#include "platform/messages.h"
#include "ui/controls/slider.h"
#include "ui/dialog.h"
#include "ui/message_map.h"

namespace disc {

inline constexpr UINT WM_TRANSCODE_SET_POS = platform::WM_USER + 1;    // wParam: position
inline constexpr UINT WM_TRANSCODE_SET_RANGE = platform::WM_USER + 2;  // wParam low, lParam high
inline constexpr UINT WM_TRANSCODE_SET_TOTAL_POS = platform::WM_USER + 3;  // wParam: position
inline constexpr UINT WM_TRANSCODE_SET_TOTAL_RANGE =
    platform::WM_USER + 4;  // wParam low, lParam high
inline constexpr UINT WM_TRANSCODE_QUERY_CANCEL = platform::WM_USER + 5;

class CTranscodingProgressDlg : public ui::Dialog {
 public:
  enum : UINT { IDD = 200, kTotalBar = 3662, kFileBar = 3667 };

  explicit CTranscodingProgressDlg(QWidget* parent);

  void OnCancel() override;
  bool IsCancelled() const { return cancelled_ != 0; }

 protected:
  static const ui::MessageMap& DialogMap();
  const ui::MessageMap& GetMessageMap() const override { return DialogMap(); }

 private:
  LRESULT OnSetPos(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetRange(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetTotalPos(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetTotalRange(WPARAM wParam, LPARAM lParam);
  LRESULT OnQueryCancel(WPARAM wParam, LPARAM lParam);
  ui::ProgressCtrl* Bar(UINT id) const;

  int cancelled_ = 0;
};

}  // namespace disc
