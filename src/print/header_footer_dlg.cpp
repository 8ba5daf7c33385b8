/*
 * Edits one text band of the printout, a header, a footer or a caption, according to kind_. The
 * page keeps no copy of the settings: the accessors return references into the record of the
 * owner's current layout, the handlers write through them and then ask the owner for a new layout.
 * Refresh goes the other way and fills the controls from the record, with quiet_ raised so that
 * the change handlers do not answer. Typed text is the exception in timing, as its layout waits
 * for a timer.
 */
#include "print/header_footer_dlg.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "frames/picker_dialogs.h"
#include "print/print_dlg.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/font_dialog.h"
#include "ui/menu.h"

namespace print {
namespace {

constexpr UINT kStringUseFooter = 13343;
constexpr UINT kStringUseHeader = 13344;
constexpr UINT kStringLeft = 13345;
constexpr UINT kStringRight = 13346;
constexpr UINT kStringCentre = 13347;
constexpr UINT kStringPageNumberToken = 13348;
constexpr UINT kStringPageCountToken = 13349;
constexpr UINT kStringInsertPageNumber = 13350;
constexpr UINT kStringInsertMetadata = 13351;
constexpr UINT kStringUseCaption = 13352;
// Base of the place names: the string for a place is this id plus its number, so place 6 loads
// 13326.
constexpr UINT kStringFirstPosition = 13320;
constexpr int kTextDelayMs = 500;
// The caption places of a contact sheet: above (0 to 2) and below (6 to 8).
constexpr int kPlaces[] = {0, 1, 2, 6, 7, 8};

}  // namespace

CHeaderFooterDlg::CHeaderFooterDlg(CPrintDlg& owner, int kind)
    : CPrintChildPage(Template(), owner), kind_(kind) {}

// The check box and the insert button are empty here because their texts depend on kind_;
// OnInitDialog fills them in. The two drop lists share a row, and Refresh shows one of them at a
// time.
ui::DialogTemplate CHeaderFooterDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_HEADER_FOOTER)
      .Child()
      .Row(Check(IDC_BAND_USE, ""))
      .Row(Edit(IDC_BAND_TEXT, ui::ES_MULTILINE | ui::ES_WANTRETURN).Lines(3).Stretch())
      .Row(Push(IDC_BAND_INSERT, ""), Stretch(), Push(IDC_BAND_FONT, "字型(&F)..."))
      .Row(Label("對齊:", IDC_BAND_ALIGN_LABEL), DropList(IDC_BAND_ALIGN), DropList(IDC_BAND_PLACE))
      .Row(Check(IDC_BAND_LINES_CHECK, "行數(&L):"), Edit(IDC_BAND_LINES, ui::ES_NUMBER).Chars(4),
           Stretch());
}

const ui::MessageMap& CHeaderFooterDlg::GetMessageMap() const {
  using D = CHeaderFooterDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_BAND_USE, ui::BN_CLICKED, &D::OnUse)
                              .Notify(IDC_BAND_TEXT, ui::EN_CHANGE, &D::OnTextChanged)
                              .Notify(IDC_BAND_INSERT, ui::BN_CLICKED, &D::OnInsert)
                              .Notify(IDC_BAND_FONT, ui::BN_CLICKED, &D::OnFont)
                              .Notify(IDC_BAND_ALIGN, ui::CBN_SELCHANGE, &D::OnAlign)
                              .Notify(IDC_BAND_PLACE, ui::CBN_SELCHANGE, &D::OnPlace)
                              .Notify(IDC_BAND_LINES, ui::EN_CHANGE, &D::OnLines)
                              .Notify(IDC_BAND_LINES_CHECK, ui::BN_CLICKED, &D::OnLinesCheck)
                              .Timer(&D::OnTimer);
  return map;
}

