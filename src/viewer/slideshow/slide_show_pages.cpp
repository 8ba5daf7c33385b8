/*
 * Builds the four property pages of the slide show's settings and carries each value between the
 * options object, the page's fields and the controls. LoadOptions copies options into fields and
 * keeps the pointer for SaveOptions; on the file-selection page SetSelectionType does the reading.
 * Once a page is created, UpdateData(false) moves fields to controls and UpdateData(true) moves
 * them back, both through DoDataExchange. SaveOptions and the setting getters call TakeData first,
 * so they see what is on screen, while a page that was not created answers from its fields. The
 * basic page also runs a small CSlideShow as a live preview. With screenSaver_ set, the first two
 * pages hide some controls and force automatic advance and repeat.
 */
#include "viewer/slideshow/slide_show_pages.h"

#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/settings/slide_show_options.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/controls/color_picker.h"
#include "foundation/util/format_helpers.h"
#include "frames/help_file.h"
#include "frames/picker_dialogs.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/data_exchange.h"
#include "ui/dialog.h"
#include "ui/font_dialog.h"
#include "ui/help.h"
#include "ui/views/list_ctrl.h"
#include "viewer/slideshow/slide_show.h"

namespace viewer {
namespace {

using namespace ui::tpl;

// The preview sits inside its group box, this far from every edge.
constexpr int kPreviewInset = 20;
// The preview runs at this fixed delay, whatever delay the user enters on the page.
constexpr int kPreviewDelayMs = 2000;
constexpr int kPreviewFrames = 10;
// Each number is both the picture's id and its file name: LoadResourceImage turns 4069 into
// ":/slideshow/4069.jpg".
constexpr UINT kPreviewPictures[2] = {4069, 4070};

// ---------------------------------------------------------------- help

HelpTopics Topics(std::initializer_list<std::pair<UINT, DWORD>> pairs) {
  // Flattens the pairs into one array of control, topic, control, topic and so on, closed by a
  // zero pair. Two pairs give six entries: c1, t1, c2, t2, 0, 0.
  HelpTopics out;
  for (const auto& [control, topic] : pairs) {
    out.push_back(control);
    out.push_back(topic);
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// Both tables are built on the first call and live until the program ends, so the returned
// reference stays valid. The same controls lead to different topics for the show and for the
// screen saver.
const HelpTopics& BasicTopics(bool saver) {
  static const HelpTopics show = Topics({{IDC_SS_TRANSITIONS, 6101},
                                         {IDC_SS_PREVIEW, 6102},
                                         {IDC_SS_BACKGROUND, 6103},
                                         {IDC_SS_DELAY, 6104}});
  static const HelpTopics screen = Topics({{IDC_SS_TRANSITIONS, 7101},
                                           {IDC_SS_PREVIEW, 7102},
                                           {IDC_SS_BACKGROUND, 7103},
                                           {IDC_SS_DELAY, 7104}});
  return saver ? screen : show;
}

const HelpTopics& AdvancedTopics(bool saver) {
  static const HelpTopics show = Topics({{IDC_SS_QUALITY, 6201},
                                         {IDC_SS_PLAY_SOUND, 6202},
                                         {IDC_SS_AUTO_HIDE, 6203},
                                         {IDC_SS_STRETCH_IMAGES, 6204},
                                         {IDC_SS_STRETCH_VIDEO, 6205},
                                         {IDC_SS_REPEAT, 6206},
                                         {IDC_SS_FORWARD, 6207},
                                         {IDC_SS_REVERSE, 6207},
                                         {IDC_SS_RANDOM, 6207}});
  // The automatic-hide and video-stretch boxes have no entry here because the page hides them in
  // screen saver mode. The three order buttons share one topic.
  static const HelpTopics screen = Topics({{IDC_SS_QUALITY, 7111},
                                           {IDC_SS_PLAY_SOUND, 7112},
                                           {IDC_SS_STRETCH_IMAGES, 7113},
                                           {IDC_SS_REPEAT, 7114},
                                           {IDC_SS_FORWARD, 7115},
                                           {IDC_SS_REVERSE, 7115},
                                           {IDC_SS_RANDOM, 7115}});
  return saver ? screen : show;
}

const HelpTopics& FileTopics() {
  static const HelpTopics show = Topics({{IDC_SS_CHOICE, 6001}, {IDC_SS_DONT_ASK, 6002}});
  return show;
}

const HelpTopics& TextTopics(bool saver) {
  // Header and footer controls share a topic, except the two show boxes, which get base + 1 and
  // base + 2. With base 6300 the header's show box gives 6301 and both tag buttons give 6307; with
  // base 7120 they give 7121 and 7127.
  const auto make = [](DWORD base) {
    return Topics({{kHeaderIds.show, base + 1},
                   {kFooterIds.show, base + 2},
                   {kHeaderIds.align, base + 3},
                   {kFooterIds.align, base + 3},
                   {kHeaderIds.background, base + 4},
                   {kFooterIds.background, base + 4},
                   {kHeaderIds.text, base + 5},
                   {kFooterIds.text, base + 5},
                   {kHeaderIds.font, base + 6},
                   {kFooterIds.font, base + 6},
                   {kHeaderIds.insertTags, base + 7},
                   {kFooterIds.insertTags, base + 7}});
  };
  static const HelpTopics show = make(6300);
  static const HelpTopics screen = make(7120);
  return saver ? screen : show;
}

// Shared by the WM_HELP handlers of all four pages. The message's LPARAM carries a pointer to the
// help data; when that pointer or its item is null no help is shown, but the message still counts
// as handled.
LRESULT ShowHelp(ui::Dialog* page, LPARAM info, const HelpTopics& topics) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP, topics, page);
  return 1;
}

// ---------------------------------------------------------------- colour pickers

COLORREF PickerColour(ui::Dialog& page, UINT id) {
  // The picker is a custom control reached by id, so its colour is read with a message and not
  // through DataExchange.
  return static_cast<COLORREF>(
      page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_GETCOLOR, 0, 0));
}

void SetPickerColour(ui::Dialog& page, UINT id, COLORREF colour) {
  page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(colour));
}

// Tells the picker its state with its own message and also enables or disables the control in the
// dialog. The two calls must get the same value.
void EnablePicker(ui::Dialog& page, UINT id, bool on) {
  page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_ENABLE, 0, on ? 1 : 0);
  page.EnableDlgItem(id, on);
}

