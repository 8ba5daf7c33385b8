/*
 * Edits four tone curves through one curve control and applies them as lookup tables. The page
 * keeps each channel's nodes and table, while the control holds just the curve on show.
 * StoreChannel copies control to page, LoadChannel copies page to control, and FillTable has the
 * control compute a table from the curve it holds at that moment. Work on another channel must
 * therefore load that channel first and put the shown one back afterwards. Render hands the four
 * tables to CurvesDib, after rebuilding them if the picture's depth needs another table size.
 */
#include "editor/filters/pages/curves_dlg.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/support_controls.h"
#include "editor/manager/filter_cb.h"
#include "foundation/controls/curve_control.h"
#include "imaging/effects/light.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"

namespace editor {

namespace {

constexpr UINT kIdsTitle = 26790;
constexpr UINT kIdsRGB = 26634;
constexpr UINT kIdsRed = 26697;
constexpr UINT kIdsGreen = 26698;
constexpr UINT kIdsBlue = 26699;
constexpr UINT kIdsWarning = 26991;
constexpr UINT kIdsColourConversion = 26685;
constexpr UINT kIdsOutput = 26815;
// Where the rotated "output" caption starts: its top edge at this x, its start at half height.
constexpr int kOutputCaptionX = 19;

ui::DialogTemplate CurvesTemplate() {
  // Both window classes are registered before the template that names them is built.
  foundation::RegisterCurveControlClass();
  CGradientWindow::RegisterClass();
  using namespace ui::tpl;
  return Template(CCurvesDlg::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Label("通道:"), DropList(CCurvesDlg::kChannelCombo),
           Check(CCurvesDlg::kShowHistogram, "顯示直方圖"), Stretch())
      // The room the page paints its "output" caption in, turned on its side: a line's height.
      .Row(Label("").Chars(1), Custom(CCurvesDlg::kVerticalGradient, kGradientWindowClassName),
           Custom(CCurvesDlg::kCurve, foundation::kCurveControlClassName), Stretch())
      .Row(Label(""), Custom(CCurvesDlg::kHorizontalGradient, kGradientWindowClassName), Stretch())
      .Row(Label("輸入"))
      .Row(Check(CCurvesDlg::kWarning, resources::LoadString(kIdsWarning)), Stretch(),
           Push(CCurvesDlg::kResetButton, "重設"))
      .Row(Stretch());
}

// The parameter names of each channel, in the order the document lists them.
struct ChannelNames {
  int channel;
  const char* count;
  const char* prefix;
};
constexpr ChannelNames kNames[] = {{CCurvesDlg::kBlue, "NumBlueNodes", "BlueNodes"},
                                   {CCurvesDlg::kRed, "NumRedNodes", "RedNodes"},
                                   {CCurvesDlg::kGreen, "NumGreenNodes", "GreenNodes"},
                                   {CCurvesDlg::kRGB, "NumRGBNodes", "RGBNodes"}};

// Builds the parameter name of one coordinate: "RedNodes", "X" and 0 give "RedNodesX0". Serialize,
// ReadSettings and GetDefaultPresets share it, so a change here makes settings saved earlier
// unreadable.
std::string NodeName(const char* prefix, const char* axis, int i) {
  return std::string(prefix) + axis + std::to_string(i);
}

}  // namespace

CCurvesDlg::CCurvesDlg() : CBuiltPage({kIdsTitle, 12140, {40, 48}}, CurvesTemplate()) {
  infoFlags = 71;
  infoOptions = 69;
}

const ui::MessageMap& CCurvesDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<CCurvesDlg>(ui::Dialog::BaseMap())
                              .Message(foundation::WM_CURVE_CHANGED, &CCurvesDlg::OnCurveChanged)
                              .Notify(kChannelCombo, ui::CBN_SELCHANGE, &CCurvesDlg::OnChannel)
                              .Command(kShowHistogram, &CCurvesDlg::OnShowHistogram)
                              .Command(kWarning, &CCurvesDlg::OnWarning)
                              .Command(kResetButton, &CCurvesDlg::OnReset);
  return map;
}

