/*
 * Runs the rename wizard: a settings page with three tabs and a live preview, a page that does the
 * renaming and a page that lists what went wrong. The pages share one CBatchRename: a change that
 * affects names copies the controls into it and has the preview ask it again, so the run starts
 * from the settings the table shows. Showing the second page posts the message that starts the
 * run, and the result code decides whether the wizard closes, waits for Finish, shows the messages
 * or returns to the settings. The run pumps messages between steps, so Cancel merely sets a flag
 * for the next step to read.
 */
#include "batch/rename_wizard.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>

#include "batch/control_help.h"
#include "batch/rename_tool.h"
#include "batch/wizard_sheet.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/util/window_helpers.h"
#include "frames/picker_dialogs.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "resources/strings.h"
#include "ui/app.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4051;
constexpr UINT kStringTemplateTab = 4052, kStringSearchTab = 4053, kStringAdvancedTab = 4054;
constexpr UINT kStringMainTitle = 4055, kStringMainSubTitle = 4056;
constexpr UINT kStringNewNameColumn = 4057, kStringCurrentNameColumn = 4140;
constexpr UINT kStringProgressTitle = 4061, kStringProgressSubTitle = 4062;
constexpr UINT kStringRenamingCount = 4063;
constexpr UINT kStringFinishTitle = 4064, kStringFinishSubTitle = 4065;
constexpr UINT kStringStartRenaming = 4133, kStringEmptyTemplate = 4139;
constexpr UINT kStringFinish = 4171, kStringReadOnlyCaption = 4175;
constexpr UINT kStringReadOnlyQuestion = 4081;
constexpr UINT kStringCancelled = 4026, kStringInternalError = 4038;
constexpr UINT kStringAllOnDisc = 4178, kStringSomeOnDisc = 4179;
constexpr int kNumberChars = 9, kLetterChars = 5;
// The largest number that fits in kNumberChars digits, so typing and the spin buttons end at the
// same limit.
constexpr int kSpinUpper = 999999999;
// Room the new-name column keeps beside its widest text.
constexpr int kColumnMargin = 25;
// A current name shorter than this is fitted to its contents.
constexpr int kFitNameChars = 36;

// Handed to ShowWizard by RunWizard and given out by RunningRenameSheet; null before the first
// wizard.
CWizardSheet* g_running = nullptr;

// Passes the length along, so the text is not cut at an embedded NUL. The strings of the tool are
// taken as UTF-8.
QString QText(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The case list, in the order of the case options.
const char* const kCaseNames[] = {
    "不變更",       "名稱改為小寫",   "副檔名改為小寫", "全部改為小寫",
    "名稱改為大寫", "副檔名改為大寫", "全部改為大寫",
};

// The preview is a custom control: the page's constructor registers the function that makes its
// table view, under the same id.
ui::DialogTemplate MainTemplate() {
  using namespace ui::tpl;
  using D = CRenameMainDialog;
  return Template(D::kTemplateId, "批次重新命名")
      .Row(Tab(D::kTabs).Stretch())
      .Row(Label("檔案名稱大小寫(&C):"), DropList(D::kCaseList), Stretch())
      .Row(Custom(D::kPreview, "RenamePreview").Lines(10).Stretch());
}

// A child dialog, placed inside the tab control's display area by the main page. The other two
// tabs are built the same way.
ui::DialogTemplate TemplateTabTemplate() {
  using namespace ui::tpl;
  using D = CRenameTemplateTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(Check(D::kUseTemplateCheck, "使用範本(&U)"))
      .Row(Label("範本(&T):"), DropDown(D::kTemplateCombo).Chars(40).Stretch(),
           Push(D::kMetadataButton, "插入中繼資料(&M)..."), Push(D::kClearButton, "清除(&L)"))
      .Row(Radio(D::kNumbersRadio, "數字(&N)").Group(), Radio(D::kLettersRadio, "字母(&E)"),
           Label("開始於(&S):"), Edit(D::kStartEdit).Chars(10),
           Spin(D::kStartSpin).Buddy(D::kStartEdit), Stretch());
}

ui::DialogTemplate SearchTabTemplate() {
  using namespace ui::tpl;
  using D = CRenameSearchTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(Check(D::kUseCheck, "使用搜尋和取代(&U)"))
      .Row(Label("尋找(&F):"), Edit(D::kSearchEdit).Chars(30).Stretch())
      .Row(Label("取代為(&R):"), Edit(D::kReplaceEdit).Chars(30).Stretch())
      .Row(Check(D::kCaseCheck, "大小寫須相符(&C)"));
}

ui::DialogTemplate AdvancedTabTemplate() {
  using namespace ui::tpl;
  using D = CRenameAdvancedTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(Check(D::kAutoCloseCheck, "完成後自動關閉(&C)"))
      .Row(Check(D::kSaveCheck, "將目前設定儲存為預設值(&S)"))
      .Row(Check(D::kWarnExtensionCheck, "副檔名變更時發出警告(&W)"))
      .Row(Check(D::kAutoResolveCheck, "自動解決名稱衝突(&R)"));
}

ui::DialogTemplate ProgressTemplate() {
  using namespace ui::tpl;
  using D = CRenameProgressDialog;
  return Template(D::kTemplateId, "正在重新命名")
      .Row(Label("", D::kCountLabel).Chars(40))
      .Row(Progress(D::kBar).Stretch())
      .Row(Stretch());
}

// Multi-line, so that the result lines the page joins with CR LF show one below the other.
ui::DialogTemplate FinishTemplate() {
  using namespace ui::tpl;
  using D = CRenameFinishDialog;
  return Template(D::kTemplateId, "批次重新命名完成")
      .Row(Edit(D::kLinesEdit, ui::ES_MULTILINE | ui::ES_READONLY).Chars(60).Lines(12).Stretch());
}

// The loaded string is the printf format, so a translation must keep exactly one integer
// conversion. Text beyond 255 bytes is cut.
std::string FormatCount(UINT id, int count) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, resources::LoadString(id).c_str(), count);
  return buffer;
}

}  // namespace