// ---------------------------------------------------------------- templates

ui::DialogTemplate BasicTemplate() {
  // The template names the picker by its class name, so the class is registered before a page can
  // be created from it. This runs while the page's constructor prepares its base class.
  foundation::RegisterColorPickerClasses();
  constexpr DWORD kListStyle =
      ui::LVS_REPORT | ui::LVS_NOCOLUMNHEADER | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS;
  // The delay row holds both forms of its caption: the check box for the normal show and a hidden
  // label for the screen saver. OnInitDialog swaps them when screenSaver_ is set.
  return Template(IDD_SLIDESHOW_BASIC, "基本")
      .Child()
      .Row(Label("轉場效果(&T):"))
      .Row(Column()
               .Row(ListView(IDC_SS_TRANSITIONS, kListStyle).Lines(10).Chars(24))
               .Row(Push(IDC_SS_SELECT_ALL, "全選(&S)"), Push(IDC_SS_CLEAR_ALL, "全部清除(&C)")),
           Group("預覽", IDC_SS_PREVIEW_BOX).Row(Stretch()).Stretch())
      .Row(Label("投影片會從所選的轉場效果中隨機選用一個。"))
      .Row(Label("背景顏色(&B):"),
           Custom(IDC_SS_BACKGROUND, foundation::kColorPickerClassName).Chars(8), Stretch())
      .Row(Check(IDC_SS_AUTO_ADVANCE, "影像延遲秒數(&D):"),
           Label("影像延遲秒數:", IDC_SS_SAVER_DELAY_LABEL).Hidden(), Edit(IDC_SS_DELAY).Chars(9),
           Spin(IDC_SS_DELAY_SPIN).Buddy(IDC_SS_DELAY, true).Range(0, kMaxSlideDelay), Stretch());
}

ui::DialogTemplate AdvancedTemplate() {
  // The slider's range here is only a starting value; OnInitDialog replaces it with 0 to
  // qualityMax_.
  return Template(IDD_SLIDESHOW_ADVANCED, "進階")
      .Child()
      .Row(Group("轉場品質")
               .Row(Label("低 (速度優先)"), Slider(IDC_SS_QUALITY).Range(0, 25).Stretch(),
                    Label("高 (品質優先)"))
               .Stretch())
      .Row(Group("一般設定")
               .Row(Check(IDC_SS_PLAY_SOUND, "播放內嵌的聲音(&P)"))
               .Row(Check(IDC_SS_STRETCH_IMAGES, "延展影像以符合螢幕(&I)"))
               .Row(Check(IDC_SS_AUTO_HIDE, "自動隱藏控制列(&H)"))
               .Row(Check(IDC_SS_STRETCH_VIDEO, "延展視訊以符合螢幕(&V)"))
               .Row(Check(IDC_SS_REPEAT, "重複播放投影片(&R)"))
               .Stretch())
      .Row(Group("投影片順序")
               .Row(Radio(IDC_SS_FORWARD, "向前(&F)").Group(), Radio(IDC_SS_REVERSE, "反向(&E)"),
                    Radio(IDC_SS_RANDOM, "隨機(&A)"))
               .Stretch())
      .Row(Stretch());
}

ui::DialogTemplate FileTemplate() {
  // The summary, the list entries and the description start empty, because they depend on the
  // selection type and counts. OnInitDialog fills them.
  return Template(IDD_SLIDESHOW_FILES, "檔案選取")
      .Child()
      .Row(Label("", IDC_SS_SUMMARY).Stretch())
      .Row(Group("投影片內容")
               .Row(DropList(IDC_SS_CHOICE).Chars(40).Stretch())
               .Row(Label("", IDC_SS_CHOICE_TEXT).Lines(3).Stretch())
               .Stretch())
      .Row(Check(IDC_SS_DONT_ASK, "這類選取一律使用這些設定，並自動開始投影片(&A)"))
      .Row(Stretch());
}

// Makes one caption's group of controls. Header and footer use the same layout and differ only in
// the title and the set of ids, which lets DoDataExchange and EnableColumn treat them alike.
ui::ControlTemplate CaptionColumn(const char* title, const CaptionIds& ids) {
  return Group(title)
      .Row(Check(ids.show, "顯示(&S)"))
      .Row(Label("對齊:"), DropList(ids.align).Chars(10), Stretch())
      .Row(Check(ids.useBackground, "背景(&B):"),
           Custom(ids.background, foundation::kColorPickerClassName).Chars(8), Stretch())
      .Row(Edit(ids.text, ui::ES_MULTILINE | ui::ES_WANTRETURN).Lines(4).Chars(24).Stretch())
      .Row(Push(ids.font, "字型(&F)..."), Push(ids.insertTags, "插入標籤(&I)..."), Stretch())
      .Stretch();
}

ui::DialogTemplate TextTemplate() {
  foundation::RegisterColorPickerClasses();
  return Template(IDD_SLIDESHOW_TEXT, "文字")
      .Child()
      .Row(CaptionColumn("頁首", kHeaderIds), CaptionColumn("頁尾", kFooterIds))
      .Row(Stretch());
}

// ---------------------------------------------------------------- choices

struct ChoiceText {
  int choice;
  UINT label;
  UINT description;  // 0: none
};
// Maps a choice to the string ids of its label and its longer description. Every choice that
// OfferedChoices can return needs a row here, because filling the drop-down list uses the result
// of TextOf without a null test.
constexpr ChoiceText kChoiceTexts[] = {
    {kChoiceFolderItems, 1439, 1451},
    {kChoiceFolderTree, 1440, 1452},
    {kChoiceSelectedMedia, 1443, 1455},
    {kChoiceSelectedFolders, 1441, 1453},
    {kChoiceSelectedFolderTrees, 1442, 1454},
    {kChoiceMediaAndFolders, 1444, 1456},
    {kChoiceMediaAndFolderTrees, 1445, 1457},
    {kChoiceViewer, 1446, 0},
    {kChoiceBasket, 1459, 1458},
};

const ChoiceText* TextOf(int choice) {
  for (const ChoiceText& t : kChoiceTexts)
    if (t.choice == choice) return &t;
  return nullptr;
}

