/*
 * Shows a scrolling column of links that open filter groups, undo or redo a step or open a help
 * page, with a description text below them. Commands go to the edit manager, and after an undo or
 * redo the links are refreshed from its state. OnInitDialog places the links from a table and must
 * run before OnSize does any work. Showing, moving or resizing the visible page asks the support
 * cache again which groups take the current pixel format, which decides both the enabled links and
 * the default description.
 */
#include "editor/panels/selection_dlg.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>

#include "editor/controls/drawing_helpers.h"
#include "editor/manager/edit_mgr.h"
#include "foundation/util/path_helpers.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/draw.h"
#include "ui/help.h"

namespace editor {

namespace {

constexpr UINT kIdsUndo = 26669;
constexpr UINT kIdsRedo = 26670;
constexpr UINT kIdsWrongDepth = 26662;
constexpr UINT kIdsEditPanel = 26652;
constexpr UINT kIdsMainMenu = 26653;

// The template: 158 x 326 dialog units; buttons 17 units high, the groups from y 23 every 18
// units, then Undo at 207 and Redo at 225.
constexpr int kTemplateHeightDu = 326;
constexpr int kButtonHeightDu = 17;

struct GroupLink {
  UINT id;
  const char* group;  // null: not a group
  UINT icon;
  UINT text;
  UINT hoverText;  // 0: none
  int topDu;
};

// The rows run parallel to groupButtons: row i describes button i, and ButtonOfId finds the same
// button as id minus kFirstGroupButton. The group rows must therefore stay first, in order and
// with consecutive ids; the undo and redo rows come after them and are reached by id only.
constexpr std::array<GroupLink, 12> kButtons{{
    {26438, "EXPOSURE", 26118, 26620, 26610, 23},
    {26439, "COLOR", 26124, 26625, 26615, 41},
    {26440, "REDEYE", 26120, 26621, 26611, 59},
    {26441, "SHARPNESS", 26121, 26626, 26616, 77},
    {26442, "NOISE", 26127, 26622, 26612, 95},
    {26443, "RESIZE", 26126, 26627, 26617, 113},
    {26444, "CROP", 26125, 26623, 26613, 131},
    {26445, "ROTATE", 26117, 26628, 26618, 149},
    {26446, "EFFECTS", 26128, 26624, 26614, 167},
    {26447, nullptr, 26119, 26667, 26668, 185},
    {26436, nullptr, 26122, 26669, 0, 207},
    {26437, nullptr, 26123, 26670, 0, 225},
}};

const GroupLink* GroupLinkOf(UINT id) {
  for (const GroupLink& entry : kButtons)
    if (entry.id == id) return &entry;
  return nullptr;
}

// Every channel halfway to 220.
COLORREF Lightened(COLORREF c) {
  // A channel of 240 becomes 230 and one of 0 becomes 110.
  return RGB((GetRValue(c) + 220) / 2, (GetGValue(c) + 220) / 2, (GetBValue(c) + 220) / 2);
}

}  // namespace

CSelectionDlg::CSelectionDlg(QWidget* parent)
    : ui::Dialog(ui::tpl::Template(kTemplateId).Child().Font(ui::kShellDialogFace, 8), parent),
      panelColor(Lightened(ui::GetSysColor(ui::COLOR_BTNFACE))),
      accentColor(Lightened(ui::GetSysColor(ui::COLOR_ACTIVECAPTION))) {
  // paintEvent fills the whole widget itself, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The links are members that also have this dialog as their Qt parent. They are destroyed before
  // the QWidget base, and each then leaves its parent's child list, so Qt does not delete them a
  // second time.
  for (std::size_t i = 0; i < groupButtons.size(); ++i) {
    groupButtons[i].setParent(this);
    AddControl(kButtons[i].id, &groupButtons[i]);
    ui::SetControlId(&groupButtons[i], kButtons[i].id);
  }
  undoButton.setParent(this);
  redoButton.setParent(this);
  for (CHyperlinkBtn* b : {&undoButton, &redoButton}) {
    const UINT id = b == &undoButton ? kUndoButton : kRedoButton;
    AddControl(id, b);
    ui::SetControlId(b, id);
  }
  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->hide();
  ui::ForwardVerticalScroll(scrollBar, this, [this] { return scrollPos; });
}

CSelectionDlg::~CSelectionDlg() = default;

const ui::MessageMap& CSelectionDlg::BaseMap() {
  using D = CSelectionDlg;
  // Built on the first call and shared by all instances. The command range stops one id short of
  // kMoreEditingButton, which has a handler of its own.
  static const auto map =
      ui::MessageMap::For<D>(ui::Dialog::BaseMap())
          .Command(kUndoButton, &D::OnUndo)
          .Command(kRedoButton, &D::OnRedo)
          .CommandRange(kFirstGroupButton, kMoreEditingButton - 1, &D::OnGroupCommand)
          .Command(kMoreEditingButton, &D::OnMoreEditing)
          .Message(WM_HYPERLINK_HOVER, &D::OnHyperlinkHover)
          .Message(WM_HYPERLINK_LEAVE, &D::OnHyperlinkLeave)
          .Message(ui::WM_VSCROLL, &D::OnVScroll);
  return map;
}

const ui::MessageMap& CSelectionDlg::GetMessageMap() const {
  return BaseMap();
}

bool CSelectionDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  scrollPos = 0;
  // Dialog units of the template's font: a vertical unit is an eighth of the font's height.
  const QFontMetrics metrics(font());
  // Multiplies before dividing, so that only the final result is rounded down: with a font 16
  // pixels high the 326 units become 652 pixels, and with one of 13 pixels a top of 23 units
  // becomes 37.
  const auto units = [&](int du) { return du * metrics.height() / 8; };
  contentHeight = units(kTemplateHeightDu);
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const GroupLink& entry = kButtons[i];
    CHyperlinkBtn* button = ButtonOfId(entry.id);
    button->Setup(entry.icon, entry.text, 24, 0);
    button->SetTextColor(0);
    button->SetHoverColor(0xC00000);
    button->SetBackground(panelColor, panelColor);
    button->setGeometry(0, units(entry.topDu), width(), units(kButtonHeightDu));
  }
  undoLabel = resources::LoadString(kIdsUndo);
  redoLabel = resources::LoadString(kIdsRedo);
  // From here on OnSize takes effect; it is called directly because the links were just placed at
  // the full width and neither the scroll range nor textRect has been set for this layout.
  initialised = true;
  OnSize();
  return true;
}

