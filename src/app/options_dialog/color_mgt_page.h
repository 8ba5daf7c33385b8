#pragma once
// The colour management page: whether colour management is on and for which surfaces, the
// default input profile, and either basic management (monitor and printer profiles with an
// intent) or proofing against a simulated device. The profiles offered are the ICC files of
// the desktop's colour folders. The page lives in the Options dialog and is also shown by
// itself, with its own OK, Cancel and Help, by the colour manager.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options_dialog/color_profiles.h"
#include "app/options_dialog/options_dlg_template.h"

namespace app {

// The default printer as the print system names it.
struct DefaultPrinterInfo {
  std::string name;
  std::string makeAndModel;
};
using DefaultPrinterSource = std::function<std::optional<DefaultPrinterInfo>()>;
// Replaces the print system's answer (tests); returns the previous source. An empty source
// asks the print system.
DefaultPrinterSource SetDefaultPrinterSource(DefaultPrinterSource source);

class COptionsColorMgtDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 172;
  static constexpr UINT kTitleId = 1032;
  static constexpr DWORD kChangeBit = 0x10000;
  static constexpr UINT kEnableId = 3901;
  static constexpr UINT kEditorId = 3458;
  static constexpr UINT kViewerId = 3482;
  static constexpr UINT kPreviewId = 3489;
  static constexpr UINT kResetSrgbId = 3732;
  static constexpr UINT kInputLabelId = 3910;
  static constexpr UINT kInputListId = 3890;
  static constexpr UINT kDetailsId = 3906;
  static constexpr UINT kUseEmbeddedId = 3908;
  static constexpr UINT kBasicId = 3896;
  static constexpr UINT kProofId = 3897;
  static constexpr UINT kMonitorLabelId = 3902;
  static constexpr UINT kMonitorListId = 3893;
  static constexpr UINT kPrinterLabelId = 3903;
  static constexpr UINT kPrinterListId = 3894;
  static constexpr UINT kBasicIntentLabelId = 3904;
  static constexpr UINT kBasicIntentId = 3891;
  static constexpr UINT kProofProfileLabelId = 3898;
  static constexpr UINT kProofProfileId = 3895;
  static constexpr UINT kProofIntentLabelId = 3899;
  static constexpr UINT kProofIntentId = 3892;
  static constexpr UINT kHelpId = 4034;
  static constexpr UINT kHelpContext = 111000;

  // In the Options dialog.
  explicit COptionsColorMgtDlg(const OptionsPageContext& context);
  // `standAlone`: shown by itself, as a dialog of its own over `parent`.
  COptionsColorMgtDlg(QWidget* parent, COptions* options, bool standAlone);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // The folders searched; tests point the page at folders of their own before it is shown.
  void SetDirectories(std::vector<std::string> directories) {
    directories_ = std::move(directories);
  }
  const std::vector<ColorProfileFile>& GetProfiles() const { return profiles_; }
  // The full path of the item selected in a profile list; empty without a selection.
  std::string GetSelectedPath(UINT listId) const;
  // Selects the item with this full path; false when no item has it.
  bool SelectPath(UINT listId, const std::string& path);
  // The report the details button shows.
  std::string BuildReport() const;

  // Alone, OK saves the page; inside the Options dialog the frame's OK applies.
  void OnOK() override;

 private:
  void OnEnable();
  void OnEditor();
  void OnViewer();
  void OnPreview();
  void OnBasic();
  void OnProof();
  void OnResetSrgb();
  void OnDetails();
  void OnHelpButton();

  void ClearLists();
  bool FillLists();
  void SetControlsFromMembers();
  void ApplyEnablingRule();
  void EnableProofing(bool enable);
  void LabelDevices();
  void Collect();

  bool standAlone_;
  bool listsReady_ = false;
  std::vector<std::string> directories_;
  std::vector<ColorProfileFile> profiles_;

  std::string input_, monitor_, printer_, proofProfile_;
  std::string loadedInput_, loadedMonitor_, loadedPrinter_, loadedProofProfile_;
  int basicIntent_ = 0, proofIntent_ = 1;
  int enabled_ = 0, proof_ = 0, useEmbedded_ = 0;
  int preview_ = 1, editor_ = 1, viewer_ = 1;
};

}  // namespace app
