// The show's settings: the General and Text tabs of the executable and the screen saver, and
// the Flash movie's page.
#include <algorithm>

#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/glimmerbox_pages.h"
#include "foundation/controls/color_picker.h"
#include "frames/help_file.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/data_exchange.h"
#include "ui/font_dialog.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringTitle = 1471, kStringSubTitle = 1474;
constexpr UINT kStringDelayRange = 33;
constexpr UINT kStringAtLeastOne = 28;
constexpr UINT kStringNotSound = 10081;
constexpr UINT kStringSlideTime = 10387;
constexpr UINT kStringTransitionTime = 10386;
// Id of the single custom area in SettingsTemplate. The settings page's constructor ties this id
// to the inner sheet, so both places must use the same constant.
constexpr UINT kSheetArea = 0xFFFE;
// Serves twice: as the upper end of the delay spinner and as the limit OnWizardNext checks, since
// a number can also be typed past the spinner's range.
constexpr int kMaxDelay = 60;

std::string Str(UINT id) {
  return resources::LoadString(id);
}

COLORREF PickerColour(ui::Dialog& page, UINT id) {
  return static_cast<COLORREF>(
      page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_GETCOLOR, 0, 0));
}

void SetPickerColour(ui::Dialog& page, UINT id, COLORREF colour) {
  page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(colour));
}

// Sends the picker its own enable message and also switches the dialog item, so both are given the
// same state.
void EnablePicker(ui::Dialog& page, UINT id, bool on) {
  page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_ENABLE, 0, on ? 1 : 0);
  page.EnableDlgItem(id, on);
}

void ErrorBox(QWidget* owner, const std::string& text) {
  ui::MessageBox(owner, text, std::string(), ui::MB_OK | ui::MB_ICONERROR);
}

ui::ControlTemplate ColourButton(UINT id) {
  return ui::tpl::Custom(id, foundation::kColorPickerClassName).Chars(8);
}

// The colour picker is created by class name, so its classes are registered before the template is
// used. The order of the radio buttons matters: each group is exchanged as an index, so automatic
// is 0 and manual 1, and the sound modes run from 0 (loop audio) to 3 (loop slides). Moving a
// button changes the meaning of stored options.
ui::DialogTemplate GeneralTemplate() {
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using T = CGlimmerboxGeneralTab;
  return Template(T::kTemplateId, "產生")
      .Child()
      .Row(Radio(T::kAutomatic, "自動").Group(), Edit(T::kDelay).Chars(5),
           Spin(T::kDelaySpin).Buddy(T::kDelay, true).Range(0, kMaxDelay), Label("秒"),
           Radio(T::kManual, "手動"), Stretch())
      .Row(Label("轉場效果:"), DropList(T::kEffect).Chars(20), Stretch())
      .Row(Check(T::kRepeat, "自動重播投影片(&U)"))
      .Row(Check(T::kAutoHide, "自動隱藏投影片控制列(&H)"))
      .Row(Label("背景顏色:", T::kBackgroundLabel), ColourButton(T::kBackground), Stretch())
      .Row(Group("背景音效")
               .Row(Radio(T::kLoopAudio, "迴圈音效").Group(), Radio(T::kPlayOnce, "播放一次"),
                    Radio(T::kFitToAudio, "投影片適應音效"), Radio(T::kLoopSlides, "迴圈投影片"))
               .Row(Label("檔案:"), Edit(T::kAudioFile).Chars(30).Stretch(),
                    Push(T::kBrowse, "瀏覽(&B)..."))
               .Stretch())
      .Row(Group("轉場品質")
               .Row(Label("低 (較快)"), Slider(T::kQuality).Range(0, 25).Stretch(),
                    Label("高 (較慢)"))
               .Stretch());
}

// Builds one group for header, footer or caption. An id of 0 in the set means the group has no
// such control: the caption has no switch, text field or insert button, which leaves it alignment,
// background and font.
ui::ControlTemplate TextGroup(const char* title, const CGlimmerboxTextTab::Ids& ids,
                              const char* show, const char* font, const char* insert) {
  using namespace ui::tpl;
  ui::ControlTemplate group = Group(title);
  if (ids.show) group.Row(Check(ids.show, show));
  group.Row(Label("對齊:"), DropList(ids.align).Chars(8), Check(ids.useBackground, "背景顏色:"),
            ColourButton(ids.background), Stretch());
  if (ids.text) group.Row(Label("本文:"), Edit(ids.text, ui::ES_MULTILINE).Lines(2).Stretch());
  if (ids.insert)
    group.Row(Push(ids.font, font), Push(ids.insert, insert), Stretch());
  else
    group.Row(Push(ids.font, font), Stretch());
  return group.Stretch();
}

