/*
 * Lets the user edit one set of overlay settings in a working copy and writes it back on OK.
 * Opening loads the copy from the registry, and the data exchange moves switches, alignments and
 * templates between it and the controls. Fonts and colours have no control to hold them, so their
 * handlers change the copy directly. Header and footer share the handlers, which tell the groups
 * apart by control id. The templates are edited raw and are not expanded here.
 */
#include "viewer/text_overlays_dlg.h"

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "frames/help_file.h"
#include "frames/picker_dialogs.h"
#include "model/data_manager.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/font_dialog.h"
#include "ui/help.h"

namespace viewer {
namespace {

// "向左", "置中", "向右": in this order, so that an entry's index is its horizontal position.
constexpr UINT kAlignStrings[] = {718, 720, 719};
// "檢視器 頁首/頁尾" and "投影片標題": the title for set 0 and set 1.
constexpr UINT kViewerTitleString = 960;
constexpr UINT kSlideShowTitleString = 961;
constexpr UINT kHelpTopic = 11200;

// One group of the dialog: the header's controls or the footer's.
struct GroupIds {
  // The same layout and enabling code runs for both groups through this table. The fields are all
  // of one type, so the initializers below must keep this order; a swap would compile and address
  // the wrong control.
  UINT enabled, align, background, color, text, metadata, font;
};
constexpr GroupIds kHeaderIds{IDC_HEADER_ENABLED, IDC_HEADER_ALIGN, IDC_HEADER_BACKGROUND,
                              IDC_HEADER_COLOR,   IDC_HEADER_TEXT,  IDC_HEADER_METADATA,
                              IDC_HEADER_FONT};
constexpr GroupIds kFooterIds{IDC_FOOTER_ENABLED, IDC_FOOTER_ALIGN, IDC_FOOTER_BACKGROUND,
                              IDC_FOOTER_COLOR,   IDC_FOOTER_TEXT,  IDC_FOOTER_METADATA,
                              IDC_FOOTER_FONT};

// The control-to-topic pairs of F1 and the right click, ended by two zeros.
constexpr DWORD kHelpIds[] = {IDC_HEADER_ENABLED,
                              11201,
                              IDC_HEADER_ALIGN,
                              11202,
                              IDC_FOOTER_ALIGN,
                              11202,
                              IDC_HEADER_BACKGROUND,
                              11203,
                              IDC_FOOTER_BACKGROUND,
                              11203,
                              IDC_HEADER_TEXT,
                              11204,
                              IDC_FOOTER_TEXT,
                              11204,
                              IDC_HEADER_METADATA,
                              11205,
                              IDC_FOOTER_METADATA,
                              11205,
                              IDC_HEADER_FONT,
                              11206,
                              IDC_FOOTER_FONT,
                              11206,
                              IDC_FOOTER_ENABLED,
                              11207,
                              0,
                              0};

// Builds the rows of one group. The two labels get ids of their own because UpdateEnabling has to
// grey them with the group. ES_WANTRETURN makes Enter start a new line in the template instead of
// pressing the default button.
ui::ControlTemplate GroupColumn(const GroupIds& ids, const char* check, UINT alignLabel,
                                const char* align, const char* background, const char* color,
                                UINT templateLabel, const char* templateText, const char* metadata,
                                const char* font) {
  using namespace ui::tpl;
  return Column()
      .Row(Check(ids.enabled, check))
      .Row(Label(align, alignLabel), DropList(ids.align).Chars(8),
           Check(ids.background, background), Push(ids.color, color), Stretch())
      .Row(Label(templateText, templateLabel))
      .Row(Edit(ids.text, ui::ES_MULTILINE | ui::ES_WANTRETURN).Lines(3).Chars(40).Stretch())
      .Row(Push(ids.metadata, metadata), Push(ids.font, font), Stretch());
}

// Relies on the header's ids being consecutive, 3044 to 3050: 3050 is the header's font button,
// while 3051 already belongs to the footer. A new header control that uses the shared handlers
// needs an id inside this range, otherwise its handler would change the footer.
bool IsHeaderControl(UINT id) {
  return id >= IDC_HEADER_ENABLED && id <= IDC_HEADER_FONT;
}

}  // namespace

// The data manager is kept as a plain pointer and used when a field is inserted, so it must
// outlive the dialog. The key path is copied.
CTextOverlaysDlg::CTextOverlaysDlg(int set, DataManager* dataManager, const std::string& keyPath,
                                   QWidget* parent)
    : ui::Dialog(Template(), parent), set_(set), dataManager_(dataManager), keyPath_(keyPath) {}

ui::DialogTemplate CTextOverlaysDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_TEXT_OVERLAYS)
      .Font(ui::kShellDialogFace, 8)
      .Row(GroupColumn(kHeaderIds, "頁首(&H)", 3058, "對齊(&A):", "背景(&B):", "顏色(&C)...", 3059,
                       "描述範本(&D):", "插入元資料(&M)...", "字型(&O)..."))
      .Row(Line())
      .Row(GroupColumn(kFooterIds, "頁尾(&F)", 3060, "對齊(&L):", "背景(&K):", "顏色(&R)...", 3061,
                       "描述範本(&E):", "插入元資料(&M)...", "字型(&T)..."))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

