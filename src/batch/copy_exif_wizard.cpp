/*
 * Runs the copy tool as a four-page wizard whose pages share one BatchToolCopyExif by reference.
 * The start page stores the direction, the fields page stores the two field ids and the append
 * choice, and the progress page copies with them. The start page can jump straight to the progress
 * page when stored fields suit the direction. RunWizard loads the settings before the pages are
 * built and saves them only after a finished wizard.
 */
#include "batch/copy_exif_wizard.h"

#include "batch/batch_run.h"
#include "batch/control_help.h"
#include "batch/copy_exif_tool.h"
#include "batch/wizard_sheet.h"
#include "resources/strings.h"
#include "ui/controls/list_box.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/messages.h"

namespace batch {

namespace {

constexpr UINT kCaption = 27410;
constexpr UINT kStartTitle = 27413, kStartSubTitle = 4186;
constexpr UINT kFieldsTitle = 4187, kFieldsSubTitle = 4188;
constexpr UINT kProgressTitle = 27411, kProgressSubTitle = 27412;
constexpr UINT kFinishTitle = 4204, kFinishSubTitle = 4205;
constexpr UINT kStringChooseCatalogTo = 4190, kStringChooseExifFrom = 4191;
constexpr UINT kStringChooseCatalogFrom = 4192, kStringChooseExifTo = 4189;
constexpr UINT kStringCopyFrom = 4193, kStringCopyTo = 4194;
constexpr UINT kStringExifKind = 4198, kStringCatalogKind = 4199;
constexpr UINT kStringFinish = 4171;

// RunWizard hands this to ShowWizard, and RunningCopyExifSheet reads it.
CWizardSheet* g_running = nullptr;

// Fills the first two "%s" of a string resource with a and b, in that order. "%s: %s" with "EXIF"
// and "Title" gives "EXIF: Title".
std::string Format(UINT id, const std::string& a, const std::string& b) {
  std::string format = resources::LoadString(id);
  std::string out;
  const std::string* args[] = {&a, &b};
  int next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Any other percent sign, and a third "%s", is copied as it stands. Inserted text goes
    // straight to the output, so a "%s" inside an argument is not expanded.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next < 2) {
      out += *args[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

ui::DialogTemplate StartTemplate() {
  using namespace ui::tpl;
  using D = CCopyExifStartDialog;
  return Template(D::kTemplateId)
      .Row(Radio(D::kFromExifRadio, "從 EXIF 複製到影像目錄(&E)").Group())
      .Row(Radio(D::kToExifRadio, "從影像目錄複製到 EXIF(&C)"))
      .Row(Stretch(), Push(D::kOptionsButton, "選項(&O)..."));
}

ui::DialogTemplate OptionsTemplate() {
  using namespace ui::tpl;
  using D = CCopyExifOptionsDialog;
  return Template(D::kTemplateId, "選項")
      .Row(Check(D::kSkipCheck, "接受預設值並立即開始(&A)"))
      .Row(Check(D::kAutoCloseCheck, "完成後自動關閉(&C)"))
      .Row(Check(D::kSaveCheck, "將目前設定儲存為預設值(&S)"))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::ID_HELP});
}

// The two labels start empty because their wording depends on the direction; OnSetActive fills
// them in.
ui::DialogTemplate FieldsTemplate() {
  using namespace ui::tpl;
  using D = CCopyExifFieldsDialog;
  return Template(D::kTemplateId)
      .Row(Label("", D::kSourceLabel).Chars(30), Label("", D::kDestinationLabel).Chars(30))
      .Row(List(D::kSourceList).Lines(10).Stretch(), List(D::kDestinationList).Lines(10).Stretch())
      .Row(Radio(D::kReplaceRadio, "取代現有資料(&R)").Group(),
           Radio(D::kAppendRadio, "附加到現有資料(&A)"));
}

// Adds one row per id in the same order. SelectedId relies on row n standing for ids[n], so the
// list box must not sort and the vector must change together with the list.
void FillList(ui::Dialog& page, UINT id, const std::vector<int>& ids) {
  auto* list = dynamic_cast<ui::ListBox*>(page.GetDlgItem(id));
  if (!list) return;
  list->ResetContent();
  for (int field : ids) list->AddString(resources::LoadString(UINT(field)));
}

// Gives 0, the tool's value for no field, when the list is missing, nothing is selected or the row
// lies outside the ids.
int SelectedId(ui::Dialog& page, UINT id, const std::vector<int>& ids) {
  auto* list = dynamic_cast<ui::ListBox*>(page.GetDlgItem(id));
  const int row = list ? list->GetCurSel() : -1;
  return row >= 0 && row < int(ids.size()) ? ids[std::size_t(row)] : 0;
}

}  // namespace

CWizardSheet* RunningCopyExifSheet() {
  return g_running;
}

// ---------------------------------------------------------------- page base

CCopyExifPage::CCopyExifPage(ui::DialogTemplate t, BatchToolCopyExif& tool)
    : CBatchToolPage(std::move(t), tool, kHelpContext, resources::LoadString(kCaption)) {}

// ---------------------------------------------------------------- page 1: direction

CCopyExifStartDialog::CCopyExifStartDialog(BatchToolCopyExif& tool)
    : CCopyExifPage(StartTemplate(), tool) {
  SetHeader(kStartTitle, kStartSubTitle);
  SetControlHelp({{kFromExifRadio, 4701}, {kToExifRadio, 4702}});
}

const ui::MessageMap& CCopyExifStartDialog::GetMessageMap() const {
  // Built once on first use and shared by later calls; starting from PageMap keeps the handlers
  // common to the pages.
  static const auto map = ui::MessageMap::For<CCopyExifStartDialog>(PageMap()).Command(
      kOptionsButton, &CCopyExifStartDialog::OnOptions);
  return map;
}

bool CCopyExifStartDialog::OnSetActive() {
  CCopyExifPage::OnSetActive();
  // This is the first page, so only Next is offered.
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  // Both buttons are set explicitly, so exactly one is checked whatever state the page was left
  // in.
  CheckDlgButton(kFromExifRadio, tool_.CopyFromExif ? 1 : 0);
  CheckDlgButton(kToExifRadio, tool_.CopyFromExif ? 0 : 1);
  return true;
}

bool CCopyExifStartDialog::OnKillActive() {
  // OnWizardNext stores the same choice, so neither handler depends on the other having run.
  tool_.CopyFromExif = IsDlgButtonChecked(kFromExifRadio) ? 1 : 0;
  return true;
}

LRESULT CCopyExifStartDialog::OnWizardNext() {
  // Stored before the test below, which compares the source field with the direction now chosen.
  tool_.CopyFromExif = IsDlgButtonChecked(kFromExifRadio) ? 1 : 0;
  // Stored fields of the other direction do not fit this one.
  const bool fits = tool_.SourceFieldId != 0 && tool_.DestinationFieldId != 0 &&
                    BatchToolCopyExif::IsCatalogField(tool_.SourceFieldId) == !tool_.CopyFromExif;
  // Returning a page's template id makes the sheet go there, while 0 means the following page.
  // With the EXIF direction, a stored source of 35005 fits and the fields page is skipped; a
  // stored 1189 is a catalog field, so the fields page is shown.
  if (tool_.SkipOptions && fits) return LRESULT(CCopyExifProgressDialog::kTemplateId);
  return 0;
}

// The dialog works on the same tool object, so a changed skip option already counts at the next
// press of Next.
void CCopyExifStartDialog::OnOptions() {
  CCopyExifOptionsDialog dialog(tool_, this);
  dialog.DoModal();
}

CCopyExifOptionsDialog::CCopyExifOptionsDialog(BatchToolCopyExif& tool, QWidget* parent)
    : ui::Dialog(OptionsTemplate(), parent), tool_(tool) {}

const ui::MessageMap& CCopyExifOptionsDialog::GetMessageMap() const {
  // This is a plain dialog and not a wizard page, so it starts from the dialog's base map and
  // wires up both help handlers itself.
  static const auto map = ui::MessageMap::For<CCopyExifOptionsDialog>(ui::Dialog::BaseMap())
                              .Command(ui::ID_HELP, &CCopyExifOptionsDialog::OnHelp)
                              .Message(ui::WM_HELP, &CCopyExifOptionsDialog::OnHelpInfo);
  return map;
}

LRESULT CCopyExifOptionsDialog::OnHelpInfo(WPARAM, LPARAM info) {
  // Static, so the table is built at the first help request and kept.
  static const std::vector<DWORD> table =
      ControlHelpTable({{kSkipCheck, 4711}, {kAutoCloseCheck, 4712}, {kSaveCheck, 4713}});
  return ShowControlHelpTopic(this, tool_.HelpFile, table, info);
}

// Binds the boxes straight to the tool's members. The start page reads SkipOptions, the progress
// page reads AutoClose, and SaveSettings decides whether anything, including the other two, is
// written to the registry.
void CCopyExifOptionsDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kSkipCheck, tool_.SkipOptions);
  dx.Check(kAutoCloseCheck, tool_.AutoClose);
  dx.Check(kSaveCheck, tool_.SaveSettings);
}