ui::DialogTemplate TextTemplate() {
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using T = CGlimmerboxTextTab;
  return Template(T::kTemplateId, "文字")
      .Child()
      .Row(TextGroup("頁首", T::kHeader, "顯示頁首文字(&T)", "字型(&F)...", "插入圖元標示(&I)..."))
      .Row(TextGroup("頁尾", T::kFooter, "顯示頁尾文字(&D)", "字型(&O)...", "插入圖元標示(&M)..."))
      .Row(TextGroup("標題", T::kCaption, "", "字型(&F)...", ""));
}

// Holds nothing but a placeholder; the sheet with the two tabs takes its place when the control is
// made.
ui::DialogTemplate SettingsTemplate() {
  using namespace ui::tpl;
  return Template(CGlimmerboxSettingsPage::kTemplateId)
      .Row(Custom(kSheetArea, "GlimmerboxSheetArea").Stretch());
}

// The two radio buttons stand next to each other here, and their order gives manual_ its values 0
// and 1. The slider's limits 12 to 60 are the same ones LoadFromOptions clamps the frame rate to.
ui::DialogTemplate FlashSettingsTemplate() {
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using P = CGlimmerboxFlashSettingsPage;
  return Template(P::kTemplateId)
      .Row(Radio(P::kAutomatic, "自動").Group(), Radio(P::kManual, "手動"), Stretch())
      .Row(Label("轉場長度 (秒):"), Edit(P::kTransition).Chars(5),
           Spin(P::kTransitionSpin).Buddy(P::kTransition, true).Range(1, 60), Stretch())
      .Row(Label("顯示投影片時間 (秒):"), Edit(P::kSlide).Chars(5),
           Spin(P::kSlideSpin).Buddy(P::kSlide, true).Range(1, 60), Stretch())
      .Row(Label("轉場效果:"), DropList(P::kOrder).Chars(12), Stretch())
      .Row(Check(P::kRepeat, "自動重播投影片(&U)"))
      .Row(Check(P::kAutoHide, "自動隱藏投影片控制項(&H)"))
      .Row(Label("背景顏色:"), ColourButton(P::kBackground), Stretch())
      .Row(Group("轉場品質")
               .Row(Label("低 (檔案較小)"), Slider(P::kFrameRate).Range(12, 60).Stretch(),
                    Label("高 (檔案較大)"))
               .Stretch());
}

// A whole number in the field; false for anything else.
bool ReadNumber(const ui::Dialog& page, UINT id, int& value) {
  return ui::ParseInt(page.GetDlgItemText(id), value);
}

}  // namespace

// ================================================================ General tab

CGlimmerboxGeneralTab::CGlimmerboxGeneralTab(CGlimmerboxWizard& wizard)
    : ui::PropertyPage(GeneralTemplate(), "產生"), wizard_(wizard) {}

const ui::MessageMap& CGlimmerboxGeneralTab::GetMessageMap() const {
  using T = CGlimmerboxGeneralTab;
  // Built on the first call and then shared by all instances of the tab. The text fields, check
  // boxes and slider have no handlers here: their values are read in DoDataExchange.
  static const auto map = ui::MessageMap::For<T>(ui::PropertyPage::BaseMap())
                              .Notify(kAutomatic, ui::BN_CLICKED, &T::OnAdvance)
                              .Notify(kManual, ui::BN_CLICKED, &T::OnAdvance)
                              .Command(kBrowse, &T::OnBrowse)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &T::OnColourChanged)
                              .Message(ui::WM_HELP, &T::OnHelp);
  return map;
}

// Works before the tab has a window as well as after. Without one, the values wait in the members
// until OnInitDialog writes them to the controls.
void CGlimmerboxGeneralTab::LoadFromOptions(const CGlimmerboxOptions& o) {
  manual_ = o.AutoAdvance ? 0 : 1;
  // The cap keeps the conversion to int in range and does not enforce kMaxDelay. A stored 90 stays
  // 90 in delay_, and the page's Next check is what compares it with 60.
  delay_ = int(std::min<DWORD>(o.Delay, 1000));
  effect_ = int(o.Direction);
  repeat_ = o.Repeat ? 1 : 0;
  autoHide_ = o.AutoHide ? 1 : 0;
  background_ = o.BGColor;
  // Index of the sound radio button, so anything above 3 is taken as the last one: a stored 7
  // selects loop slides.
  audioMode_ = int(std::min<DWORD>(o.AudioMode, 3));
  audioFile_ = o.AudioFile;
  quality_ = int(std::min<DWORD>(o.CacheSize, 25));
  if (IsCreated()) {
    UpdateData(false);
    // DoDataExchange reads the picker but does not write it, so the colour has to be set
    // separately after each load.
    SetPickerColour(*this, kBackground, background_);
  }
}

