/*
 * Keeps a black point, a white point and a gamma for luminance and for each of red, green and
 * blue, and applies them to an image as a levels adjustment. The edits, spins, marker strip,
 * colour pickers and automatic commands all end up in the same arrays, indexed by channel, after
 * which the histogram overlay is redrawn and the editor is told. The current channel also decides
 * the rendering route: luminance runs one set of levels, a colour channel runs all three colour
 * sets. Two flags, ready and quiet, keep the edits' change handlers still while code fills the
 * controls.
 */
#include "editor/filters/pages/exposure_levels_dlg.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/controls/editor_controls.h"
#include "editor/controls/histogram_graph.h"
#include "editor/controls/histogram_marker.h"
#include "editor/controls/num_edit.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/support_controls.h"
#include "editor/manager/filter_cb.h"
#include "imaging/colour/levels.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/spin.h"
#include "ui/icons.h"

namespace editor {

namespace {

constexpr UINT kIdsTitle = 26631;
constexpr UINT kIdsLuminance = 26696;
constexpr UINT kIdsRed = 26697;
constexpr UINT kIdsGreen = 26698;
constexpr UINT kIdsBlue = 26699;
constexpr UINT kIdsWarning = 26991;
constexpr UINT kIdsBrightenShadows = 26671;
constexpr UINT kIdsDarken = 26672;
constexpr UINT kIdsHarmonise = 26673;
constexpr UINT kIdsWhitePointTip = 26280;
constexpr UINT kIdsBlackPointTip = 26281;
constexpr UINT kIdsMidPointTip = 26282;
constexpr UINT kIdsWarningTip = 26816;
constexpr UINT kBlackPointIcon = 26100, kMidPointIcon = 26104, kWhitePointIcon = 26101;

ui::DialogTemplate LevelsTemplate() {
  // The graph row below is made from a registered class name, so registration comes before the
  // template is built.
  RegisterEditorControlClasses();
  using namespace ui::tpl;
  return Template(CExposureLevelsDlg::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Label("通道:"), DropList(CExposureLevelsDlg::kChannelCombo).Stretch())
      .Row(Custom(CExposureLevelsDlg::kGraph, kHistogramGraphClassName).Stretch())
      .Row(Label("", CExposureLevelsDlg::kMarkerPlace).Stretch())
      .Row(Label("輸入色階:"), Edit(CExposureLevelsDlg::kBlackEdit).Chars(4),
           Spin(CExposureLevelsDlg::kBlackSpin)
               .Buddy(CExposureLevelsDlg::kBlackEdit, true)
               .Range(0, 255),
           Edit(CExposureLevelsDlg::kGammaEdit).Chars(5),
           Spin(CExposureLevelsDlg::kGammaSpin).Buddy(CExposureLevelsDlg::kGammaEdit).Range(0, 10),
           Edit(CExposureLevelsDlg::kWhiteEdit).Chars(4),
           Spin(CExposureLevelsDlg::kWhiteSpin)
               .Buddy(CExposureLevelsDlg::kWhiteEdit, true)
               .Range(0, 255))
      .Row(Label("剪裁 (%):"), Edit(CExposureLevelsDlg::kBlackClipEdit).Chars(5),
           Spin(CExposureLevelsDlg::kBlackClipSpin)
               .Buddy(CExposureLevelsDlg::kBlackClipEdit)
               .Range(0, 100),
           Stretch(), Edit(CExposureLevelsDlg::kWhiteClipEdit).Chars(5),
           Spin(CExposureLevelsDlg::kWhiteClipSpin)
               .Buddy(CExposureLevelsDlg::kWhiteClipEdit)
               .Range(0, 100))
      .Row(Push(CExposureLevelsDlg::kBlackPicker, ""), Push(CExposureLevelsDlg::kMidPicker, ""),
           Push(CExposureLevelsDlg::kWhitePicker, ""), Stretch(),
           Push(CExposureLevelsDlg::kAutoButton, "自動"),
           Push(CExposureLevelsDlg::kResetButton, "重設"))
      .Row(Check(CExposureLevelsDlg::kWarning, resources::LoadString(kIdsWarning)))
      .Row(Stretch());
}

// Writes one complete set of settings as command text, for both Serialize and the built-in
// presets. The three arrays are indexed by the page's channel constants and need an entry for
// every channel, including those the chosen mode does not use.
std::string PresetText(int luminance, const int black[4], const double gamma[4], const int white[4],
                       int warning) {
  CommandDocument document;
  document.Create(CExposureLevelsDlg::kCommand);
  document.SetIntParameter("Luminance", luminance);
  const std::pair<const char*, int> channels[] = {{"Luminance", CExposureLevelsDlg::kLuminance},
                                                  {"Red", CExposureLevelsDlg::kRed},
                                                  {"Green", CExposureLevelsDlg::kGreen},
                                                  {"Blue", CExposureLevelsDlg::kBlue}};
  // Each name is a prefix, giving parameters such as RedBlack, RedGamma and RedWhite. ReadSettings
  // builds the same names, so a change here must be made there too or stored presets lose their
  // values.
  for (const auto& [name, c] : channels) {
    const std::string n(name);
    document.SetIntParameter(n + "Black", black[c]);
    document.SetFloatParameter(n + "Gamma", gamma[c]);
    document.SetIntParameter(n + "White", white[c]);
  }
  document.SetIntParameter("Warning", warning);
  std::string text;
  document.Write(&text);
  return text;
}

// Weighted brightness of a pixel stored blue first, with the fraction cut off. For blue 50, green
// 100, red 200 the sum is 60 + 59 + 5.5 = 124.5, giving 124.
int Luminance(const BYTE bgr[3]) {
  return int(0.3 * bgr[2] + 0.59 * bgr[1] + 0.11 * bgr[0]);
}

// Accepts a whole number with spaces around it and nothing else: " 12 " gives 12, while "12a" and
// an empty text fail. On failure *value is left as it was, which lets callers keep their own
// fallback.
bool ParseInt(const std::string& text, int* value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const long v = std::strtol(begin, &end, 10);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  // The bounds are tested while the number is still a long, so the cast to int cannot lose digits.
  // An overflowing text comes back from strtol as the largest or smallest long and is refused here
  // as well.
  if (*end != '\0' || v < -100000 || v > 100000) return false;
  *value = int(v);
  return true;
}

}  // namespace

CExposureLevelsDlg::CExposureLevelsDlg()
    : CBuiltPage({kIdsTitle, 12120, {40, 48}, kIdsPresetKey}, LevelsTemplate()) {
  infoFlags = 71;
  infoOptions = 71;
  // The two level edits take whole numbers; gamma and the clip percentages below need a decimal
  // point, hence the different CNumEdit flag.
  for (UINT id : {kBlackEdit, kWhiteEdit})
    SetControlClass(id, [](QWidget* p, const ui::ControlTemplate&) { return new CNumEdit(0, p); });
  for (UINT id : {kGammaEdit, kBlackClipEdit, kWhiteClipEdit})
    SetControlClass(id, [](QWidget* p, const ui::ControlTemplate&) {
      return new CNumEdit(CNumEdit::kAllowDecimal, p);
    });
}

// EN_CHANGE applies a value while it is being typed, and EN_KILLFOCUS tidies what is left when the
// user moves on. Only the three decimal spins have step handlers here, because they move their
// edits by hundredths. The map is a function-local static, so it is built once, on first use.
const ui::MessageMap& CExposureLevelsDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<CExposureLevelsDlg>(ui::Dialog::BaseMap())
          .Notify(kChannelCombo, ui::CBN_SELCHANGE, &CExposureLevelsDlg::OnChannel)
          .Notify(kBlackEdit, ui::EN_CHANGE, &CExposureLevelsDlg::OnBlackChanged)
          .Notify(kWhiteEdit, ui::EN_CHANGE, &CExposureLevelsDlg::OnWhiteChanged)
          .Notify(kGammaEdit, ui::EN_CHANGE, &CExposureLevelsDlg::OnGammaChanged)
          .Notify(kBlackClipEdit, ui::EN_CHANGE, &CExposureLevelsDlg::OnBlackClipChanged)
          .Notify(kWhiteClipEdit, ui::EN_CHANGE, &CExposureLevelsDlg::OnWhiteClipChanged)
          .Notify(kBlackEdit, ui::EN_KILLFOCUS, &CExposureLevelsDlg::OnBlackKillFocus)
          .Notify(kWhiteEdit, ui::EN_KILLFOCUS, &CExposureLevelsDlg::OnWhiteKillFocus)
          .Notify(kGammaEdit, ui::EN_KILLFOCUS, &CExposureLevelsDlg::OnGammaKillFocus)
          .Notify(kBlackClipEdit, ui::EN_KILLFOCUS, &CExposureLevelsDlg::OnBlackClipKillFocus)
          .Notify(kWhiteClipEdit, ui::EN_KILLFOCUS, &CExposureLevelsDlg::OnWhiteClipKillFocus)
          .Notify(kGammaSpin, ui::UDN_DELTAPOS, &CExposureLevelsDlg::OnGammaSpin)
          .Notify(kBlackClipSpin, ui::UDN_DELTAPOS, &CExposureLevelsDlg::OnBlackClipSpin)
          .Notify(kWhiteClipSpin, ui::UDN_DELTAPOS, &CExposureLevelsDlg::OnWhiteClipSpin)
          .Message(WM_MARKER_CHANGED, &CExposureLevelsDlg::OnMarker)
          .CommandRange(kBlackPicker, kWhitePicker, &CExposureLevelsDlg::OnPicker)
          .Command(kAutoButton, &CExposureLevelsDlg::OnAutoButton)
          .Command(kResetButton, &CExposureLevelsDlg::OnReset)
          .Command(kWarning, &CExposureLevelsDlg::OnWarning);
  return map;
}