void CCopyExifOptionsDialog::OnHelp() {
  ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, CCopyExifPage::kHelpContext);
}

// ---------------------------------------------------------------- page 2: fields

CCopyExifFieldsDialog::CCopyExifFieldsDialog(BatchToolCopyExif& tool)
    : CCopyExifPage(FieldsTemplate(), tool) {
  SetHeader(kFieldsTitle, kFieldsSubTitle);
  // The replace and append buttons share one help topic.
  SetControlHelp(
      {{kSourceList, 4721}, {kDestinationList, 4722}, {kReplaceRadio, 4723}, {kAppendRadio, 4723}});
}

const ui::MessageMap& CCopyExifFieldsDialog::GetMessageMap() const {
  using D = CCopyExifFieldsDialog;
  static const auto map =
      ui::MessageMap::For<D>(PageMap())
          .Notify(kSourceList, ui::LBN_SELCHANGE, &D::OnSourceChanged)
          .Notify(kDestinationList, ui::LBN_SELCHANGE, &D::OnDestinationChanged);
  return map;
}

bool CCopyExifFieldsDialog::OnSetActive() {
  CCopyExifPage::OnSetActive();
  // Emptied first, because the stored source may not be in the new list; then nothing would refill
  // the destinations and rows from an earlier visit would remain.
  destinationIds_.clear();
  FillList(*this, kDestinationList, destinationIds_);
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_BACK);
  const bool fromExif = tool_.CopyFromExif != 0;
  SetDlgItemText(kSourceLabel, resources::LoadString(fromExif ? kStringChooseExifFrom
                                                              : kStringChooseCatalogFrom));
  SetDlgItemText(kDestinationLabel,
                 resources::LoadString(fromExif ? kStringChooseCatalogTo : kStringChooseExifTo));
  // Rebuilt on each activation, since the user may have gone back and changed the direction.
  sourceIds_ = BatchToolCopyExif::SourceFields(fromExif);
  FillList(*this, kSourceList, sourceIds_);
  CheckDlgButton(kAppendRadio, tool_.AppendData ? 1 : 0);
  CheckDlgButton(kReplaceRadio, tool_.AppendData ? 0 : 1);
  // The order matters: selecting the source fills the destination list that the second call
  // searches. A stored source of the other direction is not found, so nothing is selected and Next
  // stays off.
  if (SelectSource(tool_.SourceFieldId)) SelectDestination(tool_.DestinationFieldId);
  return true;
}

