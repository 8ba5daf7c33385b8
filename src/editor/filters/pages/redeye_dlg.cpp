/*
 * Runs the red-eye page, where the marking is done by a tool that belongs to the host and the page
 * supplies amount, colour and outline. The handlers pass changes straight to that tool, and Render
 * asks it for the marked rectangle and colours. Only the part of the mark inside the image is cut
 * out, repaired and pasted into a copy of the source. The tool may be absent, so its users go
 * through Tool() and test for null. The outline choice outlives the page in the registry: it is
 * read when the window is set up and written by the destructor.
 */
#include "editor/filters/pages/redeye_dlg.h"

#include <QLabel>
#include <algorithm>
#include <memory>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/manager/filter_cb.h"
#include "editor/tools/redeye_tool.h"
#include "foundation/registry/reg_key.h"
#include "imaging/effects/red_eye_rotate.h"
#include "imaging/rotate_flip.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"

namespace editor {

namespace {

constexpr UINT kIdsInstructions = 28122;
constexpr UINT kIdsShowOutline = 28123;
constexpr UINT kIdsEyeColour = 28124;
// The eye colours in combo order: blue, brown, green, grey, custom.
constexpr UINT kIdsColours[5] = {28125, 28126, 28127, 28128, 28129};

ui::DialogTemplate RedeyeTemplate() {
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  using D = CRedeyeDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Label(resources::LoadString(kIdsInstructions), D::kInstructions).Stretch())
      .Row(Custom(D::kAmount, kFancySliderClassName).Stretch())
      .Row(Label(resources::LoadString(kIdsEyeColour)), DropList(D::kEyeColour).Stretch())
      .Row(Check(D::kShowOutline, resources::LoadString(kIdsShowOutline)))
      .Row(Stretch());
}

}  // namespace

CRedeyeDlg::CRedeyeDlg() : CBuiltPage({26621, 12300, {40, 48}}, RedeyeTemplate()) {
  infoFlags = 196;
  infoOptions = 21;
  customColours.fill(RGB(255, 255, 255));
}

CRedeyeDlg::~CRedeyeDlg() {
  // Without a window there is no check box to read, and GetShowOutline would give its default 1;
  // storing that would overwrite the user's choice.
  if (IsCreated()) StoreShowOutline(GetShowOutline());
}

const ui::MessageMap& CRedeyeDlg::BaseMap() {
  using D = CRedeyeDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged)
                              .Notify(kEyeColour, ui::CBN_SELCHANGE, &D::OnEyeColour)
                              .Command(kShowOutline, &D::OnShowOutline);
  return map;
}

CRedeyeTool* CRedeyeDlg::Tool() const {
  // The host's current tool can be of another kind, in which case the cast gives null, as it does
  // when the host has no tool.
  return host ? dynamic_cast<CRedeyeTool*>(host->GetTool()) : nullptr;
}

int CRedeyeDlg::StoredShowOutline() {
  foundation::RegKey key;
  // The outline counts as shown when the key cannot be opened or the value is absent, and any
  // nonzero value is read as 1.
  if (key.OpenRead(platform::HKEY_CURRENT_USER, kSettingsKey) != 0) return 1;
  return key.GetDWORD(kShowOutlineValue, 1) ? 1 : 0;
}

void CRedeyeDlg::StoreShowOutline(int show) const {
  foundation::RegKey key;
  if (key.CreateWrite(platform::HKEY_CURRENT_USER, kSettingsKey) != 0) return;
  key.SetDWORD(kShowOutlineValue, show ? 1 : 0);
}