bool CHeaderFooterDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(IDC_BAND_USE, resources::LoadString(kind_ == kHeader   ? kStringUseHeader
                                                     : kind_ == kFooter ? kStringUseFooter
                                                                        : kStringUseCaption));
  SetDlgItemText(
      IDC_BAND_INSERT,
      resources::LoadString(kind_ == kCaption ? kStringInsertMetadata : kStringInsertPageNumber));
  auto* align = GetDlgItem<ui::ComboBox>(IDC_BAND_ALIGN);
  // The order gives the stored alignment, 0 left, 1 centre and 2 right, and is not the order of
  // the string ids.
  for (UINT id : {kStringLeft, kStringCentre, kStringRight})
    align->AddString(resources::LoadString(id));
  auto* place = GetDlgItem<ui::ComboBox>(IDC_BAND_PLACE);
  for (int value : kPlaces)
    place->AddString(resources::LoadString(kStringFirstPosition + UINT(value)));
  ShowDlgItem(IDC_BAND_PLACE, false);
  // The tokens go in from the keyboard too, while the text has the focus.
  if (QWidget* text = GetDlgItem(IDC_BAND_TEXT)) {
    for (const auto& [keys, command] : {std::pair{"Ctrl+Shift+P", ID_INSERT_PAGE_NUMBER},
                                        std::pair{"Ctrl+Shift+N", ID_INSERT_PAGE_COUNT}}) {
      // The text widget owns the shortcut, so the two are destroyed together.
      auto* shortcut = new QShortcut(QKeySequence(keys), text);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      QObject::connect(shortcut, &QShortcut::activated, this,
                       [this, command = command] { InsertToken(command); });
    }
  }
  // Must be set before Refresh, which does nothing until then.
  initialised_ = true;
  Refresh();
  return true;
}

// Picks the record anew on each call, since the owner's layout can differ between calls. A
// reference kept across a layout change would go on pointing at the other layout's settings.
TextBands& CHeaderFooterDlg::Bands() {
  if (Owner().GetLayout() == kLayoutFullPage) return Owner().FullPage();
  return Owner().ContactSheet();
}

// This and the accessors below treat a kind that is neither header nor footer as a caption.
BYTE& CHeaderFooterDlg::UseFlag() {
  TextBands& b = Bands();
  return kind_ == kHeader ? b.fUseHeader : kind_ == kFooter ? b.fUseFooter : b.fUseCaption;
}
std::string& CHeaderFooterDlg::Text() {
  TextBands& b = Bands();
  return kind_ == kHeader ? b.strHdrText : kind_ == kFooter ? b.strFtrText : b.strCaptionText;
}
ui::LOGFONT& CHeaderFooterDlg::Font() {
  TextBands& b = Bands();
  return kind_ == kHeader ? b.fntHeader : kind_ == kFooter ? b.fntFooter : b.fntCaption;
}
COLORREF& CHeaderFooterDlg::Colour() {
  TextBands& b = Bands();
  return kind_ == kHeader ? b.clrHeader : kind_ == kFooter ? b.clrFooter : b.clrCaption;
}
LONG& CHeaderFooterDlg::Lines() {
  TextBands& b = Bands();
  return kind_ == kHeader   ? b.HeaderNumLines
         : kind_ == kFooter ? b.FooterNumLines
                            : b.CaptionNumLines;
}
// Whether the line count applies, kept apart from the count itself, so that clearing the check box
// does not lose the number.
LONG& CHeaderFooterDlg::LinesInForce() {
  TextBands& b = Bands();
  return kind_ == kHeader   ? b.bHeaderNumLines
         : kind_ == kFooter ? b.bFooterNumLines
                            : b.bCaptionNumLines;
}

// On a contact sheet capAlign holds one of the places in kPlaces; in the full-page layout it holds
// an alignment from 0 to 2. This decides which reading, and which drop list, is in use.
bool CHeaderFooterDlg::SheetCaption() const {
  return kind_ == kCaption && Owner().GetLayout() != kLayoutFullPage;
}