// Reads the controls first so that the latest edits are stored. A tab that was never created
// stores what its members hold, which is why loading has to come before storing.
void CGlimmerboxGeneralTab::StoreToOptions(CGlimmerboxOptions& o) {
  TakeData();
  o.AutoAdvance = manual_ ? 0 : 1;
  // Negative numbers become 0 before the unsigned conversion; -1 would otherwise turn into
  // 4294967295 seconds.
  o.Delay = DWORD(std::max(delay_, 0));
  o.Direction = DWORD(effect_);
  o.Repeat = repeat_ ? 1 : 0;
  o.AutoHide = autoHide_ ? 1 : 0;
  o.BGColor = background_;
  o.AudioMode = DWORD(audioMode_);
  o.AudioFile = audioFile_;
  o.CacheSize = DWORD(std::max(quality_, 0));
}

void CGlimmerboxGeneralTab::TakeData() {
  if (IsCreated()) UpdateData(true);
}

void CGlimmerboxGeneralTab::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kAutomatic, manual_);
  if (dx.IsSaving()) {
    // A field left empty or disabled keeps the last number; Next refuses an empty one.
    int value = 0;
    // Parsed into a separate variable so that delay_ changes on success alone.
    if (ReadNumber(*this, kDelay, value)) delay_ = value;
    background_ = PickerColour(*this, kBackground);
  } else {
    SetDlgItemText(kDelay, std::to_string(delay_));
  }
  dx.ComboIndex(kEffect, effect_);
  dx.Check(kRepeat, repeat_);
  dx.Check(kAutoHide, autoHide_);
  dx.Radio(kLoopAudio, audioMode_);
  dx.Text(kAudioFile, audioFile_);
  dx.Slider(kQuality, quality_);
}

bool CGlimmerboxGeneralTab::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // The range comes before UpdateData, because a slider holds its position within its range. The
  // settings page calls SetQualityMax before it creates the sheet, so the maximum is known here.
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(kQuality)) slider->SetRange(0, qualityMax_);
  UpdateData(false);
  SetPickerColour(*this, kBackground, background_);
  return true;
}

// Applies the rules of the chosen output kind. The settings page also calls this directly when the
// tab is already the active one, so it has to give the same result when run repeatedly.
bool CGlimmerboxGeneralTab::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  const bool saver = wizard_.outputKind == CGlimmerboxWizard::kScreenSaver;
  if (saver) {
    // A screen saver runs by itself and again and again.
    TakeData();
    // The controls were read just above, so forcing these two values does not lose other edits
    // when UpdateData(false) writes everything back. Writing back matters too: StoreToOptions
    // reads the controls again and would otherwise pick up the old ticks.
    repeat_ = 1;
    manual_ = 0;
  }
  // The switches a screen saver fixes are disabled, and enabled again if the user goes back and
  // picks another kind.
  for (const UINT id : {kManual, kRepeat, kAutoHide}) EnableDlgItem(id, !saver);
  EnableDlgItem(kFitToAudio, true);
  for (const UINT id : {kLoopAudio, kPlayOnce, kFitToAudio, kLoopSlides, kAudioFile, kBrowse})
    EnableDlgItem(id, true);
  UpdateData(false);
  // Has to follow UpdateData(false), because it looks at the radio button and not at manual_. It
  // also has the last word on the sound controls enabled above: in manual mode they end up
  // disabled.
  ApplyAdvance();
  if (auto* spin = GetDlgItem<ui::SpinButton>(kDelaySpin)) spin->SetRange(0, kMaxDelay);
  return true;
}

// Reads the button itself, since the click handler calls this without updating the members. The
// sound controls follow the automatic mode together with the delay.
void CGlimmerboxGeneralTab::ApplyAdvance() {
  const bool automatic = IsDlgButtonChecked(kAutomatic) != 0;
  for (const UINT id :
       {kDelay, kDelaySpin, kLoopAudio, kPlayOnce, kFitToAudio, kLoopSlides, kAudioFile, kBrowse})
    EnableDlgItem(id, automatic);
}

void CGlimmerboxGeneralTab::OnAdvance() {
  ApplyAdvance();
}

// Gives false when the tab has no control yet and when the field is disabled in manual mode, so a
// blank field blocks Next only while the delay is in use.
bool CGlimmerboxGeneralTab::IsDelayEmpty() const {
  const QWidget* edit = GetDlgItem(kDelay);
  return edit && edit->isEnabled() && GetDlgItemText(kDelay).empty();
}

// The General tab has to be the active one first, which the callers see to with SetActivePage.
// Selecting from 0 to -1 marks the whole text, so typing replaces it.
void CGlimmerboxGeneralTab::FocusDelay() {
  if (auto* edit = GetDlgItem<ui::Edit>(kDelay)) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
  }
}