bool CRedeyeDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // The instructions are a paragraph: they wrap within the panel's width.
  if (auto* instructions = GetDlgItem<QLabel>(kInstructions)) instructions->setWordWrap(true);
  if (auto* combo = GetDlgItem<ui::ComboBox>(kEyeColour)) {
    // The position in the list is the colour mode given to the tool, so the order of kIdsColours
    // must not change on its own; custom has to stay at index 4, kCustomColour.
    for (UINT id : kIdsColours) combo->AddString(resources::LoadString(id));
    combo->SetCurSel(0);
  }
  SetUpSlider(kAmount, 26723, 0, 255, amount);
  CheckDlgButton(kShowOutline, StoredShowOutline());
  if (host) {
    // The tool has to be selected before it can be fetched, and the calls below rely on it being
    // the current one. The cast selects the Attach overload for observers; another overload takes
    // a view.
    host->SelectTool(kRedeyeToolGuid);
    if (CEditViewTool* tool = host->GetTool()) tool->Attach(static_cast<IObserver*>(this));
  }
  if (CRedeyeTool* tool = Tool()) {
    // The check box has its stored state and the slider its value by now, so the tool starts with
    // what the page shows.
    tool->SetShowOutline(GetShowOutline());
    tool->SetAmount(GetAmount());
  }
  return true;
}

int CRedeyeDlg::GetEyeColour() const {
  // The tool's mode takes precedence over the list. Without a tool the list decides, and a
  // selection of -1 (none) is raised to 0.
  if (const CRedeyeTool* tool = Tool()) return tool->GetColorMode();
  const auto* combo = GetDlgItem<ui::ComboBox>(kEyeColour);
  return combo ? std::max(combo->GetCurSel(), 0) : 0;
}

int CRedeyeDlg::GetShowOutline() const {
  return IsCreated() ? IsDlgButtonChecked(kShowOutline) : 1;
}

void CRedeyeDlg::OnSliderChanged(WPARAM, LPARAM) {
  amount = GetAmount();
  if (CRedeyeTool* tool = Tool()) tool->SetAmount(amount);
}

void CRedeyeDlg::OnEyeColour() {
  const auto* combo = GetDlgItem<ui::ComboBox>(kEyeColour);
  if (!combo) return;
  const int item = combo->GetCurSel();
  if (item == kCustomColour) {
    // The dialog opens on the last custom colour, and customColours keeps the user's swatches with
    // the page.
    ui::ColorDialog dialog(customColour, ui::CC_FULLOPEN | ui::CC_RGBINIT, this);
    dialog.SetCustomColors(&customColours);
    // A cancelled choice keeps the tool's colour.
    if (dialog.DoModal() != ui::IDOK) return;
    customColour = dialog.GetColor();
    if (CRedeyeTool* tool = Tool()) tool->SetCustomColor(customColour);
    return;
  }
  // A list without a selection reports -1, which is not a mode and is not passed on.
  if (item >= 0)
    if (CRedeyeTool* tool = Tool()) tool->SetColorMode(item);
}

void CRedeyeDlg::OnShowOutline() {
  if (CRedeyeTool* tool = Tool()) tool->SetShowOutline(GetShowOutline());
}

bool CRedeyeDlg::ClipMark(const RECT& mark, int width, int height, RECT* clipped) {
  // Right and bottom are exclusive. A mark of {-10, 5, 30, 40} on an image 20 wide and 100 high
  // becomes {0, 5, 20, 40}.
  const RECT inside{std::max<LONG>(mark.left, 0), std::max<LONG>(mark.top, 0),
                    std::min<LONG>(mark.right, width), std::min<LONG>(mark.bottom, height)};
  // Catches an empty mark such as {0, 0, 0, 0} as well as one that lies wholly outside; clipped is
  // then left unwritten. A mark starting at x = 20 on an image 20 wide also has nothing inside.
  if (inside.left >= inside.right || inside.top >= inside.bottom) return false;
  if (clipped) *clipped = inside;
  return true;
}