QWidget* CCurvesDlg::Curve() const {
  return GetDlgItem(kCurve);
}

// Sends a message to the curve control. Without the control the answer is 0 and buffers passed by
// address stay as the caller filled them.
LRESULT CCurvesDlg::ToCurve(UINT msg, WPARAM wParam, LPARAM lParam) const {
  auto* curve = dynamic_cast<foundation::CurveControl*>(Curve());
  return curve ? curve->SendMessage(msg, wParam, lParam) : 0;
}

void CCurvesDlg::paintEvent(QPaintEvent* event) {
  CListedPage::paintEvent(event);
  // The caption reads downwards beside the vertical gradient, its top towards the curve.
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  // The origin is moved before the turn, so the text rotates about this point. After 90 degrees x
  // runs down the page and y runs to the left; drawing at y = ascent puts the tops of the letters
  // at kOutputCaptionX and the rest to its left.
  painter.translate(kOutputCaptionX, height() / 2);
  painter.rotate(90);
  painter.drawText(0, painter.fontMetrics().ascent(),
                   QString::fromStdString(resources::LoadString(kIdsOutput)));
}

bool CCurvesDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  // A 64-bit picture has 16 bits per channel and needs 65536 entries, any other 256.
  tableSize = image && image->GetBitCount() == 64 ? 65536 : 256;
  // Each table gets room for the larger size at once, so a later change of `tableSize` needs no
  // new storage.
  for (auto& table : tables) table.assign(65536, 0);
  if (auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo)) {
    for (UINT id : {kIdsRGB, kIdsRed, kIdsGreen, kIdsBlue})
      combo->AddString(resources::LoadString(id));
    combo->SetCurSel(0);
  }
  channel = kRGB;
  selection = 0;
  // The size is fixed before the curve is reset below, because the end nodes lie at the control's
  // width and height and IsModified compares them with these constants.
  if (QWidget* curve = Curve()) curve->setFixedSize(kCurveWidth, kCurveHeight);
  if (auto* g = GetDlgItem<CGradientWindow>(kVerticalGradient)) {
    g->setFixedSize(8, kCurveHeight);
    g->SetVertical();
  }
  if (auto* g = GetDlgItem<CGradientWindow>(kHorizontalGradient)) {
    g->setFixedSize(kCurveWidth, 8);
    g->SetHorizontal();
  }
  TellGradients();
  CheckDlgButton(kShowHistogram, showHistogram);
  CheckDlgButton(kWarning, warning);
  ToCurve(foundation::WM_CURVE_SHOWHISTOGRAM, 0, showHistogram);
  // The control's straight curve at its fixed size starts every channel.
  ToCurve(foundation::WM_CURVE_RESET);
  // The control shows the straight curve, so storing it four times gives every channel the same
  // start without loading any.
  for (int c : {kRed, kGreen, kBlue, kRGB}) StoreChannel(c);
  OnImageChanged();
  ToCurve(foundation::WM_CURVE_SETCHANNEL, 0, channel);
  // The control is given the address of the page's own histogram. UpdateHistogram later refills
  // that object and repaints without sending it again.
  ToCurve(foundation::WM_CURVE_SETHISTOGRAM, 0, LPARAM(&histogram));
  SettingsChanged();
  return true;
}

void CCurvesDlg::TellGradients() {
  for (UINT id : {kVerticalGradient, kHorizontalGradient})
    if (auto* g = GetDlgItem<CGradientWindow>(id)) g->SetChannel(channel);
}

// Goes by the entry's text, because the list's order (RGB, red, green, blue) need not match the
// channel numbers. Without a choice or a known text the answer is RGB.
int CCurvesDlg::ChannelOfCombo() const {
  const auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo);
  if (!combo || combo->GetCurSel() < 0) return kRGB;
  const std::string text = combo->GetLBText(combo->GetCurSel());
  if (text == resources::LoadString(kIdsRed)) return kRed;
  if (text == resources::LoadString(kIdsGreen)) return kGreen;
  if (text == resources::LoadString(kIdsBlue)) return kBlue;
  return kRGB;
}

