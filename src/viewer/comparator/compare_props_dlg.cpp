/*
 * Runs the settings dialog for the comparison texts, with two pages of the same class that differ
 * only in the record they edit. Values travel from the dialog's records to a page's members
 * through SetSettings, and from there to the controls in OnInitDialog. The way back is
 * ReadControls followed by GetSettings, which ReadPages calls as a pair. A page's members can lag
 * behind its controls between these steps, so they must be refreshed before they are used.
 */
#include "viewer/comparator/compare_props_dlg.h"

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "frames/picker_dialogs.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/tab_ctrl.h"

namespace viewer {

namespace {

constexpr UINT kImageTabString = 1166;
constexpr UINT kThumbnailTabString = 1168;
// The masks are separate bits and can be joined: 2 | 4 makes ReadPages read both pages.
constexpr int kImagePageMask = 2;
constexpr int kThumbnailPageMask = 4;

// The five show switches' check boxes, in the order of the page's members.
constexpr UINT kShowIds[5] = {IDC_CMP_SHOW_NAME, IDC_CMP_SHOW_SIZE, IDC_CMP_SHOW_DIMS,
                              IDC_CMP_SHOW_TYPE, IDC_CMP_SHOW_DATE};

}  // namespace

// ---------------------------------------------------------------- a settings page

CDlgComparePropSetup::CDlgComparePropSetup(DataManager* dataManager, QWidget* parent)
    : ui::Dialog(Template(), parent), dataManager_(dataManager) {}

// Static because the constructor hands the result to the base class before this object exists.
ui::DialogTemplate CDlgComparePropSetup::Template() {
  using namespace ui::tpl;
  // The qualified name is needed, since a plain Template would find this member function first.
  return ui::tpl::Template(IDD_COMPARE_PROP_SETUP)
      .Child()
      .Row(Group("產生資訊")
               .Row(Check(IDC_CMP_SHOW_NAME, "檔案名稱(&N)"),
                    Check(IDC_CMP_SHOW_SIZE, "檔案大小(&S)"))
               .Row(Check(IDC_CMP_SHOW_DIMS, "圖像尺寸(&I)"),
                    Check(IDC_CMP_SHOW_TYPE, "圖像類型(&T)"))
               .Row(Check(IDC_CMP_SHOW_DATE, "日期(&D)"))
               .Stretch())
      .Row(Group("可增加的檔案")
               .Row(Push(IDC_CMP_PICK_FIELDS, "選取元資料(&M)..."), Push(IDC_CMP_CLEAR, "清除(&C)"))
               .Row(Edit(IDC_CMP_TEMPLATE, ui::ES_MULTILINE | ui::ES_WANTRETURN)
                        .Lines(4)
                        .Chars(40)
                        .Stretch())
               .Row(Check(IDC_CMP_FIELD_NAMES, "顯示元資料時包括專業名稱(&F)"))
               .Stretch());
}

const ui::MessageMap& CDlgComparePropSetup::GetMessageMap() const {
  using P = CDlgComparePropSetup;
  // Built once, on the first call, and shared by all pages. The handlers are member pointers, so
  // the map holds nothing that belongs to a single page.
  static const auto map = ui::MessageMap::For<P>(ui::Dialog::BaseMap())
                              .Notify(IDC_CMP_PICK_FIELDS, ui::BN_CLICKED, &P::OnPickFields)
                              .Notify(IDC_CMP_CLEAR, ui::BN_CLICKED, &P::OnClear)
                              .Notify(IDC_CMP_TEMPLATE, ui::EN_CHANGE, &P::OnTemplateChanged);
  return map;
}

void CDlgComparePropSetup::SetSettings(const CompareTextSettings& settings) {
  template_ = settings.metadataTemplate;
  // This order has to match kShowIds and GetSettings, because only the index links a switch to its
  // check box. Index 2, for example, is showDimensions here and IDC_CMP_SHOW_DIMS there.
  const int show[5] = {settings.showName, settings.showSize, settings.showDimensions,
                       settings.showType, settings.showDate};
  for (int i = 0; i < 5; ++i) show_[i] = show[i];
  fieldNames_ = settings.includeFieldNames;
}

void CDlgComparePropSetup::GetSettings(CompareTextSettings& settings) const {
  settings.metadataTemplate = template_;
  settings.showName = show_[0];
  settings.showSize = show_[1];
  settings.showDimensions = show_[2];
  settings.showType = show_[3];
  settings.showDate = show_[4];
  settings.includeFieldNames = fieldNames_;
}

// Fills the controls from the members, so SetSettings has to run before it; a later SetSettings
// would not reach the screen. With an empty template, both the field-name check box and the clear
// button start disabled.
bool CDlgComparePropSetup::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  for (int i = 0; i < 5; ++i) CheckDlgButton(kShowIds[i], show_[i] ? 1 : 0);
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_CMP_TEMPLATE)) edit->SetWindowText(template_);
  CheckDlgButton(IDC_CMP_FIELD_NAMES, fieldNames_ ? 1 : 0);
  EnableDlgItem(IDC_CMP_FIELD_NAMES, !template_.empty());
  EnableDlgItem(IDC_CMP_CLEAR, !template_.empty());
  return true;
}