imaging::Dib* CRedeyeDlg::Render(const PageRender& run) {
  if (run.source->IsEmpty()) return nullptr;
  // Stays empty when there is no tool, so ClipMark fails and the unchanged copy is returned.
  RECT mark{0, 0, 0, 0};
  int colour = GetEyeColour();
  COLORREF custom = customColour;
  if (const CRedeyeTool* tool = Tool()) {
    tool->GetEllipseRect(&mark);
    // While a tool is present, its custom colour replaces the page's own.
    custom = tool->GetCustomColor();
  }
  std::unique_ptr<imaging::Dib> out(UnchangedCopy(*run.source));
  if (!out) return nullptr;
  // The mark may reach past the image (the view was resized after marking): only what lies
  // inside is repaired; nothing inside leaves the picture as it is.
  RECT inside;
  if (ClipMark(mark, run.source->GetWidth(), run.source->GetHeight(), &inside)) {
    const int w = inside.right - inside.left, h = inside.bottom - inside.top;
    imaging::Dib work;
    work.Create(w, h, run.source->GetBitCount());
    // Pasting at a negative offset crops: with inside.left 30 and inside.top 12, source pixel (30,
    // 12) lands at (0, 0) of the work image, and what falls outside its w x h is not needed.
    if (work.IsEmpty() || !imaging::PasteDib(&work, run.source, -inside.left, -inside.top))
      return nullptr;
    // The box is in the work image's own coordinates, so it starts at 0, 0 and covers the whole of
    // it.
    const RECT box{0, 0, w, h};
    std::unique_ptr<imaging::Dib> repaired(
        imaging::RedEyeDib(&work, GetAmount(), &box, colour, custom, run.progress, run.context));
    // Without a repaired piece the call gives null, not the plain copy, so the caller can tell it
    // from a picture that had no mark. The unique_ptr frees the copy on this path.
    if (!repaired) return nullptr;
    // Uses the offsets of the crop with their sign reversed, which puts the piece back where it
    // came from.
    imaging::PasteDib(out.get(), repaired.get(), inside.left, inside.top);
  }
  // Ownership passes to the caller here.
  return out.release();
}

void CRedeyeDlg::Serialize(std::string* text) {
  if (text)
    *text = IntDocument(kCommand, {{"Amount", GetAmount()},
                                   {"Color", GetEyeColour()},
                                   {"ShowOutline", GetShowOutline()},
                                   {"CustomColor", int(customColour)}});
}

int CRedeyeDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // Settings missing from the document become 0: amount 0, the first colour, no outline and black
  // as the custom colour.
  int a = 0, colour = 0, outline = 0, custom = 0;
  ReadIntSetting(document, "Amount", &a);
  ReadIntSetting(document, "Color", &colour);
  ReadIntSetting(document, "ShowOutline", &outline);
  ReadIntSetting(document, "CustomColor", &custom);
  // Keeps the number a valid list position, so a stored 9 becomes 4, the custom entry.
  colour = std::clamp(colour, 0, kCustomColour);
  customColour = COLORREF(custom) & 0xFFFFFF;
  if (auto* combo = GetDlgItem<ui::ComboBox>(kEyeColour)) combo->SetCurSel(colour);
  amount = SetSliderValue(kAmount, std::clamp(a, 0, 255));
  if (IsCreated()) CheckDlgButton(kShowOutline, outline ? 1 : 0);
  // The tool is given the values directly, after the controls have been set. Its custom colour is
  // replaced only in custom mode; otherwise the new colour stays in the page's field.
  if (CRedeyeTool* tool = Tool()) {
    tool->SetColorMode(colour);
    tool->SetAmount(amount);
    tool->SetShowOutline(outline ? 1 : 0);
    if (colour == kCustomColour) tool->SetCustomColor(customColour);
  }
  SettingsChanged();
  return 1;
}

void CRedeyeDlg::ResetToDefaults() {
  // The cast is needed because a bare nullptr would fit both pointer overloads of Attach; this one
  // hands the tool a null view.
  if (CRedeyeTool* tool = Tool()) tool->Attach(static_cast<CEditDIBView*>(nullptr));
}

int CRedeyeDlg::IsModified() {
  const CRedeyeTool* tool = Tool();
  if (!tool) return 0;
  RECT mark;
  tool->GetEllipseRect(&mark);
  // Only a mark with some width and height counts as a change. Moving the slider or choosing a
  // colour without a mark leaves the answer at 0.
  return mark.right > mark.left && mark.bottom > mark.top ? 1 : 0;
}

void CRedeyeDlg::OnImageChanged() {
  // Does nothing without a host, for a host of kind 1, or while the host has no image 0. Otherwise
  // the tool gets a null view, as in ResetToDefaults.
  if (!host || host->GetHostKind() == 1 || !host->GetImage(0)) return;
  if (CRedeyeTool* tool = Tool()) tool->Attach(static_cast<CEditDIBView*>(nullptr));
}

}  // namespace editor
