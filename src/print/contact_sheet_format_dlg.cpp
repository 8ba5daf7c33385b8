/*
 * Edits the print dialog's contact-sheet record in place: the controls read from and write to the
 * ContactSheetFormat that the owner hands out, and neither page keeps a copy of the settings.
 * Refresh carries the record into the controls; the handlers carry changes back, update what is
 * enabled and ask the owner for a new layout. The quiet_ counter separates the two directions,
 * since filling an edit raises the same notification as typing in it. Lengths are whole pixels
 * when the layout goes to a file, otherwise they are scaled by the owner's display factor.
 */
#include "print/contact_sheet_format_dlg.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/util/format_helpers.h"
#include "plugins/image/image.h"
#include "plugins/view/open_image_dialog.h"
#include "print/number_text.h"
#include "print/print_dlg.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/message_box.h"

namespace print {
namespace {

constexpr UINT kStringCreateAlbum = 13373;
constexpr UINT kStringTileTitle = 13363;
// Label texts for a sheet that goes to a file. Refresh puts them in place of the template's plain
// labels, because the lengths then count pixels.
constexpr UINT kStringSpacingPixels = 13393;
constexpr UINT kStringFramePixels = 13394;
constexpr UINT kStringNotImage = 13397;

// Rounds for display only: 0.126 becomes "0.13". The text is therefore coarser than the stored
// value, one reason why Refresh must not let it flow back into the record.
std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Pairs an up-down control with the edit it steps, so that OnSpin can serve all four spins with
// one loop.
struct SpinBuddy {
  UINT spin, edit;
};
// A spin that is routed to OnSpin but has no row here would do nothing when clicked: the control's
// own step is refused and no edit is found to write.
constexpr SpinBuddy kSpinBuddies[] = {{IDC_CS_SPACING_X_SPIN, IDC_CS_SPACING_X},
                                      {IDC_CS_SPACING_Y_SPIN, IDC_CS_SPACING_Y},
                                      {IDC_CS_FRAME_X_SPIN, IDC_CS_FRAME_X},
                                      {IDC_CS_FRAME_Y_SPIN, IDC_CS_FRAME_Y}};

}  // namespace

// ---------------------------------------------------------------- the detail page

CContactSheetFormatDetailDlg::CContactSheetFormatDetailDlg(CPrintDlg& owner)
    : ui::Dialog(Template(), nullptr), owner_(owner) {}

// Static because the constructor passes its result to the base class, before any part of this
// object exists.
ui::DialogTemplate CContactSheetFormatDetailDlg::Template() {
  using namespace ui::tpl;
  // The 5s only hold the place until Refresh writes the real counts. Group() begins a new button
  // group: it keeps the frame's and the background's solid/image pairs apart, so that choosing a
  // background does not clear the frame's choice.
  return ui::tpl::Template(IDD_CONTACT_SHEET_DETAIL)
      .Child()
      .Row(Label("欄:"), Slider(IDC_CS_COLUMNS).Stretch(), Label("5", IDC_CS_COLUMNS_TEXT).Chars(3))
      .Row(Label("列:"), Slider(IDC_CS_ROWS).Stretch(), Label("5", IDC_CS_ROWS_TEXT).Chars(3))
      .Row(Label("間距:", IDC_CS_SPACING_LABEL), Edit(IDC_CS_SPACING_X).Chars(6),
           Spin(IDC_CS_SPACING_X_SPIN).Buddy(IDC_CS_SPACING_X), Edit(IDC_CS_SPACING_Y).Chars(6),
           Spin(IDC_CS_SPACING_Y_SPIN).Buddy(IDC_CS_SPACING_Y))
      .Row(Check(IDC_CS_FRAME, "邊框(&F)"))
      .Row(Label("邊框寬度:", IDC_CS_FRAME_LABEL), Edit(IDC_CS_FRAME_X).Chars(6),
           Spin(IDC_CS_FRAME_X_SPIN).Buddy(IDC_CS_FRAME_X), Edit(IDC_CS_FRAME_Y).Chars(6),
           Spin(IDC_CS_FRAME_Y_SPIN).Buddy(IDC_CS_FRAME_Y))
      .Row(Radio(IDC_CS_FRAME_SOLID, "純色").Group(), Push(IDC_CS_FRAME_COLOR, "色彩..."))
      .Row(Radio(IDC_CS_FRAME_IMAGE, "圖像"), Push(IDC_CS_FRAME_BROWSE, "瀏覽..."))
      .Row(Check(IDC_CS_SHADOW, "陰影(&S)").Group(), Push(IDC_CS_SHADOW_COLOR, "色彩..."))
      .Row(Check(IDC_CS_BEVEL, "斜角邊緣(&B)"))
      .Row(Check(IDC_CS_EDGE_FADE, "淡化邊緣(&E)"), Push(IDC_CS_EDGE_FADE_COLOR, "色彩..."))
      .Row(Check(IDC_CS_MATTE, "襯底(&M)"), Push(IDC_CS_MATTE_COLOR, "色彩..."))
      .Row(Label("背景:"))
      .Row(Radio(IDC_CS_BKGND_SOLID, "純色").Group(), Push(IDC_CS_BKGND_COLOR, "色彩..."))
      .Row(Radio(IDC_CS_BKGND_IMAGE, "圖像"), Push(IDC_CS_BKGND_BROWSE, "瀏覽..."));
}

const ui::MessageMap& CContactSheetFormatDetailDlg::GetMessageMap() const {
  using D = CContactSheetFormatDetailDlg;
  // Built on the first call and shared by all instances, which works because it holds member
  // function pointers and no object. The four spins share one handler that tells them apart by the
  // header's idFrom; the edits' handlers get no arguments, so each edit has its own to supply the
  // id.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(ui::WM_HSCROLL, &D::OnHScroll)
                              .Notify(IDC_CS_SPACING_X, ui::EN_CHANGE, &D::OnSpacingX)
                              .Notify(IDC_CS_SPACING_Y, ui::EN_CHANGE, &D::OnSpacingY)
                              .Notify(IDC_CS_FRAME_X, ui::EN_CHANGE, &D::OnFrameX)
                              .Notify(IDC_CS_FRAME_Y, ui::EN_CHANGE, &D::OnFrameY)
                              .Notify(IDC_CS_SPACING_X_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_CS_SPACING_Y_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_CS_FRAME_X_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_CS_FRAME_Y_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_CS_FRAME, ui::BN_CLICKED, &D::OnFrame)
                              .Notify(IDC_CS_FRAME_SOLID, ui::BN_CLICKED, &D::OnFrameSolid)
                              .Notify(IDC_CS_FRAME_IMAGE, ui::BN_CLICKED, &D::OnFrameImage)
                              .Notify(IDC_CS_BKGND_SOLID, ui::BN_CLICKED, &D::OnBackgroundSolid)
                              .Notify(IDC_CS_BKGND_IMAGE, ui::BN_CLICKED, &D::OnBackgroundImage)
                              .Notify(IDC_CS_SHADOW, ui::BN_CLICKED, &D::OnShadow)
                              .Notify(IDC_CS_BEVEL, ui::BN_CLICKED, &D::OnBevel)
                              .Notify(IDC_CS_EDGE_FADE, ui::BN_CLICKED, &D::OnEdgeFade)
                              .Notify(IDC_CS_MATTE, ui::BN_CLICKED, &D::OnMatte)
                              .Notify(IDC_CS_FRAME_COLOR, ui::BN_CLICKED, &D::OnFrameColor)
                              .Notify(IDC_CS_SHADOW_COLOR, ui::BN_CLICKED, &D::OnShadowColor)
                              .Notify(IDC_CS_EDGE_FADE_COLOR, ui::BN_CLICKED, &D::OnEdgeFadeColor)
                              .Notify(IDC_CS_MATTE_COLOR, ui::BN_CLICKED, &D::OnMatteColor)
                              .Notify(IDC_CS_BKGND_COLOR, ui::BN_CLICKED, &D::OnBackgroundColor)
                              .Notify(IDC_CS_FRAME_BROWSE, ui::BN_CLICKED, &D::OnFrameBrowse)
                              .Notify(IDC_CS_BKGND_BROWSE, ui::BN_CLICKED, &D::OnBackgroundBrowse);
  return map;
}

bool CContactSheetFormatDetailDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Fills the controls under quiet_, so opening the page neither changes the record nor starts a
  // layout.
  Refresh();
  initialised_ = true;
  return true;
}