void CHeaderFooterDlg::Refresh() {
  if (!initialised_) return;
  TextBands& b = Bands();
  // Without this, filling the controls would run the change handlers, which write to the record
  // and start layouts.
  ++quiet_;
  SetDlgItemText(IDC_BAND_TEXT, Text());
  const int align = kind_ == kHeader ? b.hdrAlign : kind_ == kFooter ? b.ftrAlign : b.capAlign;
  if (SheetCaption()) {
    // The list index is the position in kPlaces, not the place number: place 7 is index 4. A
    // number not found there shows index 1, and the record is left as it is.
    const int* at = std::find(std::begin(kPlaces), std::end(kPlaces), align);
    GetDlgItem<ui::ComboBox>(IDC_BAND_PLACE)
        ->SetCurSel(at == std::end(kPlaces) ? 1 : static_cast<int>(at - std::begin(kPlaces)));
  } else {
    GetDlgItem<ui::ComboBox>(IDC_BAND_ALIGN)->SetCurSel(std::clamp(align, 0, 2));
  }
  ShowDlgItem(IDC_BAND_ALIGN, !SheetCaption());
  ShowDlgItem(IDC_BAND_PLACE, SheetCaption());
  SetDlgItemInt(IDC_BAND_LINES, static_cast<UINT>(std::max<LONG>(Lines(), 0)));
  CheckDlgButton(IDC_BAND_LINES_CHECK, LinesInForce() ? 1 : 0);
  CheckDlgButton(IDC_BAND_USE, UseFlag() ? 1 : 0);
  --quiet_;
  EnableControls();
}

// The line count needs both the band and its own check box switched on. That box is read from the
// control, not the record, so Refresh has to set it before calling this.
void CHeaderFooterDlg::EnableControls() {
  const bool on = UseFlag() != 0;
  for (UINT id : {IDC_BAND_TEXT, IDC_BAND_INSERT, IDC_BAND_FONT, IDC_BAND_ALIGN_LABEL,
                  IDC_BAND_ALIGN, IDC_BAND_PLACE, IDC_BAND_LINES_CHECK})
    EnableDlgItem(id, on);
  EnableDlgItem(IDC_BAND_LINES, on && IsDlgButtonChecked(IDC_BAND_LINES_CHECK));
}

void CHeaderFooterDlg::OnUse() {
  UseFlag() = IsDlgButtonChecked(IDC_BAND_USE) ? 1 : 0;
  // Comes before setFocus, because Qt gives no focus to a disabled widget.
  EnableControls();
  if (UseFlag())
    if (auto* text = GetDlgItem<ui::Edit>(IDC_BAND_TEXT)) {
      text->setFocus();
      text->SetSel(-1, -1);
    }
  Owner().StartLayout();
}

void CHeaderFooterDlg::OnTextChanged() {
  if (quiet_) return;
  // The record has the text at once, so a layout started by another control in the meantime
  // already uses it.
  Text() = GetDlgItemText(IDC_BAND_TEXT);
  // Typing lays out again once the text has rested for a moment.
  SetTimer(kBandTextTimer, kTextDelayMs);
}

void CHeaderFooterDlg::OnTimer(UINT id) {
  if (id != kBandTextTimer) return;
  // The timer would fire again after each interval, so it is stopped before the layout starts.
  KillTimer(kBandTextTimer);
  Owner().StartLayout();
}

// Serves both the menu and the shortcuts, hence the check that the edit is enabled. The token
// replaces the selected text. The record is not written here; that is left to OnTextChanged.
void CHeaderFooterDlg::InsertToken(UINT command) {
  auto* text = GetDlgItem<ui::Edit>(IDC_BAND_TEXT);
  if (!text || !text->isEnabled()) return;
  text->ReplaceSel(resources::LoadString(command == ID_INSERT_PAGE_NUMBER ? kStringPageNumberToken
                                                                          : kStringPageCountToken));
  text->setFocus();
}

void CHeaderFooterDlg::OnInsert() {
  if (kind_ != kCaption) {
    QMenu menu;
    ui::AppendMenuItem(&menu, ID_INSERT_PAGE_NUMBER, "插入頁碼(&P)\tCtrl+Shift+P", nullptr);
    ui::AppendMenuItem(&menu, ID_INSERT_PAGE_COUNT, "插入總頁數(&N)\tCtrl+Shift+N", nullptr);
    QWidget* button = GetDlgItem(IDC_BAND_INSERT);
    const QPoint at = button ? button->mapToGlobal(button->rect().bottomRight()) : QPoint();
    // With TPM_RETURNCMD the menu answers the chosen id, or 0 when it is dismissed, and then
    // nothing is inserted.
    if (const UINT chosen = ui::TrackPopupMenu(&menu, at, nullptr, ui::TPM_RETURNCMD))
      InsertToken(chosen);
    return;
  }
  PickerDialogs* pickers = PickerDialogsSlot();
  const CMetadataManager* manager = MetadataManagerOf(Owner().Hub());
  // Without a picker or a metadata manager the button does nothing.
  if (!pickers || !manager) return;
  std::vector<int> groups, tags;
  if (pickers->RunFieldPicker(Owner().Hub(), &Owner(), 0, 0, groups, tags) != ui::IDOK) return;
  if (auto* text = GetDlgItem<ui::Edit>(IDC_BAND_TEXT))
    text->ReplaceSel(CMetadataUtility::BuildTemplateTokens(*manager, groups, tags));
}