// Computes table `c` from whatever curve the control holds now, so channel `c` must be loaded
// before the call.
void CCurvesDlg::FillTable(int c) {
  std::vector<int>& table = tables[std::size_t(c)];
  // The control writes `tableSize` entries into this storage, which is still empty if OnInitDialog
  // has not run.
  if (table.size() < std::size_t(tableSize)) table.assign(65536, 0);
  ToCurve(foundation::WM_CURVE_GETTABLE, WPARAM(tableSize), LPARAM(table.data()));
}

// Takes the control's present curve as channel `c`, both its table and its nodes.
void CCurvesDlg::StoreChannel(int c) {
  FillTable(c);
  // `room` goes in as the number of nodes the buffer holds and comes back as the number the curve
  // has. The nodes arrive flat as x0, y0, x1, y1, so node i sits at 2i and 2i + 1.
  int room = kMaxNodes;
  int pairs[2 * kMaxNodes] = {};
  ToCurve(foundation::WM_CURVE_GETNODES, WPARAM(&room), LPARAM(pairs));
  // Held to the array's size, since the count comes from the control and drives the loop below.
  const int n = std::clamp(room, 0, kMaxNodes);
  counts[std::size_t(c)] = n;
  for (int i = 0; i < n; ++i)
    nodes[std::size_t(c)][std::size_t(i)] = {pairs[2 * i], pairs[2 * i + 1]};
}

// The reverse of StoreChannel for the nodes; the table is left alone. Whatever the control showed
// before is replaced, so a curve not yet stored would be lost.
void CCurvesDlg::LoadChannel(int c) {
  const std::size_t k = std::size_t(c);
  const int n = std::clamp(counts[k], 0, kMaxNodes);
  int pairs[2 * kMaxNodes] = {};
  for (int i = 0; i < n; ++i) {
    pairs[2 * i] = nodes[k][std::size_t(i)].x;
    pairs[2 * i + 1] = nodes[k][std::size_t(i)].y;
  }
  ToCurve(foundation::WM_CURVE_SETNODES, WPARAM(n), LPARAM(pairs));
}

// Passes each channel through the control in turn, as that is where a table is computed, and
// finally reloads the channel on show so the user sees no change.
void CCurvesDlg::FillTables(int size) {
  tableSize = size;
  for (int c : {kBlue, kRed, kGreen, kRGB}) {
    LoadChannel(c);
    FillTable(c);
  }
  LoadChannel(channel);
}

// Replaces one channel's curve from code. Fewer than two nodes, more than kMaxNodes or a channel
// outside 0 to 3 is refused with nothing changed. The coordinates themselves are not checked, so
// the caller must supply usable ones.
bool CCurvesDlg::SetCurve(int c, const std::vector<Node>& curve) {
  if (c < 0 || c > 3 || curve.size() < 2 || curve.size() > std::size_t(kMaxNodes)) return false;
  const std::size_t k = std::size_t(c);
  counts[k] = int(curve.size());
  std::copy(curve.begin(), curve.end(), nodes[k].begin());
  LoadChannel(c);
  FillTable(c);
  // Loading `c` displaced the curve on show; it is put back when it belongs to another channel.
  if (c != channel) LoadChannel(channel);
  SettingsChanged();
  return true;
}

LRESULT CCurvesDlg::OnCurveChanged(WPARAM, LPARAM) {
  // An edit in the control belongs to the channel on show, so that one alone is stored. Storing on
  // every change is what lets OnChannel load another curve without saving first.
  StoreChannel(channel);
  SettingsChanged();
  return 0;
}

// Sets `channel` first, since TellGradients and the load read the new value.
void CCurvesDlg::OnChannel() {
  channel = ChannelOfCombo();
  if (const auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo)) selection = combo->GetCurSel();
  TellGradients();
  LoadChannel(channel);
  ToCurve(foundation::WM_CURVE_SETCHANNEL, 0, channel);
  SettingsChanged();
}