// Decides the unit of all four lengths. The owner is asked on each use, so the page holds no
// layout state of its own that could go stale.
bool CContactSheetFormatDetailDlg::ToFile() const {
  return owner_.GetLayout() == kLayoutToFile;
}

// Hands out a reference into the owner's record, so assigning to the result changes the setting
// itself. Any id other than the first three lands on the vertical frame thickness; a further
// length edit would need its own case.
float& CContactSheetFormatDetailDlg::LengthField(UINT id) {
  ContactSheetFormat& f = owner_.ContactSheet();
  switch (id) {
    case IDC_CS_SPACING_X:
      return f.xThumbSpacing;
    case IDC_CS_SPACING_Y:
      return f.yThumbSpacing;
    case IDC_CS_FRAME_X:
      return f.xFrameThickness;
    default:
      return f.yFrameThickness;
  }
}

void CContactSheetFormatDetailDlg::Refresh() {
  ContactSheetFormat& f = owner_.ContactSheet();
  // From here to the matching decrement the change handlers return at once. Otherwise each edit
  // filled would send its rounded text back into the record and start a layout. A counter, unlike
  // a flag, keeps an outer fill protected when an inner one ends.
  ++quiet_;
  auto* columns = GetDlgItem<ui::SliderCtrl>(IDC_CS_COLUMNS);
  auto* rows = GetDlgItem<ui::SliderCtrl>(IDC_CS_ROWS);
  // With iMaxColumns at 0 the range becomes 1 to 1 instead of an inverted 1 to 0. The rows below
  // get the same treatment.
  columns->SetRange(1, std::max<LONG>(1, f.iMaxColumns));
  columns->SetPos(f.iThumbColumns);
  rows->SetRange(1, std::max<LONG>(1, f.iMaxRows));
  rows->SetPos(f.iThumbRows);
  SetDlgItemInt(IDC_CS_COLUMNS_TEXT, f.iThumbColumns);
  SetDlgItemInt(IDC_CS_ROWS_TEXT, f.iThumbRows);
  for (UINT id : {IDC_CS_SPACING_X, IDC_CS_SPACING_Y, IDC_CS_FRAME_X, IDC_CS_FRAME_Y}) {
    const float value = LengthField(id);
    // A file length is shown without its fraction, 4.8 as "4". Otherwise the stored length is
    // multiplied by DisplayFactor, the inverse of the division in OnLengthChanged.
    SetDlgItemText(id, ToFile() ? std::to_string(static_cast<int>(value))
                                : TwoDecimals(value * owner_.DisplayFactor()));
  }
  if (ToFile()) {
    SetDlgItemText(IDC_CS_SPACING_LABEL, resources::LoadString(kStringSpacingPixels));
    SetDlgItemText(IDC_CS_FRAME_LABEL, resources::LoadString(kStringFramePixels));
  }
  CheckDlgButton(IDC_CS_FRAME, f.fUseFrame ? 1 : 0);
  CheckRadioButton(IDC_CS_FRAME_SOLID, IDC_CS_FRAME_IMAGE,
                   f.fUseFrameSolidColor ? IDC_CS_FRAME_SOLID : IDC_CS_FRAME_IMAGE);
  CheckRadioButton(IDC_CS_BKGND_SOLID, IDC_CS_BKGND_IMAGE,
                   f.fUseBkgndSolidColor ? IDC_CS_BKGND_SOLID : IDC_CS_BKGND_IMAGE);
  CheckDlgButton(IDC_CS_SHADOW, f.fUseDropShadow ? 1 : 0);
  CheckDlgButton(IDC_CS_BEVEL, f.fUseBevelEdges ? 1 : 0);
  CheckDlgButton(IDC_CS_EDGE_FADE, f.fUseColorEdgeFrame ? 1 : 0);
  CheckDlgButton(IDC_CS_MATTE, f.fUseColorMatte ? 1 : 0);
  --quiet_;
  // Both calls read the record and only enable or tint controls, so they can run after quiet_ is
  // released.
  ShowFrameControls();
  ShowColorButtons();
}