CHyperlinkBtn* CSelectionDlg::ButtonOfId(UINT id) {
  if (id >= kFirstGroupButton && id <= kMoreEditingButton)
    return &groupButtons[id - kFirstGroupButton];
  if (id == kUndoButton) return &undoButton;
  if (id == kRedoButton) return &redoButton;
  return nullptr;
}

// Null both for an id outside the table and for a link that opens no group; OnGroupCommand ignores
// either.
const char* CSelectionDlg::GroupOfButton(UINT id) {
  const GroupLink* entry = GroupLinkOf(id);
  return entry ? entry->group : nullptr;
}

// ---- the edit manager's calls ---------------------------------------------------------------

void CSelectionDlg::SetEditMgr(CEditMgr* manager) {
  editMgr = manager;
  // The cache tells managers apart by address alone, so it is emptied here in case a new manager
  // has the address of an earlier one.
  supportCache.Forget();
  UpdateUndoRedoLabels();
}

void CSelectionDlg::SetImageFormat(int format) {
  pixelFormat = format;
  supportCache.SetFormat(format);
}

void CSelectionDlg::UpdateGroupButtons() {
  // Starts from "all supported", and a single refused group sets it. Without a manager the links
  // keep their enabled state and the warning is not shown.
  unsupportedShown = 0;
  if (editMgr) {
    // kGroupCount may cover only rows with a group name, because the name is turned into a
    // std::string and that must not be given null.
    for (int i = 0; i < kGroupCount; ++i) {
      const bool supported =
          supportCache.IsSupported(editMgr, kButtons[std::size_t(i)].group, pixelFormat) != 0;
      groupButtons[std::size_t(i)].setEnabled(supported);
      if (!supported) unsupportedShown = 1;
    }
  }
  ShowDefaultDescription();
  UpdateUndoRedoLabels();
}

void CSelectionDlg::ShowDefaultDescription() {
  // When no group is refused a single space replaces the earlier text, so the repaint wipes a
  // hover text or warning.
  ShowDescription(unsupportedShown ? resources::LoadString(kIdsWrongDepth) : std::string(" "));
}

// A description of a step may be long (up to 299 characters): the label is cut with "..."
// to what the link shows, so that its sensitive area stays inside the button.
void CSelectionDlg::UpdateLink(CHyperlinkBtn& button, bool available, const std::string& label,
                               const std::string& stepDescription) {
  if (available) {
    button.setEnabled(true);
    std::string text = stepDescription.empty() ? label : label + ": " + stepDescription;
    // Leaves 10 pixels free at the right: a button 200 wide whose text starts at 30 has room for
    // 160. A button too narrow for any text keeps the uncut string.
    const int room = button.width() - button.GetTextLeft() - 10;
    if (room > 0)
      text =
          ui::EllipsizeText(QFontMetrics(button.GetNormalFont()), text, room, ui::DT_END_ELLIPSIS);
    button.SetText(text);
  } else if (button.isEnabled()) {
    // Runs only on the change from enabled to disabled, when the step's description has to give
    // way to the bare label; a link already disabled is left untouched.
    button.setEnabled(false);
    button.SetText(label);
  }
}

