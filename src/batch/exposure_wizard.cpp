#include "batch/exposure_wizard.h"

#include <strings.h>

#include "batch/batch_run.h"
#include "batch/exposure_tool.h"
#include "batch/filter_dialog.h"
#include "batch/resize_tool.h"
#include "batch/resize_wizard.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/data_exchange.h"
#include "ui/help.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4088;
constexpr UINT kStringProgressTitle = 4092, kStringProgressSubTitle = 4093;
constexpr UINT kStringFinishTitle = 4214, kStringFinishSubTitle = 4215;
constexpr UINT kStringFinish = 4171;
constexpr int kHelpContext = 1000;
constexpr int kOptionsHelpContext = 1050;
constexpr const char* kEncoderParams = "BatchFilterEncoderParams";

CWizardSheet* g_running = nullptr;

std::string Text(UINT id) {
  return resources::LoadString(id);
}

bool IsExposure(const std::string& name) {
  return ::strcasecmp(name.c_str(), "EXPOSURE") == 0;
}

ui::DialogTemplate OptionsTemplate() {
  using namespace ui::tpl;
  using D = CFilterOptionsDialog;
  return Template(D::kTemplateId, "曝光度選項")
      .Row(Radio(D::kReplaceRadio, "取代原始檔案(&R)").Group())
      .Row(Radio(D::kBesideRadio, "在原始資料夾中以新名稱儲存(&N)"))
      .Row(Radio(D::kFolderRadio, "放在此資料夾(&F):"), DropDown(D::kFolderCombo).Chars(40),
           Push(D::kBrowseButton, "..."))
      .Row(Label("目標檔案已存在時:"), DropList(D::kOverwriteCombo))
      .Row(Check(D::kKeepTimeCheck, "保留最後修改日期(&M)"))
      .Row(Check(D::kAutoCloseCheck, "完成後自動關閉(&C)"))
      .Row(Check(D::kSaveCheck, "將目前設定儲存為預設值(&S)"))
      .Row(Push(D::kJpegButton, "JPEG 選項(&J)..."))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::ID_HELP});
}

}  // namespace

CWizardSheet* RunningExposureSheet() {
  return g_running;
}

// ---------------------------------------------------------------- options dialog

CFilterOptionsDialog::CFilterOptionsDialog(BatchToolExposure& tool, QWidget* parent)
    : ui::Dialog(OptionsTemplate(), parent),
      tool_(tool),
      output_(
          *this,
          {kReplaceRadio, kBesideRadio, kFolderRadio, kFolderCombo, kBrowseButton, kOverwriteCombo},
          tool.RegistryKeyPath, kFilterFolderHistory) {}

const ui::MessageMap& CFilterOptionsDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFilterOptionsDialog>(ui::Dialog::BaseMap())
                              .Command(kReplaceRadio, &CFilterOptionsDialog::OnOutputChanged)
                              .Command(kBesideRadio, &CFilterOptionsDialog::OnOutputChanged)
                              .Command(kFolderRadio, &CFilterOptionsDialog::OnOutputChanged)
                              .Command(kBrowseButton, &CFilterOptionsDialog::OnBrowse)
                              .Command(kJpegButton, &CFilterOptionsDialog::OnJpegOptions)
                              .Command(ui::ID_HELP, &CFilterOptionsDialog::OnHelp);
  return map;
}

bool CFilterOptionsDialog::OnInitDialog() {
  output_.Fill(tool_.OutputFolder);
  ui::Dialog::OnInitDialog();
  output_.Enable();
  return true;
}

void CFilterOptionsDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kReplaceRadio, tool_.FileOutput);
  dx.ComboText(kFolderCombo, tool_.OutputFolder);
  dx.ComboIndex(kOverwriteCombo, tool_.Overwrite);
  dx.Check(kKeepTimeCheck, tool_.SaveLastModified);
  dx.Check(kAutoCloseCheck, tool_.AutoClose);
  dx.Check(kSaveCheck, tool_.SaveSettings);
}

