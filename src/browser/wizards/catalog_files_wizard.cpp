/*
 * Runs a four-page wizard that collects folders, reading options and record texts for cataloguing.
 * CScanWizard owns one ScanWizardData, and the pages and tabs hold it by reference, so an answer
 * given on one page is there for the next. Page 1 either sets up the pictures folder and jumps to
 * the progress page, or leads on through the folder set and the database information. Most answers
 * are stored when Next is pressed, but edits in the folders tab change the set at once.
 * RunCatalogFilesWizard shows the sheet, saves settings and settles who deletes it.
 */
#include "browser/wizards/catalog_files_wizard.h"

#include <QFont>
#include <QPixmap>
#include <algorithm>

#include "app/settings/options.h"
#include "browser/wizards/scan_folders_ctrl.h"
#include "filelist/drop_list_ctrl.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser.h"
#include "frames/help_file.h"
#include "model/dir_entry.h"
#include "resources/bitmaps.h"
#include "resources/strings.h"
#include "ui/controls/date_time.h"
#include "ui/controls/edit.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/data_exchange.h"
#include "ui/frame/frame_wnd.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/views/list_ctrl.h"

namespace {

constexpr UINT kPage2TitleId = 1311, kPage2SubTitleId = 1312;
constexpr UINT kAdvTitleId = 1313, kAdvSubTitleId = 1314;
constexpr UINT kFoldersTabText = 1350, kOptionsTabText = 1349;
constexpr UINT kFolderColumn = 980, kLocationColumn = 981, kSubfoldersColumn = 982;
constexpr int kFolderColumnWidth = 100, kSubfoldersColumnWidth = 70, kLocationReserve = 260;
constexpr UINT kButtonTimerMs = 100;
// The third state of the subfolders box. OnProperties passes it in for a mixed selection, and
// getting it back means that each entry keeps its own setting.
constexpr int kIndeterminate = 2;

QPixmap Bitmap(UINT id) {
  QPixmap pixmap;
  const std::string png = resources::LoadBitmapPng(id);
  // The bytes are decoded while `png` still holds them. Data that cannot be decoded leaves the
  // pixmap null.
  pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  return pixmap;
}

ui::DialogTemplate Page1Template() {
  using namespace ui::tpl;
  return Template(CScanPage1::kTemplateId)
      .Row(Label("歡迎使用編目檔案精靈", CScanPage1::kTitleId))
      .Row(Label("此精靈會將您選擇的資料夾中的檔案編目至資料庫。"))
      .Row(Radio(CScanPage1::kMyPicturesId, "編目「我的圖片」及其子資料夾(&M)").Group())
      .Row(Radio(CScanPage1::kFolderSetId, "編目選擇的資料夾(&S)"))
      .Row(Stretch());
}

ui::DialogTemplate Page2Template() {
  using namespace ui::tpl;
  return Template(CScanPage2::kTemplateId).Row(Tab(CScanPage2::kTabId).Stretch());
}

ui::DialogTemplate FoldersTabTemplate() {
  using namespace ui::tpl;
  // Both tab templates are child dialogs without OK or Cancel, because CScanPage2 places them
  // inside the tab control and they close with the page.
  return Template(CScanWiz2Tab1Dlg::kTemplateId)
      .Child()
      .Row(ListView(CScanWiz2Tab1Dlg::kListId, ui::LVS_REPORT).Lines(8).Stretch())
      .Row(Stretch(), Push(CScanWiz2Tab1Dlg::kAddId, "新增(&A)..."),
           Push(CScanWiz2Tab1Dlg::kRemoveId, "移除(&R)"),
           Push(CScanWiz2Tab1Dlg::kPropertiesId, "內容(&P)..."));
}

ui::DialogTemplate OptionsTabTemplate() {
  using namespace ui::tpl;
  return Template(CScanWiz2Tab2Dlg::kTemplateId)
      .Child()
      .Row(Check(CScanWiz2Tab2Dlg::kImportExifId, "匯入 EXIF 中繼資料(&E)"))
      .Row(Check(CScanWiz2Tab2Dlg::kBuildThumbnailsId, "建立縮圖(&T)"))
      .Row(Check(CScanWiz2Tab2Dlg::kIncludeArchivesId, "包含壓縮檔的內容(&Z)"))
      .Row(Check(CScanWiz2Tab2Dlg::kImagesOnlyId, "僅編目影像(&I)"))
      .Row(Stretch());
}

ui::DialogTemplate AdvancedTemplate() {
  using namespace ui::tpl;
  return Template(CScanAdv::kTemplateId)
      .Row(Check(CScanAdv::kCaptionCheckId, "標題(&C):"), Edit(CScanAdv::kCaptionId).Chars(40))
      .Row(Check(CScanAdv::kAuthorCheckId, "作者(&A):"), Edit(CScanAdv::kAuthorId).Chars(40))
      .Row(Check(CScanAdv::kNotesCheckId, "註解(&N):"),
           Edit(CScanAdv::kNotesId, ui::ES_MULTILINE).Chars(40).Lines(3))
      .Row(Check(CScanAdv::kSetDateId, "設定資料庫日期(&D):"))
      .Row(Radio(CScanAdv::kExifDateId, "EXIF 日期(&X)").Group())
      .Row(Radio(CScanAdv::kModifiedDateId, "檔案修改日期(&M)"))
      .Row(Radio(CScanAdv::kSpecifiedDateId, "指定日期(&S):"),
           DateTime(CScanAdv::kDatePickerId).Chars(24))
      .Row(Stretch());
}

ui::DialogTemplate PropertiesTemplate() {
  using namespace ui::tpl;
  return Template(CScasnFolderPropDlg::kTemplateId, "資料夾內容")
      .Row(Check3(CScasnFolderPropDlg::kSubfoldersId, "包含子資料夾(&I)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

// ---- the pages' common part ---------------------------------------------------------

CScanWizardPage::CScanWizardPage(ui::DialogTemplate t, ScanWizardData& data)
    : ui::PropertyPage(std::move(t)), data_(data) {}

// Built once, on the first call, on top of the dialog's base map. Pages with handlers of their own
// chain to this map, not to the base map, or they would lose the Help command.
const ui::MessageMap& CScanWizardPage::PageMap() {
  static const auto map = ui::MessageMap::For<CScanWizardPage>(ui::Dialog::BaseMap())
                              .Command(ui::ID_HELP, &CScanWizardPage::OnHelp);
  return map;
}

void CScanWizardPage::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, CScanWizard::kHelpTopic);
}

void CScanWizardPage::SetButtons(DWORD flags) {
  // Does nothing while the page belongs to no sheet.
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(flags);
}

// ---- page 1 --------------------------------------------------------------------------

CScanPage1::CScanPage1(ScanWizardData& data) : CScanWizardPage(Page1Template(), data) {
  SetHideHeader(true);
}

bool CScanPage1::OnInitDialog() {
  CScanWizardPage::OnInitDialog();
  if (QWidget* title = GetDlgItem(kTitleId)) {
    QFont font = title->font();
    font.setFamily("Verdana");
    font.setPointSize(11);
    font.setBold(true);
    title->setFont(font);
  }
  CheckRadioButton(kMyPicturesId, kFolderSetId,
                   data_.scanMyPictures ? kMyPicturesId : kFolderSetId);
  return true;
}

bool CScanPage1::OnSetActive() {
  // Next only, since no page comes before this one.
  SetButtons(ui::PSWIZB_NEXT);
  return CScanWizardPage::OnSetActive();
}

LRESULT CScanPage1::OnWizardNext() {
  if (IsDlgButtonChecked(kMyPicturesId)) {
    data_.SetMyPicturesOnly();
    data_.scanMyPictures = 1;
    // The answer picks the page: a template id jumps there, here past the folder set and database
    // information; 0 goes to the following page and -1 stays.
    return LRESULT(CScanPage3::kTemplateId);
  }
  // Has to be cleared explicitly, because the user may have gone on with the pictures folder
  // before and come back to choose the other button.
  data_.scanMyPictures = 0;
  return 0;
}

// ---- page 2: the folders tab ------------------------------------------------------------

CScanWiz2Tab1Dlg::CScanWiz2Tab1Dlg(ScanWizardData& data, QWidget* parent)
    : ui::Dialog(FoldersTabTemplate(), parent), data_(data) {
  // The template describes an ordinary list view; this factory puts a CDropListCtrl in its place,
  // which GetList relies on in its cast. The factory ignores the template's style, so it sets the
  // report view itself.
  SetControlClass(kListId, [](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    auto* list = new CDropListCtrl(p);
    list->SetView(ui::LVS_REPORT);
    return list;
  });
}

const ui::MessageMap& CScanWiz2Tab1Dlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CScanWiz2Tab1Dlg>(ui::Dialog::BaseMap())
          .Notify(kAddId, ui::BN_CLICKED, &CScanWiz2Tab1Dlg::OnAdd)
          .Notify(kRemoveId, ui::BN_CLICKED, &CScanWiz2Tab1Dlg::OnRemove)
          .Notify(kPropertiesId, ui::BN_CLICKED, &CScanWiz2Tab1Dlg::OnProperties)
          .Timer(&CScanWiz2Tab1Dlg::OnTimer);
  return map;
}

CDropListCtrl* CScanWiz2Tab1Dlg::GetList() const {
  // Null when the control does not exist or is of another class; EntryOfRow and UpdateButtons
  // allow for that.
  return dynamic_cast<CDropListCtrl*>(GetDlgItem(kListId));
}

bool CScanWiz2Tab1Dlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CDropListCtrl* list = GetList();
  list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, resources::LoadString(kFolderColumn), ui::LVCFMT_LEFT, kFolderColumnWidth);
  // The location column takes what the viewport leaves after the reserve, but no less than 100: a
  // width of 500 gives 240, while 300 would give 40 and is raised to 100.
  list->InsertColumn(1, resources::LoadString(kLocationColumn), ui::LVCFMT_LEFT,
                     std::max(kFolderColumnWidth, list->viewport()->width() - kLocationReserve));
  list->InsertColumn(2, resources::LoadString(kSubfoldersColumn), ui::LVCFMT_LEFT,
                     kSubfoldersColumnWidth);
  // Only an empty set gets the pictures folder, with subfolders on and rescan off. This comes
  // before the listing loop so that the default gets its row there too.
  if (data_.folders.empty()) {
    foundation::LPITEMIDLIST pictures = nullptr;
    if (foundation::GetMyPicturesPidl(&pictures)) {
      data_.AddFolder(pictures, 0, 1);
      // This function has to free the item list it was given, and does so only after AddFolder has
      // used it.
      foundation::ShellFree(pictures);
    }
  }
  for (const auto& folder : data_.folders) ListEntry(*folder);
  UpdateButtons();
  // The buttons follow the selection by polling, so they can lag behind it by about a tenth of a
  // second.
  SetTimer(kButtonTimer, kButtonTimerMs);
  return true;
}