CWizardSheet* RunningRenameSheet() {
  return g_running;
}

// ---------------------------------------------------------------- the preview

CRenamePreviewModel::CRenamePreviewModel(CBatchRename& tool, QObject* parent)
    : QAbstractTableModel(parent), tool_(tool) {
  // The current names are copied once, while the new ones are worked out on demand. A missing item
  // keeps an empty row, so that a row number is also an item index.
  oldNames_.reserve(std::size_t(tool.GetItemCount()));
  for (int i = 0; i < tool.GetItemCount(); ++i) {
    const DirEntryRefCountPtr item = tool.GetItem(i);
    oldNames_.push_back(item ? GetFileNamePart(item->GetPath()) : std::string());
  }
}

// Qt asks for the children of cells as well; a flat table must answer 0 for a valid parent.
int CRenamePreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(oldNames_.size());
}

int CRenamePreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant CRenamePreviewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(oldNames_.size()))
    return {};
  if (index.column() == 0) return QText(oldNames_[std::size_t(index.row())]);
  // Expanded anew at each request and not cached, so after a change of settings it is enough to
  // tell the view that the column is out of date.
  return QText(tool_.PreviewName(index.row()));
}

QVariant CRenamePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QText(
      resources::LoadString(section == 0 ? kStringCurrentNameColumn : kStringNewNameColumn));
}

// The current names do not change, so just column 1 is announced. With no rows the last index
// would be row -1, hence the early return.
void CRenamePreviewModel::Refresh() {
  if (oldNames_.empty()) return;
  emit dataChanged(index(0, 1), index(int(oldNames_.size()) - 1, 1), {Qt::DisplayRole});
}

// ---------------------------------------------------------------- page and tab bases

CRenamePage::CRenamePage(ui::DialogTemplate t, CBatchRename& tool)
    : ui::PropertyPage(std::move(t)), tool_(tool) {}

// The pages' own maps chain to this one, which gives them the Help button without an entry of
// their own.
const ui::MessageMap& CRenamePage::PageMap() {
  static const auto map = ui::MessageMap::For<CRenamePage>(ui::Dialog::BaseMap())
                              .Command(ui::ID_HELP, &CRenamePage::OnHelp);
  return map;
}

void CRenamePage::OnHelp() {
  ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, kHelpContext);
}

CRenameTabDialog::CRenameTabDialog(ui::DialogTemplate t, CRenameMainDialog& main,
                                   CBatchRename& tool, QWidget* parent)
    : ui::Dialog(std::move(t), parent), main_(main), tool_(tool) {}

// Goes to the main page and not just to this tab's settings, because a previewed name depends on
// several tabs together.
void CRenameTabDialog::Changed() {
  main_.RefreshPreview();
}

// ---------------------------------------------------------------- template tab

CRenameTemplateTabDialog::CRenameTemplateTabDialog(CRenameMainDialog& main, CBatchRename& tool,
                                                   QWidget* parent)
    : CRenameTabDialog(TemplateTabTemplate(), main, tool, parent) {}