CHistogramGraph* CExposureLevelsDlg::Graph() const {
  return GetDlgItem<CHistogramGraph>(kGraph);
}

// Null until OnInitDialog has put the marker in its placeholder, so callers test the result.
CHistogramMarker* CExposureLevelsDlg::Marker() const {
  return GetDlgItem<CHistogramMarker>(kMarker);
}

bool CExposureLevelsDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // Filling the edits and the combo below must not count as user input: with ready off, the change
  // handlers return at once, and half-initialised values are neither stored nor reported.
  ready = false;
  const std::pair<UINT, std::pair<int, int>> spins[] = {{kBlackSpin, {0, 255}},
                                                        {kWhiteSpin, {0, 255}},
                                                        {kGammaSpin, {0, 10}},
                                                        {kBlackClipSpin, {0, 100}},
                                                        {kWhiteClipSpin, {0, 100}}};
  for (const auto& [id, range] : spins)
    if (auto* spin = GetDlgItem<ui::SpinButton>(id)) spin->SetRange(range.first, range.second);
  if (auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo)) {
    // Entries are later found by their text, in ChannelOfCombo and SelectChannel, so these string
    // ids must stay the same as the ones used there.
    for (UINT id : {kIdsLuminance, kIdsRed, kIdsGreen, kIdsBlue})
      combo->AddString(resources::LoadString(id));
    combo->SetCurSel(0);
  }
  channel = kLuminance;
  if (CHistogramGraph* graph = Graph()) graph->setMinimumSize(256, 100);
  // The template holds only a label where the marker goes. The real control takes its place under
  // the id kMarker, which is what Marker() looks up, so this has to precede RefreshMarker.
  if (QWidget* place = GetDlgItem(kMarkerPlace)) {
    auto* marker = new CHistogramMarker;
    place->setMinimumHeight(12);
    marker->ReplaceControl(place, kMarker);
    marker->setMinimumHeight(12);
  }
  // The clip percentages written by RefreshEdits come from the graph's histogram, so the image is
  // handed over before the edits are filled.
  if (host) UpdateHistogram(host->GetImage(0));
  ShowPickers();
  if (QWidget* box = GetDlgItem(kWarning))
    box->setToolTip(QString::fromStdString(resources::LoadString(kIdsWarningTip)));
  // Shows a value that ReadSettings may have stored before the check box existed.
  CheckDlgButton(kWarning, warning);
  RefreshOverlay();
  RefreshEdits();
  RefreshMarker();
  ready = true;
  return true;
}