void CScanWiz2Tab1Dlg::ListEntry(ScanFolder& folder) {
  CDropListCtrl* list = GetList();
  const std::string path = folder.GetPath();
  const auto name =
      foundation::GetShellDisplayName(nullptr, folder.GetIDList(), foundation::SHGDN_NORMAL);
  // Name and path stand in for each other: without a shell name the path fills the first column,
  // and an item without a path shows its name as the location.
  const std::string shown = name && !name->empty() ? *name : path;
  const int row = list->InsertItem(list->GetItemCount(), shown);
  list->SetItemText(row, 1, path.empty() ? shown : path);
  list->SetItemText(row, 2,
                    resources::LoadString(folder.includeSubfolders ? CDropListCtrl::kYesString
                                                                   : CDropListCtrl::kNoString));
  // The row stores the address as IYesNoRow*, which may differ from the ScanFolder address when
  // there are several bases. Whoever reads the item data has to cast back through the same type,
  // as EntryOfRow does. The row does not own the entry, so the entry must outlive it.
  list->SetItemData(row, reinterpret_cast<std::uintptr_t>(static_cast<IYesNoRow*>(&folder)));
}

ScanFolder* CScanWiz2Tab1Dlg::EntryOfRow(int row) const {
  const CDropListCtrl* list = GetList();
  // A row outside the list answers null, so callers have to test the result.
  if (!list || row < 0 || row >= list->GetItemCount()) return nullptr;
  auto* yesNo = reinterpret_cast<IYesNoRow*>(list->GetItemData(row));
  return static_cast<ScanFolder*>(yesNo);
}