const ui::MessageMap& CRenameTemplateTabDialog::GetMessageMap() const {
  using D = CRenameTemplateTabDialog;
  // The template box needs both notifications: one for typing, the other for picking an entry from
  // the list.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Command(kUseTemplateCheck, &D::OnUseTemplate)
                              .Command(kNumbersRadio, &D::OnCounterKind)
                              .Command(kLettersRadio, &D::OnCounterKind)
                              .Notify(kStartEdit, ui::EN_CHANGE, &D::OnStartChanged)
                              .Notify(kStartSpin, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Command(kMetadataButton, &D::OnInsertMetadata)
                              .Command(kClearButton, &D::OnClear)
                              .Notify(kTemplateCombo, ui::CBN_EDITCHANGE, &D::Changed)
                              .Notify(kTemplateCombo, ui::CBN_SELCHANGE, &D::Changed);
  return map;
}

bool CRenameTemplateTabDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kTemplateCombo));
  if (combo) {
    combo->LimitText(kMaxTemplateChars);
    // Where the metadata tokens go: the selection the user last made in the template text.
    if (QLineEdit* line = combo->lineEdit()) {
      const auto remember = [this, line] {
        // Clicking the metadata button takes the focus away, and code may set the text as well;
        // ignoring changes without focus keeps the place the user chose.
        if (!line->hasFocus()) return;
        // Qt reports -1 as the start when nothing is selected, so the caret position stands in for
        // an empty selection.
        selectionStart_ = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        selectionLength_ = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
      };
      QObject::connect(line, &QLineEdit::cursorPositionChanged, this, remember);
      QObject::connect(line, &QLineEdit::selectionChanged, this, remember);
    }
    foundation::LoadComboHistory(combo, tool_.RegistryKeyPath, tool_.HistoryName);
    // Without a history the list would be empty, so the tool's present template becomes its one
    // entry.
    if (combo->GetCount() == 0) combo->AddString(tool_.Template);
    // When there is a history its first entry is shown, and the page's first refresh then copies
    // that text into tool_.Template.
    combo->SetCurSel(0);
    // Until the user places the caret, tokens are added at the end of the text.
    selectionStart_ = int(QText(combo->GetWindowText()).size());
  }
  if (auto* spin = dynamic_cast<ui::SpinButton*>(GetDlgItem(kStartSpin)))
    spin->SetRange(0, kSpinUpper);
  CheckDlgButton(kUseTemplateCheck, tool_.UseTemplate ? 1 : 0);
  // Tells in which form the start field is written. ReadStart and ShowStart depend on it, so it
  // has to change together with the text.
  letters_ = tool_.CounterKind == 1;
  CheckRadioButton(kNumbersRadio, kLettersRadio, letters_ ? kLettersRadio : kNumbersRadio);
  (letters_ ? lettersValue_ : numbersValue_) = tool_.StartNumber;
  if (auto* edit = dynamic_cast<ui::Edit*>(GetDlgItem(kStartEdit)))
    edit->LimitText(letters_ ? kLetterChars : kNumberChars);
  ShowStart(tool_.StartNumber);
  // Sets the enabled state from the check box. The refresh it asks for is ignored while the other
  // tabs are not yet created.
  OnUseTemplate();
  return true;
}

// Writing the field sends the same change notification as typing; cleaning_ makes OnStartChanged
// ignore it. A caller that wants the preview updated calls Changed itself.
void CRenameTemplateTabDialog::ShowStart(long long value) {
  cleaning_ = true;
  SetDlgItemText(kStartEdit, letters_ ? FormatCounterLetters(1, value) : std::to_string(value));
  cleaning_ = false;
}

long long CRenameTemplateTabDialog::ReadStart() const {
  const std::string text = GetDlgItemText(kStartEdit);
  // A run of letters too long for a number keeps the value the letters showed before.
  if (letters_) return ParseCounterLetters(text).value_or(lettersValue_);
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') continue;
    // Capped after each digit, so the product cannot overflow however long the text is. Other
    // characters are skipped: "12a3" reads as 123, and an empty field as 0.
    value = std::min<long long>(value * 10 + (c - '0'), kSpinUpper);
  }
  return value;
}

void CRenameTemplateTabDialog::TakeValues() {
  tool_.UseTemplate = IsDlgButtonChecked(kUseTemplateCheck) != 0;
  tool_.CounterKind = letters_ ? 1 : 0;
  tool_.StartNumber = ReadStart();
  // Without a template the tool gets "*", while the box keeps its text, so ticking the check again
  // brings the user's template back.
  tool_.Template = tool_.UseTemplate ? GetDlgItemText(kTemplateCombo) : std::string("*");
}

// The reverse of TakeValues for the two values DeriveFromRow sets. The start number appears in the
// counter form chosen at the time.
void CRenameTemplateTabDialog::ShowValues() {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kTemplateCombo)))
    combo->SetWindowText(tool_.Template);
  ShowStart(tool_.StartNumber);
}

// Called when the user goes on to the run, so templates that were merely tried out in the preview
// do not fill the history.
void CRenameTemplateTabDialog::SaveHistory() {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kTemplateCombo)))
    foundation::SaveComboHistory(combo, true, CBatchRename::kHistoryEntries,
                                 CBatchRename::kHistoryBytes, tool_.RegistryKeyPath,
                                 tool_.HistoryName);
}

void CRenameTemplateTabDialog::OnUseTemplate() {
  const bool on = IsDlgButtonChecked(kUseTemplateCheck) != 0;
  // The check box itself is not in this list, or it could not be switched on again.
  for (UINT id : {kTemplateCombo, kStartEdit, kStartSpin, kNumbersRadio, kLettersRadio,
                  kMetadataButton, kClearButton})
    EnableDlgItem(id, on);
  Changed();
}

void CRenameTemplateTabDialog::OnCounterKind() {
  const bool letters = GetCheckedRadioButton(kNumbersRadio, kLettersRadio) == kLettersRadio;
  // Clicking the radio button that is already chosen must not reload the field.
  if (letters == letters_) return;
  // Each kind keeps the value it showed last.
  (letters_ ? lettersValue_ : numbersValue_) = ReadStart();
  // Flipped between the two steps: ReadStart above has to parse the text in its old form, and
  // ShowStart below has to write the new one. With 12 typed, going to letters and back shows 12
  // again.
  letters_ = letters;
  if (auto* edit = dynamic_cast<ui::Edit*>(GetDlgItem(kStartEdit)))
    edit->LimitText(letters_ ? kLetterChars : kNumberChars);
  ShowStart(letters_ ? lettersValue_ : numbersValue_);
  Changed();
}

