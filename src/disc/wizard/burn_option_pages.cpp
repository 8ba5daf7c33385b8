// The welcome, disc-options (with its two inner pages), slide-show and summary pages of the
// Create Disc wizard.
#include <QApplication>
#include <QLabel>

#include "disc/wizard/burn_pages.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "foundation/util/shell_helpers.h"
#include "frames/help_file.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/data_exchange.h"
#include "ui/messages.h"

namespace disc {

namespace {

constexpr UINT kHelpContext = 70;

// ---- templates

ui::DialogTemplate WelcomeTemplate() {
  using namespace ui::tpl;
  using P = CBurnWelcomePage;
  // The three source choices start disabled; OnInitDialog enables those that have something to
  // burn.
  return Template(IDD_BURN_WELCOME)
      .Row(Label("歡迎使用光碟建立精靈", P::kTitle))
      .Row(Label("", P::kIntro).Lines(3))
      .Row(Label("要加入光碟的檔案:", P::kFilesLabel))
      .Row(Radio(P::kCategoryRadio, resources::LoadString(669)).Group().Disabled())
      .Row(Radio(P::kFileListRadio, resources::LoadString(670)).Disabled())
      .Row(Radio(P::kBasketRadio, resources::LoadString(671)).Disabled())
      .Row(Stretch())
      .Row(Label("", P::kNextStep).Lines(4));
}

ui::DialogTemplate OptionsTemplate() {
  using namespace ui::tpl;
  return Template(IDD_BURN_OPTIONS).Row(Tab(CBurnSelTabPage::kTabs).Stretch());
}

// Why the HighMAT layout cannot be chosen.
constexpr const char* kHighMatMissingText =
    "此電腦上沒有 HighMAT 索引的寫入程式，因此無法建立 HighMAT 光碟：沒有索引的光碟無法播放。";

// The indentation follows the dependencies that EnableFeatures enforces: the checks belong to the
// standard disc, and removing the sources belongs to the photo disc check above it.
ui::DialogTemplate TypeTemplate() {
  using namespace ui::tpl;
  using P = CBurnSelTypePage;
  return Template(IDD_BURN_TYPE, "特性")
      .Child()
      .Row(Radio(P::kStandardRadio, "使用資料來源格式建立標準光碟").Group())
      .Row(Label("    "), Check(P::kCatalogCheck, "為來源檔案新增所有資料庫資訊的編目"))
      .Row(Label("    "), Check(P::kAlbumCheck, "新增自動執行的 HTML 投影片"))
      .Row(Label("    "), Check(P::kPhotoDiscCheck, resources::LoadString(782)))
      .Row(Label("        "), Check(P::kRemoveCheck, "移除原始來源檔案"))
      .Row(Radio(P::kHighMatRadio, "建立 HighMAT 相容光碟 (Windows 2000/XP)"))
      .Row(Label("    "), Label(kHighMatMissingText, P::kHighMatNote).Lines(2).Stretch())
      .Row(Radio(P::kMpvRadio, "建立 MPV 相容光碟"))
      .Row(Stretch());
}

ui::DialogTemplate AdvancedTemplate() {
  using namespace ui::tpl;
  using P = CBurnSelAdvancedPage;
  return Template(IDD_BURN_ADVANCED, "進階選項")
      .Child()
      .Row(Check(P::kStructureCheck, "用已存在的資料夾或類別結構建立資料夾樹狀索引"))
      .Row(Label("暫存檔案位置:"))
      .Row(Edit(P::kStagingEdit).Stretch(), Push(P::kBrowseButton, "瀏覽(&B)..."))
      .Row(Stretch());
}

ui::DialogTemplate SlideshowTemplate() {
  using namespace ui::tpl;
  using P = CBurnSlideshowPage;
  return Template(IDD_BURN_SLIDESHOW)
      .Row(Check(P::kReduceCheck, "縮小圖像到最大限度大小(&R) (像素)"))
      .Row(Label("    "), DropList(P::kSizeCombo))
      .Row(Label("    寬度:"), Edit(P::kWidthEdit, ui::ES_NUMBER).Chars(6), Label("高度:"),
           Edit(P::kHeightEdit, ui::ES_NUMBER).Chars(6))
      .Row(Stretch());
}

ui::DialogTemplate SummaryTemplate() {
  using namespace ui::tpl;
  using P = CBurnSummaryPage;
  return Template(IDD_BURN_SUMMARY)
      .Row(Edit(P::kSummaryEdit, ui::ES_MULTILINE | ui::ES_READONLY).Lines(10).Stretch())
      .Row(Label("", P::kNote).Lines(3));
}

}  // namespace

// Starts from the application's font for this widget, so only weight and size differ from the rest
// of the page.
QFont BurnTitleFont(const QWidget& page) {
  QFont font = QApplication::font(&page);
  font.setWeight(QFont::Bold);
  font.setPointSize(12);
  return font;
}

// ---------------------------------------------------------------- page base

CBurnPage::CBurnPage(ui::DialogTemplate t, CBurnWizardSheet& sheet)
    : batch::CWizardPage(std::move(t), app::kHelpFileName, kHelpContext), sheet_(sheet) {}

void CBurnPage::SetButtons(DWORD flags) {
  sheet_.SetWizardButtons(flags);
}

// Returns true so that a page can hand the result straight back from its cancel query; the cleanup
// itself is left to a worker thread.
bool CBurnPage::CleanUpAndCancel() {
  sheet_.StartCleanupThread();
  return true;
}

// ---------------------------------------------------------------- welcome

CBurnWelcomePage::CBurnWelcomePage(CBurnWizardSheet& sheet) : CBurnPage(WelcomeTemplate(), sheet) {
  SetHideHeader(true);
}

const ui::MessageMap& CBurnWelcomePage::WelcomeMap() {
  using P = CBurnWelcomePage;
  // Built once, on first use, on top of the base page's map.
  static const auto map = ui::MessageMap::For<P>(CWizardPage::PageMap())
                              .Notify(kCategoryRadio, ui::BN_CLICKED, &P::OnCategoryRadio)
                              .Notify(kFileListRadio, ui::BN_CLICKED, &P::OnFileListRadio)
                              .Notify(kBasketRadio, ui::BN_CLICKED, &P::OnBasketRadio);
  return map;
}

void CBurnWelcomePage::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kCategoryRadio, chooseCategory);
  dx.Check(kFileListRadio, chooseFileList);
  dx.Check(kBasketRadio, chooseBasket);
  // These two texts flow only from the fields to the page; nothing is read back from them.
  if (!dx.IsSaving()) {
    SetDlgItemText(kIntro, intro);
    SetDlgItemText(kNextStep, nextStep);
  }
}