void CGlimmerboxGeneralTab::OnBrowse() {
  static std::string folder;  // kept for the process
  std::string chosen;
  // Puts the path in the field alone; audioFile_ receives it at the next TakeData. When the call
  // returns false the field keeps its text.
  if (BrowseForSoundFile(this, folder, chosen)) SetDlgItemText(kAudioFile, chosen);
}

LRESULT CGlimmerboxGeneralTab::OnColourChanged(WPARAM, LPARAM) {
  background_ = PickerColour(*this, kBackground);
  return 0;
}

// The list holds pairs of control id and help topic and ends with 0, 0. All the sound controls
// share topic 6607, and the background topic hangs on the label, not on the picker.
LRESULT CGlimmerboxGeneralTab::OnHelp(WPARAM, LPARAM info) {
  return ShowGlimmerboxHelp(
      this, info,
      {kAutomatic,  6601, kManual,          6602, kEffect, 6603, kLoopSlides, 6607, kPlayOnce, 6607,
       kFitToAudio, 6607, kAudioFile,       6607, kBrowse, 6607, kQuality,    6608, kRepeat,   6604,
       kAutoHide,   6605, kBackgroundLabel, 6606, 0,       0});
}

// ================================================================ Text tab

CGlimmerboxTextTab::CGlimmerboxTextTab(CGlimmerboxWizard& wizard)
    : ui::PropertyPage(TextTemplate(), "文字"), wizard_(wizard) {
  // Gives the groups a usable font for the time before LoadFromOptions replaces it.
  header_.font = footer_.font = caption_.font = CGlimmerboxOptions::DefaultFont();
}

const ui::MessageMap& CGlimmerboxTextTab::GetMessageMap() const {
  using T = CGlimmerboxTextTab;
  // The font and insert buttons are mapped as ranges of one id, so that the handler receives the
  // id and can tell the groups apart. The caption's 0 ids for show and insert stay out of the map
  // because no such controls exist.
  static const auto map = ui::MessageMap::For<T>(ui::PropertyPage::BaseMap())
                              .Notify(kHeader.show, ui::BN_CLICKED, &T::OnSwitch)
                              .Notify(kFooter.show, ui::BN_CLICKED, &T::OnSwitch)
                              .Notify(kHeader.useBackground, ui::BN_CLICKED, &T::OnSwitch)
                              .Notify(kFooter.useBackground, ui::BN_CLICKED, &T::OnSwitch)
                              .Notify(kCaption.useBackground, ui::BN_CLICKED, &T::OnSwitch)
                              .CommandRange(kHeader.font, kHeader.font, &T::OnFont)
                              .CommandRange(kFooter.font, kFooter.font, &T::OnFont)
                              .CommandRange(kCaption.font, kCaption.font, &T::OnFont)
                              .CommandRange(kHeader.insert, kHeader.insert, &T::OnInsert)
                              .CommandRange(kFooter.insert, kFooter.insert, &T::OnInsert)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &T::OnColourChanged)
                              .Message(ui::WM_HELP, &T::OnHelp);
  return map;
}

void CGlimmerboxTextTab::LoadFromOptions(const CGlimmerboxOptions& o) {
  // The values are matched to Look by position, so their order has to follow its fields. Alignment
  // is a list index from 0 to 2; a stored 5 becomes 2.
  header_ = {int(o.UseHeader != 0),
             int(std::min<DWORD>(o.HeaderAlign, 2)),
             int(o.UseHeaderBG != 0),
             o.HeaderBGColor,
             o.HeaderFontColor,
             o.HeaderFont,
             o.HeaderText};
  footer_ = {int(o.UseFooter != 0),
             int(std::min<DWORD>(o.FooterAlign, 2)),
             int(o.UseFooterBG != 0),
             o.FooterBGColor,
             o.FooterFontColor,
             o.FooterFont,
             o.FooterText};
  // The caption group has no switch, so show is simply 1.
  caption_ = {1,
              int(std::min<DWORD>(o.CaptionAlign, 2)),
              int(o.UseCaptionBG != 0),
              o.CaptionBGColor,
              o.CaptionFontColor,
              o.CaptionFont,
              o.CaptionText};
  if (IsCreated()) {
    UpdateData(false);
    // Goes by the members, and disables the controls of a header or footer that is loaded as
    // hidden.
    ApplySwitches();
  }
}