void CRenameTemplateTabDialog::OnStartChanged() {
  if (cleaning_) return;
  auto* edit = dynamic_cast<ui::Edit*>(GetDlgItem(kStartEdit));
  if (!edit) return;
  // Letters are shown in upper case and digits alone in numbers; anything else goes.
  const std::string text = edit->GetWindowText();
  std::string clean;
  for (char c : text) {
    if (letters_ && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // In number form "1a2" becomes "12"; in letter form "a1b" becomes "AB".
    if (letters_ ? (c >= 'A' && c <= 'Z') : (c >= '0' && c <= '9')) clean += c;
  }
  if (clean != text) {
    int start = 0, end = 0;
    edit->GetSel(start, end);
    cleaning_ = true;
    edit->SetWindowText(clean);
    // Moves the caret back by the number of characters removed: "1x2" with the caret after the x
    // becomes "12" with the caret after the 1. The limits matter when more was removed than stood
    // before the caret. Changing to upper case keeps the length, so the caret stays.
    const int caret =
        std::min<int>(std::max(0, start - int(text.size() - clean.size())), int(clean.size()));
    edit->SetSel(caret, caret);
    cleaning_ = false;
  }
  Changed();
}

// Steps from what the field shows now, so a value typed a moment ago counts. A nonzero result
// tells the control not to apply the change itself.
void CRenameTemplateTabDialog::OnSpin(ui::NotifyHeader& header, LRESULT& result) {
  const auto& step = static_cast<ui::NMUPDOWN&>(header);
  const long long next = ReadStart() + step.iDelta;
  result = 1;  // the number is written here, in the form the counter kind shows
  // A step past either end is dropped and the field left alone: at 0, stepping down does nothing.
  if (next < 0 || next > kSpinUpper) return;
  ShowStart(next);
  Changed();
}

void CRenameTemplateTabDialog::OnInsertMetadata() {
  PickerDialogs* pickers = PickerDialogsSlot();
  DataManager* data = tool_.Data;
  const CMetadataManager* manager = MetadataManagerOf(data);
  auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kTemplateCombo));
  // Without a picker, a metadata manager or the box there is nothing to insert or nowhere to put
  // it, and the button does nothing.
  if (!pickers || !manager || !combo) return;
  std::vector<int> groups, tags;
  if (pickers->RunFieldPicker(data, this, 0, 0, groups, tags) != ui::IDOK || groups.empty()) return;
  const QString tokens = QText(CMetadataUtility::BuildTemplateTokens(*manager, groups, tags));
  QString text = QText(combo->GetWindowText());
  // The text may have become shorter since the selection was remembered: a start of 10 in a text
  // of 4 characters becomes 4, with length 0.
  const int start = std::clamp(selectionStart_, 0, int(text.size()));
  const int length = std::clamp(selectionLength_, 0, int(text.size()) - start);
  text.replace(start, length, tokens);
  // The tokens may push the text past the length allowed for typing, so it is cut to the same
  // limit here.
  combo->SetWindowText(text.left(kMaxTemplateChars).toStdString());
  // The next insertion goes right behind this one. After a cut this may lie past the end, which
  // the clamp at the next insertion takes care of.
  selectionStart_ = start + int(tokens.size());
  selectionLength_ = 0;
  Changed();
}

// Empties the drop-down list as well as the text. The remembered selection goes back to the start,
// as its old position has no meaning in an empty box.
void CRenameTemplateTabDialog::OnClear() {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kTemplateCombo))) {
    combo->ResetContent();
    combo->SetWindowText({});
  }
  selectionStart_ = selectionLength_ = 0;
  Changed();
}

// ---------------------------------------------------------------- search tab

CRenameSearchTabDialog::CRenameSearchTabDialog(CRenameMainDialog& main, CBatchRename& tool,
                                               QWidget* parent)
    : CRenameTabDialog(SearchTabTemplate(), main, tool, parent) {}

const ui::MessageMap& CRenameSearchTabDialog::GetMessageMap() const {
  using D = CRenameSearchTabDialog;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Command(kUseCheck, &D::OnUse)
                              .Command(kCaseCheck, &D::Changed)
                              .Notify(kSearchEdit, ui::EN_CHANGE, &D::Changed)
                              .Notify(kReplaceEdit, ui::EN_CHANGE, &D::Changed);
  return map;
}

bool CRenameSearchTabDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CheckDlgButton(kUseCheck, tool_.UseSearchAndReplace ? 1 : 0);
  SetDlgItemText(kSearchEdit, tool_.SearchFor);
  SetDlgItemText(kReplaceEdit, tool_.ReplaceWith);
  CheckDlgButton(kCaseCheck, tool_.CaseSensitive ? 1 : 0);
  // Enables the fields directly and not through OnUse, which would also move the focus into this
  // tab while the page is still being built.
  const bool on = tool_.UseSearchAndReplace;
  EnableDlgItem(kSearchEdit, on);
  EnableDlgItem(kReplaceEdit, on);
  return true;
}