void CExposureLevelsDlg::ShowPickers() {
  const std::pair<UINT, std::pair<UINT, UINT>> pickers[] = {
      {kBlackPicker, {kBlackPointIcon, kIdsBlackPointTip}},
      {kMidPicker, {kMidPointIcon, kIdsMidPointTip}},
      {kWhitePicker, {kWhitePointIcon, kIdsWhitePointTip}}};
  for (const auto& [id, art] : pickers) {
    auto* button = GetDlgItem<ui::Button>(id);
    if (!button) continue;
    // Checkable, so a button can stay down while its picker is in use; OnPicker sets the states.
    button->setCheckable(true);
    // A picture that fails to load leaves the button without an icon but still usable, with its
    // tooltip.
    if (const QPixmap picture = ui::LoadAlphaIconPixmap(art.first); !picture.isNull())
      button->SetIcon(QIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(QString::fromStdString(resources::LoadString(art.second)));
  }
}

// ---- the values ---------------------------------------------------------------------------------

double CExposureLevelsDlg::GammaFromMid(int k, int m, int w) {
  // Levels two apart leave no mid-tone to place: the gamma stays neutral.
  const int d = w - k - 2;
  if (d == 0) return 1.0;
  // Maps the mid-tone's place between the points to a gamma on a logarithmic scale: one above
  // black gives 0.1, halfway gives 1.0, one below white gives 10. With black 0, white 255 and mid
  // 127, the exponent is 2 * 126 / 253 - 1, about -0.004, so gamma is about 0.99. A mid-tone
  // outside the points goes beyond 0.1 to 10; OnNotify passes the result through HoldLevels.
  return std::pow(10.0, 2.0 * (m - k - 1) / d - 1.0);
}

// Restores the rule the rest of the page relies on: 0 <= black, black + 2 <= white <= 255, and a
// finite gamma in range. It is run after values arrive in bulk from a picker, an automatic command
// or a preset.
void CExposureLevelsDlg::HoldLevels() {
  for (std::size_t c = 0; c < 4; ++c) {
    // Black goes first because white's lower bound depends on it. The limit of 253 keeps black + 2
    // within 255, as std::clamp needs a lower bound no greater than the upper. Black 255 with
    // white 10 becomes 253 and 255.
    black[c] = std::clamp(black[c], 0, 253);
    white[c] = std::clamp(white[c], black[c] + 2, 255);
    // std::clamp would let a NaN through. An infinity, which the power in GammaFromMid can reach
    // when the points are close and the pick is far away, also becomes neutral instead of the
    // maximum.
    if (!std::isfinite(gamma[c])) gamma[c] = 1.0;
    gamma[c] = std::clamp(gamma[c], kMinGamma, kMaxGamma);
  }
}

// Goes by the entry's text and not its index, so the order of the list does not matter. A missing
// combo, no selection or an unknown text counts as luminance.
int CExposureLevelsDlg::ChannelOfCombo() const {
  const auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo);
  if (!combo || combo->GetCurSel() < 0) return kLuminance;
  const std::string text = combo->GetLBText(combo->GetCurSel());
  if (text == resources::LoadString(kIdsRed)) return kRed;
  if (text == resources::LoadString(kIdsGreen)) return kGreen;
  if (text == resources::LoadString(kIdsBlue)) return kBlue;
  return kLuminance;
}

// The member is set even when there is no combo yet, so settings can be loaded before the dialog
// is created. The graph, edits and marker are left for the caller to refresh.
void CExposureLevelsDlg::SelectChannel(int c) {
  channel = c;
  auto* combo = GetDlgItem<ui::ComboBox>(kChannelCombo);
  if (!combo) return;
  const UINT id = c == kRed     ? kIdsRed
                  : c == kGreen ? kIdsGreen
                  : c == kBlue  ? kIdsBlue
                                : kIdsLuminance;
  const int index = combo->FindStringExact(-1, resources::LoadString(id));
  if (index >= 0) combo->SetCurSel(index);
}