void CDlgComparePropSetup::ReadControls() {
  for (int i = 0; i < 5; ++i) show_[i] = IsDlgButtonChecked(kShowIds[i]) ? 1 : 0;
  fieldNames_ = IsDlgButtonChecked(IDC_CMP_FIELD_NAMES) ? 1 : 0;
  // Without the edit control, the template keeps its earlier value instead of becoming empty.
  if (const auto* edit = GetDlgItem<ui::Edit>(IDC_CMP_TEMPLATE)) template_ = edit->GetWindowText();
}

void CDlgComparePropSetup::OnPickFields() {
  PickerDialogs* pickers = PickerDialogsSlot();
  CMetadataManager* manager = MetadataManagerOf(dataManager_);
  if (!pickers || !manager) return;
  std::vector<int> groups, tags;
  // Leaving the picker by anything but OK returns before the template or the text is touched.
  if (pickers->RunFieldPicker(dataManager_, this, 0, 0, groups, tags) != ui::IDOK) return;
  template_ = CMetadataUtility::BuildTemplateTokens(*manager, groups, tags);
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_CMP_TEMPLATE)) {
    // ReplaceSel puts the new tokens in place of the selection, so text typed around it stays. The
    // control can then hold more than template_, and ReadControls later takes the whole text.
    edit->ReplaceSel(template_);
    GotoDlgCtrl(edit);
  }
  if (!template_.empty()) EnableDlgItem(IDC_CMP_FIELD_NAMES, true);
}

void CDlgComparePropSetup::OnClear() {
  template_.clear();
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_CMP_TEMPLATE)) edit->SetWindowText({});
  EnableDlgItem(IDC_CMP_CLEAR, false);
}

void CDlgComparePropSetup::OnTemplateChanged() {
  const auto* edit = GetDlgItem<ui::Edit>(IDC_CMP_TEMPLATE);
  // Looks at the control and not at template_, which typing does not change until ReadControls
  // runs.
  EnableDlgItem(IDC_CMP_CLEAR, edit && !edit->GetWindowText().empty());
}

// ---------------------------------------------------------------- the dialog

CDlgComparePropsMain::CDlgComparePropsMain(DataManager* dataManager, QWidget* parent)
    : ui::Dialog(Template(), parent),
      imagePage_(new CDlgComparePropSetup(dataManager, this)),
      thumbnailPage_(new CDlgComparePropSetup(dataManager, this)) {}

ui::DialogTemplate CDlgComparePropsMain::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_COMPARE_PROPS, "比對內容設定")
      .Row(Tab(IDC_COMPARE_TABS).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

const ui::MessageMap& CDlgComparePropsMain::GetMessageMap() const {
  using D = CDlgComparePropsMain;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_COMPARE_TABS, ui::TCN_SELCHANGE, &D::OnTabChange);
  return map;
}

ui::TabCtrl* CDlgComparePropsMain::GetTabs() const {
  return GetDlgItem<ui::TabCtrl>(IDC_COMPARE_TABS);
}

bool CDlgComparePropsMain::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ui::TabCtrl* tabs = GetTabs();
  if (!tabs) return true;
  tabs->InsertItem(0, resources::LoadString(kImageTabString));
  tabs->InsertItem(1, resources::LoadString(kThumbnailTabString));
  // The records go into the pages before Create, so that the members are ready when the controls
  // are filled from them.
  imagePage_->SetSettings(image_);
  thumbnailPage_->SetSettings(thumbnail_);
  for (CDlgComparePropSetup* page : {imagePage_, thumbnailPage_}) {
    page->Create(tabs->DisplayArea());
    tabs->AddToDisplayArea(page);
  }
  // Tab 0 is the image page and tab 1 the thumbnail page. ShowPage and OnTabChange rely on these
  // positions.
  tabs->SetCurSel(0);
  ShowPage(0);
  return true;
}

void CDlgComparePropsMain::ShowPage(int index) {
  thumbnailPage_->setVisible(index == 1);
  imagePage_->setVisible(index == 0);
  (index == 1 ? thumbnailPage_ : imagePage_)->raise();
}

// The selection has already moved when this runs, so the page to read is the opposite one: index 1
// means the image page was left. The records thus change on a tab switch, before OK is pressed,
// and a caller should take them over only when the dialog ended with OK.
void CDlgComparePropsMain::OnTabChange(ui::NotifyHeader&, LRESULT& result) {
  const ui::TabCtrl* tabs = GetTabs();
  const int index = tabs ? tabs->GetCurSel() : 0;
  // The page left is read back before the other one shows.
  ReadPages(index == 1 ? kImagePageMask : kThumbnailPageMask);
  ShowPage(index);
  result = 0;
}

void CDlgComparePropsMain::ReadPages(int mask) {
  if (mask & kImagePageMask) {
    // ReadControls must come first, as GetSettings copies only the members and would otherwise
    // return the values from before the user's edits.
    imagePage_->ReadControls();
    imagePage_->GetSettings(image_);
  }
  if (mask & kThumbnailPageMask) {
    thumbnailPage_->ReadControls();
    thumbnailPage_->GetSettings(thumbnail_);
  }
}

void CDlgComparePropsMain::OnOK() {
  ui::Dialog::OnOK();
  // Both pages are read, whichever one is showing, so edits on the visible page are included
  // without another tab switch.
  ReadPages(kImagePageMask | kThumbnailPageMask);
}

}  // namespace viewer