// The texts are taken even with the check off, so they are kept for later; ExpansionFor passes the
// check along as a flag of its own.
void CRenameSearchTabDialog::TakeValues() {
  tool_.UseSearchAndReplace = IsDlgButtonChecked(kUseCheck) != 0;
  tool_.SearchFor = GetDlgItemText(kSearchEdit);
  tool_.ReplaceWith = GetDlgItemText(kReplaceEdit);
  tool_.CaseSensitive = IsDlgButtonChecked(kCaseCheck) != 0;
}

void CRenameSearchTabDialog::OnUse() {
  const bool on = IsDlgButtonChecked(kUseCheck) != 0;
  EnableDlgItem(kSearchEdit, on);
  EnableDlgItem(kReplaceEdit, on);
  // Comes after the enabling, since a disabled field cannot take the focus.
  if (on) GotoDlgCtrl(GetDlgItem(kSearchEdit));
  Changed();
}

// ---------------------------------------------------------------- advanced tab

CRenameAdvancedTabDialog::CRenameAdvancedTabDialog(CRenameMainDialog& main, CBatchRename& tool,
                                                   QWidget* parent)
    : CRenameTabDialog(AdvancedTabTemplate(), main, tool, parent) {}

// None of these four settings enters a previewed name, so their values wait for the next
// TakeValues, at the latest when the user goes on to the run.
bool CRenameAdvancedTabDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CheckDlgButton(kAutoCloseCheck, tool_.AutoClose ? 1 : 0);
  CheckDlgButton(kSaveCheck, tool_.SaveSettings ? 1 : 0);
  // The box asks for a warning while the setting suppresses it, so the two are opposites here and
  // again in TakeValues.
  CheckDlgButton(kWarnExtensionCheck, tool_.NoWarnExtensionChange ? 0 : 1);
  CheckDlgButton(kAutoResolveCheck, tool_.AutoResolveConflicts ? 1 : 0);
  return true;
}

void CRenameAdvancedTabDialog::TakeValues() {
  tool_.AutoClose = IsDlgButtonChecked(kAutoCloseCheck) != 0;
  tool_.SaveSettings = IsDlgButtonChecked(kSaveCheck) != 0;
  tool_.NoWarnExtensionChange = IsDlgButtonChecked(kWarnExtensionCheck) == 0;
  tool_.AutoResolveConflicts = IsDlgButtonChecked(kAutoResolveCheck) != 0;
}

// ---------------------------------------------------------------- main page

CRenameMainDialog::CRenameMainDialog(CBatchRename& tool) : CRenamePage(MainTemplate(), tool) {
  SetHeaderTitle(resources::LoadString(kStringMainTitle));
  SetHeaderSubTitle(resources::LoadString(kStringMainSubTitle));
  // The function runs when the page's controls are made, not now, so preview_ and model_ have no
  // widget behind them until then and their users check for null.
  SetControlClass(kPreview, [this](QWidget* parent, const ui::ControlTemplate&) {
    auto* view = new QTableView(parent);
    // The view is the model's parent, so Qt deletes the model together with it.
    model_ = new CRenamePreviewModel(tool_, view);
    view->setModel(model_);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets the new-name column fill the table at first; SizeNewNameColumn switches this off when
    // it sets a width of its own.
    view->horizontalHeader()->setStretchLastSection(true);
    view->setObjectName(QStringLiteral("RenamePreview"));
    QObject::connect(view, &QTableView::doubleClicked, view,
                     [this](const QModelIndex& index) { DeriveFromRow(index.row()); });
    preview_ = view;
    return view;
  });
}

CRenameMainDialog::~CRenameMainDialog() = default;

const ui::MessageMap& CRenameMainDialog::GetMessageMap() const {
  using D = CRenameMainDialog;
  static const auto map = ui::MessageMap::For<D>(PageMap())
                              .Notify(kTabs, ui::TCN_SELCHANGE, &D::OnTabChanged)
                              .Notify(kCaseList, ui::CBN_SELCHANGE, &D::OnCaseChanged)
                              .Message(ui::WM_HELP, &D::OnHelpInfo);
  return map;
}

LRESULT CRenameMainDialog::OnHelpInfo(WPARAM, LPARAM info) {
  // The page's own controls and those of its three tabs, which leave F1 to the page.
  static const std::vector<DWORD> table = ControlHelpTable({{kCaseList, 3001},
                                                            {kPreview, 3002},
                                                            {4428, 3101},
                                                            {4430, 3102},
                                                            {4431, 3102},
                                                            {4424, 3103},
                                                            {4432, 3104},
                                                            {4427, 3105},
                                                            {4258, 3106},
                                                            {4253, 3201},
                                                            {4256, 3202},
                                                            {4257, 3203},
                                                            {4324, 3204},
                                                            {4201, 3301},
                                                            {4078, 3302},
                                                            {4350, 3303},
                                                            {4351, 3304}});
  return ShowControlHelpTopic(this, tool_.HelpFile, table, info);
}

