/*
 * Runs the web page settings sheet, whose four pages edit one shared working copy of the HTML
 * settings that reaches the caller only after OK. On a page, Fill puts the working copy into the
 * controls, Check judges what was entered and Collect reads it back. The sheet's Collect gathers
 * the pages created so far and then fits the layout, so thumbnail and header sizes follow from all
 * of them together. The images and thumbnails pages ask for that fitted layout while the user
 * edits, so showing a size on one page also collects the others. Preview shows the working copy
 * through the photo server without closing the sheet, and Cancel restores the opening values
 * there.
 */
#include "share/dialogs/web_page_dialog.h"

#include <QBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <algorithm>

#include "foundation/controls/color_picker.h"
#include "frames/help_file.h"
#include "plugins/view/open_image_dialog.h"
#include "share/dialogs/server_option_rules.h"
#include "share/dialogs/share_links.h"
#include "share/server/photo_server_start.h"
#include "share/server/share_helper.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr const char* kSheetCaption = "網頁設置";
constexpr const char* kPreviewText = "預覽...";
constexpr const char* kUnknownFormat = "指定的檔案無法開啟，因為格式無法識別。";
constexpr const char* kBadLayoutQuestion =
    "您的頁面尺寸, 標題, 和行列的網頁設置導致縮圖大小無效。請輸入一個不同頁面尺寸, 或行列數。"
    "您要重設為默認設置嗎?";
constexpr DWORD kHelpContext = 16200;
// Offered widths only: the box also takes typed text, which Check and Collect of the pages page
// read back.
constexpr const char* kPageWidths[] = {"800", "1024"};

// The caption check boxes of the image and thumbnail pages, with the bit each stands for.
struct LabelBox {
  UINT id;
  DWORD bit;
  const char* text;
};
// This table drives the check boxes, their click notifications and the reading of the bits.
// ImagesTemplate places the entries by position, 0 to 3 and 4 to 7, so a ninth entry would get no
// control until a row range there covers it.
constexpr LabelBox kImageLabels[] = {
    {4002, kLabelFileName, "檔案名稱(&N)"}, {4003, kLabelFileSize, "檔案大小(&S)"},
    {4004, kLabelDimensions, "尺寸(&D)"},   {3989, kLabelModified, "最後修改日期(&M)"},
    {4005, kLabelCaption, "標題(&C)"},      {4006, kLabelAuthor, "作者(&A)"},
    {4007, kLabelRating, "評等(&R)"},       {3994, kLabelNotes, "備註(&O)"},
};
// Seven entries, placed by ThumbnailsTemplate as 0 to 3 and 4 to 6. There is no box for
// kLabelNotes here, so ReadLabels passes that bit through as it finds it.
constexpr LabelBox kThumbLabels[] = {
    {3985, kLabelFileName, "檔案名稱(&N)"}, {3986, kLabelDimensions, "尺寸(&D)"},
    {3966, kLabelCaption, "標題(&C)"},      {3987, kLabelRating, "評等(&R)"},
    {3972, kLabelFileSize, "檔案大小(&S)"}, {3990, kLabelModified, "最後修改日期(&M)"},
    {3991, kLabelAuthor, "作者(&A)"},
};

// Builds one row from the half-open range [from, to), cut off at the end of the table: 4 and 7 on
// kThumbLabels give the three boxes at positions 4, 5 and 6.
template <std::size_t N>
std::vector<ui::ControlTemplate> LabelChecks(const LabelBox (&boxes)[N], std::size_t from,
                                             std::size_t to) {
  std::vector<ui::ControlTemplate> row;
  for (std::size_t i = from; i < std::min(to, N); ++i)
    row.push_back(ui::tpl::Check(boxes[i].id, boxes[i].text));
  return row;
}

// The two radio buttons form one choice although other rows lie between them; only the first
// carries Group(). The image paths have no control of their own, so the page keeps them in
// members.
ui::DialogTemplate HomeTemplate() {
  using namespace ui::tpl;
  using P = CWebHomePage;
  ui::DialogTemplate t = Template(P::kTemplateId).Child();
  t.Row(Radio(P::kWelcomeRadio, "使用歡迎文字(&W)").Group());
  t.Row(Edit(P::kWelcomeText, ui::ES_MULTILINE | ui::ES_WANTRETURN).Chars(48).Lines(4).Stretch());
  t.Row(Check(P::kWelcomeBkgCheck, "使用背景圖像(&U)"), Push(P::kWelcomeBkgButton, "背景(&A)..."),
        Stretch());
  t.Row(Radio(P::kRedirectRadio, "重新導向分享(&R):"), DropList(P::kShareList).Chars(32).Stretch());
  t.Row(Group("頁首")
            .Row(Check(P::kHeaderTextCheck, "標題文字(&C):"),
                 Edit(P::kHeaderText).Chars(32).Stretch())
            .Row(Check(P::kHeaderBkgCheck, "使用背景圖像(&B)"),
                 Push(P::kHeaderBkgButton, "背景(&G)..."), Stretch()));
  return t;
}