bool CScanWiz2Tab1Dlg::AddFolderEntry(foundation::LPCITEMIDLIST list, int rescan,
                                      int includeSubfolders) {
  bool added = false;
  ScanFolder* folder = data_.AddFolder(list, rescan, includeSubfolders, &added);
  // An entry that comes back without `added` was in the set before and has its row; listing it
  // again would give one entry two rows.
  if (!folder || !added) return false;
  ListEntry(*folder);
  return true;
}

void CScanWiz2Tab1Dlg::OnAdd() {
  // The tab is passed twice: as the list that receives the folders and as the parent window.
  CScanWizardAddFoldersDialog dialog(data_, *this, this);
  dialog.DoModal();
}

void CScanWiz2Tab1Dlg::OnRemove() {
  CDropListCtrl* list = GetList();
  // Each row names its own entry, so the rows and the set cannot fall out of step.
  std::vector<int> rows = list->GetSelectedItems();
  // Rows are deleted from the highest down, because a deletion moves the rows below it up: with 1
  // and 3 selected, deleting 1 first would turn 3 into 2 and the wrong row would go next.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    // The entry is fetched first because its address goes with the row, and it is removed from the
    // set last so that no row is left pointing at it.
    ScanFolder* folder = EntryOfRow(row);
    list->DeleteItem(row);
    data_.RemoveFolder(folder);
  }
  UpdateButtons();
}

