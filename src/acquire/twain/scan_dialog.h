#pragma once
// CScanDialog: our own scan dialog, shown while a scanner is enabled in place of the device's
// own interface: the mode (colour, grey, line art), the resolution, the area in millimetres
// and the source (flatbed or document feeder). Scan starts a scan on the connection's worker;
// Close ends the session (stopping a scan first), which the wizard hears of.
#include "ui/dialog.h"

namespace acquire {

class TwainConnection;

class CScanDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 209;
  static constexpr UINT kModeId = 3801;
  static constexpr UINT kResolutionId = 3802;
  static constexpr UINT kLeftId = 3803;
  static constexpr UINT kTopId = 3804;
  static constexpr UINT kRightId = 3805;
  static constexpr UINT kBottomId = 3806;
  static constexpr UINT kSourceId = 3807;
  static constexpr UINT kScanId = 3808;
  static constexpr UINT kStopId = 3809;
  static constexpr UINT kStatusId = 3810;

  CScanDialog(TwainConnection& connection, QWidget* parent);
  ~CScanDialog() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Close: the connection ends the session.
  void OnCancel() override;
  void OnOK() override { OnScan(); }

  // Shows the dialog with the device's settings; true when it shows.
  bool Open();
  void Close();
  bool IsOpen() const { return open_; }
  // The controls while a scan runs: only Stop and Close.
  void SetScanning(bool scanning);
  // Hands the settings to the device and starts a scan.
  void OnScan();
  void OnStop();

  // The scan dialog showing now (tests drive it); null when none.
  static CScanDialog* Showing();

 private:
  void Fill();
  void Apply();

  TwainConnection& connection_;
  bool open_ = false;
};

}  // namespace acquire