bool CCopyExifFieldsDialog::SelectSource(int id) {
  auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kSourceList));
  for (std::size_t i = 0; list && i < sourceIds_.size(); ++i)
    if (sourceIds_[i] == id) {
      list->SetCurSel(int(i));
      // Called directly so that destinationIds_ is already filled when this returns.
      OnSourceChanged();
      return true;
    }
  return false;
}

bool CCopyExifFieldsDialog::SelectDestination(int id) {
  auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kDestinationList));
  for (std::size_t i = 0; list && i < destinationIds_.size(); ++i)
    if (destinationIds_[i] == id) {
      list->SetCurSel(int(i));
      // Brings the wizard buttons and the replace and append choice in line with the restored
      // destination.
      OnDestinationChanged();
      return true;
    }
  return false;
}

void CCopyExifFieldsDialog::OnSourceChanged() {
  // A new source discards the chosen destination, so Next goes away until another one is picked.
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_BACK);
  // Without a selected source the id is 0, for which DestinationFields returns an empty list.
  destinationIds_ =
      BatchToolCopyExif::DestinationFields(SelectedId(*this, kSourceList, sourceIds_));
  FillList(*this, kDestinationList, destinationIds_);
  // The previous destination may have been a date, which had disabled both buttons.
  EnableDlgItem(kReplaceRadio, true);
  EnableDlgItem(kAppendRadio, true);
}