// Puts text in an edit without its change handler acting on it, unlike Type, which is used where
// the handler should run. The old state of quiet is restored, not cleared, so a call made while it
// is already set does not end the outer silence.
void CExposureLevelsDlg::Write(UINT id, const std::string& text) {
  const bool was = quiet;
  quiet = true;
  SetDlgItemText(id, text);
  quiet = was;
}

// Share of the current channel's pixels darker than level, taken from the statistics of the range
// level to 255. Without a graph it is 0, which makes OnBlackClipChanged refuse anything above
// zero.
double CExposureLevelsDlg::PercentBelow(int level) const {
  double below = 0;
  if (CHistogramGraph* graph = Graph())
    graph->GetHistogram()->GetStatistics(channel, level, 255, &below, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr);
  return below;
}

// The counterpart for the bright end: the range is 0 to level, and the share lying above it is
// returned.
double CExposureLevelsDlg::PercentAbove(int level) const {
  double above = 0;
  if (CHistogramGraph* graph = Graph())
    graph->GetHistogram()->GetStatistics(channel, 0, level, nullptr, nullptr, nullptr, nullptr,
                                         &above, nullptr, nullptr, nullptr);
  return above;
}

// Redraws the curve for the current channel from the stored arrays, so it must follow any change
// to them. The output range is fixed at 0 to 255, as the page only adjusts input levels.
void CExposureLevelsDlg::RefreshOverlay() {
  CHistogramGraph* graph = Graph();
  if (!graph) return;
  const std::size_t c = std::size_t(channel);
  HistogramOverlay overlay;
  overlay.gamma = gamma[c];
  overlay.upper = white[c];
  overlay.lower = black[c];
  overlay.outHigh = 255;
  overlay.outLow = 0;
  graph->SetChannels(channel, channel == kRed, channel == kGreen, channel == kBlue,
                     channel == kLuminance, &overlay, 1);
}

// Levels and gamma come from the arrays, while the clip percentages are worked out anew from the
// histogram. Everything goes through Write; otherwise the first edit's handler would start
// changing values while the others still showed old ones.
void CExposureLevelsDlg::RefreshEdits() {
  if (!IsCreated()) return;
  const std::size_t c = std::size_t(channel);
  Write(kBlackEdit, std::to_string(black[c]));
  Write(kWhiteEdit, std::to_string(white[c]));
  Write(kGammaEdit, TwoDecimals(gamma[c]));
  Write(kBlackClipEdit, TwoDecimals(PercentBelow(black[c])));
  Write(kWhiteClipEdit, TwoDecimals(PercentAbove(white[c])));
}

void CExposureLevelsDlg::RefreshMarker() {
  if (CHistogramMarker* marker = Marker()) {
    const std::size_t c = std::size_t(channel);
    marker->SetRange(black[c], white[c], gamma[c]);
  }
}

// ---- the change handling ----------------------------------------------------------------------

void CExposureLevelsDlg::OnBlackChanged() {
  if (!ready || quiet) return;
  // While a typed level is being applied, blackIdle is off, and OnBlackClipChanged will not
  // overwrite that level with one computed back from a rounded percentage.
  blackIdle = false;
  int v = 0;
  const std::size_t c = std::size_t(channel);
  // A value that breaks the two-level gap is ignored, not clamped, so typing is not disturbed.
  // With white at 100, 98 is taken and 99 leaves the stored black alone until OnBlackKillFocus
  // corrects the text.
  if (ParseInt(GetDlgItemText(kBlackEdit), &v) && v >= 0 && v <= white[c] - 2) {
    black[c] = v;
    Write(kBlackClipEdit, TwoDecimals(PercentBelow(v)));
    if (CHistogramMarker* marker = Marker()) marker->SetMarker(CHistogramMarker::kBlack, v);
    RefreshOverlay();
    SettingsChanged();
  }
  blackIdle = true;
}

void CExposureLevelsDlg::OnWhiteChanged() {
  if (!ready || quiet) return;
  whiteIdle = false;
  int v = 0;
  const std::size_t c = std::size_t(channel);
  // The mirror of the black test: with black at 100, the first digits of "200" are too low and are
  // passed over, and only the full number is stored.
  if (ParseInt(GetDlgItemText(kWhiteEdit), &v) && v >= black[c] + 2 && v < 256) {
    white[c] = v;
    Write(kWhiteClipEdit, TwoDecimals(PercentAbove(v)));
    if (CHistogramMarker* marker = Marker()) marker->SetMarker(CHistogramMarker::kWhite, v);
    RefreshOverlay();
    SettingsChanged();
  }
  whiteIdle = true;
}

void CExposureLevelsDlg::OnGammaChanged() {
  if (!ready || quiet) return;
  double v = 0;
  // Unfinished text or a gamma out of range keeps the last good value. The edit itself is not
  // rewritten here, which would move the text under the user's hands.
  if (!ParseDecimal(GetDlgItemText(kGammaEdit), &v) || v < kMinGamma || v > kMaxGamma) return;
  gamma[std::size_t(channel)] = v;
  if (CHistogramMarker* marker = Marker()) marker->SetGamma(v);
  RefreshOverlay();
  SettingsChanged();
}