// Sets exactly one of the three flags, with 0 for the category, 1 for the file list and 2 for the
// basket. The radio buttons follow only at the next UpdateData(false).
void CBurnWelcomePage::Choose(int source) {
  chooseCategory = source == 0;
  chooseFileList = source == 1;
  chooseBasket = source == 2;
}

// Ends the wizard on its first page: the reason replaces the next-step text, and the closing
// button stands where Next would be.
void CBurnWelcomePage::DeadEnd(UINT textId) {
  Sheet().CancelToClose();
  SetButtons(ui::PSWIZB_FINISH);
  nextStep = resources::LoadString(textId);
  UpdateData(false);
}

bool CBurnWelcomePage::OnInitDialog() {
  CBurnPage::OnInitDialog();
  titleFont_ = BurnTitleFont(*this);
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(titleFont_);
  std::vector<CDstDeviceInfo> recorders;
  const bool haveRecorder = Sheet().Wrapper().EnumerateWriters(recorders, 0) && !recorders.empty();
  // When both conditions fail, the text about the recorder wins: 691 is shown whenever no recorder
  // was found, 652 when only the browser could not be bound.
  if (!Sheet().BindBrowser() || !haveRecorder) {
    DeadEnd(haveRecorder ? 652 : 691);
    return true;
  }
  if (Sheet().IsSingleFileMode()) {
    intro = resources::LoadString(1506);
    EnableDlgItem(kFilesLabel, false);
    // With a single file there is no source to pick, so no radio button is set and all three stay
    // disabled as the template made them.
    chooseCategory = chooseFileList = chooseBasket = 0;
  } else {
    intro = resources::LoadString(1505);
    fileListAvailable = Sheet().HasFileListSelection();
    basketAvailable = Sheet().HasImageBasketItems();
    categoryAvailable = !Sheet().IsBurnCategoryEmpty();
    EnableDlgItem(kFileListRadio, fileListAvailable != 0);
    EnableDlgItem(kBasketRadio, basketAvailable != 0);
    EnableDlgItem(kCategoryRadio, categoryAvailable != 0);
    fileListFocused = Sheet().WasFileListFocused();
    basketFocused = Sheet().WasImageBasketFocused();
    if (!fileListAvailable && !basketAvailable && !categoryAvailable) {
      DeadEnd(652);
      return true;
    }
    // The list that had the focus is preferred if it has content; otherwise the order is category,
    // file list, basket. With the focus on an empty file list and only the basket filled, the last
    // branch picks the basket.
    if (fileListFocused && fileListAvailable)
      Choose(1);
    else if (basketFocused && basketAvailable)
      Choose(2);
    else if (categoryAvailable)
      Choose(0);
    else if (fileListAvailable)
      Choose(1);
    else
      Choose(2);
  }
  // The first page has nothing to go back to, so only Next is offered.
  SetButtons(ui::PSWIZB_NEXT);
  nextStep = resources::LoadString(650);
  UpdateData(false);
  return true;
}