void CScanWiz2Tab1Dlg::OnProperties() {
  const std::vector<int> rows = GetList()->GetSelectedItems();
  if (rows.empty()) return;
  int with = 0;
  for (int row : rows)
    if (const ScanFolder* folder = EntryOfRow(row)) with += folder->includeSubfolders ? 1 : 0;
  // With three rows selected, three entries with subfolders give 1, none gives 0, and one or two
  // give the indeterminate state.
  int state = with == int(rows.size()) ? 1 : with == 0 ? 0 : kIndeterminate;
  CScasnFolderPropDlg dialog(state, this);
  // Cancel leaves the entries untouched; the dialog writes to `state` only on OK.
  if (dialog.DoModal() != ui::IDOK) return;
  for (int row : rows) {
    ScanFolder* folder = EntryOfRow(row);
    if (!folder) continue;
    // Cleared for the selected entries on OK even when the box stays indeterminate and their
    // subfolder settings are kept.
    folder->rescan = 0;
    if (state != kIndeterminate) folder->includeSubfolders = state;
  }
  RefreshSubfolderTexts();
}

void CScanWiz2Tab1Dlg::RefreshSubfolderTexts() {
  CDropListCtrl* list = GetList();
  for (int row = 0; row < list->GetItemCount(); ++row)
    if (const ScanFolder* folder = EntryOfRow(row))
      list->SetItemText(
          row, 2,
          resources::LoadString(folder->includeSubfolders ? CDropListCtrl::kYesString
                                                          : CDropListCtrl::kNoString));
}

void CScanWiz2Tab1Dlg::UpdateButtons() {
  const bool any = GetList() && GetList()->GetSelectedCount() > 0;
  // Remove and Properties both act on the selected rows, so neither is offered without a
  // selection.
  EnableDlgItem(kRemoveId, any);
  EnableDlgItem(kPropertiesId, any);
}