void CSelectionDlg::UpdateUndoRedoLabels() {
  // Without a manager the links keep their last text and state.
  if (!editMgr) return;
  UpdateLink(undoButton, editMgr->GetUndoCount() != 0, undoLabel, editMgr->GetUndoDescription());
  UpdateLink(redoButton, editMgr->CanRedo(), redoLabel, editMgr->GetRedoDescription());
}

void CSelectionDlg::UpdateCaption() {
  if (!editMgr || !editMgr->captionWindow) return;
  editMgr->captionWindow->setWindowTitle(QString::fromStdString(
      resources::LoadString(kIdsEditPanel) + " : " + resources::LoadString(kIdsMainMenu)));
  editMgr->captionWindow->update();
}

// ---- commands ----------------------------------------------------------------------------------

void CSelectionDlg::OnGroupCommand(UINT id) {
  const char* group = GroupOfButton(id);
  if (editMgr && group) editMgr->OpenFilter(group, -1);
}

void CSelectionDlg::OnUndo() {
  if (!editMgr) return;
  editMgr->Undo();
  // Refreshes the group links and the default description as well as the undo and redo texts,
  // since all of them are read again from the current state.
  UpdateGroupButtons();
}

void CSelectionDlg::OnRedo() {
  if (!editMgr) return;
  editMgr->Redo();
  UpdateGroupButtons();
}

void CSelectionDlg::OnMoreEditing() {
  std::string path = platform::GetProgramFolder();
  foundation::AppendPathComponent(path, kMoreEditingHelpFile);
  std::error_code ec;
  // The error_code overload does not throw; a missing or unreadable help file makes the command do
  // nothing.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  ui::HtmlHelp(this, path, ui::HH_DISPLAY_TOPIC, 0);
}

// ---- descriptions ------------------------------------------------------------------------------

LRESULT CSelectionDlg::OnHyperlinkHover(WPARAM, LPARAM lParam) {
  auto* button = reinterpret_cast<CHyperlinkBtn*>(lParam);
  const GroupLink* entry = nullptr;
  // The pointer from the message is only compared with the addresses of the group links until one
  // matches. Undo and Redo match none, so hovering over them leaves the description as it is, as
  // does a disabled link.
  for (std::size_t i = 0; i < groupButtons.size(); ++i)
    if (button == &groupButtons[i]) entry = &kButtons[i];
  if (entry && entry->hoverText && button->isEnabled())
    ShowDescription(resources::LoadString(entry->hoverText));
  return 0;
}

LRESULT CSelectionDlg::OnHyperlinkLeave(WPARAM, LPARAM) {
  ShowDefaultDescription();
  return 0;
}

void CSelectionDlg::ShowDescription(const std::string& text) {
  description = text;
  // Starts with no height and the width of textRect, so DT_CALCRECT wraps as paintEvent will and
  // extends the bottom to the height needed. The 1 x 1 pixmap only provides a painter to measure
  // with.
  RECT measured{textRect.left, textRect.top, textRect.right, textRect.top};
  QPixmap scratch(1, 1);
  QPainter dc(&scratch);
  dc.setFont(redoButton.GetNormalFont());
  ui::DrawText(dc, description, measured, ui::DT_CALCRECT | ui::DT_WORDBREAK);
  const int height = measured.bottom - measured.top;
  // Covers the taller of the old and new texts, so nothing of the old one stays behind: going from
  // 48 pixels to 16 still repaints 48.
  const int band = std::max(height, lastTextHeight);
  repaint(QRect(textRect.left, textRect.top - scrollPos, ClientWidth() - textRect.left, band));
  lastTextHeight = height;
}

// ---- painting, layout and scrolling ------------------------------------------------------------

int CSelectionDlg::ClientWidth() const {
  return width() - (scrollBar->isVisible() ? scrollBar->width() : 0);
}

void CSelectionDlg::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  ui::FillSolidRect(dc, RECT{0, 0, width(), height()}, panelColor);
  const QRect first = groupButtons[0].geometry();
  const QRect redo = redoButton.geometry();
  // QRect's right() and bottom() name the last pixel inside, while RECT ends one past it, hence
  // the added 1. The two bands are 2 pixels high, one just above the first link and one just below
  // Redo.
  FillGradientBand(dc, RECT{first.left(), first.top() - 2, first.right() + 1, first.top()},
                   accentColor, accentColor, false);
  FillGradientBand(dc, RECT{redo.left(), redo.bottom() + 1, redo.right() + 1, redo.bottom() + 3},
                   accentColor, accentColor, false);
  DCSelectionSaver saver;
  saver.Save(dc);
  dc.setPen(Qt::black);
  dc.setFont(redoButton.GetNormalFont());
  // textRect is kept in unscrolled coordinates and must be shifted here; the links' geometry has
  // already been moved by scroll().
  RECT rc = ui::ShiftedRect(textRect, 0, -scrollPos);
  ui::DrawText(dc, description, rc, ui::DT_WORDBREAK);
  saver.Restore();
}