// ---------------------------------------------------------------- disc options

CBurnSelTypePage::CBurnSelTypePage() : ui::Dialog(TypeTemplate()) {}

const ui::MessageMap& CBurnSelTypePage::TypeMap() {
  using P = CBurnSelTypePage;
  static const auto map = ui::MessageMap::For<P>(ui::Dialog::BaseMap())
                              .Notify(kStandardRadio, ui::BN_CLICKED, &P::OnStandard)
                              .Notify(kPhotoDiscCheck, ui::BN_CLICKED, &P::OnPhotoDisc)
                              .Notify(kHighMatRadio, ui::BN_CLICKED, &P::OnOtherKind)
                              .Notify(kMpvRadio, ui::BN_CLICKED, &P::OnOtherKind);
  return map;
}

void CBurnSelTypePage::DoDataExchange(ui::DataExchange& dx) {
  // The values live in the owning tab page, not here, so without an owner there is nothing to
  // exchange. CBurnSelTabPage sets the owner before it creates this dialog.
  if (!owner) return;
  CBurnSelTabPage& o = *owner;
  dx.Check(kStandardRadio, o.standardDisc);
  dx.Check(kHighMatRadio, o.highMat);
  dx.Check(kMpvRadio, o.mpv);
  dx.Check(kCatalogCheck, o.catalog);
  dx.Check(kAlbumCheck, o.album);
  dx.Check(kPhotoDiscCheck, o.photoDisc);
  dx.Check(kRemoveCheck, o.removeSources);
}

void CBurnSelTypePage::EnableFeatures() {
  // Reads the owner's fields, not the controls, so callers must save the controls first. Removing
  // the sources needs both the standard disc and the photo disc check.
  const bool standard = owner && owner->standardDisc;
  for (UINT id : {kCatalogCheck, kAlbumCheck, kPhotoDiscCheck}) EnableDlgItem(id, standard);
  EnableDlgItem(kRemoveCheck, standard && owner->photoDisc);
}