void CScanWiz2Tab1Dlg::OnTimer(UINT id) {
  if (id == kButtonTimer) UpdateButtons();
}

// ---- page 2: the options tab --------------------------------------------------------------

CScanWiz2Tab2Dlg::CScanWiz2Tab2Dlg(ScanWizardData& data, QWidget* parent)
    : ui::Dialog(OptionsTabTemplate(), parent), data_(data) {}

void CScanWiz2Tab2Dlg::DoDataExchange(ui::DataExchange& dx) {
  // One set of calls serves both directions: UpdateData(true), which CScanPage2 calls on Next,
  // moves the boxes into the data, and the opposite direction fills the boxes from it.
  dx.Check(kImportExifId, data_.importExif);
  dx.Check(kBuildThumbnailsId, data_.buildThumbnails);
  dx.Check(kIncludeArchivesId, data_.includeArchives);
  dx.Check(kImagesOnlyId, data_.imagesOnly);
}

// ---- page 2 ----------------------------------------------------------------------------

CScanPage2::CScanPage2(ScanWizardData& data) : CScanWizardPage(Page2Template(), data) {
  SetHeaderTitle(resources::LoadString(kPage2TitleId));
  SetHeaderSubTitle(resources::LoadString(kPage2SubTitleId));
}

CScanPage2::~CScanPage2() = default;

const ui::MessageMap& CScanPage2::GetMessageMap() const {
  // Chained to PageMap, which keeps the shared Help command working here.
  static const auto map = ui::MessageMap::For<CScanPage2>(CScanWizardPage::PageMap())
                              .Notify(kTabId, ui::TCN_SELCHANGE, &CScanPage2::OnTabChanged);
  return map;
}

bool CScanPage2::OnInitDialog() {
  CScanWizardPage::OnInitDialog();
  auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabId));
  tabs->InsertItem(0, resources::LoadString(kFoldersTabText));
  tabs->InsertItem(1, resources::LoadString(kOptionsTabText));
  folders_ = new CScanWiz2Tab1Dlg(data_, tabs->DisplayArea());
  options_ = new CScanWiz2Tab2Dlg(data_, tabs->DisplayArea());
  folders_->Create(tabs->DisplayArea());
  options_->Create(tabs->DisplayArea());
  tabs->AddToDisplayArea(folders_);
  tabs->AddToDisplayArea(options_);
  tabs->SetCurSel(0);
  // Called directly so that only the folders tab shows at the start, without depending on
  // SetCurSel to raise a selection notice.
  ShowTab(0);
  return true;
}

void CScanPage2::ShowTab(int index) {
  // Both pointers are null until OnInitDialog has created the tabs, and a selection notice could
  // come before that.
  if (!folders_ || !options_) return;
  folders_->setVisible(index == 0);
  options_->setVisible(index == 1);
}

void CScanPage2::OnTabChanged(ui::NotifyHeader& /*header*/, LRESULT& result) {
  if (auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabId))) ShowTab(tabs->GetCurSel());
  result = 0;
}

bool CScanPage2::OnSetActive() {
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CScanWizardPage::OnSetActive();
}

LRESULT CScanPage2::OnWizardNext() {
  // The options tab is not a wizard page and gets no Next of its own, so this page collects its
  // boxes. The folders tab needs no such step.
  if (options_) options_->UpdateData(true);
  if (data_.folders.empty()) {
    ui::MessageBox(this, resources::LoadString(kEmptySetId), {}, ui::MB_ICONWARNING);
    // Keeps the wizard on this page until the set holds a folder. The options read above stay
    // stored.
    return -1;
  }
  return 0;
}

// ---- database information ----------------------------------------------------------------

CScanAdv::CScanAdv(ScanWizardData& data) : CScanWizardPage(AdvancedTemplate(), data) {
  SetHeaderTitle(resources::LoadString(kAdvTitleId));
  SetHeaderSubTitle(resources::LoadString(kAdvSubTitleId));
}