// The stored choice and don't-ask values of a selection type.
struct TypeValues {
  int app::CSlideShowOptions::*choice;
  int app::CSlideShowOptions::*dontAsk;
};
// Finds the pair of option fields that belongs to a selection type, as pointers to members, so
// that loading and saving share one table. The type is the index, so the rows must stay in the
// order of the types 0 to 3. Any other type gives null, which callers take as "nothing stored".
const TypeValues* ValuesOf(int type) {
  using O = app::CSlideShowOptions;
  static const TypeValues kValues[] = {{&O::noSel, &O::noSelDontAsk},
                                       {&O::media, &O::mediaDontAsk},
                                       {&O::folder, &O::folderDontAsk},
                                       {&O::mediaFolder, &O::mediaFolderDontAsk}};
  return type >= 0 && type < 4 ? &kValues[type] : nullptr;
}

}  // namespace

// ================================================================ basic page

CSlideShowBasicPage::CImageSrcEx::CImageSrcEx() = default;
CSlideShowBasicPage::CImageSrcEx::~CImageSrcEx() = default;

// Loads a built-in picture into memory and opens it, returning whether it could be opened. If the
// resource file itself cannot be opened, the earlier image and bytes stay as they were.
bool CSlideShowBasicPage::CImageSrcEx::LoadResourceImage(UINT id) {
  QFile file(QStringLiteral(":/slideshow/%1.jpg").arg(id));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The image was made from a pointer into bytes_, so it is destroyed before readAll replaces that
  // buffer.
  image_.reset();
  bytes_ = file.readAll();
  image_ =
      std::make_unique<plugins::Image>("image.jpg", bytes_.constData(), uint64_t(bytes_.size()));
  return image_->EnsureOpen();
}

plugins::Image* CSlideShowBasicPage::CImageSrcEx::GetImage() {
  return image_.get();
}

// Does nothing on purpose: the source owns the image and hands out a plain pointer, so the image
// lives until the next load or the end of the source.
void CSlideShowBasicPage::CImageSrcEx::ReleaseImage(plugins::Image*) {}

CSlideShowBasicPage::CSlideShowBasicPage() : ui::PropertyPage(BasicTemplate()) {}

CSlideShowBasicPage::~CSlideShowBasicPage() {
  // The preview's slides borrow the sources: the engine goes first.
  preview_.reset();
}

const ui::MessageMap& CSlideShowBasicPage::GetMessageMap() const {
  using P = CSlideShowBasicPage;
  static const auto map = ui::MessageMap::For<P>(ui::PropertyPage::BaseMap())
                              .Notify(IDC_SS_TRANSITIONS, ui::LVN_ITEMCHANGED, &P::OnItemChanged)
                              .Notify(IDC_SS_SELECT_ALL, ui::BN_CLICKED, &P::OnSelectAll)
                              .Notify(IDC_SS_CLEAR_ALL, ui::BN_CLICKED, &P::OnClearAll)
                              .Notify(IDC_SS_AUTO_ADVANCE, ui::BN_CLICKED, &P::OnAutoAdvance)
                              .Notify(IDC_SS_DELAY, ui::EN_CHANGE, &P::OnDelayChanged)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &P::OnColourChanged)
                              .Message(ui::WM_HELP, &P::OnHelp);
  return map;
}

// Keeps the pointer for SaveOptions, so the options object must outlive the page's use of it. A
// null pointer leaves the fields alone and turns saving into a mere refresh of them. The delay is
// clamped on the way in: -5 becomes 0, and a value above kMaxSlideDelay becomes kMaxSlideDelay.
void CSlideShowBasicPage::LoadOptions(app::CSlideShowOptions* options) {
  options_ = options;
  if (!options) return;
  background_ = options->bgColor;
  delay_ = std::clamp(options->delay, 0, kMaxSlideDelay);
  autoAdvance_ = options->autoAdvance != 0 ? 1 : 0;
  options->GetTransitions(transitions_);
  if (IsCreated()) {
    UpdateData(false);
    // DoDataExchange reads the picker when saving but does not set it when loading, so the colour
    // is sent separately after each UpdateData(false).
    SetPickerColour(*this, IDC_SS_BACKGROUND, background_);
  }
}

void CSlideShowBasicPage::SaveOptions() {
  TakeData();
  if (!options_) return;
  options_->bgColor = background_;
  options_->delay = delay_;
  options_->SetTransitions(transitions_);
  options_->autoAdvance = autoAdvance_;
}

void CSlideShowBasicPage::TakeData() {
  // Before the page is created there are no controls to read, and the fields keep what LoadOptions
  // put there.
  if (IsCreated()) UpdateData(true);
}

COLORREF CSlideShowBasicPage::GetBackground() {
  TakeData();
  return background_;
}

std::vector<int> CSlideShowBasicPage::GetTransitions() {
  TakeData();
  return transitions_;
}

// A screen saver advances by itself even if its page was never created and the stored option says
// otherwise.
bool CSlideShowBasicPage::GetAutoAdvance() {
  TakeData();
  return screenSaver_ || autoAdvance_ != 0;
}

int CSlideShowBasicPage::GetDelay() {
  TakeData();
  return delay_;
}

// Tells whether the delay box holds text that does not parse as a number. A page not created, or a
// disabled box, counts as not missing, since the user then has no delay to correct. It reads the
// control directly, because delay_ keeps the last good number and would hide the problem.
bool CSlideShowBasicPage::IsDelayMissing() const {
  if (!IsCreated()) return false;
  const QWidget* edit = GetDlgItem(IDC_SS_DELAY);
  if (!edit || !edit->isEnabled()) return false;
  int value = 0;
  return !ui::ParseInt(GetDlgItemText(IDC_SS_DELAY), value);
}

void CSlideShowBasicPage::FocusDelay() {
  auto* edit = GetDlgItem<ui::Edit>(IDC_SS_DELAY);
  if (!edit) return;
  GotoDlgCtrl(edit);
  // The range 0 to -1 selects the whole text, so typing replaces the refused value.
  edit->SetSel(0, -1);
}