// Works backwards from a percentage to a level: the histogram finds the bin at which that share is
// clipped, and the bin becomes the black point. The percentage stays as typed, even when the
// whole-number level stands for a slightly different share.
void CExposureLevelsDlg::OnBlackClipChanged() {
  if (!ready || quiet) return;
  double p = 0;
  const std::size_t c = std::size_t(channel);
  if (!ParseDecimal(GetDlgItemText(kBlackClipEdit), &p)) return;
  // The most that can be clipped is what lies below the highest black the white point allows.
  // Larger entries are ignored.
  if (p < 0 || p > PercentBelow(white[c] - 2)) return;
  CHistogramGraph* graph = Graph();
  if (!graph) return;
  // The percentage becomes a fraction, so 0.5 is passed as 0.005. The clamp keeps the gap to white
  // whatever bin is returned.
  const int level =
      std::clamp(graph->GetHistogram()->GetClipBin(channel, p / 100.0, true), 0, white[c] - 2);
  if (blackIdle) {
    Write(kBlackEdit, std::to_string(level));
    black[c] = level;
  }
  if (CHistogramMarker* marker = Marker()) marker->SetMarker(CHistogramMarker::kBlack, level);
  RefreshOverlay();
  SettingsChanged();
}

void CExposureLevelsDlg::OnWhiteClipChanged() {
  if (!ready || quiet) return;
  double p = 0;
  const std::size_t c = std::size_t(channel);
  if (!ParseDecimal(GetDlgItemText(kWhiteClipEdit), &p)) return;
  // The largest share allowed is the one above black + 2, the lowest place the white point may
  // take.
  if (p < 0 || p > PercentAbove(black[c] + 2)) return;
  CHistogramGraph* graph = Graph();
  if (!graph) return;
  const int level =
      std::clamp(graph->GetHistogram()->GetClipBin(channel, p / 100.0, false), black[c] + 2, 255);
  if (whiteIdle) {
    Write(kWhiteEdit, std::to_string(level));
    white[c] = level;
  }
  if (CHistogramMarker* marker = Marker()) marker->SetMarker(CHistogramMarker::kWhite, level);
  RefreshOverlay();
  SettingsChanged();
}

// Leaves the edit showing a valid level. Text that is not a number falls back to the stored black;
// a number is clamped, so 150 with white at 100 becomes 98.
void CExposureLevelsDlg::OnBlackKillFocus() {
  int v = 0;
  const std::size_t c = std::size_t(channel);
  if (!ParseInt(GetDlgItemText(kBlackEdit), &v)) v = black[c];
  const int held = std::clamp(v, 0, white[c] - 2);
  // The text is compared as well as the number, so "007" is rewritten as "7". Type lets
  // OnBlackChanged store the corrected level.
  if (held != v || GetDlgItemText(kBlackEdit) != std::to_string(held))
    Type(kBlackEdit, std::to_string(held));
}

void CExposureLevelsDlg::OnWhiteKillFocus() {
  int v = 0;
  const std::size_t c = std::size_t(channel);
  if (!ParseInt(GetDlgItemText(kWhiteEdit), &v)) v = white[c];
  const int held = std::clamp(v, black[c] + 2, 255);
  if (held != v || GetDlgItemText(kWhiteEdit) != std::to_string(held))
    Type(kWhiteEdit, std::to_string(held));
}

void CExposureLevelsDlg::OnGammaKillFocus() {
  double v = 0;
  if (!ParseDecimal(GetDlgItemText(kGammaEdit), &v)) v = gamma[std::size_t(channel)];
  // Retyped on each exit, which brings the text to two decimals: 1.239 becomes 1.24, and
  // OnGammaChanged stores that rounded value.
  Type(kGammaEdit, TwoDecimals(std::clamp(v, kMinGamma, kMaxGamma)));
}

void CExposureLevelsDlg::OnBlackClipKillFocus() {
  double v = 0;
  if (!ParseDecimal(GetDlgItemText(kBlackClipEdit), &v)) return;
  // Only the plain 0 to 100 range is enforced here. The retyped text still has to pass the tighter
  // limit in OnBlackClipChanged before any level moves.
  if (v < 0 || v > 100) Type(kBlackClipEdit, TwoDecimals(std::clamp(v, 0.0, 100.0)));
}

void CExposureLevelsDlg::OnWhiteClipKillFocus() {
  double v = 0;
  if (!ParseDecimal(GetDlgItemText(kWhiteClipEdit), &v)) return;
  if (v < 0 || v > 100) Type(kWhiteClipEdit, TwoDecimals(std::clamp(v, 0.0, 100.0)));
}

void CExposureLevelsDlg::OnGammaSpin(ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  double v = 0;
  if (!ParseDecimal(GetDlgItemText(kGammaEdit), &v)) return;
  // One spin step is a hundredth, so 1.00 with a delta of 5 becomes 1.05. A step that would leave
  // the range is dropped, and the edit keeps its value.
  v += 0.01 * static_cast<const ui::NMUPDOWN&>(header).iDelta;
  if (v >= kMinGamma && v <= kMaxGamma) Type(kGammaEdit, TwoDecimals(v));
}

void CExposureLevelsDlg::OnBlackClipSpin(ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  double v = 0, other = 0;
  if (!ParseDecimal(GetDlgItemText(kBlackClipEdit), &v)) return;
  // An unreadable white percentage is not an error: other then keeps its starting value of 0.
  ParseDecimal(GetDlgItemText(kWhiteClipEdit), &other);
  v += 0.01 * static_cast<const ui::NMUPDOWN&>(header).iDelta;
  // The two percentages together must stay below 100, or the clipped ends would take up all the
  // pixels.
  if (v >= 0 && v + other < 100) Type(kBlackClipEdit, TwoDecimals(v));
}