const ui::MessageMap& CScanAdv::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CScanAdv>(CScanWizardPage::PageMap())
          .Notify(kCaptionCheckId, ui::BN_CLICKED, &CScanAdv::UpdateEnabling)
          .Notify(kAuthorCheckId, ui::BN_CLICKED, &CScanAdv::UpdateEnabling)
          .Notify(kNotesCheckId, ui::BN_CLICKED, &CScanAdv::UpdateEnabling)
          .Notify(kSetDateId, ui::BN_CLICKED, &CScanAdv::UpdateEnabling)
          .NotifyRange(kExifDateId, kSpecifiedDateId, ui::BN_CLICKED, &CScanAdv::OnDateRadio);
  return map;
}

bool CScanAdv::OnInitDialog() {
  CScanWizardPage::OnInitDialog();
  CheckDlgButton(kSetDateId, data_.dateMode != 0 ? 1 : 0);
  // Modes 1 to 3 map onto the consecutive radio ids: 1 gives 3855, 2 gives 3856 and 3 gives 3857.
  // Mode 0 leaves the date box unchecked but still preselects the first button, so ticking the box
  // finds a choice already made.
  const UINT radio = data_.dateMode >= 1 && data_.dateMode <= 3
                         ? kExifDateId + UINT(data_.dateMode - 1)
                         : kExifDateId;
  CheckRadioButton(kExifDateId, kSpecifiedDateId, radio);
  if (auto* picker = dynamic_cast<ui::DateTimeCtrl*>(GetDlgItem(kDatePickerId))) {
    picker->SetFormat(foundation::GetLocaleDateTimePattern(true, true));
    // Filled whatever the mode, so the stored date is there as soon as the user turns to it.
    picker->SetTime(&data_.specifiedDate);
  }
  // Comes last because it reads the boxes and buttons set above.
  UpdateEnabling();
  return true;
}

void CScanAdv::OnDateRadio(UINT /*id*/) {
  UpdateEnabling();
}

void CScanAdv::UpdateEnabling() {
  EnableDlgItem(kCaptionId, IsDlgButtonChecked(kCaptionCheckId) != 0);
  EnableDlgItem(kAuthorId, IsDlgButtonChecked(kAuthorCheckId) != 0);
  EnableDlgItem(kNotesId, IsDlgButtonChecked(kNotesCheckId) != 0);
  const bool setDate = IsDlgButtonChecked(kSetDateId) != 0;
  for (UINT id : {kExifDateId, kModifiedDateId, kSpecifiedDateId}) EnableDlgItem(id, setDate);
  // The picker needs both the date box and its own radio button; with the box off it stays
  // disabled even if that button is selected.
  EnableDlgItem(kDatePickerId, setDate && IsDlgButtonChecked(kSpecifiedDateId) != 0);
}

bool CScanAdv::OnSetActive() {
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CScanWizardPage::OnSetActive();
}

LRESULT CScanAdv::OnWizardNext() {
  const auto field = [this](UINT check, UINT edit) {
    // Text left in a field whose box was unticked is dropped, so an empty string means that
    // nothing was chosen for that field.
    return IsDlgButtonChecked(check) ? GetDlgItemText(edit) : std::string();
  };
  data_.caption = field(kCaptionCheckId, kCaptionId);
  data_.author = field(kAuthorCheckId, kAuthorId);
  data_.notes = field(kNotesCheckId, kNotesId);
  // Read whatever the mode, so a picked date is not lost when another button is selected.
  if (auto* picker = dynamic_cast<ui::DateTimeCtrl*>(GetDlgItem(kDatePickerId)))
    picker->GetTime(data_.specifiedDate);
  const UINT radio = GetCheckedRadioButton(kExifDateId, kSpecifiedDateId);
  // The reverse of the mapping in OnInitDialog: button 3857 gives 3. With no button selected the
  // id is below kExifDateId, and the test keeps the unsigned subtraction from wrapping.
  data_.dateMode =
      IsDlgButtonChecked(kSetDateId) && radio >= kExifDateId ? int(radio - kExifDateId) + 1 : 0;
  return 0;
}