const ui::MessageMap& CTextOverlaysDlg::GetMessageMap() const {
  // Built on the first call and then shared by every instance of the dialog. The ranges of a
  // single id are there for their handler type: those handlers take the id of the button, which
  // they need to pick the header or the footer.
  static const auto map =
      ui::MessageMap::For<CTextOverlaysDlg>(ui::Dialog::BaseMap())
          .Notify(IDC_HEADER_ENABLED, ui::BN_CLICKED, &CTextOverlaysDlg::OnCheckClicked)
          .Notify(IDC_HEADER_BACKGROUND, ui::BN_CLICKED, &CTextOverlaysDlg::OnCheckClicked)
          .Notify(IDC_FOOTER_ENABLED, ui::BN_CLICKED, &CTextOverlaysDlg::OnCheckClicked)
          .Notify(IDC_FOOTER_BACKGROUND, ui::BN_CLICKED, &CTextOverlaysDlg::OnCheckClicked)
          .NotifyRange(IDC_HEADER_METADATA, IDC_HEADER_METADATA, ui::BN_CLICKED,
                       &CTextOverlaysDlg::OnInsertMetadata)
          .NotifyRange(IDC_FOOTER_METADATA, IDC_FOOTER_METADATA, ui::BN_CLICKED,
                       &CTextOverlaysDlg::OnInsertMetadata)
          .NotifyRange(IDC_HEADER_FONT, IDC_HEADER_FONT, ui::BN_CLICKED, &CTextOverlaysDlg::OnFont)
          .NotifyRange(IDC_FOOTER_FONT, IDC_FOOTER_FONT, ui::BN_CLICKED, &CTextOverlaysDlg::OnFont)
          .NotifyRange(IDC_HEADER_COLOR, IDC_HEADER_COLOR, ui::BN_CLICKED,
                       &CTextOverlaysDlg::OnColor)
          .NotifyRange(IDC_FOOTER_COLOR, IDC_FOOTER_COLOR, ui::BN_CLICKED,
                       &CTextOverlaysDlg::OnColor)
          .Notify(ui::IDHELP, ui::BN_CLICKED, &CTextOverlaysDlg::OnHelpButton)
          .Message(ui::WM_HELP, &CTextOverlaysDlg::OnHelpRequest)
          .Message(ui::WM_CONTEXTMENU, &CTextOverlaysDlg::OnContextHelp);
  return map;
}

// Serves both directions, controls to settings and back. The alignment is exchanged as a list
// index, so the order of the list entries must match kLeft, kCentre and kRight.
void CTextOverlaysDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(IDC_HEADER_ENABLED, settings_.header.enabled);
  dx.ComboIndex(IDC_HEADER_ALIGN, settings_.header.horzPos);
  dx.Check(IDC_HEADER_BACKGROUND, settings_.header.showBackground);
  dx.Text(IDC_HEADER_TEXT, settings_.header.text);
  dx.Check(IDC_FOOTER_ENABLED, settings_.footer.enabled);
  dx.ComboIndex(IDC_FOOTER_ALIGN, settings_.footer.horzPos);
  dx.Check(IDC_FOOTER_BACKGROUND, settings_.footer.showBackground);
  dx.Text(IDC_FOOTER_TEXT, settings_.footer.text);
}

bool CTextOverlaysDlg::OnInitDialog() {
  settings_.Load(keyPath_, set_);
  // The lists are filled before the base class initialises the dialog, because an alignment index
  // can select an entry only once that entry exists.
  for (UINT list : {IDC_HEADER_ALIGN, IDC_FOOTER_ALIGN})
    if (auto* combo = GetDlgItem<ui::ComboBox>(list))
      for (UINT text : kAlignStrings) combo->AddString(resources::LoadString(text));
  ui::Dialog::OnInitDialog();
  // Any other set keeps the title it has; Load has then changed nothing, and the controls show the
  // defaults.
  if (set_ == kViewerCaptionSet)
    SetWindowText(resources::LoadString(kViewerTitleString));
  else if (set_ == kSlideShowCaptionSet)
    SetWindowText(resources::LoadString(kSlideShowTitleString));
  // Must come after the base call, since it reads the state of the check boxes and not the
  // settings.
  UpdateEnabling();
  return true;
}