// Works on two levels: with the frame off everything here is disabled; with it on,
// fUseFrameSolidColor decides which one of the colour and browse buttons is live. It looks at the
// record and not at the check box, so the record has to be updated first.
void CContactSheetFormatDetailDlg::ShowFrameControls() {
  const ContactSheetFormat& f = owner_.ContactSheet();
  const bool on = f.fUseFrame != 0;
  for (UINT id : {IDC_CS_FRAME_LABEL, IDC_CS_FRAME_X, IDC_CS_FRAME_Y, IDC_CS_FRAME_X_SPIN,
                  IDC_CS_FRAME_Y_SPIN, IDC_CS_FRAME_SOLID, IDC_CS_FRAME_IMAGE})
    EnableDlgItem(id, on);
  EnableDlgItem(IDC_CS_FRAME_COLOR, on && f.fUseFrameSolidColor);
  EnableDlgItem(IDC_CS_FRAME_BROWSE, on && !f.fUseFrameSolidColor);
}

// Enables the buttons beside the other features; the frame's two are left to ShowFrameControls,
// although the frame's colour is tinted here with the rest.
void CContactSheetFormatDetailDlg::ShowColorButtons() {
  const ContactSheetFormat& f = owner_.ContactSheet();
  EnableDlgItem(IDC_CS_SHADOW_COLOR, f.fUseDropShadow != 0);
  EnableDlgItem(IDC_CS_EDGE_FADE_COLOR, f.fUseColorEdgeFrame != 0);
  EnableDlgItem(IDC_CS_MATTE_COLOR, f.fUseColorMatte != 0);
  EnableDlgItem(IDC_CS_BKGND_COLOR, f.fUseBkgndSolidColor != 0);
  EnableDlgItem(IDC_CS_BKGND_BROWSE, f.fUseBkgndSolidColor == 0);
  // Each colour button shows its colour while its feature is on.
  const struct {
    UINT id;
    bool on;
    COLORREF colour;
  } swatches[] = {{IDC_CS_FRAME_COLOR, f.fUseFrame && f.fUseFrameSolidColor, f.clrFrame},
                  {IDC_CS_SHADOW_COLOR, f.fUseDropShadow != 0, f.clrDropShadow},
                  {IDC_CS_EDGE_FADE_COLOR, f.fUseColorEdgeFrame != 0, f.clrEdgeFade},
                  {IDC_CS_MATTE_COLOR, f.fUseColorMatte != 0, f.clrColorMatte},
                  {IDC_CS_BKGND_COLOR, f.fUseBkgndSolidColor != 0, f.clrBKGND}};
  for (const auto& swatch : swatches)
    if (QWidget* button = GetDlgItem(swatch.id)) {
      // The empty style takes the tint off again when the feature is off. Red is the lowest byte
      // of a COLORREF, so 0x000080FF gives "#ff8000". The finished text has 26 characters and fits
      // the buffer.
      char style[64] = "";
      if (swatch.on)
        std::snprintf(style, sizeof style, "background-color: #%02x%02x%02x;",
                      GetRValue(swatch.colour), GetGValue(swatch.colour), GetBValue(swatch.colour));
      button->setStyleSheet(style);
    }
}