bool CBurnSelTypePage::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  using L = CBurnWizardSheet::Layout;
  // What the program cannot build is not offered; the HighMAT layout stays in sight, greyed,
  // with the reason beside it.
  ShowDlgItem(kCatalogCheck, CBurnWizardSheet::OffersLayout(L::kCatalog));
  ShowDlgItem(kAlbumCheck, CBurnWizardSheet::OffersLayout(L::kAlbum));
  ShowDlgItem(kMpvRadio, CBurnWizardSheet::OffersLayout(L::kMpv));
  const bool highMat = CBurnWizardSheet::OffersLayout(L::kHighMat);
  ShowDlgItem(kHighMatNote, !highMat);
  // In single-file mode no choice on this page applies, so every control that takes input is
  // greyed.
  if (singleFile) {
    for (UINT id : {kStandardRadio, kHighMatRadio, kMpvRadio, kCatalogCheck, kAlbumCheck,
                    kPhotoDiscCheck, kRemoveCheck})
      EnableDlgItem(id, false);
  } else {
    EnableFeatures();
  }
  // Holds in both modes: without the HighMAT layout its radio button stays greyed even when the
  // others are enabled.
  if (!highMat) EnableDlgItem(kHighMatRadio, false);
  return true;
}

void CBurnSelTypePage::OnStandard() {
  // The click has changed only the control; saving first lets EnableFeatures see the new state.
  UpdateData(true);
  EnableFeatures();
}

void CBurnSelTypePage::OnPhotoDisc() {
  UpdateData(true);
  EnableFeatures();
}

void CBurnSelTypePage::OnOtherKind() {
  UpdateData(true);
  // The checks are greyed but not cleared, so an album tick outlives a switch to another disc
  // kind. That is why CBurnSelTabPage::OnWizardNext tests standardDisc together with album.
  for (UINT id : {kCatalogCheck, kAlbumCheck, kPhotoDiscCheck, kRemoveCheck})
    EnableDlgItem(id, false);
}

CBurnSelAdvancedPage::CBurnSelAdvancedPage() : ui::Dialog(AdvancedTemplate()) {}

const ui::MessageMap& CBurnSelAdvancedPage::AdvancedMap() {
  using P = CBurnSelAdvancedPage;
  static const auto map = ui::MessageMap::For<P>(ui::Dialog::BaseMap())
                              .Notify(kBrowseButton, ui::BN_CLICKED, &P::OnBrowse);
  return map;
}

void CBurnSelAdvancedPage::DoDataExchange(ui::DataExchange& dx) {
  if (!owner) return;
  dx.Check(kStructureCheck, owner->structure);
  dx.Text(kStagingEdit, owner->stagingLocation);
}

bool CBurnSelAdvancedPage::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The folder tree has no meaning for one file; the staging location stays open to change.
  if (singleFile) EnableDlgItem(kStructureCheck, false);
  return true;
}

void CBurnSelAdvancedPage::OnBrowse() {
  if (!owner) return;
  // Saves what was typed or ticked before the folder dialog opens; otherwise the UpdateData(false)
  // at the end would overwrite it with older values.
  UpdateData(true);
  std::string title = resources::LoadString(617);
  if (title.size() > 100) title.resize(100);
  std::string path;
  // If no folder is chosen, the staging location stays as it was.
  if (!foundation::BrowseForFolder(this, path, title, true)) return;
  owner->stagingLocation = path;
  UpdateData(false);
}

CBurnSelTabPage::CBurnSelTabPage(CBurnWizardSheet& sheet) : CBurnPage(OptionsTemplate(), sheet) {
  SetHeader(1405, 1406);
}

const ui::MessageMap& CBurnSelTabPage::TabMap() {
  using P = CBurnSelTabPage;
  static const auto map = ui::MessageMap::For<P>(CWizardPage::PageMap())
                              .Notify(kTabs, ui::TCN_SELCHANGE, &P::OnTabChange);
  return map;
}