// The Custom controls name the colour picker's window class, which is why the page's constructor
// registers the classes before it calls this. The spin ranges stand beside kPageWidthRange and
// kPageHeightRange, which judge typed numbers in Check, so a new limit has to go into both places.
ui::DialogTemplate PagesTemplate() {
  using namespace ui::tpl;
  using P = CWebPagesPage;
  return Template(P::kTemplateId)
      .Child()
      .Row(Group("頁面大小")
               .Row(Radio(P::kPresetRadio, "預先調整(&P)").Group(),
                    DropList(P::kPresetList).Chars(12), Stretch())
               .Row(Radio(P::kPageWidthRadio, "頁面寬度(&W)"), DropDown(P::kPageWidthList).Chars(8),
                    Stretch())
               .Row(Radio(P::kCustomRadio, "自訂(&C)"), Edit(P::kWidthEdit, ui::ES_NUMBER).Chars(6),
                    Spin(P::kWidthSpin).Buddy(P::kWidthEdit, true).Range(600, 1600), Label("x"),
                    Edit(P::kHeightEdit, ui::ES_NUMBER).Chars(6),
                    Spin(P::kHeightSpin).Buddy(P::kHeightEdit, true).Range(400, 6000), Stretch()))
      .Row(Group("背景")
               .Row(Radio(P::kFixedColourRadio, "固定顏色(&S)").Group(),
                    Custom(P::kColourButton, foundation::kColorPickerClassName).Chars(8), Stretch())
               .Row(Radio(P::kTiledRadio, "並列圖像(&T)"), Push(P::kBrowseButton, "瀏覽(&B)..."),
                    Stretch()))
      .Row(Group("標題").Row(
          Label("背景:"), Custom(P::kCaptionBkgButton, foundation::kColorPickerClassName).Chars(8),
          Label("文字:"), Custom(P::kCaptionTextButton, foundation::kColorPickerClassName).Chars(8),
          Stretch()));
}

// The size label starts empty and is written by ShowSize. As on the pages page, the spin ranges
// are separate from the kImageWidthRange and kImageHeightRange that Check uses.
ui::DialogTemplate ImagesTemplate() {
  using namespace ui::tpl;
  using P = CWebImagesPage;
  ui::ControlTemplate captions = Group("說明");
  captions.rows.push_back(LabelChecks(kImageLabels, 0, 4));
  captions.rows.push_back(LabelChecks(kImageLabels, 4, 8));
  return Template(P::kTemplateId)
      .Child()
      .Row(Group("最大圖像大小")
               .Row(Radio(P::kPresetRadio, "預先設定(&P)").Group(),
                    DropList(P::kPresetList).Chars(12), Stretch())
               .Row(Radio(P::kCustomRadio, "自訂(&U)"), Edit(P::kWidthEdit, ui::ES_NUMBER).Chars(6),
                    Spin(P::kWidthSpin).Buddy(P::kWidthEdit, true).Range(200, 1600), Label("x"),
                    Edit(P::kHeightEdit, ui::ES_NUMBER).Chars(6),
                    Spin(P::kHeightSpin).Buddy(P::kHeightEdit, true).Range(200, 1200), Stretch()))
      .Row(std::move(captions))
      .Row(Label("", P::kSizeText).Chars(30).Stretch());
}

// The limits 1 to 100 of both spins are repeated in the page's Collect, which ignores a grid
// outside them.
ui::DialogTemplate ThumbnailsTemplate() {
  using namespace ui::tpl;
  using P = CWebThumbnailsPage;
  ui::ControlTemplate captions = Group("說明");
  captions.rows.push_back(LabelChecks(kThumbLabels, 0, 4));
  captions.rows.push_back(LabelChecks(kThumbLabels, 4, 7));
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("列:"), Edit(P::kRowsEdit, ui::ES_NUMBER).Chars(4),
           Spin(P::kRowsSpin).Buddy(P::kRowsEdit, true).Range(1, 100), Label("行:"),
           Edit(P::kColsEdit, ui::ES_NUMBER).Chars(4),
           Spin(P::kColsSpin).Buddy(P::kColsEdit, true).Range(1, 100), Stretch())
      .Row(std::move(captions))
      .Row(Label("", P::kSizeText).Chars(30).Stretch());
}

template <std::size_t N>
void ShowLabels(ui::Dialog& page, const LabelBox (&boxes)[N], DWORD bits) {
  for (const LabelBox& box : boxes) page.CheckDlgButton(box.id, (bits & box.bit) ? 1 : 0);
}

// Starts from the old bits and changes only those that have a box, so a bit the page cannot show
// survives. With bits 1001 and a single, unchecked box for 0001, the result is 1000.
template <std::size_t N>
DWORD ReadLabels(const ui::Dialog& page, const LabelBox (&boxes)[N], DWORD bits) {
  for (const LabelBox& box : boxes) {
    bits &= ~box.bit;
    if (page.IsDlgButtonChecked(box.id)) bits |= box.bit;
  }
  return bits;
}

