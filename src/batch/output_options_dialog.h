#pragma once
// The options dialog of a batch tool that writes pictures (Adjust Exposure, Resize,
// Rotate/Flip): where the output goes (OutputChoice), keep the modification date, close when
// done, keep the settings; and, for tools that write JPEG, the JPEG encoder's options.
#include <string>
#include <vector>

#include "batch/control_help.h"
#include "batch/output_choice.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/messages.h"

namespace batch {

// A check box a tool adds to the rows every output options dialog has (id 0: none).
struct OptionsCheck {
  UINT id = 0;
  std::string text;
};

// The ids of the controls every output options dialog has.
struct OutputOptionsIds {
  static constexpr UINT kReplaceRadio = 4464, kBesideRadio = 4465, kFolderRadio = 4077;
  static constexpr UINT kFolderCombo = 4482, kBrowseButton = 4112, kOverwriteCombo = 4021;
  static constexpr UINT kKeepTimeCheck = 4441, kAutoCloseCheck = 4458, kSaveCheck = 4466;
  static constexpr UINT kJpegButton = 4295;
};

// The layout: `first` above the output choice, `afterDate` after the keep-date box, and
// with `jpegButton` the JPEG options button last.
ui::DialogTemplate OutputOptionsTemplate(UINT templateId, const std::string& title, bool jpegButton,
                                         const OptionsCheck& first = {},
                                         const OptionsCheck& afterDate = {});

// The JPEG encoder's options dialog over `owner`, its block kept in value `valueName` of
// `keyPath` when the user asks for it to be remembered.
void EditJpegOptions(QWidget* owner, const std::string& keyPath, const std::string& valueName);

// `Tool` has FileOutput, OutputFolder, Overwrite, SaveLastModified, AutoClose, SaveSettings,
// RegistryKeyPath and HelpFile.
template <class Tool>
class COutputOptionsDialog : public ui::Dialog, public OutputOptionsIds {
 public:
  // `historyValue`: the folder history's registry value; `helpContext` 0: no help topic;
  // `jpegValueName` empty: no JPEG button.
  COutputOptionsDialog(ui::DialogTemplate t, Tool& tool, QWidget* parent,
                       const std::string& historyValue, UINT helpContext,
                       std::string jpegValueName = {})
      : ui::Dialog(std::move(t), parent),
        tool_(tool),
        output_(*this,
                {kReplaceRadio, kBesideRadio, kFolderRadio, kFolderCombo, kBrowseButton,
                 kOverwriteCombo},
                tool.RegistryKeyPath, historyValue),
        helpContext_(helpContext),
        jpegValueName_(std::move(jpegValueName)) {}

  static const ui::MessageMap& OptionsMap() {
    using D = COutputOptionsDialog;
    static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                                .Command(kReplaceRadio, &D::OnOutputChanged)
                                .Command(kBesideRadio, &D::OnOutputChanged)
                                .Command(kFolderRadio, &D::OnOutputChanged)
                                .Command(kBrowseButton, &D::OnBrowse)
                                .Command(kJpegButton, &D::OnJpegOptions)
                                .Command(ui::ID_HELP, &D::OnHelp)
                                .Message(ui::WM_HELP, &D::OnHelpInfo);
    return map;
  }
  // F1 on one of the dialog's controls opens that control's topic of this table.
  void SetControlHelp(ControlHelpRows rows) { controlHelp_ = ControlHelpTable(rows); }
  const ui::MessageMap& GetMessageMap() const override { return OptionsMap(); }

  bool OnInitDialog() override {
    output_.Fill(tool_.OutputFolder);
    ui::Dialog::OnInitDialog();
    output_.Enable();
    return true;
  }

  void DoDataExchange(ui::DataExchange& dx) override {
    dx.Radio(kReplaceRadio, tool_.FileOutput);
    dx.ComboText(kFolderCombo, tool_.OutputFolder);
    dx.ComboIndex(kOverwriteCombo, tool_.Overwrite);
    dx.Check(kKeepTimeCheck, tool_.SaveLastModified);
    dx.Check(kAutoCloseCheck, tool_.AutoClose);
    dx.Check(kSaveCheck, tool_.SaveSettings);
  }

  void OnOK() override {
    if (!UpdateData(true)) return;
    if (!output_.Accept(tool_, tool_.FileOutput, tool_.OutputFolder)) return;
    EndDialog(ui::IDOK);
  }

 protected:
  Tool& tool_;

 private:
  void OnOutputChanged() { output_.OnOutputChanged(); }
  void OnBrowse() { output_.OnBrowse(); }
  void OnJpegOptions() {
    if (!jpegValueName_.empty()) EditJpegOptions(this, tool_.RegistryKeyPath, jpegValueName_);
  }
  void OnHelp() {
    if (helpContext_ != 0) ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, helpContext_);
  }
  LRESULT OnHelpInfo(WPARAM, LPARAM info) {
    return ShowControlHelpTopic(this, tool_.HelpFile, controlHelp_, info);
  }
  OutputChoice output_;
  UINT helpContext_;
  std::string jpegValueName_;
  std::vector<DWORD> controlHelp_ = ControlHelpTable({});
};

}  // namespace batch