// Only the check box goes both ways through dx. The delay is handled by hand so that unreadable
// text can leave delay_ unchanged; the colour and the checked transitions are only read here, and
// their controls are filled elsewhere.
void CSlideShowBasicPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(IDC_SS_AUTO_ADVANCE, autoAdvance_);
  if (dx.IsSaving()) {
    // Text that is no number keeps the last good delay; OK refuses it (string 39).
    int value = 0;
    if (ui::ParseInt(GetDlgItemText(IDC_SS_DELAY), value))
      delay_ = std::clamp(value, 0, kMaxSlideDelay);
    background_ = PickerColour(*this, IDC_SS_BACKGROUND);
    // Rebuilt from the list's checks on every save pass. The list must therefore be filled before
    // the first UpdateData(true), or the loaded transitions would be lost.
    transitions_.clear();
    if (auto* list = GetDlgItem<ui::ListCtrl>(IDC_SS_TRANSITIONS))
      for (int i = 0; i < list->GetItemCount(); ++i)
        if (list->GetCheck(i)) transitions_.push_back(int(list->GetItemData(i)));
  } else {
    SetDlgItemText(IDC_SS_DELAY, std::to_string(delay_));
  }
}

// Sets up the page in a fixed order: pictures, preview, transition list, controls, and then one
// read back into the fields. The list takes its names from the preview engine, so the engine has
// to exist first.
bool CSlideShowBasicPage::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // While this is set, OnItemChanged and OnDelayChanged ignore the notices caused by filling the
  // controls. Otherwise the first rows to be added would overwrite transitions_ with a half-filled
  // list.
  initialising_ = true;
  for (int i = 0; i < 2; ++i) sources_[i].LoadResourceImage(kPreviewPictures[i]);

  // The preview: two built-in pictures on the page's background.
  QWidget* box = GetDlgItem(IDC_SS_PREVIEW_BOX);
  // Leaves the preview at least 160 by 120 once PreviewArea has taken the inset off each side: the
  // box is at least 200 by 160.
  if (box) box->setMinimumSize(2 * kPreviewInset + 160, 2 * kPreviewInset + 120);
  preview_.reset();
  preview_ = std::make_unique<CSlideShow>();
  preview_->SetDelay(kPreviewDelayMs);
  for (int i = 0; i < 2; ++i) {
    // The slide gets the address of the source held by this page, so the source must outlive it.
    // previewSlides_ keeps plain pointers, through which the background and transitions are
    // changed later.
    previewSlides_[i] = new CSlideShowItem(&sources_[i]);
    previewSlides_[i]->background = background_;
    preview_->AddSlide(previewSlides_[i]);
  }
  PickPreviewTransitions();
  preview_->SetTransitionFrames(kPreviewFrames);
  preview_->SetShowControlBar(0);
  preview_->CreateChild(this, PreviewArea(), int(IDC_SS_PREVIEW));
  ui::SetControlId(preview_.get(), IDC_SS_PREVIEW);
  preview_->show();
  preview_->raise();

  // The transitions, in the engine's order, checked as stored.
  if (auto* list = GetDlgItem<ui::ListCtrl>(IDC_SS_TRANSITIONS)) {
    list->SetExtendedStyle(ui::LVS_EX_CHECKBOXES | ui::LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, "", ui::LVCFMT_LEFT, 170);
    std::vector<std::string> names;
    preview_->GetTransitionNames(names);
    // The engine's index is stored as item data, and that number is what transitions_ and the
    // options hold. With transitions_ = {0, 3}, the rows for names 0 and 3 start checked.
    for (int i = 0; i < int(names.size()); ++i) {
      const int row = list->InsertItem(list->GetItemCount(), names[size_t(i)]);
      list->SetItemData(row, std::uintptr_t(i));
      list->SetCheck(row,
                     std::find(transitions_.begin(), transitions_.end(), i) != transitions_.end());
    }
  }

  // The check box is hidden but still read by DoDataExchange. Setting autoAdvance_ to 1 before
  // UpdateData(false) ticks it, so later reads give 1 again.
  if (screenSaver_) {
    ShowDlgItem(IDC_SS_SAVER_DELAY_LABEL, true);
    ShowDlgItem(IDC_SS_AUTO_ADVANCE, false);
    EnableDlgItem(IDC_SS_AUTO_ADVANCE, false);
    autoAdvance_ = 1;
  }
  UpdateData(false);
  // Must come before the UpdateData(true) below, which reads the picker: without it the picker's
  // own starting colour would replace background_.
  SetPickerColour(*this, IDC_SS_BACKGROUND, background_);
  initialising_ = false;
  if (auto* spin = GetDlgItem<ui::SpinButton>(IDC_SS_DELAY_SPIN)) spin->SetRange(0, kMaxSlideDelay);
  UpdateData(true);
  // The list as it shows: the stored indices a table of twelve does not hold are gone.
  UpdateListButtons();
  EnableDelay();
  return true;
}

// The group box's rectangle in page coordinates, inset on every side.
QRect CSlideShowBasicPage::PreviewArea() {
  // Without the box a fixed 200 by 150 area is used, so the preview can still be created. A box of
  // 200 by 160 at (10, 10) gives an area of 160 by 120 at (30, 30).
  QWidget* box = GetDlgItem(IDC_SS_PREVIEW_BOX);
  if (!box) return QRect(0, 0, 200, 150);
  QRect area =
      box->geometry().adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
  // geometry() is relative to the box's parent. When that is not the page itself, the corner is
  // converted, because the preview is a child of the page.
  if (box->parentWidget() && box->parentWidget() != this)
    area.moveTopLeft(box->parentWidget()->mapTo(this, area.topLeft()));
  return area;
}

// The preview is not part of the template's rows, so it is moved here to follow the box. A resize
// can come before OnInitDialog has made it, hence the test.
void CSlideShowBasicPage::resizeEvent(QResizeEvent* event) {
  ui::PropertyPage::resizeEvent(event);
  if (preview_) preview_->setGeometry(PreviewArea());
}

// The preview resumes when its page becomes the active one, and OnKillActive pauses it again, so
// it does not run behind another page.
bool CSlideShowBasicPage::OnSetActive() {
  const bool ok = ui::PropertyPage::OnSetActive();
  if (preview_) preview_->Resume(1);
  return ok;
}

bool CSlideShowBasicPage::OnKillActive() {
  if (preview_) preview_->Pause(1);
  return ui::PropertyPage::OnKillActive();
}