void CExposureLevelsDlg::OnWhiteClipSpin(ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  double v = 0, other = 0;
  if (!ParseDecimal(GetDlgItemText(kWhiteClipEdit), &v)) return;
  ParseDecimal(GetDlgItemText(kBlackClipEdit), &other);
  v += 0.01 * static_cast<const ui::NMUPDOWN&>(header).iDelta;
  if (v >= 0 && v <= 100 && other + v < 100) Type(kWhiteClipEdit, TwoDecimals(v));
}

// The marker packs its message into lParam: the low word says which handle moved, the high word
// its level. The gamma does not fit that form and is read from the marker itself.
LRESULT CExposureLevelsDlg::OnMarker(WPARAM, LPARAM lParam) {
  const int marker = LOWORD(DWORD(lParam));
  const int value = HIWORD(DWORD(lParam));
  const std::size_t c = std::size_t(channel);
  switch (marker) {
    case CHistogramMarker::kBlack:
      // Typed into the black edit: the change handling stores it and tells the editor.
      Type(kBlackEdit, std::to_string(value));
      break;
    case CHistogramMarker::kWhite:
      Type(kWhiteEdit, std::to_string(value));
      break;
    case CHistogramMarker::kMid: {
      CHistogramMarker* m = Marker();
      if (!m) break;
      // The gamma is rounded to the text on show and read back, so the stored value equals what
      // the edit displays: 1.23456 is kept as 1.23.
      const std::string text = TwoDecimals(std::clamp(m->GetGamma(), kMinGamma, kMaxGamma));
      double shown = 1.0;
      ParseDecimal(text, &shown);
      gamma[c] = shown;
      // Written silently, since typing it would make OnGammaChanged push the rounded gamma back
      // into the marker the user is moving.
      Write(kGammaEdit, text);
      RefreshOverlay();
      SettingsChanged();
      break;
    }
    default:
      break;
  }
  return 0;
}

void CExposureLevelsDlg::OnChannel() {
  channel = ChannelOfCombo();
  RefreshOverlay();
  RefreshEdits();
  RefreshMarker();
  // No level has changed, but the channel chooses between the luminance and the colour route in
  // Render, so the result can differ.
  SettingsChanged();
}

// ---- the pickers ------------------------------------------------------------------------------

void CExposureLevelsDlg::OnPicker(UINT id) {
  // Turns the button id into a picker constant by offset; the three button ids and the three
  // picker constants must therefore run in the same order without gaps.
  const int picker = int(id - kBlackPicker) + kBlackPoint;
  CEditViewTool* tool = host ? host->GetTool() : nullptr;
  // A click on the active picker releases it and clears the armed one too. Otherwise a first click
  // arms a picker and a click on the armed one makes it active.
  if (activePicker == picker) {
    activePicker = armedPicker = kNoPicker;
    if (auto* button = GetDlgItem<ui::Button>(id)) button->setChecked(false);
    if (tool) tool->SetPickMode(0);
  } else {
    if (armedPicker == picker)
      activePicker = picker;
    else
      armedPicker = picker;
    // Makes the three buttons behave as one group, with only the clicked one down.
    for (UINT other = kBlackPicker; other <= kWhitePicker; ++other)
      if (auto* button = GetDlgItem<ui::Button>(other)) button->setChecked(other == id);
    if (QWidget* edit = GetDlgItem(kBlackEdit)) edit->setFocus();
    // The tool's modes are the picker constants moved up by one, with 0 for no picking. Activate
    // uses the same offset.
    if (tool) tool->SetPickMode(picker + 1);
  }
  SettingsChanged();
}

void CExposureLevelsDlg::OnNotify(int code, void* data) {
  // Colours count only while a picker is active; other codes and empty data are ignored. The data
  // is read as three bytes in the order blue, green, red.
  if (code != 0 || !data || activePicker == kNoPicker) return;
  const BYTE* bgr = static_cast<const BYTE*>(data);
  const int R = bgr[2], G = bgr[1], B = bgr[0];
  const std::size_t c = std::size_t(channel);
  switch (activePicker) {
    case kBlackPoint:
      // The order matters: the colour channels are written after the current one, so the luminance
      // value survives only if luminance is the current channel. With red on show, black[kRed]
      // ends up as the picked red.
      black[c] = Luminance(bgr);
      black[kRed] = R, black[kGreen] = G, black[kBlue] = B;
      // A picked black at or above a white point moves that white point up.
      for (std::size_t k = 0; k < 4; ++k) black[k] = std::min(black[k], 253);
      // A black of 200 picked against a white of 150 moves that white to 202.
      for (std::size_t k = 0; k < 4; ++k) white[k] = std::max(white[k], black[k] + 2);
      break;
    case kWhitePoint:
      white[c] = Luminance(bgr);
      white[kRed] = R, white[kGreen] = G, white[kBlue] = B;
      // White is raised to at least 2 first, so that white - 2 below cannot push black under 0. A
      // white of 50 picked against a black of 100 then brings black down to 48.
      for (std::size_t k = 0; k < 4; ++k) white[k] = std::max(white[k], 2);
      for (std::size_t k = 0; k < 4; ++k) black[k] = std::min(black[k], white[k] - 2);
      break;
    case kMidPoint:
      gamma[c] = GammaFromMid(black[c], R, white[c]);
      gamma[kRed] = GammaFromMid(black[kRed], R, white[kRed]);
      gamma[kGreen] = GammaFromMid(black[kGreen], G, white[kGreen]);
      gamma[kBlue] = GammaFromMid(black[kBlue], B, white[kBlue]);
      break;
    default:
      return;
  }
  HoldLevels();
  RefreshOverlay();
  RefreshEdits();
  RefreshMarker();
  SettingsChanged();
}