void CHeaderFooterDlg::OnFont() {
  // The dialog works in screen pixels; the record keeps points.
  int screenDpi = 96;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    screenDpi = static_cast<int>(screen->logicalDotsPerInchY());
  ui::LOGFONT shown = Font();
  const LONG points = Font().lfHeight > 0 ? Font().lfHeight : 12;
  // A negative lfHeight means character height in pixels: 12 points at 96 dpi give -16. On the way
  // back 16 * 720 / 96 is 120 tenths, so 12 points are stored.
  shown.lfHeight = -static_cast<LONG>(std::lround(points * screenDpi / 72.0));
  ui::FontDialog dialog(shown, Colour(), ui::CF_SCREENFONTS | ui::CF_EFFECTS, &Owner());
  if (dialog.DoModal() != ui::IDOK) return;
  ui::LOGFONT chosen = dialog.GetLogFont();
  // Whole points, from the size in tenths the dialog chose.
  const LONG pixels = chosen.lfHeight < 0 ? -chosen.lfHeight : chosen.lfHeight;
  // A height of 0 from the dialog keeps the former size, and the line below never stores less than
  // 1 point.
  const LONG tenths = pixels > 0 ? pixels * 720 / screenDpi : points * 10;
  chosen.lfHeight = std::max<LONG>(1, tenths / 10);
  Font() = chosen;
  Colour() = dialog.GetColor();
  // An empty band looks the same in any font, so the layout is spared.
  if (!Text().empty()) Owner().StartLayout();
}

void CHeaderFooterDlg::OnAlign() {
  if (quiet_) return;
  const int chosen = GetDlgItem<ui::ComboBox>(IDC_BAND_ALIGN)->GetCurSel();
  if (chosen < 0 || chosen > 2) return;
  TextBands& b = Bands();
  signed char& field = kind_ == kHeader ? b.hdrAlign : kind_ == kFooter ? b.ftrAlign : b.capAlign;
  // Choosing the same entry again starts no layout.
  if (field == chosen) return;
  field = static_cast<signed char>(chosen);
  Owner().StartLayout();
}

// Translates the list index back into a place number, so index 3 stores 6.
void CHeaderFooterDlg::OnPlace() {
  if (quiet_) return;
  const int chosen = GetDlgItem<ui::ComboBox>(IDC_BAND_PLACE)->GetCurSel();
  if (chosen < 0 || chosen >= static_cast<int>(std::size(kPlaces))) return;
  if (Bands().capAlign == kPlaces[chosen]) return;
  Bands().capAlign = static_cast<signed char>(kPlaces[chosen]);
  Owner().StartLayout();
}

void CHeaderFooterDlg::OnLines() {
  if (quiet_) return;
  const std::string text = GetDlgItemText(IDC_BAND_LINES);
  // At most four digits are let through, so std::stoi can neither throw nor overflow. Anything
  // else, an empty edit included, counts as 0.
  const bool digits =
      !text.empty() && text.size() <= 4 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  Lines() = digits ? std::stoi(text) : 0;
  Owner().StartLayout();
}

// Switches the limit on or off and leaves the number in Lines() alone, so it is there when the box
// is checked again.
void CHeaderFooterDlg::OnLinesCheck() {
  LinesInForce() = IsDlgButtonChecked(IDC_BAND_LINES_CHECK) ? 1 : 0;
  EnableControls();
  Owner().StartLayout();
}

}  // namespace print
