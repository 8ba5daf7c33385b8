#pragma once
// CTextOverlaysDlg (dialog 110): edits one set of the text overlays, the header in the upper
// group and the footer in the lower: whether each is shown, its alignment, its box and the
// box's colour, its template (fields inserted through the field picker) and its font. OK
// saves the set under the window's registry root; Cancel saves nothing.
#include <string>

#include "ui/dialog.h"
#include "viewer/text_overlays.h"

class DataManager;

namespace viewer {

inline constexpr UINT IDD_TEXT_OVERLAYS = 110;
inline constexpr UINT IDC_HEADER_ENABLED = 3044;
inline constexpr UINT IDC_HEADER_ALIGN = 3045;
inline constexpr UINT IDC_HEADER_BACKGROUND = 3046;
inline constexpr UINT IDC_HEADER_COLOR = 3047;
inline constexpr UINT IDC_HEADER_TEXT = 3048;
inline constexpr UINT IDC_HEADER_METADATA = 3049;
inline constexpr UINT IDC_HEADER_FONT = 3050;
inline constexpr UINT IDC_FOOTER_ENABLED = 3051;
inline constexpr UINT IDC_FOOTER_ALIGN = 3052;
inline constexpr UINT IDC_FOOTER_BACKGROUND = 3053;
inline constexpr UINT IDC_FOOTER_COLOR = 3054;
inline constexpr UINT IDC_FOOTER_TEXT = 3055;
inline constexpr UINT IDC_FOOTER_METADATA = 3056;
inline constexpr UINT IDC_FOOTER_FONT = 3057;

class CTextOverlaysDlg : public ui::Dialog {
 public:
  // `keyPath`: the registry root the set is loaded from and saved under.
  CTextOverlaysDlg(int set, DataManager* dataManager, const std::string& keyPath, QWidget* parent);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;

  const CTextOverlaySettings& GetSettings() const { return settings_; }

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  // Every control of a group follows its check box; the colour button also its background.
  void UpdateEnabling();
  void OnCheckClicked();
  void OnInsertMetadata(UINT id);
  void OnFont(UINT id);
  void OnColor(UINT id);
  void OnHelpButton();
  LRESULT OnHelpRequest(WPARAM, LPARAM info);
  LRESULT OnContextHelp(WPARAM window, LPARAM);

  int set_;
  DataManager* dataManager_;
  std::string keyPath_;
  CTextOverlaySettings settings_;
};

}  // namespace viewer