bool CRenameMainDialog::OnInitDialog() {
  CRenamePage::OnInitDialog();
  auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabs));
  if (auto* list = dynamic_cast<ui::ComboBox*>(GetDlgItem(kCaseList))) {
    for (const char* name : kCaseNames) list->AddString(name);
    // Works as an index because the list follows the order of the case options and ReadSettings
    // keeps NameCase in range.
    list->SetCurSel(tool_.NameCase);
  }
  if (tabs) {
    QWidget* area = tabs->DisplayArea();
    templateTab_ = new CRenameTemplateTabDialog(*this, tool_, area);
    searchTab_ = new CRenameSearchTabDialog(*this, tool_, area);
    advancedTab_ = new CRenameAdvancedTabDialog(*this, tool_, area);
    tabs->InsertItem(0, resources::LoadString(kStringTemplateTab));
    tabs->InsertItem(1, resources::LoadString(kStringSearchTab));
    tabs->InsertItem(2, resources::LoadString(kStringAdvancedTab));
    // Create runs each tab's OnInitDialog, and the template tab's asks for a refresh there.
    // RefreshPreview has to refuse it until the last tab is created; otherwise TakeValues would
    // read tabs without controls and write over the loaded settings.
    for (ui::Dialog* tab :
         {static_cast<ui::Dialog*>(templateTab_), static_cast<ui::Dialog*>(searchTab_),
          static_cast<ui::Dialog*>(advancedTab_)}) {
      tab->Create(area);
      tabs->AddToDisplayArea(tab);
      tab->hide();
    }
    tabs->SetCurSel(0);
    templateTab_->show();
  }
  if (preview_) {
    // The current names: fitted to the header when that is as wide, to the names when they
    // are short; long names leave the column as it is.
    const QFontMetrics metrics(preview_->font());
    // `longest` counts characters and decides which case applies; `widest` is in pixels and gives
    // the width.
    std::size_t longest = 0;
    int widest = 0;
    for (int row = 0; row < model_->rowCount(); ++row) {
      const QString name = model_->data(model_->index(row, 0), Qt::DisplayRole).toString();
      longest = std::max(longest, std::size_t(name.size()));
      widest = std::max(widest, metrics.horizontalAdvance(name));
    }
    const QString header = QText(resources::LoadString(kStringCurrentNameColumn));
    const int headerWidth = metrics.horizontalAdvance(header) + kColumnMargin;
    // For example, with a header of 90 pixels including the margin and names of at most 20
    // characters and 140 pixels, the column gets max(90, 165) = 165. A name of 40 characters
    // leaves the default width.
    if (std::size_t(header.size()) >= longest)
      preview_->setColumnWidth(0, headerWidth);
    else if (longest < std::size_t(kFitNameChars))
      preview_->setColumnWidth(0, std::max(headerWidth, widest + kColumnMargin));
  }
  RefreshPreview();
  return true;
}

// Runs again when a refused run returns here, so it sets up the buttons that the progress page has
// changed.
bool CRenameMainDialog::OnSetActive() {
  CRenamePage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet()) {
    sheet->SetWizardButtons(ui::PSWIZB_NEXT);
    sheet->ShowButton(ui::ID_WIZBACK, false);
    sheet->SetButtonText(ui::ID_WIZNEXT, resources::LoadString(kStringStartRenaming));
  }
  if (templateTab_ && templateTab_->isVisible())
    if (QWidget* box = templateTab_->GetDlgItem(CRenameTemplateTabDialog::kTemplateCombo))
      QMetaObject::invokeMethod(
          box, [box] { box->setFocus(); }, Qt::QueuedConnection);
  return true;
}

void CRenameMainDialog::TakeValues() {
  if (templateTab_) templateTab_->TakeValues();
  if (searchTab_) searchTab_->TakeValues();
  if (advancedTab_) advancedTab_->TakeValues();
  // GetCurSel is negative when nothing is selected; that counts as the first entry.
  if (auto* list = dynamic_cast<ui::ComboBox*>(GetDlgItem(kCaseList)))
    tool_.NameCase = std::max(0, list->GetCurSel());
}

void CRenameMainDialog::RefreshPreview() {
  // The tabs are made one after another; the first refresh waits for all three.
  if (!templateTab_ || !searchTab_ || !advancedTab_ || !advancedTab_->IsCreated()) return;
  // Has to come first: the model works from the tool's members and does not look at the controls.
  TakeValues();
  if (!model_) return;
  model_->Refresh();
  SizeNewNameColumn();
}

// Measures the rows in view and not the whole list, since each new name is expanded when it is
// asked for; the cost of a keystroke does not grow with the selection.
void CRenameMainDialog::SizeNewNameColumn() {
  if (!preview_ || !model_) return;
  const QFontMetrics metrics(preview_->font());
  int widest = metrics.horizontalAdvance(QText(resources::LoadString(kStringNewNameColumn)));
  const int rows = model_->rowCount();
  int first = preview_->rowAt(0);
  // rowAt gives -1 where no row lies, as in an empty table.
  if (first < 0) first = 0;
  int last = preview_->rowAt(preview_->viewport()->height() - 1);
  // The row after the last one fully shown, and never a row past the end.
  last = last < 0 ? std::min(rows - 1, first + 32) : std::min(rows - 1, last + 1);
  // With 500 rows, the view starting at 40 and ending in 55, rows 40 to 56 are measured. When 5
  // rows do not fill the view, it is 0 to 4, and an empty table gives last = -1 and no pass.
  for (int row = first; row <= last; ++row)
    widest = std::max(widest, metrics.horizontalAdvance(
                                  model_->data(model_->index(row, 1), Qt::DisplayRole).toString()));
  // A stretched last column ignores the width set for it, so stretching has to go first.
  preview_->horizontalHeader()->setStretchLastSection(false);
  preview_->setColumnWidth(1, widest + kColumnMargin);
}