// A number typed into an edit; nullopt for anything else.
std::optional<long long> Number(const ui::Dialog& page, UINT id) {
  const std::string text = page.GetDlgItemText(id);
  // At most nine digits, so the largest value is 999999999, which fits the DWORD fields that
  // callers cast to. Signs and blanks fail in the loop below, so a result is never negative.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The size check of a width or height edit: focus and message on a failure.
bool CheckSize(ui::Dialog& page, UINT id, const char* dimension, const RangeCheck& range,
               bool messages) {
  // An empty or non-numeric edit fails in the same way as a number out of range and gets the same
  // message.
  const std::optional<long long> value = Number(page, id);
  if (value && range.Holds(*value)) return true;
  if (messages) {
    if (QWidget* control = page.GetDlgItem(id)) page.GotoDlgCtrl(control);
    ui::MessageBox(&page, PageSizeMessage(dimension, range), {}, ui::MB_OK | ui::MB_ICONWARNING);
  }
  return false;
}

// Entries are added in the order of PagePresets(), because SelectedPreset uses the list index as
// an index into that table.
void FillPresets(ui::Dialog& page, UINT id) {
  if (auto* list = page.GetDlgItem<ui::ComboBox>(id)) {
    list->ResetContent();
    for (const PagePreset& preset : PagePresets()) list->AddString(preset.label);
    list->SetCurSel(0);
  }
}

// Null when the list is missing or nothing is selected; both Collect methods then leave the stored
// size as it was.
const PagePreset* SelectedPreset(const ui::Dialog& page, UINT id) {
  const auto* list = page.GetDlgItem<ui::ComboBox>(id);
  const int index = list ? list->GetCurSel() : -1;
  const auto& presets = PagePresets();
  return index >= 0 && index < int(presets.size()) ? &presets[std::size_t(index)] : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the pages' base

CWebSettingsPage::CWebSettingsPage(ui::DialogTemplate t, const std::string& caption,
                                   COptionsPhotoServerWebDlg& sheet)
    : ui::PropertyPage(std::move(t), caption), sheet_(sheet) {}

// Input that fails the check is not collected, and the false result reports that the page may not
// be left. Collect alone does no fitting here; that waits for the sheet's own Collect.
bool CWebSettingsPage::OnKillActive() {
  if (!Check(true)) return false;
  Collect(sheet_.working);
  return true;
}

// ---------------------------------------------------------------- home page

CWebHomePage::CWebHomePage(COptionsPhotoServerWebDlg& sheet, DataManager* hub)
    : CWebSettingsPage(HomeTemplate(), "首頁", sheet), hub_(hub) {}

const ui::MessageMap& CWebHomePage::GetMessageMap() const {
  using P = CWebHomePage;
  static const auto map = ui::MessageMap::For<P>(ui::PropertyPage::BaseMap())
                              .Notify(kWelcomeRadio, ui::BN_CLICKED, &P::OnChoice)
                              .Notify(kRedirectRadio, ui::BN_CLICKED, &P::OnChoice)
                              .Notify(kHeaderTextCheck, ui::BN_CLICKED, &P::OnChoice)
                              .Notify(kWelcomeBkgCheck, ui::BN_CLICKED, &P::OnWelcomeBkgCheck)
                              .Notify(kHeaderBkgCheck, ui::BN_CLICKED, &P::OnHeaderBkgCheck)
                              .Notify(kWelcomeBkgButton, ui::BN_CLICKED, &P::OnWelcomeBkgButton)
                              .Notify(kHeaderBkgButton, ui::BN_CLICKED, &P::OnHeaderBkgButton);
  return map;
}

// Each share adds one list entry and one id, so a list index is also an index into shareIds_.
// Without a hub, or if the definitions cannot be read, shareIds_ stays empty and the rest of the
// page treats redirecting as unavailable.
bool CWebHomePage::OnInitDialog() {
  const bool result = ui::PropertyPage::OnInitDialog();
  shareIds_.clear();
  auto* list = GetDlgItem<ui::ComboBox>(kShareList);
  if (hub_ && list) {
    CShareHelper helper(hub_);
    ShareDefinitionList shares;
    if (helper.GetShareDefinitionList(shares)) {
      for (catalog::CDBShareDefinitionRec* s = shares.GetFirst(); s; s = shares.GetNext()) {
        // A copy takes the names, so the record in the share list is not the one being filled in.
        catalog::CDBShareDefinitionRec named = *s;
        // A category share is named from its category, any other share from its folder path.
        const std::string location = named.shareType == kCategoryShareType
                                         ? helper.GetShareCategoryName(named)
                                         : helper.GetShareFolderPath(named);
        FillShareNamesFromPath(named, location);
        list->AddString(named.name);
        shareIds_.push_back(named.id);
      }
    }
  }
  // Comes after the list is filled, since it looks up the stored share among the ids gathered
  // above.
  Fill();
  return result;
}

void CWebHomePage::Fill() {
  // A copy: filling a control may make another page collect into the working copy.
  const PhotoServerHtmlSettings html = sheet_.working;
  if (auto* list = GetDlgItem<ui::ComboBox>(kShareList); list && !shareIds_.empty()) {
    // With ids 4, 9 and 12, a stored 9 selects index 1, while a stored 5, perhaps a share that is
    // gone, selects index 0.
    const auto at = std::find(shareIds_.begin(), shareIds_.end(), html.homePage.shareId);
    list->SetCurSel(at == shareIds_.end() ? 0 : int(at - shareIds_.begin()));
  }
  // A stored redirect is shown as welcome text when there is no share to redirect to, and Collect
  // then stores type 0.
  const bool redirect = html.homePage.type == 1 && !shareIds_.empty();
  CheckDlgButton(kWelcomeRadio, redirect ? 0 : 1);
  CheckDlgButton(kRedirectRadio, redirect ? 1 : 0);
  SetDlgItemText(kWelcomeText, html.homePage.text);
  CheckDlgButton(kWelcomeBkgCheck, html.homePage.useBkgImage ? 1 : 0);
  welcomeImage_ = html.homePage.bkgImage;
  CheckDlgButton(kHeaderTextCheck, html.header.useText ? 1 : 0);
  SetDlgItemText(kHeaderText, html.header.text);
  CheckDlgButton(kHeaderBkgCheck, html.header.useBkgImage ? 1 : 0);
  headerImage_ = html.header.bkgImage;
  UpdateEnables();
}

// Without shares the welcome side stays usable whatever the radio buttons say, as the redirect
// radio is disabled.
void CWebHomePage::UpdateEnables() {
  const bool anyShare = !shareIds_.empty();
  EnableDlgItem(kRedirectRadio, anyShare);
  const bool welcome = !anyShare || IsDlgButtonChecked(kRedirectRadio) == 0;
  EnableDlgItem(kWelcomeText, welcome);
  EnableDlgItem(kWelcomeBkgCheck, welcome);
  EnableDlgItem(kWelcomeBkgButton, welcome);
  EnableDlgItem(kShareList, !welcome);
  EnableDlgItem(kHeaderText, IsDlgButtonChecked(kHeaderTextCheck) != 0);
}

void CWebHomePage::OnChoice() {
  UpdateEnables();
}

// The path is both the starting point of the dialog and its result. It changes only when true is
// returned, so cancelling keeps the earlier picture.
bool CWebHomePage::ChooseImage(std::string& path) {
  plugins::OpenImageDialog dialog;
  dialog.owner = this;
  dialog.initialPath = path;
  dialog.showPreview = true;
  if (dialog.Run() && !dialog.files.empty()) {
    path = dialog.files.front();
    return true;
  }
  // A plain cancel passes silently; the message appears only when the dialog reports a file that
  // is not an image.
  if (dialog.notImage) ui::MessageBox(this, kUnknownFormat, {}, ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}

void CWebHomePage::OnWelcomeBkgButton() {
  ChooseImage(welcomeImage_);
}

void CWebHomePage::OnHeaderBkgButton() {
  ChooseImage(headerImage_);
}

// The box may not stay ticked without a picture: ticking it with none chosen opens the dialog, and
// the tick is taken back if the path is still empty. Clearing the box keeps the path, so ticking
// it again does not ask.
void CWebHomePage::OnWelcomeBkgCheck() {
  if (IsDlgButtonChecked(kWelcomeBkgCheck) && welcomeImage_.empty()) {
    OnWelcomeBkgButton();
    if (welcomeImage_.empty()) CheckDlgButton(kWelcomeBkgCheck, 0);
  }
}

// Keeps the same rule for the header picture.
void CWebHomePage::OnHeaderBkgCheck() {
  if (IsDlgButtonChecked(kHeaderBkgCheck) && headerImage_.empty()) {
    OnHeaderBkgButton();
    if (headerImage_.empty()) CheckDlgButton(kHeaderBkgCheck, 0);
  }
}

// Reads each field whether or not its control is enabled, so the welcome text and the share choice
// both survive a switch between the two radio buttons.
void CWebHomePage::Collect(PhotoServerHtmlSettings& html) {
  html.homePage.type = IsDlgButtonChecked(kRedirectRadio) && !shareIds_.empty() ? 1 : 0;
  html.homePage.text = GetDlgItemText(kWelcomeText);
  html.homePage.useBkgImage = IsDlgButtonChecked(kWelcomeBkgCheck) != 0;
  html.homePage.bkgImage = welcomeImage_;
  const auto* list = GetDlgItem<ui::ComboBox>(kShareList);
  const int index = list ? list->GetCurSel() : -1;
  // No selection, or an empty list, stores 0.
  html.homePage.shareId =
      index >= 0 && index < int(shareIds_.size()) ? shareIds_[std::size_t(index)] : 0;
  html.header.useText = IsDlgButtonChecked(kHeaderTextCheck) != 0;
  html.header.text = GetDlgItemText(kHeaderText);
  html.header.useBkgImage = IsDlgButtonChecked(kHeaderBkgCheck) != 0;
  html.header.bkgImage = headerImage_;
  // Stays empty when the header picture is off or its size cannot be read; HeaderHeight then has
  // only the previous height and the flag to go by.
  std::optional<int> imageHeight;
  if (html.header.useBkgImage) {
    // Only the picture's header is read for its size.
    QImageReader reader(QString::fromStdString(html.header.bkgImage));
    const QSize size = reader.size();
    if (size.isValid()) imageHeight = size.height();
  }
  // Set before the sheet fits the layout, because the sheet collects all created pages first. The
  // fit therefore sees the height that goes with the current picture.
  html.header.height = HeaderHeight(html.header.height, html.header.useBkgImage, imageHeight);
}

// ---------------------------------------------------------------- pages page

CWebPagesPage::CWebPagesPage(COptionsPhotoServerWebDlg& sheet)
    : CWebSettingsPage((foundation::RegisterColorPickerClasses(), PagesTemplate()), "頁面", sheet) {
}

const ui::MessageMap& CWebPagesPage::GetMessageMap() const {
  using P = CWebPagesPage;
  static const auto map = ui::MessageMap::For<P>(ui::PropertyPage::BaseMap())
                              .Notify(kPresetRadio, ui::BN_CLICKED, &P::OnMode)
                              .Notify(kPageWidthRadio, ui::BN_CLICKED, &P::OnMode)
                              .Notify(kCustomRadio, ui::BN_CLICKED, &P::OnMode)
                              .Notify(kFixedColourRadio, ui::BN_CLICKED, &P::OnBackgroundKind)
                              .Notify(kTiledRadio, ui::BN_CLICKED, &P::OnBackgroundKind)
                              .Notify(kBrowseButton, ui::BN_CLICKED, &P::OnBrowse);
  return map;
}

bool CWebPagesPage::OnInitDialog() {
  const bool result = ui::PropertyPage::OnInitDialog();
  // Both lists need their entries before Fill, which selects among them by index.
  FillPresets(*this, kPresetList);
  if (auto* list = GetDlgItem<ui::ComboBox>(kPageWidthList)) {
    for (const char* width : kPageWidths) list->AddString(width);
    list->SetCurSel(0);
  }
  Fill();
  return result;
}

COLORREF CWebPagesPage::Colour(UINT id) {
  return static_cast<COLORREF>(SendDlgItemMessage(id, foundation::WM_COLORPICKER_GETCOLOR, 0, 0));
}

void CWebPagesPage::SetColour(UINT id, COLORREF colour) {
  SendDlgItemMessage(id, foundation::WM_COLORPICKER_SETCOLOR, 0, static_cast<LPARAM>(colour));
}

// Copies the page settings before touching a control, so the values shown all come from one state
// of the working copy.
void CWebPagesPage::Fill() {
  const PhotoServerHtmlSettings::Page page = sheet_.working.page;
  const PageSizeMode mode = PageSizeModeOf(page);
  CheckDlgButton(kPresetRadio, mode == PageSizeMode::kPreset);
  CheckDlgButton(kPageWidthRadio, mode == PageSizeMode::kPageWidth);
  CheckDlgButton(kCustomRadio, mode == PageSizeMode::kCustom);
  if (auto* list = GetDlgItem<ui::ComboBox>(kPageWidthList)) {
    // A width outside the list is kept as text in page-width mode: 900 is written into the box,
    // while 1024 selects the second entry. In the other modes an unlisted width just selects the
    // first entry, since the box is disabled.
    const int at = list->FindStringExact(-1, std::to_string(page.width));
    if (mode == PageSizeMode::kPageWidth && at < 0)
      list->SetWindowText(std::to_string(page.width));
    else
      list->SetCurSel(std::max(at, 0));
  }
  // A size that matches no preset selects the first one; this has no effect on the stored size
  // unless the preset radio is chosen.
  if (auto* list = GetDlgItem<ui::ComboBox>(kPresetList))
    list->SetCurSel(std::max(FindPagePreset(int(page.width), int(page.height)), 0));
  // Filled in each mode, so switching to the custom size starts from the current numbers.
  SetDlgItemInt(kWidthEdit, int(page.width));
  SetDlgItemInt(kHeightEdit, int(page.height));
  const bool tiled = page.bkgColorType == 1;
  CheckDlgButton(kFixedColourRadio, tiled ? 0 : 1);
  CheckDlgButton(kTiledRadio, tiled ? 1 : 0);
  tiledImage_ = page.bkgImage;
  SetColour(kColourButton, page.bkgColor);
  SetColour(kCaptionBkgButton, page.captionBkgColor);
  SetColour(kCaptionTextButton, page.captionTextColor);
  UpdateEnables();
}

void CWebPagesPage::UpdateEnables() {
  const bool preset = IsDlgButtonChecked(kPresetRadio) != 0;
  const bool byWidth = IsDlgButtonChecked(kPageWidthRadio) != 0;
  const bool custom = IsDlgButtonChecked(kCustomRadio) != 0;
  EnableDlgItem(kPresetList, preset);
  EnableDlgItem(kPageWidthList, byWidth);
  for (UINT id : {kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin}) EnableDlgItem(id, custom);
  const bool tiled = IsDlgButtonChecked(kTiledRadio) != 0;
  // The picker is switched by its own message, with 1 or 0 in the last parameter, unlike the other
  // controls here.
  SendDlgItemMessage(kColourButton, foundation::WM_COLORPICKER_ENABLE, 0, tiled ? 0 : 1);
  EnableDlgItem(kBrowseButton, tiled);
}

void CWebPagesPage::OnMode() {
  UpdateEnables();
}

// Tiling needs a picture. If none is known the file dialog opens at once, and if it brings none,
// both radio buttons are set back to the fixed colour before the enabled states are updated.
void CWebPagesPage::OnBackgroundKind() {
  if (IsDlgButtonChecked(kTiledRadio) && tiledImage_.empty()) {
    OnBrowse();
    if (tiledImage_.empty()) {
      CheckDlgButton(kTiledRadio, 0);
      CheckDlgButton(kFixedColourRadio, 1);
    }
  }
  UpdateEnables();
}

// Cancelling leaves the earlier path in place, which OnBackgroundKind relies on when it tests for
// an empty one.
void CWebPagesPage::OnBrowse() {
  plugins::OpenImageDialog dialog;
  dialog.owner = this;
  dialog.initialPath = tiledImage_;
  dialog.showPreview = true;
  if (dialog.Run() && !dialog.files.empty())
    tiledImage_ = dialog.files.front();
  else if (dialog.notImage)
    ui::MessageBox(this, kUnknownFormat, {}, ui::MB_OK | ui::MB_ICONWARNING);
}

// Only the chosen mode is judged, so leftover text in a disabled control does not block the page.
// A preset needs no check.
bool CWebPagesPage::Check(bool messages) {
  if (IsDlgButtonChecked(kPageWidthRadio)) {
    const auto* list = GetDlgItem<ui::ComboBox>(kPageWidthList);
    const std::string text = list ? list->GetWindowText() : std::string();
    // Text that is not one to eight digits leaves -1, which then goes to the range check like any
    // other value. The digit and length tests come first because std::stoll throws on text without
    // a number or on one too large.
    long long value = -1;
    if (!text.empty() && text.size() < 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      value = std::stoll(text);
    if (kPageWidthRange.Holds(value)) return true;
    if (messages) {
      if (QWidget* control = GetDlgItem(kPageWidthList)) GotoDlgCtrl(control);
      ui::MessageBox(this, PageSizeMessage("width", kPageWidthRange), {},
                     ui::MB_OK | ui::MB_ICONWARNING);
    }
    return false;
  }
  // The height is looked at only once the width has passed, so a single message appears and the
  // focus stays on the first bad edit.
  if (IsDlgButtonChecked(kCustomRadio))
    return CheckSize(*this, kWidthEdit, "width", kPageWidthRange, messages) &&
           CheckSize(*this, kHeightEdit, "height", kPageHeightRange, messages);
  return true;
}

void CWebPagesPage::Collect(PhotoServerHtmlSettings& html) {
  auto& page = html.page;
  // This flag is what marks page-width mode. The branch for that mode sets only the width, so the
  // stored height is left for the layout step.
  page.autoHeight = IsDlgButtonChecked(kPageWidthRadio) != 0;
  if (IsDlgButtonChecked(kPresetRadio)) {
    if (const PagePreset* preset = SelectedPreset(*this, kPresetList)) {
      page.width = DWORD(preset->width);
      page.height = DWORD(preset->height);
    }
  } else if (page.autoHeight) {
    const auto* list = GetDlgItem<ui::ComboBox>(kPageWidthList);
    const std::string text = list ? list->GetWindowText() : std::string();
    // The test is repeated because the sheet also collects without a prior Check, through
    // FittedLayout, and std::stoul would throw on empty or non-numeric text. Unusable text keeps
    // the previous width.
    if (!text.empty() && text.size() < 9 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
      page.width = DWORD(std::stoul(text));
  } else {
    // Each edit is taken separately: a blank width keeps the old width while a valid height is
    // still stored.
    if (const auto w = Number(*this, kWidthEdit)) page.width = DWORD(*w);
    if (const auto h = Number(*this, kHeightEdit)) page.height = DWORD(*h);
  }
  // The fixed colour is stored even while tiling is chosen, and the picture path below is left
  // alone while a colour is chosen, so neither is lost by switching.
  page.bkgColor = Colour(kColourButton);
  page.captionBkgColor = Colour(kCaptionBkgButton);
  page.captionTextColor = Colour(kCaptionTextButton);
  if (IsDlgButtonChecked(kTiledRadio)) {
    page.bkgColorType = 1;
    page.bkgImage = tiledImage_;
  } else {
    page.bkgColorType = 0;
  }
}

// ---------------------------------------------------------------- images page

CWebImagesPage::CWebImagesPage(COptionsPhotoServerWebDlg& sheet)
    : CWebSettingsPage(ImagesTemplate(), "圖像", sheet) {}

const ui::MessageMap& CWebImagesPage::GetMessageMap() const {
  using P = CWebImagesPage;
  // Built once, on the first call. The lambda is there so that a loop can add one notification for
  // each entry of kImageLabels to the fixed ones.
  static const auto map = [] {
    auto builder = ui::MessageMap::For<P>(ui::PropertyPage::BaseMap());
    builder.Notify(kPresetRadio, ui::BN_CLICKED, &P::OnMode)
        .Notify(kCustomRadio, ui::BN_CLICKED, &P::OnMode)
        .Notify(kPresetList, ui::CBN_SELCHANGE, &P::ShowSize)
        .Notify(kWidthEdit, ui::EN_CHANGE, &P::ShowSize)
        .Notify(kHeightEdit, ui::EN_CHANGE, &P::ShowSize);
    for (const LabelBox& box : kImageLabels) builder.Notify(box.id, ui::BN_CLICKED, &P::ShowSize);
    return builder;
  }();
  return map;
}

bool CWebImagesPage::OnInitDialog() {
  const bool result = ui::PropertyPage::OnInitDialog();
  FillPresets(*this, kPresetList);
  Fill();
  return result;
}

void CWebImagesPage::Fill() {
  // A copy: each filled edit shows the resulting size, which collects the page as it is.
  const auto view = sheet_.working.view;
  // Image sizes are matched against the same preset table as page sizes; one that is no preset
  // opens as custom.
  const bool preset = IsImageSizePreset(view);
  CheckDlgButton(kPresetRadio, preset);
  CheckDlgButton(kCustomRadio, !preset);
  if (auto* list = GetDlgItem<ui::ComboBox>(kPresetList))
    list->SetCurSel(std::max(FindPagePreset(int(view.imgMaxWidth), int(view.imgMaxHeight)), 0));
  SetDlgItemInt(kWidthEdit, int(view.imgMaxWidth));
  SetDlgItemInt(kHeightEdit, int(view.imgMaxHeight));
  ShowLabels(*this, kImageLabels, view.imgLabel);
  // Comes last so that the size shown, and what it collects, rest on the completely filled page
  // and not on a state between two edits.
  OnMode();
}

void CWebImagesPage::OnMode() {
  const bool preset = IsDlgButtonChecked(kPresetRadio) != 0;
  EnableDlgItem(kPresetList, preset);
  for (UINT id : {kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin}) EnableDlgItem(id, !preset);
  ShowSize();
}

// Checks the custom edits only; the disabled ones under a preset may hold anything.
bool CWebImagesPage::Check(bool messages) {
  if (IsDlgButtonChecked(kPresetRadio)) return true;
  return CheckSize(*this, kWidthEdit, "width", kImageWidthRange, messages) &&
         CheckSize(*this, kHeightEdit, "height", kImageHeightRange, messages);
}

void CWebImagesPage::Collect(PhotoServerHtmlSettings& html) {
  auto& view = html.view;
  if (IsDlgButtonChecked(kPresetRadio)) {
    if (const PagePreset* preset = SelectedPreset(*this, kPresetList)) {
      view.imgMaxWidth = DWORD(preset->width);
      view.imgMaxHeight = DWORD(preset->height);
    }
  } else {
    if (const auto w = Number(*this, kWidthEdit)) view.imgMaxWidth = DWORD(*w);
    if (const auto h = Number(*this, kHeightEdit)) view.imgMaxHeight = DWORD(*h);
  }
  view.imgLabel = ReadLabels(*this, kImageLabels, view.imgLabel);
}

// Not a pure display step: FittedLayout collects all created pages into the working copy. The
// check before it keeps a half-typed size, such as "8" on the way to "800", from being collected
// when it is out of range.
void CWebImagesPage::ShowSize() {
  if (!IsCreated()) return;
  std::optional<PhotoServerHtmlSettings::View> fitted;
  // Runs on each change of an edit, so it checks without messages; a box here would interrupt
  // typing. When the check fails, the text is made from an empty value.
  if (Check(false)) fitted = sheet_.FittedLayout().view;
  SetDlgItemText(kSizeText, ImageSizeText(fitted));
}

// ---------------------------------------------------------------- thumbnails page

CWebThumbnailsPage::CWebThumbnailsPage(COptionsPhotoServerWebDlg& sheet)
    : CWebSettingsPage(ThumbnailsTemplate(), "縮圖", sheet) {}

const ui::MessageMap& CWebThumbnailsPage::GetMessageMap() const {
  using P = CWebThumbnailsPage;
  static const auto map = [] {
    auto builder = ui::MessageMap::For<P>(ui::PropertyPage::BaseMap());
    builder.Notify(kRowsEdit, ui::EN_CHANGE, &P::OnChange)
        .Notify(kColsEdit, ui::EN_CHANGE, &P::OnChange);
    for (const LabelBox& box : kThumbLabels) builder.Notify(box.id, ui::BN_CLICKED, &P::OnChange);
    return builder;
  }();
  return map;
}

bool CWebThumbnailsPage::OnInitDialog() {
  const bool result = ui::PropertyPage::OnInitDialog();
  Fill();
  return result;
}

// The other pages may have changed the layout since this page was last shown. The check is called
// for its side effect, refreshing the size text and the thumbnail size; its result does not matter
// here.
bool CWebThumbnailsPage::OnSetActive() {
  const bool result = ui::PropertyPage::OnSetActive();
  Check(false);
  return result;
}

// The view is copied first, since setting the rows edit can raise a change notification while the
// columns edit still holds its old content.
void CWebThumbnailsPage::Fill() {
  const auto view = sheet_.working.view;
  SetDlgItemInt(kRowsEdit, int(view.thumbRows));
  SetDlgItemInt(kColsEdit, int(view.thumbCols));
  ShowLabels(*this, kThumbLabels, view.thumbLabel);
  Check(false);
}

void CWebThumbnailsPage::Collect(PhotoServerHtmlSettings& html) {
  auto& view = html.view;
  // Rows and columns are stored together or not at all: 4 rows with a blank columns edit keep the
  // old grid. The labels are collected either way.
  const auto rows = Number(*this, kRowsEdit), cols = Number(*this, kColsEdit);
  // Only a grid that can be laid out reaches the record; the check refuses the rest.
  if (rows && cols && *rows >= 1 && *rows <= 100 && *cols >= 1 && *cols <= 100) {
    view.thumbRows = DWORD(*rows);
    view.thumbCols = DWORD(*cols);
  }
  view.thumbLabel = ReadLabels(*this, kThumbLabels, view.thumbLabel);
}

// Judges the grid in two passes, first the numbers alone and then the thumbnail size they lead to.
// It also writes the size text, so callers use it with messages off just to refresh the page.
bool CWebThumbnailsPage::Check(bool messages) {
  // A page that was never opened has no controls to read and leaves the stored grid unchanged, so
  // it passes.
  if (!IsCreated()) return true;
  // A blank or non-numeric edit counts as 0.
  const long long rows = Number(*this, kRowsEdit).value_or(0);
  const long long cols = Number(*this, kColsEdit).value_or(0);
  PhotoServerHtmlSettings::View asked = sheet_.working.view;
  // The size passed here is fixed, so this result depends on rows and columns alone. The layout is
  // fitted only if it accepts them.
  ThumbnailGridCheck check = CheckThumbnailGrid(rows, cols, 25, 25);
  std::optional<PhotoServerHtmlSettings::View> fitted;
  if (check == ThumbnailGridCheck::kAccepted) {
    // This makes the sheet collect this page too. That is no endless loop, because the sheet's
    // Collect calls the pages' Collect and not their Check.
    fitted = sheet_.FittedLayout().view;
    // The copy was taken before the fit, so it gets the numbers now in the edits for the size
    // text.
    asked.thumbRows = DWORD(rows);
    asked.thumbCols = DWORD(cols);
    check = CheckThumbnailGrid(rows, cols, fitted->thumbWidth, fitted->thumbHeight);
  }
  // Written before the result is acted on, so the text follows a refused grid as well; fitted is
  // then still empty if the first pass refused.
  SetDlgItemText(kSizeText, ThumbnailSizeText(asked, fitted));
  if (check == ThumbnailGridCheck::kAccepted) {
    sheet_.working.view.thumbWidth = fitted->thumbWidth;
    sheet_.working.view.thumbHeight = fitted->thumbHeight;
    return true;
  }
  if (messages)
    ui::MessageBox(
        this, check == ThumbnailGridCheck::kBadGrid ? kBadGridMessage : kBadThumbnailSizeMessage,
        {}, ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}

// ---------------------------------------------------------------- the sheet

int& COptionsPhotoServerWebDlg::RememberedPage() {
  // Lives as long as the process and is shared by all sheets: OK and Cancel write it, and the next
  // sheet opens on that page.
  static int page = 0;
  return page;
}

// The working copy and the preview both start from the given settings, so the preview still has
// the opening values when Cancel restores them. The pages receive a reference to a sheet that is
// still being built; their constructors may store it but must not use it.
COptionsPhotoServerWebDlg::COptionsPhotoServerWebDlg(const PhotoServerHtmlSettings& html,
                                                     DataManager* hub, QWidget* parent)
    : ui::PropertySheet(kSheetCaption, parent, RememberedPage()),
      working(html),
      hub_(hub),
      preview(html),
      home_(std::make_unique<CWebHomePage>(*this, hub)),
      pages_(std::make_unique<CWebPagesPage>(*this)),
      images_(std::make_unique<CWebImagesPage>(*this)),
      thumbs_(std::make_unique<CWebThumbnailsPage>(*this)) {
  // A null hub gives false without trying to open a page.
  openHomePage = [this] { return hub_ && OpenShareWebPage(*hub_, 0, this); };
  for (CWebSettingsPage* page : Pages()) AddPage(page);
  SetHasHelp(true);
  AddPreviewButton();
}

// The pages are members: each leaves the sheet as it goes.
COptionsPhotoServerWebDlg::~COptionsPhotoServerWebDlg() = default;

// This order is the order of the tabs, and also the order in which pages are validated, collected
// and refilled. The remembered page index counts in it.
std::vector<CWebSettingsPage*> COptionsPhotoServerWebDlg::Pages() const {
  return {home_.get(), pages_.get(), images_.get(), thumbs_.get()};
}

void COptionsPhotoServerWebDlg::AddPreviewButton() {
  // Apply is hidden, as changes are handed over only by OK.
  ShowButton(ui::ID_APPLY_NOW, false);
  QPushButton* ok = GetButton(ui::IDOK);
  preview_ = new QPushButton(QString::fromUtf8(kPreviewText), this);
  // Qt makes push buttons in a dialog auto-default, so without this Enter could press Preview
  // instead of OK.
  preview_->setAutoDefault(false);
  ui::SetControlId(preview_, kPreviewButton);
  if (ok) {
    preview_->setFont(ok->font());
    preview_->setMinimumSize(ok->sizeHint());
  }
  // At the left end of the button row, where the OK button's row begins.
  for (QBoxLayout* row : findChildren<QBoxLayout*>()) {
    if (ok && row->indexOf(ok) >= 0) {
      row->insertWidget(0, preview_);
      break;
    }
  }
  connect(preview_, &QPushButton::clicked, this, [this] { OnPreview(); });
}

// Despite its name this changes the sheet: it updates the working copy and returns a copy of the
// result. It does not validate, so callers check their own input first.
PhotoServerHtmlSettings COptionsPhotoServerWebDlg::FittedLayout() {
  Collect();
  return working;
}

void COptionsPhotoServerWebDlg::Collect() {
  // Pages that were never opened have no controls, so their settings keep the values the sheet was
  // opened with.
  for (CWebSettingsPage* page : Pages())
    if (page->IsCreated()) page->Collect(working);
  // The fit reads one object and writes another, which then replaces the working copy whole. A
  // setting that FitPageLayout did not carry over would therefore fall back to its default.
  PhotoServerHtmlSettings fitted;
  FitPageLayout(working, fitted);
  working = fitted;
}

// Stops at the first page that refuses, so the user sees one message at a time. Pages that were
// never opened are skipped.
bool COptionsPhotoServerWebDlg::Validate(bool forOk) {
  for (CWebSettingsPage* page : Pages()) {
    if (!page->IsCreated()) continue;
    // On OK the thumbnail grid is checked by the sheet's own size check, which offers the
    // reset; the page only shows its text.
    if (forOk && page == thumbs_.get()) {
      page->Check(false);
      continue;
    }
    if (!page->Check(true)) return false;
  }
  return true;
}

void COptionsPhotoServerWebDlg::OnPreview() {
  // The server comes first, since the preview needs it; if it does not start, nothing is checked
  // or collected.
  if (!EnsurePhotoServerRunning(this)) return;
  if (!Validate(false)) return;
  // Collected only after all created pages have passed, so the preview does not show refused
  // input.
  Collect();
  preview.Show(working, openHomePage);
}

void COptionsPhotoServerWebDlg::OnOKPressed() {
  // Stored before validation, so even a refused OK remembers the page. A negative index, meaning
  // no active page, becomes 0.
  RememberedPage() = std::max(GetActiveIndex(), 0);
  if (!Validate(true)) return;
  Collect();
  // Must follow Collect, because the thumbnail size is a result of the fit and not something the
  // user enters.
  if (!IsThumbnailSizeValid(working.view.thumbWidth, working.view.thumbHeight)) {
    if (ui::MessageBox(this, kBadLayoutQuestion, {}, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION) ==
        ui::IDYES) {
      // Only Yes changes anything: it resets the layout in the working copy and refills the
      // created pages. After No or Cancel the input stays, and in all three cases the sheet
      // remains open.
      ResetLayoutToDefaults(working);
      for (CWebSettingsPage* page : Pages())
        if (page->IsCreated()) page->Fill();
    }
    return;
  }
  EndDialog(ui::IDOK);
}

void COptionsPhotoServerWebDlg::OnCancelPressed() {
  // The values the sheet was opened with go back for the running server, whether or not
  // the browser opened.
  preview.Restore();
  RememberedPage() = std::max(GetActiveIndex(), 0);
  EndDialog(ui::IDCANCEL);
}

void COptionsPhotoServerWebDlg::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpContext);
}

// Edits a copy, so the caller's settings stay untouched on Cancel. With a null pointer the copy is
// loaded instead, and the outcome is only saved, not handed back.
bool ShowWebPageSettingsDialog(DataManager* hub, PhotoServerSettings* settings, QWidget* parent) {
  PhotoServerSettings copy;
  if (settings)
    copy = *settings;
  else
    copy.Load();
  COptionsPhotoServerWebDlg dlg(copy.html, hub, parent);
  if (dlg.DoModal() != ui::IDOK) return false;
  // Only the HTML part is replaced; the other settings go into the save as they were given or
  // loaded.
  copy.html = dlg.working;
  ApplyRunOptionsAndSave(copy);
  if (settings) *settings = copy;
  return true;
}

}  // namespace share