void CExposureLevelsDlg::Activate() {
  if (!host) return;
  host->SelectTool(kColorSelectToolGuid);
  if (CEditViewTool* tool = host->GetTool()) {
    tool->Attach(static_cast<IObserver*>(this));
    // Selecting the tool does not carry the page's picker state with it, so the mode is set again
    // here. An active picker goes before one that is only armed.
    if (activePicker != kNoPicker || armedPicker != kNoPicker)
      tool->SetPickMode((activePicker ? activePicker : armedPicker) + 1);
  }
}

// ---- automatic levels -------------------------------------------------------------------------

void CExposureLevelsDlg::OnAutoButton() {
  QMenu menu(this);
  const std::pair<UINT, const char*> items[] = {{kAutoContrast, "調整對比"},
                                                {kAutoColourContrast, "調整色彩與對比"},
                                                {kAutoColourBrightness, "調整色彩與亮度"}};
  for (const auto& [id, fallback] : items) {
    std::string text = resources::LoadString(id);
    if (text.empty()) text = fallback;
    // The command id travels with the menu entry, so the choice does not depend on its text or
    // position.
    menu.addAction(QString::fromStdString(text))->setData(int(id));
  }
  menu.addSeparator();
  menu.addAction(QString::fromStdString(resources::LoadString(kAutoTolerance)))
      ->setData(int(kAutoTolerance));
  QWidget* button = GetDlgItem(kAutoButton);
  const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
  // exec waits until the menu closes and gives null when it is dismissed, in which case nothing is
  // run.
  if (QAction* chosen = menu.exec(at)) RunAutoCommand(UINT(chosen->data().toInt()));
}

void CExposureLevelsDlg::RunAutoCommand(UINT id) {
  if (id == kAutoTolerance) {
    CExposureLevelsToleranceDlg dialog(this);
    dialog.SetTolerance(0.5);
    dialog.SetMaximum(10);
    // The new tolerance is taken on OK only, and it then serves the later automatic commands as
    // well.
    if (dialog.DoModal() == ui::IDOK) tolerance = dialog.GetTolerance();
    // Typed into both clip edits: the change handling moves the levels.
    Type(kBlackClipEdit, TwoDecimals(tolerance));
    Type(kWhiteClipEdit, TwoDecimals(tolerance));
    RefreshOverlay();
    RefreshMarker();
    return;
  }
  imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  if (!image || image->IsEmpty()) return;
  // Levels of 16-bit channels come back on 0..65535; the page works on 0..255.
  const bool wide = image->IsHighPrecision();
  // The fraction is cut off: 65535 gives 255, and 32768, which works out at about 127.5, gives
  // 127.
  const auto scaled = [wide](int level) { return wide ? int(level * 255.0 / 65535.0) : level; };
  if (id == kAutoContrast) {
    // Results go into locals first, so a failed search returns with the page's levels unchanged.
    int b = 0, w = 0;
    if (!imaging::FindLevelPoints(image->header, host->GetHistogram(nullptr), tolerance, tolerance,
                                  nullptr, 0, &b, &w))
      return;
    black[kLuminance] = scaled(b);
    white[kLuminance] = scaled(w);
    gamma[kLuminance] = 1.0;
    SelectChannel(kLuminance);
  } else {
    int b[3] = {}, w[3] = {};  // red, green, blue
    if (id == kAutoColourBrightness) {
      if (!imaging::FindChannelLevelPoints(image->header, host->GetHistogram(nullptr), tolerance,
                                           tolerance, nullptr, 0, b, w))
        return;
      // This command also makes the colour gammas neutral. The colour and contrast command below
      // leaves them as they are and searches the pixels instead of the histogram.
      gamma[kRed] = gamma[kGreen] = gamma[kBlue] = 1.0;
    } else if (id == kAutoColourContrast) {
      if (!imaging::FindChannelLevelPointsOf(image->header, image->bits, tolerance, tolerance,
                                             nullptr, 0, b, w))
        return;
    } else {
      return;
    }
    // The search returns red, green, blue in that order; this table puts each result at the page's
    // own index for the channel.
    const int page[3] = {kRed, kGreen, kBlue};
    for (int k = 0; k < 3; ++k) {
      black[std::size_t(page[k])] = scaled(b[k]);
      white[std::size_t(page[k])] = scaled(w[k]);
    }
    // Any colour channel would do to make Render use the levels just found; staying on luminance
    // would leave them without effect.
    SelectChannel(kRed);
  }
  // A flat channel's levels meet: they are held apart as typed ones are.
  HoldLevels();
  RefreshOverlay();
  RefreshEdits();
  RefreshMarker();
  SettingsChanged();
}

// ---- reset, histogram, settings ---------------------------------------------------------------

void CExposureLevelsDlg::ResetToDefaults() {
  // All four channels are reset, not only the one on show. The current channel and the warning box
  // are left alone.
  black.fill(0);
  white.fill(255);
  gamma.fill(1.0);
  if (IsCreated()) {
    Write(kBlackEdit, "0");
    Write(kWhiteEdit, "255");
    Write(kGammaEdit, "1.00");
  }
  SettingsChanged();
}

void CExposureLevelsDlg::OnReset() {
  // Luminance is selected before the reset because ResetToDefaults tells the editor, which should
  // then find the final channel. The refreshes afterwards bring the clip percentages, graph and
  // marker into line.
  SelectChannel(kLuminance);
  ResetToDefaults();
  RefreshEdits();
  RefreshOverlay();
  RefreshMarker();
}