// Gives the two preview slides transitions from the checked ones. No checked transition sets -1 on
// both slides; with two or more, each slide gets its own random pick. Before OnInitDialog has made
// the slides there is nothing to do.
void CSlideShowBasicPage::PickPreviewTransitions() {
  if (!previewSlides_[0] || !previewSlides_[1]) return;
  const int n = int(transitions_.size());
  if (n == 0) {
    previewSlides_[0]->SetTransition(-1);
    previewSlides_[1]->SetTransition(-1);
  } else if (n == 1) {
    previewSlides_[0]->SetTransitions(transitions_, 0);
    previewSlides_[1]->SetTransitions(transitions_, 1);
  } else {
    // The seed is the clock in whole seconds, so picks made within the same second from a list of
    // the same length repeat.
    std::srand(unsigned(std::time(nullptr)));
    // a and b are positions in transitions_, from 0 to n - 1, not transition numbers, and they may
    // be equal.
    const int a = std::rand() % n;
    const int b = std::rand() % n;
    previewSlides_[0]->SetTransitions(transitions_, a);
    previewSlides_[1]->SetTransitions(transitions_, b);
  }
}

void CSlideShowBasicPage::OnItemChanged(ui::NotifyHeader& header, LRESULT&) {
  const auto& nm = static_cast<const ui::NMLISTVIEW&>(header);
  if (initialising_ || !(nm.uChanged & ui::LVIF_STATE)) return;
  // The check mark is kept in the state-image bits. Selecting or focusing a row leaves those bits
  // equal in the old and new state, their XOR is 0, and the notice is ignored.
  if (((nm.uOldState ^ nm.uNewState) & ui::LVIS_STATEIMAGEMASK) == 0) return;
  auto* list = GetDlgItem<ui::ListCtrl>(IDC_SS_TRANSITIONS);
  if (!list) return;
  // Collects the list again from scratch, so the order of transitions_ is the order of the rows,
  // and no index can be added twice.
  transitions_.clear();
  for (int i = 0; i < list->GetItemCount(); ++i)
    if (list->GetCheck(i)) transitions_.push_back(int(list->GetItemData(i)));
  PickPreviewTransitions();
  UpdateListButtons();
}

// With 12 rows, 0 checked leaves only "select all" enabled, 12 checked leaves only "clear all",
// and 5 checked enables both. It works from transitions_, which must be up to date before the
// call.
void CSlideShowBasicPage::UpdateListButtons() {
  auto* list = GetDlgItem<ui::ListCtrl>(IDC_SS_TRANSITIONS);
  const int count = list ? list->GetItemCount() : 0;
  EnableDlgItem(IDC_SS_CLEAR_ALL, !transitions_.empty());
  EnableDlgItem(IDC_SS_SELECT_ALL, int(transitions_.size()) < count);
}

// Changes only the check marks. transitions_ is not touched here; OnItemChanged or the next
// TakeData brings it into line.
void CSlideShowBasicPage::SetAllChecks(bool check) {
  auto* list = GetDlgItem<ui::ListCtrl>(IDC_SS_TRANSITIONS);
  if (!list) return;
  for (int i = 0; i < list->GetItemCount(); ++i) list->SetCheck(i, check);
}

void CSlideShowBasicPage::OnSelectAll() {
  SetAllChecks(true);
  EnableDlgItem(IDC_SS_CLEAR_ALL, true);
}

void CSlideShowBasicPage::OnClearAll() {
  SetAllChecks(false);
  EnableDlgItem(IDC_SS_CLEAR_ALL, false);
}

// The delay can be edited only when the show advances by itself. Its disabled state also matters
// to IsDelayMissing, which then skips the text.
void CSlideShowBasicPage::EnableDelay() {
  const bool on = screenSaver_ || autoAdvance_ != 0;
  EnableDlgItem(IDC_SS_DELAY, on);
  EnableDlgItem(IDC_SS_DELAY_SPIN, on);
}

void CSlideShowBasicPage::OnAutoAdvance() {
  // Brings the new state of the check box into autoAdvance_, which EnableDelay looks at next.
  UpdateData(true);
  EnableDelay();
}

void CSlideShowBasicPage::OnDelayChanged() {
  if (initialising_) return;
  int value = 0;
  const std::string text = GetDlgItemText(IDC_SS_DELAY);
  // Text that does not parse is left in the box so the user can go on typing; delay_ keeps its
  // last good value.
  if (!ui::ParseInt(text, value)) return;
  if (value > kMaxSlideDelay || value < 0) {
    value = std::clamp(value, 0, kMaxSlideDelay);
    // Writing the corrected text may bring this handler back, but the value is then in range, so
    // it does not write again. Typing -3 ends as 0.
    SetDlgItemText(IDC_SS_DELAY, std::to_string(value));
  }
  delay_ = value;
}

// The message carries the new colour in its LPARAM. The page has a single picker, so the sender
// need not be checked. Both slides are changed before the repaint is asked for.
LRESULT CSlideShowBasicPage::OnColourChanged(WPARAM, LPARAM colour) {
  background_ = COLORREF(colour);
  for (CSlideShowItem* slide : previewSlides_)
    if (slide) slide->background = background_;
  if (preview_) preview_->update();
  return 0;
}

LRESULT CSlideShowBasicPage::OnHelp(WPARAM, LPARAM info) {
  return ShowHelp(this, info, BasicTopics(screenSaver_));
}

// ================================================================ advanced page

CSlideShowAdvancedPage::CSlideShowAdvancedPage() : ui::PropertyPage(AdvancedTemplate()) {}

const ui::MessageMap& CSlideShowAdvancedPage::GetMessageMap() const {
  using P = CSlideShowAdvancedPage;
  // The order buttons are registered as ranges, some of a single id, because OnDirection needs to
  // be told which button was clicked.
  static const auto map =
      ui::MessageMap::For<P>(ui::PropertyPage::BaseMap())
          .NotifyRange(IDC_SS_FORWARD, IDC_SS_FORWARD, ui::BN_CLICKED, &P::OnDirection)
          .NotifyRange(IDC_SS_REVERSE, IDC_SS_RANDOM, ui::BN_CLICKED, &P::OnDirection)
          .Message(ui::WM_HELP, &P::OnHelp);
  return map;
}