// ---- folder properties ---------------------------------------------------------------------

CScasnFolderPropDlg::CScasnFolderPropDlg(int& state, QWidget* parent)
    : ui::Dialog(PropertiesTemplate(), parent), state_(state) {}

bool CScasnFolderPropDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The three states use the numbers of the box itself, so the value goes in and comes out
  // unconverted.
  CheckDlgButton(kSubfoldersId, state_);
  return true;
}

void CScasnFolderPropDlg::OnOK() {
  // Stored before the base class ends the dialog. `state_` refers to the caller's variable, which
  // has to live as long as the dialog.
  state_ = IsDlgButtonChecked(kSubfoldersId);
  ui::Dialog::OnOK();
}

// ---- adding folders ------------------------------------------------------------------------

CScanWizardAddFoldersDialog::CScanWizardAddFoldersDialog(ScanWizardData& data,
                                                         CScanWiz2Tab1Dlg& folders, QWidget* parent)
    : data_(data), folders_(folders), parent_(parent) {}

int CScanWizardAddFoldersDialog::DoModal() {
  // Without a browser no tree is shown, and the caller sees the same answer as after Cancel.
  if (!data_.browser) return ui::IDCANCEL;
  // The folders are ticked in the check-box folder tree; OK adds them to the set.
  CScanWizardAddFoldersTreeDlg dialog(data_, folders_, parent_);
  return dialog.DoModal();
}

// ---- the sheet ---------------------------------------------------------------------------

CScanWizard::CScanWizard(IBrowser* browser, QWidget* parent)
    : ui::PropertySheet(kCaptionId, parent) {
  // The data is filled before the pages are built, since they keep a reference to it and set their
  // controls from it. Without a browser or its options, Load is skipped and the data keeps its
  // initial values.
  data_.sheet = this;
  data_.browser = browser;
  if (app::COptions* options = browser ? browser->GetOptions() : nullptr) data_.Load(*options);
  page1_ = std::make_unique<CScanPage1>(data_);
  page2_ = std::make_unique<CScanPage2>(data_);
  advanced_ = std::make_unique<CScanAdv>(data_);
  progress_ = std::make_unique<CScanPage3>(data_);
  // The order of these calls is the order Next and Back follow; only page 1's jump to the progress
  // page departs from it.
  AddPage(page1_.get());
  AddPage(page2_.get());
  AddPage(advanced_.get());
  AddPage(progress_.get());
  SetWizardMode();
  SetHeaderBitmap(Bitmap(kHeaderBitmap));
  SetWatermark(Bitmap(kWatermarkBitmap));
  SetHasHelp(true);
}

CScanWizard::~CScanWizard() {
  // The progress page goes first: it stops listening before the data it reads goes.
  progress_.reset();
  advanced_.reset();
  page2_.reset();
  page1_.reset();
}

void CScanWizard::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpTopic);
}

int RunCatalogFilesWizard(IBrowser* browser) {
  QWidget* parent = browser ? browser->GetFrameWnd() : nullptr;
  // Created on the heap because the sheet may have to outlive this function, when Finish hides it
  // while folders are still being catalogued.
  auto* sheet = new CScanWizard(browser, parent);
  const int result = sheet->DoModal();
  app::COptions* options = browser ? browser->GetOptions() : nullptr;
  // Has to come before the branch below, which may delete the sheet and its data. It runs whatever
  // the result, so also after Cancel.
  if (options) sheet->GetData().SaveFileListOptions(*options);
  // Deleting the sheet during cataloguing would destroy the page that is still doing the work, so
  // ownership passes to that page. Not started or done, nothing more needs the sheet and it goes
  // at once.
  if (sheet->GetProgressPage()->GetState() == CScanPage3::State::kCataloguing)
    sheet->SetDeleteWhenDone();  // the progress page deletes it after the last folder
  else
    delete sheet;
  return result;
}