// With the group's check box off, everything but that check box is greyed. With it on and the
// background off, only the colour button stays grey, as there is no box to colour.
void CTextOverlaysDlg::UpdateEnabling() {
  for (const GroupIds& ids : {kHeaderIds, kFooterIds}) {
    const bool on = IsDlgButtonChecked(ids.enabled) != 0;
    const bool box = IsDlgButtonChecked(ids.background) != 0;
    for (UINT id : {ids.align, ids.background, ids.text, ids.metadata, ids.font})
      EnableDlgItem(id, on);
    EnableDlgItem(ids.color, on && box);
  }
  // The labels are not part of GroupIds, so they are switched by number: 3058 and 3059 belong to
  // the header, 3060 and 3061 to the footer. The numbers must match those given in Template.
  for (UINT label : {3058u, 3059u})
    EnableDlgItem(label, IsDlgButtonChecked(IDC_HEADER_ENABLED) != 0);
  for (UINT label : {3060u, 3061u})
    EnableDlgItem(label, IsDlgButtonChecked(IDC_FOOTER_ENABLED) != 0);
}

void CTextOverlaysDlg::OnCheckClicked() {
  // The exchange covers both groups, so a click on one check box also takes over the texts and
  // alignments entered so far.
  UpdateData(true);
  UpdateEnabling();
}

void CTextOverlaysDlg::OnInsertMetadata(UINT id) {
  PickerDialogs* pickers = PickerDialogsSlot();
  CMetadataManager* manager = MetadataManagerOf(dataManager_);
  // Without a registered picker or a field model there is nothing to choose from, and the click
  // does nothing.
  if (!pickers || !manager) return;
  std::vector<int> groups, tags;
  if (pickers->RunFieldPicker(dataManager_, this, 0, 0, groups, tags) != ui::IDOK) return;
  const std::string tokens = CMetadataUtility::BuildTemplateTokens(*manager, groups, tags);
  if (auto* edit = GetDlgItem<ui::Edit>(IsHeaderControl(id) ? IDC_HEADER_TEXT : IDC_FOOTER_TEXT)) {
    // The tokens replace the selected text, or go in at the caret when nothing is selected. The
    // settings are not touched here; they receive the new text with the next data exchange.
    edit->ReplaceSel(tokens);
    // Returns the focus from the button to the template, so the user can go on typing there.
    GotoDlgCtrl(edit);
  }
}

void CTextOverlaysDlg::OnFont(UINT id) {
  // A reference into the working copy: the choice takes effect there at once but reaches the
  // registry only through OnOK.
  CTextOverlay& overlay = IsHeaderControl(id) ? settings_.header : settings_.footer;
  // CF_EFFECTS adds the colour choice to the font dialog, which is how the text colour is set; the
  // group's colour button sets the box colour instead.
  ui::FontDialog dialog(overlay.font, overlay.color, ui::CF_SCREENFONTS | ui::CF_EFFECTS, this);
  if (dialog.DoModal() != ui::IDOK) return;
  overlay.font = dialog.GetLogFont();
  overlay.color = dialog.GetColor();
}

void CTextOverlaysDlg::OnColor(UINT id) {
  CTextOverlay& overlay = IsHeaderControl(id) ? settings_.header : settings_.footer;
  ui::ColorDialog dialog(overlay.backColor, ui::CC_RGBINIT, this);
  if (dialog.DoModal() != ui::IDOK) return;
  overlay.backColor = dialog.GetColor();
}

void CTextOverlaysDlg::OnOK() {
  // The base class runs first and decides whether the dialog closes. Nothing here copies the
  // controls into the settings, so the save depends on the exchange done there, and it is skipped
  // unless the result is IDOK.
  ui::Dialog::OnOK();
  if (GetResult() == ui::IDOK) settings_.Save(keyPath_, set_);
}

void CTextOverlaysDlg::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpTopic);
}

// WM_HELP passes a pointer to its help information in the second parameter, whereas WM_CONTEXTMENU
// passes the window clicked in the first; hence the different arguments of the two handlers.
LRESULT CTextOverlaysDlg::OnHelpRequest(WPARAM, LPARAM info) {
  return ui::ShowHelpRequest(this, app::kHelpFileName, info,
                             {std::begin(kHelpIds), std::end(kHelpIds)});
}

LRESULT CTextOverlaysDlg::OnContextHelp(WPARAM window, LPARAM) {
  return ui::ShowContextHelp(this, app::kHelpFileName, window,
                             {std::begin(kHelpIds), std::end(kHelpIds)});
}

}  // namespace viewer