bool CBurnSelTabPage::OnInitDialog() {
  CBurnPage::OnInitDialog();
  // The settings are loaded before the inner pages are created, since those show and edit this
  // page's fields.
  Sheet().LoadDiscSettings();
  const int single = Sheet().IsSingleFileMode() ? 1 : 0;
  // Must come before Create below: without an owner the inner pages exchange no data, and the type
  // page would grey its features.
  typePage.owner = advancedPage.owner = this;
  typePage.singleFile = advancedPage.singleFile = single;
  tabs_ = GetDlgItem<ui::TabCtrl>(kTabs);
  // The inner dialogs are members and are created once; an already filled tab control is left
  // alone.
  if (tabs_ && tabs_->GetItemCount() == 0) {
    for (ui::Dialog* inner :
         {static_cast<ui::Dialog*>(&typePage), static_cast<ui::Dialog*>(&advancedPage)}) {
      tabs_->InsertItem(tabs_->GetItemCount(), inner->GetTemplate().caption);
      inner->Create(tabs_->DisplayArea());
      tabs_->AddToDisplayArea(inner);
      // Both start hidden; ShowInner makes one of them visible when the page is activated.
      inner->hide();
    }
  }
  initialised = true;
  return true;
}

// Index 0 is the type page and 1 the advanced page, in the order OnInitDialog inserts them. A
// change of that order must be made here as well.
void CBurnSelTabPage::ShowInner(int index) {
  if (!tabs_) return;
  tabs_->SetCurSel(index);
  typePage.setVisible(index == 0);
  advancedPage.setVisible(index == 1);
}

void CBurnSelTabPage::OnTabChange() {
  if (tabs_) ShowInner(tabs_->GetCurSel());
}

bool CBurnSelTabPage::OnSetActive() {
  CBurnPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  // For a single file the type page has nothing to choose, so the advanced page opens first.
  ShowInner(Sheet().IsSingleFileMode() ? 1 : 0);
  return true;
}

void CBurnSelTabPage::WriteBack() {
  // Each inner page writes into this page's fields. One that was not created has no controls to
  // read and is skipped.
  if (typePage.IsCreated()) typePage.UpdateData(true);
  if (advancedPage.IsCreated()) advancedPage.UpdateData(true);
  UpdateData(true);
}

LRESULT CBurnSelTabPage::OnWizardBack() {
  WriteBack();
  // The welcome page sets its buttons while it initialises, so the state with Next alone is
  // restored here on the way back.
  SetButtons(ui::PSWIZB_NEXT);
  return 0;
}

LRESULT CBurnSelTabPage::OnWizardNext() {
  WriteBack();
  // 0 goes on to the following page, the slide show, which only a standard disc with an album
  // needs. In all other cases the wizard jumps to the media page.
  if (!Sheet().IsSingleFileMode() && standardDisc && album) return 0;
  return LRESULT(IDD_BURN_MEDIA);
}

bool CBurnSelTabPage::OnQueryCancel() {
  // The choices are stored even when the wizard is cancelled, before the cleanup starts.
  WriteBack();
  return CleanUpAndCancel();
}

// ---------------------------------------------------------------- slide show

CBurnSlideshowPage::CBurnSlideshowPage(CBurnWizardSheet& sheet)
    : CBurnPage(SlideshowTemplate(), sheet) {
  SetHeader(774, 775);
}

const ui::MessageMap& CBurnSlideshowPage::SlideshowMap() {
  using P = CBurnSlideshowPage;
  static const auto map = ui::MessageMap::For<P>(CWizardPage::PageMap())
                              .Notify(kReduceCheck, ui::BN_CLICKED, &P::OnReduce)
                              .Notify(kSizeCombo, ui::CBN_SELCHANGE, &P::OnSizeChange);
  return map;
}

void CBurnSlideshowPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kReduceCheck, reduce);
  dx.ComboIndex(kSizeCombo, sizeIndex);
  dx.Int(kWidthEdit, width);
  dx.Int(kHeightEdit, height);
}