void CFilterOptionsDialog::OnJpegOptions() {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(kJpegFormatId, &index) : nullptr;
  if (!encoder) return;
  const std::string name = tool_.ValueName(kEncoderParams);
  plugins::EncoderOptions block =
      plugins::LoadEncoderOptions(tool_.RegistryKeyPath, name, kJpegFormatId);
  if (block.size() < 5) return;
  if (encoder->ShowEncodeParamsDialog(kJpegFormatId, this, block.data()) < 0) return;
  if (block[4] & 1) {
    block[4] &= ~uint8_t(1);
    plugins::SaveEncoderOptions(tool_.RegistryKeyPath, name, kJpegFormatId, block);
  }
}

void CFilterOptionsDialog::OnHelp() {
  ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, kOptionsHelpContext);
}

void CFilterOptionsDialog::OnOK() {
  if (!UpdateData(true)) return;
  if (!output_.Accept(tool_, tool_.FileOutput, tool_.OutputFolder)) return;
  EndDialog(ui::IDOK);
}

// ---------------------------------------------------------------- progress page

CFilterProgressDialog::CFilterProgressDialog(BatchToolExposure& tool)
    : ui::PropertyPage(
          ProgressPageTemplate(kTemplateId, {kAllBar, kCurrentBar, kCountLabel, kFileEdit})),
      tool_(tool),
      progress_(*this, tool, {kAllBar, kCurrentBar, kCountLabel, kFileEdit}) {
  if (IsExposure(tool.FilterName)) {
    SetHeaderTitle(Text(kStringProgressTitle));
    SetHeaderSubTitle(Text(kStringProgressSubTitle));
  }
}

const ui::MessageMap& CFilterProgressDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFilterProgressDialog>(ui::Dialog::BaseMap())
                              .Command(ui::ID_HELP, &CFilterProgressDialog::OnHelp);
  return map;
}

bool CFilterProgressDialog::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  progress_.InitControls();
  return true;
}

bool CFilterProgressDialog::OnSetActive() {
  progress_.Activate(kStringFinish, [this] { StartRun(); });
  return ui::PropertyPage::OnSetActive();
}

void CFilterProgressDialog::StartRun() {
  // The settings of every picture are taken now, on this thread; the workers never read the
  // filter page's group.
  if (tool_.SettingsPage) tool_.SettingsPage->StopPreview();
  tool_.PrepareRun();
  BatchProgress::RunPlan plan;
  plan.task = [this](int index, BatchRun& run) { tool_.FilterFile(index, &run); };
  plan.autoClose = [this] { return tool_.AutoClose != 0; };
  progress_.Start(std::move(plan));
}

void CFilterProgressDialog::OnHelp() {
  ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, kHelpContext);
}

// ---------------------------------------------------------------- finish page

CFilterFinishDialog::CFilterFinishDialog(BatchToolExposure& tool)
    : ui::PropertyPage(FinishPageTemplate(kTemplateId, kLinesEdit)), tool_(tool) {
  SetHeaderTitle(Text(kStringFinishTitle));
  SetHeaderSubTitle(Text(kStringFinishSubTitle));
  SetHideHeader(true);
}

bool CFilterFinishDialog::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  BatchProgress::ShowResultLines(*this, tool_, kLinesEdit);
  return true;
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolExposure::RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                                  const CDirRefTable* items, QWidget* owner,
                                  const std::string& filterName) {
  if (!filterName.empty()) FilterName = filterName;
  SetItems(items);
  ReadSettings(keyPath, defaultFolder);
  ApplyToAll = GetItemCount() > 1 ? 1 : 0;
  CWizardSheet sheet(kCaption, owner);
  CFilterDialog settings(*this);
  CFilterProgressDialog progress(*this);
  CFilterFinishDialog finish(*this);
  sheet.AddPage(&settings);
  sheet.AddPage(&progress);
  sheet.AddPage(&finish);
  CWizardSheet* previous = g_running;
  g_running = &sheet;
  const int result = sheet.DoModal();
  settings.StopPreview();
  progress.StopRun();
  StartPendingScans();
  g_running = previous;
  const bool finished = result == int(ui::ID_WIZFINISH);
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