void CGlimmerboxTextTab::StoreToOptions(CGlimmerboxOptions& o) {
  TakeData();
  o.UseHeader = DWORD(header_.show);
  o.HeaderAlign = DWORD(header_.align);
  o.UseHeaderBG = DWORD(header_.useBackground);
  o.HeaderBGColor = header_.background;
  o.HeaderFontColor = header_.textColor;
  o.HeaderFont = header_.font;
  o.HeaderText = header_.text;
  o.UseFooter = DWORD(footer_.show);
  o.FooterAlign = DWORD(footer_.align);
  o.UseFooterBG = DWORD(footer_.useBackground);
  o.FooterBGColor = footer_.background;
  o.FooterFontColor = footer_.textColor;
  o.FooterFont = footer_.font;
  o.FooterText = footer_.text;
  // Unlike the header and footer, the caption writes back neither a switch nor a text, since its
  // group has no controls for them.
  o.CaptionAlign = DWORD(caption_.align);
  o.UseCaptionBG = DWORD(caption_.useBackground);
  o.CaptionBGColor = caption_.background;
  o.CaptionFontColor = caption_.textColor;
  o.CaptionFont = caption_.font;
}

void CGlimmerboxTextTab::TakeData() {
  if (IsCreated()) UpdateData(true);
}

std::string CGlimmerboxTextTab::GetHeaderText() {
  // Fetches the controls first, so a text or switch just changed counts even though nothing has
  // been stored yet.
  TakeData();
  return header_.show ? header_.text : std::string();
}

std::string CGlimmerboxTextTab::GetFooterText() {
  TakeData();
  return footer_.show ? footer_.text : std::string();
}

// Runs the same exchange over the three groups, skipping controls whose id is 0. The pointers lead
// to the members themselves, so saving changes them. The picker is handled in both directions
// here, so no caller has to set the colours separately. Fonts and text colours take no part;
// OnFont keeps those.
void CGlimmerboxTextTab::DoDataExchange(ui::DataExchange& dx) {
  for (auto [ids, look] : {std::pair{kHeader, &header_}, std::pair{kFooter, &footer_},
                           std::pair{kCaption, &caption_}}) {
    if (ids.show) dx.Check(ids.show, look->show);
    dx.ComboIndex(ids.align, look->align);
    dx.Check(ids.useBackground, look->useBackground);
    if (ids.text) dx.Text(ids.text, look->text);
    if (dx.IsSaving())
      look->background = PickerColour(*this, ids.background);
    else
      SetPickerColour(*this, ids.background, look->background);
  }
}

bool CGlimmerboxTextTab::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // The lists are filled before UpdateData(false), because an alignment is selected by index and
  // needs its entry to exist. The order fixes the meaning: 0 left, 1 centre, 2 right.
  for (const UINT id : {kHeader.align, kFooter.align, kCaption.align})
    if (auto* combo = GetDlgItem<ui::ComboBox>(id))
      for (const char* name : {"左", "中", "右"}) combo->AddString(name);
  UpdateData(false);
  ApplySwitches();
  return true;
}

// Works from the members, so they must be current. A header's picker needs both switches: with
// show 1 and useBackground 0 the text, font and alignment are enabled but the picker is not.
// Disabling leaves the values as they are, so they return when the header is shown again. The
// caption's picker depends on its background switch alone.
void CGlimmerboxTextTab::ApplySwitches() {
  for (auto [ids, look] : {std::pair{kHeader, &header_}, std::pair{kFooter, &footer_}}) {
    const bool shown = look->show != 0;
    for (const UINT id : {ids.align, ids.font, ids.text, ids.insert, ids.useBackground})
      EnableDlgItem(id, shown);
    EnablePicker(*this, ids.background, shown && look->useBackground != 0);
  }
  EnablePicker(*this, kCaption.background, caption_.useBackground != 0);
}

void CGlimmerboxTextTab::OnSwitch() {
  // Brings the clicked state into the members, which is where ApplySwitches looks.
  UpdateData(true);
  ApplySwitches();
}

// Changes the group whose button was pressed; an id that is neither the header's nor the footer's
// means the caption. Cancelling the font dialog changes nothing, while cancelling the colour
// dialog after it keeps the new font with the old colour.
void CGlimmerboxTextTab::OnFont(UINT id) {
  TakeData();
  Look& look = id == kHeader.font ? header_ : id == kFooter.font ? footer_ : caption_;
  ui::FontDialog fonts(look.font, look.textColor, ui::CF_SCREENFONTS | ui::CF_EFFECTS, this);
  if (fonts.DoModal() != ui::IDOK) return;
  look.font = fonts.GetLogFont();
  // The desktop's font dialog has no colour: the text colour is chosen right after it.
  ui::ColorDialog colours(look.textColor, ui::CC_RGBINIT, this);
  if (colours.DoModal() == ui::IDOK) look.textColor = colours.GetColor();
}

void CGlimmerboxTextTab::OnInsert(UINT id) {
  // Passes the text field of the group whose button was pressed. The settings page sets hub_
  // before it creates the sheet with this tab.
  InsertMetadataTags(*this, hub_, id == kHeader.insert ? kHeader.text : kFooter.text);
}