// The on/off options are reduced to 0 or 1, whereas quality_ and direction_ are taken over as
// stored. A null pointer leaves all fields but options_ unchanged.
void CSlideShowAdvancedPage::LoadOptions(app::CSlideShowOptions* options) {
  options_ = options;
  if (!options) return;
  playAudio_ = options->playExif != 0;
  stretchImages_ = options->stretchImages != 0;
  stretchVideo_ = options->stretchVideo != 0;
  quality_ = options->cacheSize;
  autoHide_ = options->autoHide != 0;
  repeat_ = options->repeat != 0;
  direction_ = options->direction;
  if (IsCreated()) UpdateData(false);
}

void CSlideShowAdvancedPage::SaveOptions() {
  TakeData();
  if (!options_) return;
  options_->playExif = playAudio_;
  options_->stretchImages = stretchImages_;
  options_->stretchVideo = stretchVideo_;
  options_->cacheSize = quality_;
  options_->autoHide = autoHide_;
  options_->repeat = repeat_;
  options_->direction = direction_;
}

void CSlideShowAdvancedPage::TakeData() {
  if (IsCreated()) UpdateData(true);
}

int CSlideShowAdvancedPage::GetQuality() {
  TakeData();
  return quality_;
}
bool CSlideShowAdvancedPage::GetStretchImages() {
  TakeData();
  return stretchImages_ != 0;
}
bool CSlideShowAdvancedPage::GetStretchVideo() {
  TakeData();
  return stretchVideo_ != 0;
}
bool CSlideShowAdvancedPage::GetAutoHide() {
  TakeData();
  return autoHide_ != 0;
}
int CSlideShowAdvancedPage::GetDirection() {
  TakeData();
  return direction_;
}
// A screen saver repeats even when its page was never created and repeat_ still holds the stored
// value.
bool CSlideShowAdvancedPage::GetRepeat() {
  TakeData();
  return screenSaver_ || repeat_ != 0;
}
bool CSlideShowAdvancedPage::GetPlayAudio() {
  TakeData();
  return playAudio_ != 0;
}

// Works in both directions with the same calls. direction_ is missing on purpose: OnInitDialog
// sets the radio buttons and OnDirection keeps the field current.
void CSlideShowAdvancedPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(IDC_SS_PLAY_SOUND, playAudio_);
  dx.Check(IDC_SS_STRETCH_IMAGES, stretchImages_);
  dx.Check(IDC_SS_STRETCH_VIDEO, stretchVideo_);
  dx.Check(IDC_SS_AUTO_HIDE, autoHide_);
  dx.Check(IDC_SS_REPEAT, repeat_);
  dx.Slider(IDC_SS_QUALITY, quality_);
}

bool CSlideShowAdvancedPage::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // Comes before UpdateData(false), which places the slider, so that quality_ is placed on the
  // real range and not on the template's 0 to 25.
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(IDC_SS_QUALITY)) slider->SetRange(0, qualityMax_);
  // 0 selects forward, 1 reverse, and any other stored value, such as 2 or 7, shows as random.
  CheckRadioButton(IDC_SS_FORWARD, IDC_SS_RANDOM,
                   direction_ == 0   ? IDC_SS_FORWARD
                   : direction_ == 1 ? IDC_SS_REVERSE
                                     : IDC_SS_RANDOM);
  if (screenSaver_) {
    // Set before UpdateData(false) so that the hidden box is ticked; TakeData then reads 1 back
    // instead of undoing it.
    repeat_ = 1;
    ShowDlgItem(IDC_SS_REPEAT, false);
  }
  UpdateData(false);
  // These two boxes are only hidden. They keep their loaded values, and SaveOptions writes those
  // values back.
  if (screenSaver_) {
    ShowDlgItem(IDC_SS_AUTO_HIDE, false);
    ShowDlgItem(IDC_SS_STRETCH_VIDEO, false);
  }
  return true;
}

void CSlideShowAdvancedPage::OnDirection(UINT id) {
  direction_ = id == IDC_SS_FORWARD ? 0 : id == IDC_SS_REVERSE ? 1 : 2;
}

LRESULT CSlideShowAdvancedPage::OnHelp(WPARAM, LPARAM info) {
  return ShowHelp(this, info, AdvancedTopics(screenSaver_));
}

// ================================================================ file-selection page

CSlideShowFileSelectionPage::CSlideShowFileSelectionPage() : ui::PropertyPage(FileTemplate()) {}

const ui::MessageMap& CSlideShowFileSelectionPage::GetMessageMap() const {
  using P = CSlideShowFileSelectionPage;
  static const auto map = ui::MessageMap::For<P>(ui::PropertyPage::BaseMap())
                              .Notify(IDC_SS_CHOICE, ui::CBN_SELCHANGE, &P::OnChoiceChanged)
                              .Message(ui::WM_HELP, &P::OnHelp);
  return map;
}

// Loads the choice and don't-ask flag stored for this type. options_ must be set before the call,
// or only type_ is recorded. The viewer type is settled before the options are consulted: its
// choice is fixed and its flag is 0.
void CSlideShowFileSelectionPage::SetSelectionType(int type) {
  type_ = type;
  if (type == kSelViewer) {
    choice_ = kChoiceViewer;
    dontAsk_ = 0;
    return;
  }
  const TypeValues* values = ValuesOf(type);
  if (!values || !options_) return;
  choice_ = options_->*values->choice;
  dontAsk_ = options_->*values->dontAsk != 0;
}

// The counts are used in the summary text, which is written once in OnInitDialog, so they have to
// be set before the page is created.
void CSlideShowFileSelectionPage::SetCounts(int folders, int media) {
  folders_ = folders;
  media_ = media;
}

// Writes only the pair of fields for the current type, so the choices remembered for the other
// types stay as they are. A type without a pair, or missing options, saves nothing.
void CSlideShowFileSelectionPage::SaveOptions() {
  TakeData();
  const TypeValues* values = ValuesOf(type_);
  if (!values || !options_) return;
  options_->*values->choice = choice_;
  options_->*values->dontAsk = dontAsk_;
}

void CSlideShowFileSelectionPage::TakeData() {
  if (IsCreated()) UpdateData(true);
}

int CSlideShowFileSelectionPage::GetChoice() {
  TakeData();
  // For the viewer type the answer is fixed, whatever choice_ holds.
  return type_ == kSelViewer ? int(kChoiceViewer) : choice_;
}

bool CSlideShowFileSelectionPage::GetDontAsk() {
  TakeData();
  return dontAsk_ != 0;
}