void CCurvesDlg::OnShowHistogram() {
  showHistogram = IsDlgButtonChecked(kShowHistogram);
  ToCurve(foundation::WM_CURVE_SHOWHISTOGRAM, 0, showHistogram);
  update();
}

void CCurvesDlg::Reset() {
  for (int i = 0; i < 4; ++i) ToCurve(foundation::WM_CURVE_RESET);
  // The control holds the reset curve, which is copied to all four channels, not just the one on
  // show.
  for (int c : {kRed, kGreen, kBlue, kRGB}) StoreChannel(c);
}

void CCurvesDlg::OnReset() {
  Reset();
  SettingsChanged();
}

void CCurvesDlg::ResetToDefaults() {
  Reset();
  SettingsChanged();
  SettingsChanged();
}

// A channel is untouched when it has exactly two nodes, at (0, kCurveHeight) and (kCurveWidth, 0).
// y counts downwards, so that is the straight line from bottom left to top right. One channel off
// it is enough for 1; the histogram, warning and channel choices do not count.
int CCurvesDlg::IsModified() {
  for (std::size_t c = 0; c < 4; ++c) {
    if (counts[c] != 2) return 1;
    const Node& first = nodes[c][0];
    const Node& last = nodes[c][1];
    if (first.x != 0 || first.y != kCurveHeight || last.x != kCurveWidth || last.y != 0) return 1;
  }
  return 0;
}

// With no picture the former counts stay, but page and control are still repainted.
void CCurvesDlg::UpdateHistogram(const imaging::Dib* image) {
  // Pictures of 16 bits per channel are counted at full precision and folded to 256 levels.
  if (image) histogram.Compute(image);
  update();
  if (QWidget* curve = Curve()) curve->update();
}

void CCurvesDlg::OnImageChanged() {
  if (host)
    if (const imaging::Dib* image = host->GetImage(0)) UpdateHistogram(image);
}

// Answers null until the page's controls exist, as the tables are computed by the curve control.
imaging::Dib* CCurvesDlg::Render(const PageRender& run) {
  if (!IsCreated()) return nullptr;
  // The tables must cover every level of the picture handed in.
  const int needed = run.source->GetBitCount() == 64 ? 65536 : 256;
  // The picture handed in may differ in depth from the one `tableSize` was set for. A 16-bit
  // channel value would index past a table filled for 256 levels, so all four are computed again.
  if (needed != tableSize) FillTables(needed);
  // Clipping is marked in previews alone, so the marks never end up in the applied picture.
  const bool showClipping = run.preview && IsDlgButtonChecked(kWarning);
  return imaging::CurvesDib(run.source, tables[kRGB].data(), tables[kRed].data(),
                            tables[kGreen].data(), tables[kBlue].data(), run.progress, run.context,
                            showClipping ? 1 : 0);
}

// Writes each channel's count and then that many node pairs. The two ticks come from the controls
// when they exist and otherwise from the fields.
void CCurvesDlg::Serialize(std::string* text) {
  if (!text) return;
  CommandDocument document;
  document.Create(kCommand);
  for (const ChannelNames& n : kNames)
    document.SetIntParameter(n.count, counts[std::size_t(n.channel)]);
  document.SetIntParameter("CurrentChannel", channel);
  document.SetIntParameter("CurrentSelection", selection);
  document.SetIntParameter("ShowHistogram",
                           IsCreated() ? IsDlgButtonChecked(kShowHistogram) : showHistogram);
  for (const ChannelNames& n : kNames) {
    const std::size_t c = std::size_t(n.channel);
    for (int i = 0; i < counts[c]; ++i) {
      document.SetIntParameter(NodeName(n.prefix, "X", i), nodes[c][std::size_t(i)].x);
      document.SetIntParameter(NodeName(n.prefix, "Y", i), nodes[c][std::size_t(i)].y);
    }
  }
  document.SetIntParameter("Warning", IsCreated() ? IsDlgButtonChecked(kWarning) : warning);
  document.Write(text);
}

int CCurvesDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // Everything is read and checked before any of it is taken.
  const int top = tableSize == 65536 ? 65535 : 255;
  std::array<int, 4> newCounts = counts;
  // Starts as a copy of the present nodes, so a channel the settings leave out keeps its curve.
  auto newNodes = std::make_unique<std::array<std::array<Node, kMaxNodes>, 4>>(nodes);
  for (const ChannelNames& n : kNames) {
    const std::size_t c = std::size_t(n.channel);
    int count = 0;
    // A missing count skips the channel, but a count out of range, a missing coordinate or one out
    // of bounds refuses the whole document with 0.
    if (!ReadIntSetting(document, n.count, &count)) continue;
    if (count < 2 || count > kMaxNodes) return 0;
    for (int i = 0; i < count; ++i) {
      Node node;
      if (!ReadIntSetting(document, NodeName(n.prefix, "X", i), &node.x) ||
          !ReadIntSetting(document, NodeName(n.prefix, "Y", i), &node.y))
        return 0;
      if (node.x < 0 || node.x > top || node.y < 0 || node.y > top) return 0;
      (*newNodes)[c][std::size_t(i)] = node;
    }
    newCounts[c] = count;
  }
  // The present values stand in for the first three if they are absent; an absent warning means
  // off.
  int show = showHistogram, current = channel, selected = selection, w = 0;
  ReadIntSetting(document, "ShowHistogram", &show);
  ReadIntSetting(document, "CurrentChannel", &current);
  ReadIntSetting(document, "CurrentSelection", &selected);
  ReadIntSetting(document, "Warning", &w);
  counts = newCounts;
  nodes = *newNodes;
  // Just 1 turns the histogram on, whereas any non-zero value turns the warning on.
  showHistogram = show == 1 ? 1 : 0;
  channel = std::clamp(current, 0, 3);
  selection = std::clamp(selected, 0, 3);
  warning = w != 0 ? 1 : 0;
  if (IsCreated()) {
    CheckDlgButton(kShowHistogram, showHistogram);
    if (auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo)) combo->SetCurSel(selection);
    TellGradients();
    CheckDlgButton(kWarning, warning);
    // Computes all tables from the new nodes and leaves the control showing `channel`, so that
    // must be set before this call.
    FillTables(tableSize);
    ToCurve(foundation::WM_CURVE_SETCHANNEL, 0, channel);
    ToCurve(foundation::WM_CURVE_SHOWHISTOGRAM, 0, showHistogram);
  }
  SettingsChanged();
  return 1;
}

// Offers one preset in the same form Serialize writes. Each channel gets two nodes, (30, 10) and
// (60, 80). With y counting downwards this line slopes the opposite way from the untouched curve
// that IsModified tests for.
void CCurvesDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  if (!set) return;
  CommandDocument document;
  document.Create(kCommand);
  // The counts must match the two nodes written per channel below, because ReadSettings reads
  // exactly that many.
  for (const ChannelNames& n : kNames) document.SetIntParameter(n.count, 2);
  document.SetIntParameter("CurrentChannel", kRGB);
  document.SetIntParameter("CurrentSelection", 0);
  document.SetIntParameter("ShowHistogram", 1);
  for (const ChannelNames& n : kNames) {
    document.SetIntParameter(NodeName(n.prefix, "X", 0), 30);
    document.SetIntParameter(NodeName(n.prefix, "Y", 0), 10);
    document.SetIntParameter(NodeName(n.prefix, "X", 1), 60);
    document.SetIntParameter(NodeName(n.prefix, "Y", 1), 80);
  }
  document.SetIntParameter("Warning", 0);
  std::string text;
  document.Write(&text);
  AddDefaultPreset(set, kIdsColourConversion, text);
}

}  // namespace editor