void CRenameMainDialog::OnTabChanged() {
  auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabs));
  if (!tabs) return;
  const int chosen = tabs->GetCurSel();
  int index = 0;
  // The order here must match the order in which OnInitDialog inserted the tabs, because the
  // running index is compared with the chosen tab.
  for (ui::Dialog* tab :
       {static_cast<ui::Dialog*>(templateTab_), static_cast<ui::Dialog*>(searchTab_),
        static_cast<ui::Dialog*>(advancedTab_)})
    if (tab) tab->setVisible(index++ == chosen);
}

void CRenameMainDialog::OnCaseChanged() {
  RefreshPreview();
}

// A double-click takes the clicked item's name as the model for the template and the start number,
// as RunWizard does with the first item.
void CRenameMainDialog::DeriveFromRow(int row) {
  const DirEntryRefCountPtr item = tool_.GetItem(row);
  if (!item || !templateTab_) return;
  const DerivedTemplate derived = DeriveTemplate(GetFileNamePart(item->GetPath()));
  tool_.Template = derived.templateText;
  tool_.StartNumber = derived.startNumber;
  // Has to come before the refresh, which reads the controls back into the tool: the old text
  // would otherwise replace the derived template at once.
  templateTab_->ShowValues();
  RefreshPreview();
}

// Returning -1 keeps the wizard on this page, 0 lets it go on to the progress page.
LRESULT CRenameMainDialog::OnWizardNext() {
  TakeValues();
  if (!tool_.UseTemplate) tool_.Template = "*";
  if (tool_.Template.empty()) {
    ui::MessageBox(this, kStringEmptyTemplate, kCaption, ui::MB_ICONWARNING);
    return -1;
  }
  // Saved when the template is in use, so the "*" of a run without one does not enter the history.
  if (templateTab_ && tool_.UseTemplate) templateTab_->SaveHistory();
  return 0;
}

// ---------------------------------------------------------------- progress page

CRenameProgressDialog::CRenameProgressDialog(CBatchRename& tool)
    : CRenamePage(ProgressTemplate(), tool) {
  SetHeaderTitle(resources::LoadString(kStringProgressTitle));
  SetHeaderSubTitle(resources::LoadString(kStringProgressSubTitle));
}

const ui::MessageMap& CRenameProgressDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CRenameProgressDialog>(PageMap()).Message(
      WM_START_RUN, &CRenameProgressDialog::OnStartRun);
  return map;
}

bool CRenameProgressDialog::OnSetActive() {
  CRenamePage::OnSetActive();
  if (auto* bar = dynamic_cast<ui::ProgressCtrl*>(GetDlgItem(kBar))) {
    // Each item is renamed twice and each rename is announced by one step: 10 items make 20 steps.
    bar->SetRange32(0, 2 * tool_.GetItemCount());
    bar->SetStep(1);
    bar->SetPos(0);
  }
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_DISABLEDFINISH);
  SetDlgItemText(kCountLabel, FormatCount(kStringRenamingCount, tool_.GetItemCount()));
  // The work starts once the page shows.
  PostMessage(WM_START_RUN, 0, 0);
  return true;
}

// Called by RenameFiles before each rename. Pumping messages lets the bar repaint and a click on
// Cancel reach OnQueryCancel; the flag is cleared as it is reported, so one click stops one run.
bool CRenameProgressDialog::Step() {
  if (auto* bar = dynamic_cast<ui::ProgressCtrl*>(GetDlgItem(kBar))) bar->StepIt();
  ui::PumpWaitingMessages();
  if (!cancelled_) return true;
  cancelled_ = false;
  return false;
}