// Both sliders report through this one message, so the sender is found by comparing widget
// pointers. Any other source is ignored without a layout.
LRESULT CContactSheetFormatDetailDlg::OnHScroll(WPARAM, LPARAM control) {
  if (quiet_) return 0;
  auto* slider = reinterpret_cast<QWidget*>(control);
  ContactSheetFormat& f = owner_.ContactSheet();
  if (slider == GetDlgItem(IDC_CS_COLUMNS)) {
    f.iThumbColumns = static_cast<short>(GetDlgItem<ui::SliderCtrl>(IDC_CS_COLUMNS)->GetPos());
    SetDlgItemInt(IDC_CS_COLUMNS_TEXT, f.iThumbColumns);
  } else if (slider == GetDlgItem(IDC_CS_ROWS)) {
    f.iThumbRows = static_cast<short>(GetDlgItem<ui::SliderCtrl>(IDC_CS_ROWS)->GetPos());
    SetDlgItemInt(IDC_CS_ROWS_TEXT, f.iThumbRows);
  } else {
    return 0;
  }
  owner_.StartLayout();
  return 0;
}

// Runs for each change of the text, typed or written by OnSpin, so a value takes effect while it
// is still being entered.
void CContactSheetFormatDetailDlg::OnLengthChanged(UINT id) {
  if (quiet_) return;
  std::string text = GetDlgItemText(id);
  const bool invalid = text.empty() || HasInvalidNumberChars(text, LocaleDecimalSeparator());
  // Empty text, or text with characters that cannot belong to a number in the user's locale, is
  // not parsed at all. The -1 sends it down the same path as a negative number.
  const double typed = invalid ? -1 : foundation::ParseLocaleDouble(text);
  if (invalid || typed < 0) {
    // Replacing the text raises the change notification again, which would re-enter this method;
    // quiet_ stops that.
    ++quiet_;
    SetDlgItemText(id, ToFile() ? "0" : "0.00");
    --quiet_;
    // With everything selected, the next key replaces the zero instead of being added to it.
    if (auto* edit = GetDlgItem<ui::Edit>(id)) edit->SetSel(0, -1);
    return;
  }
  // Undoes the scaling of Refresh: were the factor 25.4, a typed 12.7 would be stored as 0.5. For
  // a file the number is stored as typed.
  LengthField(id) = static_cast<float>(ToFile() ? typed : typed / owner_.DisplayFactor());
  owner_.StartLayout();
}