// Lists the choices in the order the drop-down list shows them. The viewer type and unknown types
// return early and so do not get the basket entry. kSelMedia with the basket offered gives 0, 1,
// 2, kChoiceBasket.
std::vector<int> CSlideShowFileSelectionPage::OfferedChoices() const {
  std::vector<int> out;
  switch (type_) {
    case kSelNone:
      out = {0, 1};
      break;
    case kSelMedia:
      out = {0, 1, 2};
      break;
    case kSelFolders:
      out = {0, 1, 3, 4};
      break;
    case kSelBoth:
      out = {0, 1, 2, 5, 6, 3, 4};
      break;
    case kSelViewer:
      return {kChoiceViewer};
    default:
      return {};
  }
  if (basketOffered_) out.push_back(kChoiceBasket);
  return out;
}

std::string CSlideShowFileSelectionPage::SummaryText() const {
  switch (type_) {
    case kSelNone:
      // With no selection the text depends on the count: any media gives the counting text also
      // used for selected media, and zero gives the fixed text.
      return media_ != 0 ? foundation::FormatResString(1448, media_) : resources::LoadString(1447);
    case kSelMedia:
      return foundation::FormatResString(1448, media_);
    case kSelFolders:
      return foundation::FormatResString(1449, folders_);
    case kSelBoth:
      return foundation::FormatResString(1450, media_, folders_);
    default:
      return resources::LoadString(1447);
  }
}

void CSlideShowFileSelectionPage::DoDataExchange(ui::DataExchange& dx) {
  // Only the check box is exchanged here. choice_ is kept current by OnChoiceChanged, because the
  // list's rows stand for different choices from type to type.
  dx.Check(IDC_SS_DONT_ASK, dontAsk_);
}

bool CSlideShowFileSelectionPage::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_SS_CHOICE);
  if (combo) {
    combo->ResetContent();
    for (int choice : OfferedChoices()) {
      const ChoiceText* text = TextOf(choice);
      const int row = combo->AddString(resources::LoadString(text->label));
      // The choice is stored with its row, so reading the selection does not depend on the row's
      // position.
      combo->SetItemData(row, std::uintptr_t(choice));
    }
  }
  SetDlgItemText(IDC_SS_SUMMARY, SummaryText());
  UpdateData(false);
  if (combo) {
    // A stored choice the type does not offer selects nothing.
    const ChoiceText* current = TextOf(choice_);
    // The row is looked up by its label, since the position varies with the type. A choice that
    // has no text gives -1, which leaves the list without a selection.
    combo->SetCurSel(current ? combo->FindStringExact(-1, resources::LoadString(current->label))
                             : -1);
  }
  // Called directly so that the description under the list fits the initial selection.
  OnChoiceChanged();
  return true;
}

void CSlideShowFileSelectionPage::OnChoiceChanged() {
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_SS_CHOICE);
  if (!combo) return;
  const int row = combo->GetCurSel();
  // With no row selected, choice_ keeps its stored value and the description is cleared.
  if (row >= 0) choice_ = int(combo->GetItemData(row));
  const ChoiceText* text = row >= 0 ? TextOf(choice_) : nullptr;
  SetDlgItemText(IDC_SS_CHOICE_TEXT,
                 text && text->description ? resources::LoadString(text->description) : "");
}

LRESULT CSlideShowFileSelectionPage::OnHelp(WPARAM, LPARAM info) {
  return ShowHelp(this, info, FileTopics());
}

// ================================================================ text page

CSlideShowTextPage::CSlideShowTextPage() : ui::PropertyPage(TextTemplate()) {
  // Gives both captions a usable font even if LoadOptions is not called or gets a null pointer.
  header_.font = footer_.font = app::CSlideShowOptions::DefaultFont();
}

const ui::MessageMap& CSlideShowTextPage::GetMessageMap() const {
  using P = CSlideShowTextPage;
  // Both check boxes of a column share one handler, as each affects which controls are enabled.
  // The font and tag buttons are registered as ranges of one id so that their handlers learn which
  // column was clicked.
  static const auto map =
      ui::MessageMap::For<P>(ui::PropertyPage::BaseMap())
          .Notify(kHeaderIds.show, ui::BN_CLICKED, &P::OnShowClicked)
          .Notify(kFooterIds.show, ui::BN_CLICKED, &P::OnShowClicked)
          .Notify(kHeaderIds.useBackground, ui::BN_CLICKED, &P::OnShowClicked)
          .Notify(kFooterIds.useBackground, ui::BN_CLICKED, &P::OnShowClicked)
          .NotifyRange(kHeaderIds.font, kHeaderIds.font, ui::BN_CLICKED, &P::OnFont)
          .NotifyRange(kFooterIds.font, kFooterIds.font, ui::BN_CLICKED, &P::OnFont)
          .NotifyRange(kHeaderIds.insertTags, kHeaderIds.insertTags, ui::BN_CLICKED,
                       &P::OnInsertTags)
          .NotifyRange(kFooterIds.insertTags, kFooterIds.insertTags, ui::BN_CLICKED,
                       &P::OnInsertTags)
          .Message(foundation::WM_COLORPICKER_CHANGED, &P::OnColourChanged)
          .Message(ui::WM_HELP, &P::OnHelp);
  return map;
}

// Fills both captions from the options. The alignments are taken over unchecked here and brought
// into range when the dialog is set up.
void CSlideShowTextPage::LoadOptions(app::CSlideShowOptions* options) {
  options_ = options;
  if (!options) return;
  header_.show = options->useHeader != 0;
  header_.align = options->headerAlign;
  header_.text = options->GetHeaderText();
  header_.background = options->headerBGColor;
  header_.textColor = options->headerFontColor;
  header_.useBackground = options->useHeaderBG != 0;
  options->GetHeaderFont(&header_.font);
  footer_.show = options->useFooter != 0;
  footer_.align = options->footerAlign;
  footer_.text = options->GetFooterText();
  footer_.background = options->footerBGColor;
  footer_.textColor = options->footerFontColor;
  footer_.useBackground = options->useFooterBG != 0;
  options->GetFooterFont(&footer_.font);
  if (IsCreated()) UpdateData(false);
}