LRESULT CRenameProgressDialog::OnStartRun(WPARAM, LPARAM) {
  ui::PropertySheet* sheet = GetSheet();
  // Step pumps messages during the run, so a second start message could arrive in the middle of
  // it; running_ turns it away.
  if (running_ || !sheet) return 0;
  // Read-only items are asked about before anything is touched.
  for (int i = 0; i < tool_.GetItemCount(); ++i) {
    const DirEntryRefCountPtr item = tool_.GetItem(i);
    if (!item || !item->IsReadOnly()) continue;
    if (ui::MessageBox(this, kStringReadOnlyQuestion, kStringReadOnlyCaption,
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) {
      // Declining closes the wizard with nothing renamed.
      sheet->EndDialog(int(ui::ID_WIZFINISH));
      return 0;
    }
    // One Yes covers the remaining read-only items too.
    break;
  }
  tool_.CollectResultLines();
  // Cleared after collecting, so that lines pending from before do not appear among the results of
  // this run.
  tool_.ResultLines.clear();
  running_ = true;
  cancelled_ = false;
  const int code = tool_.RenameFiles(this, [this] { return Step(); });
  running_ = false;
  lastResult_ = code;
  // Collected before the switch, because the cases below put a heading above these lines or test
  // whether there are any.
  tool_.CollectResultLines();
  const auto toFinishPage = [&] { sheet->SetActivePage(sheet->GetPageIndex(this) + 1); };
  switch (code) {
    case CBatchRename::kRenameDone:
      if (tool_.AutoClose) {
        sheet->EndDialog(int(ui::ID_WIZFINISH));
        return 0;
      }
      // A successful run stays on this page and waits for Finish. Cancel is disabled because the
      // renames are complete and it could no longer take them back.
      sheet->SetFinishText(resources::LoadString(kStringFinish));
      sheet->SetWizardButtons(ui::PSWIZB_FINISH);
      sheet->EnableButton(ui::IDCANCEL, false);
      return 0;
    case CBatchRename::kRenameCancelled:
      // Put at the front, so the reason stands above the lines about single items.
      tool_.ResultLines.insert(tool_.ResultLines.begin(), resources::LoadString(kStringCancelled));
      toFinishPage();
      return 0;
    case CBatchRename::kRenameFailed:
      tool_.ResultLines.insert(tool_.ResultLines.begin(),
                               resources::LoadString(kStringInternalError));
      toFinishPage();
      return 0;
    // A refused clash comes in two kinds: inside the selection it leaves no line and leads back to
    // the settings, while a name already taken on disk leaves a line and leads to the finish page.
    // An item that could not be restored also leaves one.
    default:
      // A refused run goes back to the settings, unless something is left to tell.
      if (!tool_.ResultLines.empty())
        toFinishPage();
      else
        sheet->SetActivePage(0);
      return 0;
  }
}

bool CRenameProgressDialog::OnQueryCancel() {
  // During the run Cancel stops it at the next file; the run puts every name back and the
  // finish page tells so.
  if (running_) {
    cancelled_ = true;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- finish page

CRenameFinishDialog::CRenameFinishDialog(CBatchRename& tool) : CRenamePage(FinishTemplate(), tool) {
  SetHeaderTitle(resources::LoadString(kStringFinishTitle));
  SetHeaderSubTitle(resources::LoadString(kStringFinishSubTitle));
  SetHideHeader(true);
}

// Fills in the text on activation because the page object is made before the run, when there are
// no results yet.
bool CRenameFinishDialog::OnSetActive() {
  CRenamePage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet()) {
    sheet->SetWizardButtons(ui::PSWIZB_FINISH);
    sheet->SetFinishText(resources::LoadString(kStringFinish));
    sheet->EnableButton(ui::IDCANCEL, false);
  }
  std::string text;
  for (const std::string& line : tool_.ResultLines) text += line + "\r\n";
  SetDlgItemText(kLinesEdit, text);
  return true;
}

// ---------------------------------------------------------------- the tool's wizard

bool CBatchRename::RunWizard(const std::string& keyPath, const std::string& /*defaultFolder*/,
                             const CDirRefTable* items, QWidget* owner) {
  // Names on a disc cannot change.
  CDirRefTable kept;
  // Counted so that the user can be told: with 2 of 5 items on a disc a notice appears and 3 go
  // on, with all 5 the wizard does not open.
  std::size_t dropped = 0;
  if (items)
    for (const DirEntryRefCountPtr& item : *items) {
      if (!item) continue;
      std::string local;
      // An item for which no local path can be had is kept, since nothing shows that it lies on a
      // disc.
      if (item->GetLocalPath(local, false, nullptr, 0) && IsOnCDROM(local)) {
        ++dropped;
        continue;
      }
      kept.push_back(item);
    }
  if (dropped > 0) {
    if (kept.empty()) {
      ui::MessageBox(owner, kStringAllOnDisc, kCaption, ui::MB_ICONINFORMATION);
      return false;
    }
    ui::MessageBox(owner, kStringSomeOnDisc, kCaption, ui::MB_ICONINFORMATION);
  }
  if (kept.empty()) return false;
  // Sets the item list as well as the settings, so it has to come before the pages are shown: they
  // read both when their controls are filled.
  ReadSettings(keyPath, &kept);
  // A run a kill cut short in these folders is put right first.
  if (const std::string told = FinishCutRuns(kept); !told.empty())
    ui::MessageBox(owner, told, {}, ui::MB_ICONINFORMATION);
  // Done after the recovery above, which may have given the first item another name. The derived
  // template replaces the one just loaded from the registry.
  const DerivedTemplate derived = DeriveTemplate(GetFileNamePart(kept.front()->GetPath()));
  Template = derived.templateText;
  StartNumber = derived.startNumber;

  CWizardSheet sheet(kCaption, owner);
  CRenameMainDialog main(*this);
  CRenameProgressDialog progress(*this);
  CRenameFinishDialog finish(*this);
  const bool finished = ShowWizard(sheet, g_running, {&main, &progress, &finish});
  // The items were set from the local table `kept`, so they are let go before it is destroyed.
  SetItems(nullptr);
  // The pages change the members as the user works, but nothing is stored unless the wizard ends
  // with Finish and the save check is on.
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