int CExposureLevelsDlg::IsModified() {
  // The combo decides what Process runs: the luminance levels, or all three colour
  // channels' levels (not only the one on show).
  const auto plain = [this](int c) {
    const std::size_t k = std::size_t(c);
    // Gamma is compared within half of the last decimal on show, so 1.004, displayed as 1.00,
    // counts as unchanged.
    return black[k] == 0 && white[k] == 255 && std::fabs(gamma[k] - 1.0) < 0.005;
  };
  if (channel == kLuminance) return plain(kLuminance) ? 0 : 1;
  return plain(kRed) && plain(kGreen) && plain(kBlue) ? 0 : 1;
}

void CExposureLevelsDlg::UpdateHistogram(const imaging::Dib* image) {
  if (CHistogramGraph* graph = Graph()) graph->SetImage(image);
}

void CExposureLevelsDlg::OnImageChanged() {
  // With no image to read, the previous histogram stays in place. The chosen levels are not
  // touched by a new image.
  if (host)
    if (const imaging::Dib* image = host->GetImage(0)) UpdateHistogram(image);
}

imaging::Dib* CExposureLevelsDlg::Render(const PageRender& run) {
  // Clipping marks belong to the preview alone; a final render must not have them in its pixels.
  const bool showClipping = run.preview && IsDlgButtonChecked(kWarning);
  const bool wide = run.source->GetPixelFormat() == 48;
  // Levels are stored on 0 to 255 and stretched for 16-bit channels: 255 * 257 is 65535 and 128
  // becomes 32896. RunAutoCommand does the reverse, and 32896 comes back as 128. Gamma has no such
  // scale and is passed on unchanged.
  const auto level = [wide](int v) { return wide ? int(v * 257.0 + 0.5) : v; };
  const auto params = [&](int c) {
    const std::size_t k = std::size_t(c);
    imaging::LevelsParams p;
    p.blackPoint = level(black[k]);
    p.whitePoint = level(white[k]);
    p.gamma = gamma[k];
    return p;
  };
  if (channel == kLuminance)
    return imaging::LevelsDib(run.source, params(kLuminance), run.progress, run.context,
                              showClipping);
  return imaging::ChannelLevelsDib(run.source, params(kRed), params(kGreen), params(kBlue),
                                   run.progress, run.context, showClipping);
}

void CExposureLevelsDlg::Serialize(std::string* text) {
  if (!text) return;
  // Once the dialog exists the check box holds the current state; before that, the member does.
  const int w = IsCreated() ? IsDlgButtonChecked(kWarning) : warning;
  *text = PresetText(channel == kLuminance ? 1 : 0, black.data(), gamma.data(), white.data(), w);
}

int CExposureLevelsDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  // Settings that cannot be parsed are refused before any member changes.
  if (!ParseSettings(blob, &document)) return 0;
  // Starts from the present mode, which stands unless the read below replaces it.
  int luminance = channel == kLuminance ? 1 : 0;
  ReadIntSetting(document, "Luminance", &luminance);
  const std::pair<const char*, int> channels[] = {
      {"Luminance", kLuminance}, {"Red", kRed}, {"Green", kGreen}, {"Blue", kBlue}};
  for (const auto& [name, c] : channels) {
    const std::string n(name);
    const std::size_t k = std::size_t(c);
    ReadIntSetting(document, n + "Black", &black[k]);
    ReadIntSetting(document, n + "White", &white[k]);
    document.GetFloatParameter(n + "Gamma", &gamma[k]);
  }
  // A stored preset is outside input: its levels are held apart and in range.
  HoldLevels();
  int w = 0;
  ReadIntSetting(document, "Warning", &w);
  warning = w != 0 ? 1 : 0;
  const bool was = ready;
  // Filling the controls must not look like user input. The earlier state is put back afterwards,
  // not simply switched on, because the dialog may not have been created yet.
  ready = false;
  // The text records only whether luminance was in use, not which colour channel was on show, so a
  // colour preset opens on red.
  SelectChannel(luminance ? kLuminance : kRed);
  if (IsCreated()) {
    CheckDlgButton(kWarning, warning);
    RefreshEdits();
    RefreshOverlay();
    RefreshMarker();
  }
  ready = was;
  // One notice after everything is in place, so the editor does not render from a mixture of old
  // and new settings.
  SettingsChanged();
  return 1;
}

void CExposureLevelsDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  if (!set) return;
  struct Preset {
    UINT name;
    int black;
    double gamma;
    int white;
  };
  // The first two presets only bend the mid-tones, with a gamma above or below 1. The third keeps
  // gamma neutral and narrows the input range to 94 to 156, which raises contrast.
  const Preset presets[] = {{kIdsBrightenShadows, 0, 2.7, 255},
                            {kIdsDarken, 0, 0.44, 255},
                            {kIdsHarmonise, 94, 1.0, 156}};
  for (const Preset& p : presets) {
    // Only the last entry carries the preset's value. The colour channels stay neutral, and the
    // text is written in luminance mode with the warning off.
    int b[4] = {0, 0, 0, p.black};
    int w[4] = {255, 255, 255, p.white};
    double g[4] = {1.0, 1.0, 1.0, p.gamma};
    AddDefaultPreset(set, p.name, PresetText(1, b, g, w, 0));
  }
}

}  // namespace editor