// Steps the text of the paired edit, not the record. The new text is written without quiet_, so
// its change notification passes through OnLengthChanged, which stores the value and starts the
// layout.
void CContactSheetFormatDetailDlg::OnSpin(ui::NotifyHeader& header, LRESULT& result) {
  const auto& step = static_cast<const ui::NMUPDOWN&>(header);
  result = 1;  // the page writes the text itself
  for (const SpinBuddy& pair : kSpinBuddies) {
    if (pair.spin != header.idFrom) continue;
    std::string text = GetDlgItemText(pair.edit);
    double value = foundation::ParseLocaleDouble(text);
    // One step is a pixel for a file and a tenth of the displayed unit otherwise: "0.25" with
    // iDelta 1 becomes "0.35". Going down from "0.05" stops at "0.00", since OnLengthChanged would
    // refuse a negative number.
    const double delta = (ToFile() ? 1.0 : 0.1) * step.iDelta;
    value = std::max(0.0, value + delta);
    SetDlgItemText(pair.edit, ToFile() ? std::to_string(static_cast<int>(std::lround(value)))
                                       : TwoDecimals(value));
  }
}

// The field is a reference into the owner's record. It must be set before the two Show calls,
// because they take their state from the record.
void CContactSheetFormatDetailDlg::TakeCheck(UINT id, LONG& field) {
  const LONG checked = IsDlgButtonChecked(id) ? 1 : 0;
  if (checked == field) return;
  field = checked;
  ShowFrameControls();
  ShowColorButtons();
  owner_.StartLayout();
}

void CContactSheetFormatDetailDlg::OnFrame() {
  TakeCheck(IDC_CS_FRAME, owner_.ContactSheet().fUseFrame);
}
void CContactSheetFormatDetailDlg::OnShadow() {
  TakeCheck(IDC_CS_SHADOW, owner_.ContactSheet().fUseDropShadow);
}
void CContactSheetFormatDetailDlg::OnBevel() {
  TakeCheck(IDC_CS_BEVEL, owner_.ContactSheet().fUseBevelEdges);
}
void CContactSheetFormatDetailDlg::OnEdgeFade() {
  TakeCheck(IDC_CS_EDGE_FADE, owner_.ContactSheet().fUseColorEdgeFrame);
}
void CContactSheetFormatDetailDlg::OnMatte() {
  TakeCheck(IDC_CS_MATTE, owner_.ContactSheet().fUseColorMatte);
}

// Sets the flag outright instead of reading the radio button, because OnFrameBrowse also calls it
// when no picture was taken.
void CContactSheetFormatDetailDlg::OnFrameSolid() {
  owner_.ContactSheet().fUseFrameSolidColor = 1;
  ShowFrameControls();
  ShowColorButtons();
  owner_.StartLayout();
}

// Flips only the flag. The picture's name comes from OnFrameBrowse, and a name already in the
// record stays as it was.
void CContactSheetFormatDetailDlg::OnFrameImage() {
  owner_.ContactSheet().fUseFrameSolidColor = 0;
  ShowFrameControls();
  ShowColorButtons();
  owner_.StartLayout();
}

// ShowColorButtons is enough here, as it switches both the background's colour button and its
// browse button; no frame control depends on this flag.
void CContactSheetFormatDetailDlg::OnBackgroundSolid() {
  owner_.ContactSheet().fUseBkgndSolidColor = 1;
  ShowColorButtons();
  owner_.StartLayout();
}

void CContactSheetFormatDetailDlg::OnBackgroundImage() {
  owner_.ContactSheet().fUseBkgndSolidColor = 0;
  ShowColorButtons();
  owner_.StartLayout();
}