void CSelectionDlg::resizeEvent(QResizeEvent* event) {
  ui::Dialog::resizeEvent(event);
  // OnSize comes first, so that the description set by the refresh after it is measured against
  // the new textRect.
  OnSize();
  OnWindowPosChanged();
}

void CSelectionDlg::showEvent(QShowEvent* event) {
  ui::Dialog::showEvent(event);
  OnWindowPosChanged();
}

void CSelectionDlg::moveEvent(QMoveEvent* event) {
  ui::Dialog::moveEvent(event);
  OnWindowPosChanged();
}

void CSelectionDlg::OnWindowPosChanged() {
  // A hidden page is not refreshed, which saves asking the manager about groups; showEvent makes
  // up for it.
  if (isVisible()) UpdateGroupButtons();
}

void CSelectionDlg::ScrollContents(int delta) {
  // QWidget::scroll moves the child widgets along with the pixels, so a positive delta shifts the
  // links up, and the scroll bar too, which is why it is put back.
  scroll(0, -delta);
  // The scroll bar stays where it is.
  if (scrollBar->isVisible()) scrollBar->move(width() - scrollBar->width(), 0);
}

void CSelectionDlg::ApplyScrollInfo() {
  // As a window's own scroll bar: shown only while the page does not hold the range.
  const bool needed = pageHeight < contentHeight;
  // Visibility is set before OnSize calls ClientWidth, which subtracts the bar's width only while
  // it is visible.
  scrollBar->setVisible(needed);
  scrollBar->setRange(0, std::max(0, contentHeight - pageHeight));
  scrollBar->setPageStep(std::max(1, pageHeight));
  scrollBar->setValue(scrollPos);
  scrollBar->setGeometry(width() - scrollBar->sizeHint().width(), 0, scrollBar->sizeHint().width(),
                         height());
}

void CSelectionDlg::OnSize() {
  if (!initialised) return;
  // Goes back to the top first, because the code below keeps each link's y and derives textRect
  // from Redo's position; both must be unscrolled values.
  if (scrollPos > 0) {
    ScrollContents(-scrollPos);
    scrollPos = 0;
  }
  pageHeight = height();
  ApplyScrollInfo();
  const int clientWidth = ClientWidth();
  for (CHyperlinkBtn* button = &groupButtons[0]; button != &groupButtons[0] + groupButtons.size();
       ++button)
    button->setGeometry(0, button->y(), clientWidth, button->height());
  for (CHyperlinkBtn* button : {&undoButton, &redoButton})
    button->setGeometry(0, button->y(), clientWidth, button->height());
  // Starts 10 pixels below Redo, bottom() + 1 being the first row under it, and keeps 10 pixels
  // clear at the right and at the bottom.
  textRect = RECT{20, redoButton.geometry().bottom() + 1 + 10, clientWidth - 10, height() - 10};
  // The links' texts are cut to the new width.
  UpdateUndoRedoLabels();
  update();
}

LRESULT CSelectionDlg::OnVScroll(WPARAM wParam, LPARAM scrollBarWindow) {
  // Only messages without a sender window, meaning the dialog's own scrolling, are handled.
  if (scrollBarWindow != 0) return 0;
  const int code = LOWORD(DWORD(wParam));
  const int range = contentHeight - pageHeight;
  // A line is a twentieth of the range and a page a tenth, but at least 5 pixels: a range of 200
  // gives 10 and 20, a range of 60 gives 5 and 6.
  const int lineStep = std::max(range / 20, 5);
  const int pageStep = std::max(range / 10, 5);
  int delta = 0;
  switch (code) {
    case ui::SB_LINEUP:
    case ui::SB_PAGEUP:
      if (scrollPos <= 0) return 0;
      // Cut to the distance left, so the step ends exactly at the top; the downward case does the
      // same at the end of the range.
      delta = -std::min(scrollPos, code == ui::SB_LINEUP ? lineStep : pageStep);
      break;
    case ui::SB_LINEDOWN:
    case ui::SB_PAGEDOWN:
      if (scrollPos >= range) return 0;
      delta = std::min(range - scrollPos, code == ui::SB_LINEDOWN ? lineStep : pageStep);
      break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK:
      // The thumb reports an absolute position, which is turned into a distance from the current
      // one.
      delta = HIWORD(DWORD(wParam)) - scrollPos;
      break;
    default:
      return 0;
  }
  // The position is updated before the bar and the contents are moved, so that a repaint of the
  // description already uses the new offset.
  scrollPos += delta;
  scrollBar->setValue(scrollPos);
  ScrollContents(delta);
  return 0;
}

}  // namespace editor