bool CBurnSlideshowPage::OnInitDialog() {
  // The order of this table is tied to the strings from 777 on, one for each size.
  sizes_ = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
  if (auto* combo = GetDlgItem<ui::ComboBox>(kSizeCombo)) {
    combo->ResetContent();
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
      const int at = combo->AddString(resources::LoadString(UINT(777 + i)));
      // The data is the table position plus one, so that 0 can stand for no size: 1024 x 768 at
      // index 2 carries 3.
      combo->SetItemData(at, i + 1);
    }
    // The custom entry comes last and gets no record number; IsCustomSelected knows it by its
    // text.
    combo->AddString(resources::LoadString(776));
  }
  // The list is filled by now, so a loaded sizeIndex has an entry to select.
  Sheet().LoadSlideshowSettings();
  CBurnPage::OnInitDialog();
  // Four characters limit a custom width or height to 9999.
  for (UINT id : {kWidthEdit, kHeightEdit})
    if (auto* edit = GetDlgItem<ui::Edit>(id)) edit->LimitText(4);
  if (auto* edit = GetDlgItem<ui::Edit>(kWidthEdit)) edit->SetSel(0, -1);
  EnableDlgItem(kReduceCheck, true);
  EnableControls();
  initialised = true;
  return true;
}

// Works from the saved reduce flag, so the click handlers call UpdateData(true) first. The two
// edits need both the reduction and the custom entry.
void CBurnSlideshowPage::EnableControls() {
  EnableDlgItem(kSizeCombo, reduce != 0);
  const bool custom = reduce != 0 && IsCustomSelected();
  EnableDlgItem(kWidthEdit, custom);
  EnableDlgItem(kHeightEdit, custom);
}

bool CBurnSlideshowPage::OnSetActive() {
  CBurnPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

void CBurnSlideshowPage::OnReduce() {
  UpdateData(true);
  EnableControls();
}

void CBurnSlideshowPage::OnSizeChange() {
  UpdateData(true);
  EnableControls();
}

bool CBurnSlideshowPage::IsCustomSelected() const {
  const auto* combo = GetDlgItem<ui::ComboBox>(kSizeCombo);
  if (!combo || combo->GetCurSel() < 0) return false;
  // Compares the shown text with the same resource string that OnInitDialog added, so both places
  // must keep using the same id.
  return combo->GetLBText(combo->GetCurSel()) == resources::LoadString(776);
}

// Returns 1 and fills w and h, or returns 0 and leaves them untouched. The reduce flag is not
// looked at, so the caller has to check it.
int CBurnSlideshowPage::GetChosenSize(int& w, int& h) const {
  const auto* combo = GetDlgItem<ui::ComboBox>(kSizeCombo);
  if (!combo || combo->GetCurSel() < 0) return 0;
  if (IsCustomSelected()) {
    // The custom values are those of the last exchange, not what the edits hold at this moment.
    w = width;
    h = height;
    return 1;
  }
  const std::uintptr_t record = combo->GetItemData(combo->GetCurSel());
  // Guards the table access: 0 or a number past the table counts as no size, while 3 reads index
  // 2, 1024 x 768.
  if (record == 0 || record > sizes_.size()) return 0;
  w = sizes_[record - 1].width;
  h = sizes_[record - 1].height;
  return 1;
}

// ---------------------------------------------------------------- summary

CBurnSummaryPage::CBurnSummaryPage(CBurnWizardSheet& sheet) : CBurnPage(SummaryTemplate(), sheet) {
  SetHeader(654, 660);
}

void CBurnSummaryPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kSummaryEdit, summary);
  // The note is a plain label and is only ever written to the page.
  if (!dx.IsSaving()) SetDlgItemText(kNote, note);
}

bool CBurnSummaryPage::OnInitDialog() {
  CBurnPage::OnInitDialog();
  if (auto* edit = GetDlgItem<ui::Edit>(kSummaryEdit)) {
    edit->setFocus();
    edit->SetSel(-1, -1);
  }
  return true;
}

bool CBurnSummaryPage::OnSetActive() {
  CBurnPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  note = Sheet().IsSingleFileMode() ? std::string() : resources::LoadString(668);
  // The text is built again on each activation, because the user may have gone back and changed
  // the choices it lists.
  summary = Sheet().GetSummaryText();
  UpdateData(false);
  // Runs after the new text is in place, so the focus and the empty selection apply to what is
  // shown now.
  if (auto* edit = GetDlgItem<ui::Edit>(kSummaryEdit)) {
    edit->setFocus();
    edit->SetSel(-1, -1);
  }
  return true;
}

}  // namespace disc