void CContactSheetFormatDetailDlg::OnColorButton(UINT id) {
  ContactSheetFormat& f = owner_.ContactSheet();
  // Points into the record, so the assignment after the chooser changes the setting directly. The
  // background colour is the fallback for any id not named here.
  COLORREF* field = id == IDC_CS_FRAME_COLOR       ? &f.clrFrame
                    : id == IDC_CS_SHADOW_COLOR    ? &f.clrDropShadow
                    : id == IDC_CS_EDGE_FADE_COLOR ? &f.clrEdgeFade
                    : id == IDC_CS_MATTE_COLOR     ? &f.clrColorMatte
                                                   : &f.clrBKGND;
  ui::ColorDialog chooser(*field, ui::CC_RGBINIT | ui::CC_FULLOPEN, this);
  // The custom colours belong to the page, so the five colour buttons share one set.
  chooser.SetCustomColors(&customColors_);
  // Cancelling, or confirming the colour already set, leaves the record alone and saves a layout.
  if (chooser.DoModal() != ui::IDOK || chooser.GetColor() == *field) return;
  *field = chooser.GetColor();
  ShowColorButtons();
  owner_.StartLayout();
}

// Takes a picture file for the frame or the background. The record's file name changes only once
// the new file has opened as an image, so a failed choice keeps the old name. The answer is true
// for a newly taken file and for the same file chosen again; it is false after cancelling or a
// file that does not open, and the callers then fall back to the solid colour.
bool CContactSheetFormatDetailDlg::BrowseTile(std::string& field) {
  plugins::OpenImageDialog chooser;
  chooser.owner = this;
  if (!field.empty()) {
    chooser.initialDir = std::filesystem::path(field).parent_path().string();
    chooser.initialPath = field;
  }
  const bool chosen = chooser.Run();
  // The list of files is looked at only when Run answered true. Choosing the current file again
  // needs neither a test nor a layout.
  if (chosen && chooser.files.front() != field) {
    plugins::Image tile(chooser.files.front().c_str());
    if (tile.EnsureOpen()) {
      field = chooser.files.front();
      owner_.StartLayout();
      return true;
    }
  }
  // A file that opened has returned above, so a name that still differs from the field means that
  // opening failed. A cancel for which the chooser reports no bad file stays without a message.
  if (chooser.notImage || (chosen && chooser.files.front() != field))
    ui::MessageBox(this, resources::LoadString(kStringNotImage),
                   owner_.AppTitle() + " - " + resources::LoadString(kStringCreateAlbum),
                   ui::MB_ICONEXCLAMATION);
  return chosen && chooser.files.front() == field;
}

void CContactSheetFormatDetailDlg::OnFrameBrowse() {
  if (BrowseTile(owner_.ContactSheet().strFrameImageFN)) return;
  // Moving the radio mark and changing the setting are separate steps: this call changes the
  // buttons, OnFrameSolid the record, the enabled controls and the layout.
  CheckRadioButton(IDC_CS_FRAME_SOLID, IDC_CS_FRAME_IMAGE, IDC_CS_FRAME_SOLID);
  OnFrameSolid();
}

// As for the frame, the background returns to its solid colour when nothing was taken; the file
// name in the record is left as it was.
void CContactSheetFormatDetailDlg::OnBackgroundBrowse() {
  if (BrowseTile(owner_.ContactSheet().strBkgndImageFN)) return;
  CheckRadioButton(IDC_CS_BKGND_SOLID, IDC_CS_BKGND_IMAGE, IDC_CS_BKGND_SOLID);
  OnBackgroundSolid();
}

// ---------------------------------------------------------------- the host page

CContactSheetFormatDlg::CContactSheetFormatDlg(CPrintDlg& owner)
    : ui::Dialog(Template(), nullptr), owner_(owner) {}

// The detail page is a child widget of the group box and also held by detail_. The member is
// destroyed before the base class deletes its child widgets, and a Qt widget leaves its parent
// when it is destroyed, so it is not deleted twice.
CContactSheetFormatDlg::~CContactSheetFormatDlg() = default;

ui::DialogTemplate CContactSheetFormatDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_CONTACT_SHEET_FORMAT)
      .Child()
      .Row(Group("索引頁", IDC_CS_GROUP).Stretch());
}

bool CContactSheetFormatDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  QWidget* group = GetDlgItem(IDC_CS_GROUP);
  detail_ = std::make_unique<CContactSheetFormatDetailDlg>(owner_);
  // The page has to be created before it can join the group box's layout, which then gives it its
  // place and size.
  if (!detail_->Create(group)) return false;
  group->layout()->addWidget(detail_.get());
  detail_->show();
  return true;
}

// Does nothing until OnInitDialog has made the detail page. That page fills itself when it is
// initialised, so an early call loses nothing.
void CContactSheetFormatDlg::Refresh() {
  if (detail_) detail_->Refresh();
}

}  // namespace print