// Reads all three pickers, since the message's arguments are not used to find out which one
// changed.
LRESULT CGlimmerboxTextTab::OnColourChanged(WPARAM, LPARAM) {
  header_.background = PickerColour(*this, kHeader.background);
  footer_.background = PickerColour(*this, kFooter.background);
  caption_.background = PickerColour(*this, kCaption.background);
  return 0;
}

// Header and footer share the topics for matching controls and differ in that of their switch; the
// caption's controls all lead to one topic.
LRESULT CGlimmerboxTextTab::OnHelp(WPARAM, LPARAM info) {
  return ShowGlimmerboxHelp(this, info,
                            {kCaption.align,
                             6609,
                             kCaption.font,
                             6609,
                             kCaption.useBackground,
                             6609,
                             kCaption.background,
                             6609,
                             kHeader.show,
                             6651,
                             kFooter.show,
                             6652,
                             kHeader.align,
                             6653,
                             kHeader.useBackground,
                             6654,
                             kHeader.text,
                             6655,
                             kHeader.font,
                             6656,
                             kHeader.insert,
                             6657,
                             kFooter.align,
                             6653,
                             kFooter.useBackground,
                             6654,
                             kFooter.text,
                             6655,
                             kFooter.font,
                             6656,
                             kFooter.insert,
                             6657,
                             0,
                             0});
}

// ================================================================ settings page

namespace {

// The inner sheet: its own buttons hidden; Enter and Escape in a tab act on the wizard.
class InnerSheet : public ui::PropertySheet {
 public:
  // Keeps the page and not the wizard's sheet, because the page is still being constructed at this
  // point. The sheet is looked up when a key is pressed, and the key does nothing if there is
  // none.
  explicit InnerSheet(CGlimmerboxPropertyPage* page)
      : ui::PropertySheet(std::string()), page_(page) {}

 protected:
  void OnOKPressed() override {
    if (ui::PropertySheet* wizard = page_->GetSheet()) wizard->PressButton(ui::PSBTN_NEXT);
  }
  void OnCancelPressed() override {
    if (ui::PropertySheet* wizard = page_->GetSheet()) wizard->PressButton(ui::PSBTN_CANCEL);
  }

 private:
  CGlimmerboxPropertyPage* page_;
};

}  // namespace

CGlimmerboxSettingsPage::CGlimmerboxSettingsPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(SettingsTemplate()),
      wizard_(wizard),
      general_(wizard),
      text_(wizard),
      sheet_(std::make_unique<InnerSheet>(this)) {
  SetHeaderTitle(Str(kStringTitle));
  SetHeaderSubTitle(Str(kStringSubTitle));
  // Called when the placeholder is made: the existing sheet moves into the host and serves as the
  // control. It stays a member of this page, so sheet_ still destroys it, which happens before the
  // base class goes.
  SetControlClass(kSheetArea, [this](QWidget* host, const ui::ControlTemplate&) {
    sheet_->setParent(host, Qt::Widget);
    return static_cast<QWidget*>(sheet_.get());
  });
}

CGlimmerboxSettingsPage::~CGlimmerboxSettingsPage() {
  // The tabs leave the inner sheet before it goes.
  if (sheet_) {
    // The tabs are members, not heap objects, so the sheet must not delete them. It is declared
    // after them and thus destroyed first, which is why they are taken out here, while all three
    // still exist.
    sheet_->RemovePage(&text_);
    sheet_->RemovePage(&general_);
  }
}

void CGlimmerboxSettingsPage::LoadFromOptions(CGlimmerboxWizard& wizard) {
  general_.LoadFromOptions(wizard.options);
  text_.LoadFromOptions(wizard.options);
}

void CGlimmerboxSettingsPage::StoreToOptions(CGlimmerboxWizard& wizard) {
  general_.StoreToOptions(wizard.options);
  text_.StoreToOptions(wizard.options);
}

bool CGlimmerboxSettingsPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  text_.SetDataManager(wizard_.GetDataManager());
  // The tabs are added once, even if the dialog is initialised again with the same sheet.
  if (sheet_->GetPageCount() == 0) {
    sheet_->AddPage(&general_);
    sheet_->AddPage(&text_);
  }
  // Has to precede Create, since the tab sets its slider's range from this value when it is
  // initialised.
  general_.SetQualityMax(kQualityMax);
  sheet_->Create(sheet_->parentWidget());
  // The buttons would compete with the wizard's own. InnerSheet passes their actions on to Next
  // and Cancel.
  for (const UINT button : {UINT(ui::IDOK), UINT(ui::IDCANCEL), ui::ID_APPLY_NOW})
    sheet_->ShowButton(button, false);
  return true;
}

bool CGlimmerboxSettingsPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  if (ui::PropertySheet* wizard = GetSheet())
    wizard->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  // Each showing starts on the General tab. The user may have gone back and chosen another output
  // kind, so the tab's rules are applied anew even when it is already in front.
  if (sheet_->GetActivePage() == &general_)
    general_.OnSetActive();  // the output kind's rules, as on every showing
  else
    sheet_->SetActivePage(&general_);
  return true;
}

// Returns -1 to stay on the page and 0 to go on.
LRESULT CGlimmerboxSettingsPage::OnWizardNext() {
  // Comes before TakeData, which keeps the last number for an empty field and would hide that
  // nothing was entered.
  if (general_.IsDelayEmpty()) {
    ErrorBox(this, Str(kStringDelayRange));
    sheet_->SetActivePage(&general_);
    general_.FocusDelay();
    return -1;
  }
  general_.TakeData();
  const std::string& sound = general_.GetAudioFile();
  // An empty path means no sound and passes. A path left in the field is checked in manual mode
  // too, although the field is then disabled.
  if (!sound.empty() && !IsSoundFile(wizard_.GetDataManager(), sound)) {
    ErrorBox(this, resources::LoadStringWith(kStringNotSound, {sound}));
    return -1;
  }
  // 60 passes and 61 is refused, with the tab brought forward so that the field can take the
  // focus.
  if (general_.GetDelay() > kMaxDelay) {
    ErrorBox(this, Str(kStringDelayRange));
    sheet_->SetActivePage(&general_);
    general_.FocusDelay();
    return -1;
  }
  return 0;
}

// ================================================================ Flash settings

CGlimmerboxFlashSettingsPage::CGlimmerboxFlashSettingsPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(FlashSettingsTemplate()), wizard_(wizard) {
  SetHeaderTitle(Str(kStringTitle));
  SetHeaderSubTitle(Str(kStringSubTitle));
  SetControlHelp({{kAutomatic, 6701},
                  {kManual, 6702},
                  {kTransition, 6703},
                  {kSlide, 6704},
                  {kOrder, 6705},
                  {kRepeat, 6707},
                  {kAutoHide, 6708},
                  {kBackground, 6706},
                  {kFrameRate, 6709}});
}

const ui::MessageMap& CGlimmerboxFlashSettingsPage::GetMessageMap() const {
  using P = CGlimmerboxFlashSettingsPage;
  // The two seconds fields are mapped as ranges of one id each, so that one handler learns which
  // field changed.
  static const auto map =
      ui::MessageMap::For<P>(PageMap())
          .Notify(kAutomatic, ui::BN_CLICKED, &P::OnAutomatic)
          .Notify(kManual, ui::BN_CLICKED, &P::OnManual)
          .NotifyRange(kTransition, kTransition, ui::EN_CHANGE, &P::OnSecondsChanged)
          .NotifyRange(kSlide, kSlide, ui::EN_CHANGE, &P::OnSecondsChanged)
          .Message(foundation::WM_COLORPICKER_CHANGED, &P::OnColourChanged);
  return map;
}

void CGlimmerboxFlashSettingsPage::LoadFromOptions(CGlimmerboxWizard& wizard) {
  const GlimmerboxFlashSettings& f = *wizard.options.GetFlashSettings();
  // A block without a slide time was never set: the page keeps its own defaults.
  if (f.slideSeconds == 0) return;
  manual_ = f.manualAdvance ? 1 : 0;
  // As on the General tab, the cap of 1000 guards the conversion and not the spinner's limit of
  // 60.
  transition_ = int(std::min<std::uint32_t>(f.transitionSeconds, 1000));
  slide_ = int(std::min<std::uint32_t>(f.slideSeconds, 1000));
  order_ = int(std::min<std::uint32_t>(f.order, 2));
  repeat_ = f.autoReplay ? 1 : 0;
  // The stored flag has the opposite sense: showControls 1 means autoHide_ 0. StoreToOptions turns
  // it round again.
  autoHide_ = f.showControls ? 0 : 1;
  background_ = f.GetColorRef();
  // Kept within the slider's range: 10 becomes 12 and 120 becomes 60.
  frameRate_ = int(std::clamp<std::uint32_t>(f.frameRate, 12, 60));
  if (IsCreated()) {
    UpdateData(false);
    ApplyAdvance();
  }
}