void CCopyExifFieldsDialog::OnDestinationChanged() {
  const int id = SelectedId(*this, kDestinationList, destinationIds_);
  // Next needs a destination. The destination list has rows only for a selected source, so both
  // ids are then nonzero.
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(id ? ui::PSWIZB_BACK | ui::PSWIZB_NEXT : ui::PSWIZB_BACK);
  // A date is never appended to.
  const bool text = !BatchToolCopyExif::IsDateField(id);
  // Disabling does not change which button is checked. AppendData may therefore be stored as 1
  // with a date destination, where CopyField does not look at it.
  EnableDlgItem(kReplaceRadio, text);
  EnableDlgItem(kAppendRadio, text);
}

// Stores the choices the progress page works from. Leaving with nothing selected stores 0 and so
// drops the ids loaded from the registry.
bool CCopyExifFieldsDialog::OnKillActive() {
  tool_.SourceFieldId = SelectedId(*this, kSourceList, sourceIds_);
  tool_.DestinationFieldId = SelectedId(*this, kDestinationList, destinationIds_);
  tool_.AppendData = IsDlgButtonChecked(kAppendRadio) ? 1 : 0;
  return true;
}

// ---------------------------------------------------------------- page 3: progress

CCopyExifProgressDialog::CCopyExifProgressDialog(BatchToolCopyExif& tool)
    : CExifProgressPage(kTemplateId, {kFromLabel, kToLabel}, tool, CCopyExifPage::kHelpContext,
                        kStringFinish, resources::LoadString(kCaption)),
      tool_(tool) {
  SetHeader(kProgressTitle, kProgressSubTitle);
}

bool CCopyExifProgressDialog::OnSetActive() {
  CExifProgressPage::OnSetActive();
  const std::string exif = resources::LoadString(kStringExifKind),
                    catalog = resources::LoadString(kStringCatalogKind);
  // Built on activation because the ids are settled only by then, either by the fields page or
  // from the stored settings. With CopyFromExif set and source 35005, the line names the EXIF kind
  // and that field.
  SetDlgItemText(kFromLabel, Format(kStringCopyFrom, tool_.CopyFromExif ? exif : catalog,
                                    resources::LoadString(UINT(tool_.SourceFieldId))));
  SetDlgItemText(kToLabel, Format(kStringCopyTo, tool_.CopyFromExif ? catalog : exif,
                                  resources::LoadString(UINT(tool_.DestinationFieldId))));
  return true;
}

// PrepareRun finishes before StartWriting is called, so Aborted is reset before the question can
// set it.
void CCopyExifProgressDialog::StartRun() {
  tool_.PrepareRun();
  // The callbacks are the read-only question, the copy of one item and the auto-close choice.
  // CopyField's result is dropped, since failures are reported through result lines. AutoClose is
  // read when its callback runs. All three capture this page, which must outlive the run.
  StartWriting([this](BatchRun& run) { return tool_.ConfirmReadOnly(&run); },
               [this](int index, BatchRun& run) { tool_.CopyField(index, &run); },
               [this] { return tool_.AutoClose != 0; });
}

// ---------------------------------------------------------------- page 4: finish

CCopyExifFinishDialog::CCopyExifFinishDialog(BatchToolCopyExif& tool)
    : CBatchFinishPage(kTemplateId, tool, CCopyExifPage::kHelpContext,
                       resources::LoadString(kCaption)) {
  SetHeader(kFinishTitle, kFinishSubTitle);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolCopyExif::RunWizard(const std::string& keyPath, const std::string& /*defaultFolder*/,
                                  const CDirRefTable* items, QWidget* owner) {
  SetItems(items);
  // Must come before the wizard is shown, because the pages fill their controls from these members
  // when they become active.
  ReadSettings(keyPath);
  CWizardSheet sheet(kCaption, owner);
  // The pages are locals and the sheet gets only their addresses, so they have to live until
  // ShowWizard returns.
  CCopyExifStartDialog start(*this);
  CCopyExifFieldsDialog fields(*this);
  CCopyExifProgressDialog progress(*this);
  CCopyExifFinishDialog finish(*this);
  const bool finished = ShowWizard(sheet, g_running, {&start, &fields, &progress, &finish}, [&] {
    // The run is stopped first, so that scans do not start while a worker may still be copying.
    progress.StopRun();
    StartPendingScans();
  });
  // An unfinished wizard writes nothing to the registry, though the pages may already have changed
  // the members of this tool object.
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