void CSlideShowTextPage::SaveOptions() {
  // Reads the controls for the flags, alignment, text and background. The font and text colour
  // have no control of their own on the page and are saved as OnFont left them.
  TakeData();
  if (!options_) return;
  options_->useHeader = header_.show;
  options_->headerAlign = header_.align;
  options_->SetHeaderText(header_.text);
  options_->headerBGColor = header_.background;
  options_->headerFontColor = header_.textColor;
  options_->useHeaderBG = header_.useBackground;
  options_->SetHeaderFont(&header_.font);
  options_->useFooter = footer_.show;
  options_->footerAlign = footer_.align;
  options_->SetFooterText(footer_.text);
  options_->footerBGColor = footer_.background;
  options_->footerFontColor = footer_.textColor;
  options_->useFooterBG = footer_.useBackground;
  options_->SetFooterFont(&footer_.font);
}

void CSlideShowTextPage::TakeData() {
  if (IsCreated()) UpdateData(true);
}

// A header that is switched off gives an empty template, even though its text is kept. GetHeader,
// by contrast, returns the whole caption, so its caller must look at the show field itself.
std::string CSlideShowTextPage::GetHeaderTemplate() {
  TakeData();
  return header_.show ? header_.text : std::string();
}

std::string CSlideShowTextPage::GetFooterTemplate() {
  TakeData();
  return footer_.show ? footer_.text : std::string();
}

CSlideShowTextPage::Caption CSlideShowTextPage::GetHeader() {
  TakeData();
  return header_;
}

CSlideShowTextPage::Caption CSlideShowTextPage::GetFooter() {
  TakeData();
  return footer_;
}

void CSlideShowTextPage::DoDataExchange(ui::DataExchange& dx) {
  // The captions are taken by pointer, so a save pass changes header_ and footer_ themselves and
  // not copies.
  for (auto [ids, caption] : {std::pair{kHeaderIds, &header_}, std::pair{kFooterIds, &footer_}}) {
    dx.Check(ids.show, caption->show);
    dx.Check(ids.useBackground, caption->useBackground);
    dx.ComboIndex(ids.align, caption->align);
    dx.Text(ids.text, caption->text);
    // The direction is chosen by hand for the picker, which is read and set with its own messages.
    if (dx.IsSaving())
      caption->background = PickerColour(*this, ids.background);
    else
      SetPickerColour(*this, ids.background, caption->background);
  }
}

bool CSlideShowTextPage::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // The alignment names are added before UpdateData(false), because ComboIndex selects a row by
  // number and needs the rows to exist.
  for (const CaptionIds& ids : {kHeaderIds, kFooterIds})
    if (auto* combo = GetDlgItem<ui::ComboBox>(ids.align))
      for (const char* name : {"靠左", "置中", "靠右"}) combo->AddString(name);
  // Three names mean the valid rows are 0 to 2: left, centre, right. A stored 7 becomes 2, and -1
  // becomes 0.
  header_.align = std::clamp(header_.align, 0, 2);
  footer_.align = std::clamp(footer_.align, 0, 2);
  UpdateData(false);
  // Sets the initial enabled state. It begins by reading the controls back, so it must follow
  // UpdateData(false); otherwise the loaded captions would be overwritten by the controls'
  // starting state.
  OnShowClicked();
  return true;
}

// The show box itself is not in the list, so a column that is switched off can be switched on
// again. The background picker needs both flags: with show on and useBackground off, the check box
// is enabled but the picker is not.
void CSlideShowTextPage::EnableColumn(const CaptionIds& ids, const Caption& caption) {
  const bool on = caption.show != 0;
  for (UINT id : {ids.align, ids.font, ids.text, ids.insertTags, ids.useBackground})
    EnableDlgItem(id, on);
  EnablePicker(*this, ids.background, on && caption.useBackground != 0);
}

void CSlideShowTextPage::OnShowClicked() {
  UpdateData(true);
  EnableColumn(kHeaderIds, header_);
  EnableColumn(kFooterIds, footer_);
}

void CSlideShowTextPage::OnFont(UINT id) {
  // A reference, so accepted changes go straight into the page's caption. Cancelling the font
  // dialog changes nothing; cancelling the colour dialog after it keeps the new font and the old
  // colour.
  Caption& caption = id == kHeaderIds.font ? header_ : footer_;
  ui::FontDialog fonts(caption.font, caption.textColor, ui::CF_SCREENFONTS | ui::CF_EFFECTS, this);
  if (fonts.DoModal() != ui::IDOK) return;
  caption.font = fonts.GetLogFont();
  // The desktop's font dialog has no colour: the text colour is chosen right after it.
  ui::ColorDialog colours(caption.textColor, ui::CC_RGBINIT, this);
  if (colours.DoModal() == ui::IDOK) caption.textColor = colours.GetColor();
}

// Lets the user pick metadata fields and inserts their template tokens into the text box of the
// column whose button was clicked. Without the picker or the metadata manager, or when the dialog
// is cancelled, the text stays unchanged. The caption's text field takes up the new text at the
// next UpdateData(true).
void CSlideShowTextPage::OnInsertTags(UINT id) {
  PickerDialogs* pickers = PickerDialogsSlot();
  CMetadataManager* manager = MetadataManagerOf(dataManager_);
  if (!pickers || !manager) return;
  std::vector<int> groups, tags;
  if (pickers->RunFieldPicker(dataManager_, this, 0, 0, groups, tags) != ui::IDOK) return;
  const std::string tokens = CMetadataUtility::BuildTemplateTokens(*manager, groups, tags);
  auto* edit =
      GetDlgItem<ui::Edit>(id == kHeaderIds.insertTags ? kHeaderIds.text : kFooterIds.text);
  if (!edit) return;
  // At the caret, over the selection, as one step the user can undo.
  if (QPlainTextEdit* text = edit->textEdit())
    text->insertPlainText(QString::fromStdString(tokens));
  else
    edit->ReplaceSel(tokens);
  // Returns the focus to the text box, so the user can go on typing after the inserted tokens.
  GotoDlgCtrl(edit);
}

// Reads both pickers again instead of working out which one sent the message; the picker that did
// not change simply returns the same colour.
LRESULT CSlideShowTextPage::OnColourChanged(WPARAM, LPARAM) {
  header_.background = PickerColour(*this, kHeaderIds.background);
  footer_.background = PickerColour(*this, kFooterIds.background);
  return 0;
}

LRESULT CSlideShowTextPage::OnHelp(WPARAM, LPARAM info) {
  return ShowHelp(this, info, TextTopics(screenSaver_));
}

}  // namespace viewer