// Times and frame rate are written only when positive, so a bad value leaves the stored one alone.
// A positive slide time also marks the block as set, so the next LoadFromOptions takes its values
// instead of the page's defaults.
void CGlimmerboxFlashSettingsPage::StoreToOptions(CGlimmerboxWizard& wizard) {
  if (IsCreated()) UpdateData(true);
  GlimmerboxFlashSettings& f = *wizard.options.GetFlashSettings();
  if (slide_ > 0) f.slideSeconds = std::uint32_t(slide_);
  if (transition_ > 0) f.transitionSeconds = std::uint32_t(transition_);
  if (frameRate_ > 0) f.frameRate = std::uint32_t(frameRate_);
  f.SetColorRef(background_);
  f.showControls = autoHide_ ? 0 : 1;
  f.manualAdvance = manual_ ? 1 : 0;
  f.autoReplay = repeat_ ? 1 : 0;
  f.order = std::uint32_t(std::max(order_, 0));
}

void CGlimmerboxFlashSettingsPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kAutomatic, manual_);
  if (dx.IsSaving()) {
    int value = 0;
    // A field that holds no number keeps the last value, so clearing it does not turn the time
    // into 0.
    if (ReadNumber(*this, kTransition, value)) transition_ = value;
    if (ReadNumber(*this, kSlide, value)) slide_ = value;
    background_ = PickerColour(*this, kBackground);
  } else {
    SetDlgItemText(kTransition, std::to_string(transition_));
    SetDlgItemText(kSlide, std::to_string(slide_));
    SetPickerColour(*this, kBackground, background_);
  }
  dx.ComboIndex(kOrder, order_);
  dx.Check(kRepeat, repeat_);
  dx.Check(kAutoHide, autoHide_);
  dx.Slider(kFrameRate, frameRate_);
}

bool CGlimmerboxFlashSettingsPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  // Ranges and list entries come before UpdateData(false), which needs them to place the slider
  // and select the order. The list index is the stored order: 0 forward, 1 backward, 2 random.
  for (const UINT spin : {kTransitionSpin, kSlideSpin})
    if (auto* control = GetDlgItem<ui::SpinButton>(spin)) control->SetRange(1, 60);
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(kFrameRate)) slider->SetRange(12, 60);
  if (auto* combo = GetDlgItem<ui::ComboBox>(kOrder))
    for (const char* name : {"往前", "往後", "隨機"}) combo->AddString(name);
  UpdateData(false);
  ApplyAdvance();
  return true;
}

// Looks at the button, not at manual_, because the click handlers do not update the members. In
// contrast to the General tab, replay and hiding the controls are also tied to the automatic mode.
void CGlimmerboxFlashSettingsPage::ApplyAdvance() {
  const bool automatic = IsDlgButtonChecked(kManual) == 0;
  for (const UINT id : {kTransition, kTransitionSpin, kSlide, kSlideSpin, kRepeat, kAutoHide})
    EnableDlgItem(id, automatic);
}

void CGlimmerboxFlashSettingsPage::OnAutomatic() {
  // The other button is cleared explicitly, so ApplyAdvance sees the new state whatever the radio
  // group has done by then.
  CheckDlgButton(kManual, 0);
  ApplyAdvance();
}

void CGlimmerboxFlashSettingsPage::OnManual() {
  CheckDlgButton(kAutomatic, 0);
  ApplyAdvance();
}

void CGlimmerboxFlashSettingsPage::OnSecondsChanged(UINT id) {
  int value = 0;
  // Only a number typed counts: an empty field while the user types is no answer yet.
  if (!ReadNumber(*this, id, value) || value > 0) return;
  // Typing 0 or -3 is replaced by 1 straight away, and the member follows. Should setting the text
  // raise another change, the handler finds 1 and returns, so it does not loop. The field is
  // already corrected when the message appears.
  SetDlgItemText(id, "1");
  (id == kSlide ? slide_ : transition_) = 1;
  ui::MessageBox(this, Str(kStringAtLeastOne), std::string(), ui::MB_OK);
}

LRESULT CGlimmerboxFlashSettingsPage::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  // These checks also cover values nobody typed: LoadFromOptions accepts a transition time of 0
  // when the slide time is set.
  if (slide_ <= 0) {
    ErrorBox(this, Str(kStringSlideTime));
    return -1;
  }
  if (transition_ <= 0) {
    ErrorBox(this, Str(kStringTransitionTime));
    return -1;
  }
  // Both boxes are disabled in manual mode but may still be ticked. The cleared values are written
  // to the controls as well, because StoreToOptions reads those again and would bring the ticks
  // back.
  if (manual_) {
    // A movie the user advances neither replays nor hides its buttons.
    repeat_ = 0;
    autoHide_ = 0;
    UpdateData(false);
  }
  return 0;
}

LRESULT CGlimmerboxFlashSettingsPage::OnColourChanged(WPARAM, LPARAM) {
  // Keeps the member current at once, so a later UpdateData(false) does not put the old colour
  // back in the picker.
  background_ = PickerColour(*this, kBackground);
  return 0;
}

}  // namespace create
