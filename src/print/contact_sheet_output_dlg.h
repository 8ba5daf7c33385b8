#pragma once
// CContactSheetOutputDlg: the print dialog's page when the contact sheet is written to image
// files instead of being printed: the output size and margins in pixels, the encoder format
// and its options, the path of page 1's image and of its HTML image map, with their
// histories. COverwriteWarning: the question the output job asks about an existing file.
#include <cstdint>
#include <string>
#include <vector>

#include "print/print_child_pages.h"

namespace print {

inline constexpr UINT IDD_OVERWRITE_WARNING = 13009;
inline constexpr UINT IDC_OUTPUT_MARGIN_V = 13132;
inline constexpr UINT IDC_OUTPUT_MARGIN_H = 13134;
inline constexpr UINT IDC_OUTPUT_MARGIN_V_SPIN = 13136;
inline constexpr UINT IDC_OUTPUT_MARGIN_H_SPIN = 13139;
inline constexpr UINT IDC_OUTPUT_FORMAT = 13189;
inline constexpr UINT IDC_OUTPUT_SETTINGS = 13191;
inline constexpr UINT IDC_OUTPUT_WIDTH = 13193;
inline constexpr UINT IDC_OUTPUT_HEIGHT = 13195;
inline constexpr UINT IDC_OUTPUT_WIDTH_SPIN = 13197;
inline constexpr UINT IDC_OUTPUT_HEIGHT_SPIN = 13198;
inline constexpr UINT IDC_OUTPUT_PATH = 13199;
inline constexpr UINT IDC_OUTPUT_BROWSE = 13201;
inline constexpr UINT IDC_OUTPUT_IMAGE_MAP = 13203;
inline constexpr UINT IDC_OUTPUT_MAP_PATH = 13205;
inline constexpr UINT IDC_OVERWRITE_TEXT = 13206;
inline constexpr UINT IDC_OUTPUT_MAP_BROWSE = 13208;
inline constexpr UINT IDC_OVERWRITE_ALL = 13018;

inline constexpr const char* kContactSheetHistory = "ContactSheetFN";
inline constexpr const char* kImageMapHistory = "ImageMapFN";
inline constexpr const char* kEncodeSettingsName = "EncodeSettings";

class CContactSheetOutputDlg : public CPrintChildPage {
 public:
  explicit CContactSheetOutputDlg(CPrintDlg& owner);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Refresh() override;

  void MakeDefaultPaths();
  void SetOutputPath(const std::string& path);
  void SaveHistories();

  const std::string& OutputPath() const { return outputPath_; }
  const std::string& ImageMapPath() const { return mapPath_; }
  // The options the output is encoded with: the ones the user set, else the stored ones.
  std::vector<uint8_t> EncoderOptions();
  // The key the histories and the encoder options live under.
  std::string HistoryKey() const;
  std::string EncoderOptionsKey() const;

 private:
  static ui::DialogTemplate Template();
  void OnFormatChanged();
  void OnSettings();
  void OnSizeChanged(UINT id);
  void OnWidth() { OnSizeChanged(IDC_OUTPUT_WIDTH); }
  void OnHeight() { OnSizeChanged(IDC_OUTPUT_HEIGHT); }
  void OnWidthDone() { CheckSize(IDC_OUTPUT_WIDTH); }
  void OnHeightDone() { CheckSize(IDC_OUTPUT_HEIGHT); }
  void CheckSize(UINT id);
  void OnMarginChanged(UINT id);
  void OnMarginV() { OnMarginChanged(IDC_OUTPUT_MARGIN_V); }
  void OnMarginH() { OnMarginChanged(IDC_OUTPUT_MARGIN_H); }
  void OnMarginVDone() { CheckMargin(IDC_OUTPUT_MARGIN_V); }
  void OnMarginHDone() { CheckMargin(IDC_OUTPUT_MARGIN_H); }
  void CheckMargin(UINT id);
  void OnSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnPathChanged();
  void OnImageMap();
  void OnBrowseOutput();
  void OnBrowseMap();
  void FillFormats();
  void FillHistory(UINT comboId, const char* value, const std::string& last, std::string& path,
                   bool& missing);
  // The largest margin the edit accepts: half the output side.
  int MarginLimit(UINT id) const;
  bool ValidSize(UINT id, int& value) const;
  bool ValidMargin(UINT id, int& value) const;

  std::string outputPath_, mapPath_;
  std::vector<uint8_t> options_;  // the user's options of the chosen format; empty: none yet
  bool initialised_ = false;
  int quiet_ = 0;
};

class COverwriteWarning : public ui::Dialog {
 public:
  explicit COverwriteWarning(QWidget* owner);
  const ui::MessageMap& GetMessageMap() const override;
  // Runs the question; IDYES, IDNO, IDCANCEL or IDC_OVERWRITE_ALL.
  int Ask(const std::string& message);
  bool OnInitDialog() override;

 private:
  void OnYes() { EndDialog(ui::IDYES); }
  void OnNo() { EndDialog(ui::IDNO); }
  void OnAll() { EndDialog(IDC_OVERWRITE_ALL); }
  std::string message_;
};

}  // namespace print
