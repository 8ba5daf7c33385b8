/*
 * Lets the user compose plain text or a bubble, previews it through the canvas tool and renders it
 * into the image. Border width, stem, angle, font size and colours live in fields that the
 * handlers refresh, while style, opacity, face, text and the B/I/U checks are read from the
 * controls when needed. MakeBubble joins both halves into one TextBubble for preview, rendering
 * and saving. Changes restart a short timer instead of previewing at once, and OnNotify takes in
 * the bubble's rectangle. ReadSettings runs the other way, filling fields and controls from a
 * saved command.
 */
#include "editor/filters/pages/bubble_text_dlg.h"

#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "editor/controls/font_combo_box.h"
#include "editor/document/command_document.h"
#include "editor/manager/filter_cb.h"
#include "editor/tools/bubble_text_tool.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "imaging/effects/effect.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/icons.h"

namespace editor {

namespace {

constexpr UINT kIdsTitle = 26651;
constexpr UINT kBoldIcon = 26114, kItalicIcon = 26115, kUnderlineIcon = 26116;
constexpr int kMaxSpeechStem = 8, kMaxThoughtTrail = 5;
// Character sets of the font record.
constexpr BYTE kDefaultCharset = 1, kShiftJisCharset = 128, kGbCharset = 134, kBig5Charset = 136;

ui::DialogTemplate BubbleTemplate() {
  foundation::RegisterAngleControlClass();
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  return Template(CBubbleTextDlg::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Label("樣式:"), DropList(CBubbleTextDlg::kStyle).Stretch())
      .Row(Edit(CBubbleTextDlg::kText, ui::ES_MULTILINE).Lines(4).Stretch())
      .Row(Label("不透明度:"), Slider(CBubbleTextDlg::kOpacity).Range(0, 100).Stretch())
      .Row(DropList(CBubbleTextDlg::kFont).Stretch(),
           Custom(CBubbleTextDlg::kTextColour, foundation::kColorPickerClassName))
      .Row(DropList(CBubbleTextDlg::kFontSize).Chars(5), Check(CBubbleTextDlg::kBold, "B"),
           Check(CBubbleTextDlg::kItalic, "I"), Check(CBubbleTextDlg::kUnderline, "U"), Stretch())
      .Row(Label("填滿:"), Custom(CBubbleTextDlg::kFillColour, foundation::kColorPickerClassName),
           Label("外框:"), Custom(CBubbleTextDlg::kBorderColour, foundation::kColorPickerClassName),
           Stretch())
      .Row(Custom(CBubbleTextDlg::kStemAngle, foundation::kAngleControlClassName), Stretch())
      .Row(Label("外框寬度:"), Slider(CBubbleTextDlg::kBorderWidth).Range(0, 15).Stretch())
      .Row(Label("尾巴長度:"),
           Slider(CBubbleTextDlg::kStemLength).Range(0, kMaxSpeechStem).Stretch())
      .Row(Stretch());
}

// Written for the "Rect" setting and read back by the sscanf in ReadSettings, so the two formats
// must agree: {10, 20, 110, 70} becomes "10,20,110,70". Four ints of up to 11 characters, three
// commas and the terminator need 48 bytes.
std::string RectText(const RECT& r) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", int(r.left), int(r.top), int(r.right),
                int(r.bottom));
  return buffer;
}

}  // namespace

CBubbleTextDlg::CBubbleTextDlg()
    : CBuiltPage({kIdsTitle, 2900, {40}, kIdsPresetKey}, BubbleTemplate()) {
  infoFlags = 196;
  infoOptions = 21;
  // The template declares a plain drop list; this swaps in the font combo, which the
  // GetDlgItem<CFontComboBox> calls rely on.
  SetControlClass(kFont,
                  [](QWidget* p, const ui::ControlTemplate&) { return new CFontComboBox(p); });
  previewTimer.setSingleShot(true);
  previewTimer.setInterval(kPreviewDelayMs);
  QObject::connect(&previewTimer, &QTimer::timeout, [this] { RunPreview(); });
}

CBubbleTextDlg::~CBubbleTextDlg() {
  previewTimer.stop();
}

const ui::MessageMap& CBubbleTextDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<CBubbleTextDlg>(ui::Dialog::BaseMap())
          .Notify(kStyle, ui::CBN_SELCHANGE, &CBubbleTextDlg::OnStyle)
          .Notify(kText, ui::EN_CHANGE, &CBubbleTextDlg::OnChanged)
          .Command(kBold, &CBubbleTextDlg::OnChanged)
          .Command(kItalic, &CBubbleTextDlg::OnChanged)
          .Command(kUnderline, &CBubbleTextDlg::OnChanged)
          .Notify(kFont, ui::CBN_SELCHANGE, &CBubbleTextDlg::OnFace)
          .Notify(kFontSize, ui::CBN_SELCHANGE, &CBubbleTextDlg::OnSize)
          .Message(ui::WM_HSCROLL, &CBubbleTextDlg::OnScroll)
          .Message(foundation::WM_ANGLE_CHANGED, &CBubbleTextDlg::OnAngle)
          .Message(foundation::WM_COLORPICKER_CHANGED, &CBubbleTextDlg::OnColour);
  return map;
}

// Null without a host or while another kind of tool is active. Callers test for that: previews are
// skipped, and Render and Serialize fall back on the stored rect.
CBubbleTextTool* CBubbleTextDlg::Tool() const {
  return host ? dynamic_cast<CBubbleTextTool*>(host->GetTool()) : nullptr;
}

std::pair<BYTE, std::string> CBubbleTextDlg::DefaultFontFor(const QLocale& locale) {
  if (locale.language() == QLocale::Chinese) {
    // Traditional script (Taiwan, Hong Kong, Macau, and the traditional-script tag) or
    // simplified (mainland, Singapore).
    const bool traditional =
        locale.script() == QLocale::TraditionalHanScript || locale.territory() == QLocale::Taiwan ||
        locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao ||
        locale.territory() == QLocale::Singapore;
    return {traditional ? kBig5Charset : kGbCharset, std::string()};
  }
  if (locale.language() == QLocale::Japanese) return {kShiftJisCharset, kEastAsianFace};
  return {kDefaultCharset, kLatinFace};
}

void CBubbleTextDlg::SelectDefaultFont() {
  const auto [set, face] = DefaultFontFor(QLocale::system());
  charset = set;
  // A Chinese locale gives a charset but no face, so the list's own selection stands.
  if (auto* list = GetDlgItem<CFontComboBox>(kFont); list && !face.empty()) list->SelectFont(face);
}

// Lists the sizes of the selected face and picks the largest one not above fontSize, or the
// smallest if all are larger. With sizes 8, 10 and 12 and a fontSize of 11 the choice is 10. The
// closing OnSize call writes the choice back to fontSize and schedules a preview, so filling the
// list can change the size.
void CBubbleTextDlg::FillFontSizes() {
  auto* list = GetDlgItem<ui::ComboBox>(kFontSize);
  if (!list) return;
  list->ResetContent();
  const auto* fonts = GetDlgItem<CFontComboBox>(kFont);
  const QString family = QString::fromStdString(fonts ? fonts->GetSelectedFont() : std::string());
  std::set<int> sizes;
  if (family.isEmpty() || QFontDatabase::isSmoothlyScalable(family)) {
    for (int size = 4; size <= 127; ++size) sizes.insert(size);
  } else {
    for (int size : QFontDatabase::pointSizes(family)) sizes.insert(size);
    if (sizes.empty())
      for (int size : QFontDatabase::standardSizes()) sizes.insert(size);
  }
  int chosen = -1, index = 0;
  for (int size : sizes) {
    list->AddString(std::to_string(size));
    if (size <= fontSize) chosen = index;
    ++index;
  }
  list->SetCurSel(chosen >= 0 ? chosen : 0);
  OnSize();
}

// The order matters: the tool is selected before it is observed, the fonts are listed before one
// is chosen, and the face and fontSize are set before the sizes are filled. The style list must
// have its entries before ApplyStyle asks for the style.
bool CBubbleTextDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  if (host) {
    host->SelectTool(kBubbleTextToolGuid);
    if (CEditViewTool* t = host->GetTool()) t->Attach(static_cast<IObserver*>(this));
  }
  const std::pair<UINT, UINT> icons[] = {
      {kBold, kBoldIcon}, {kItalic, kItalicIcon}, {kUnderline, kUnderlineIcon}};
  for (const auto& [id, icon] : icons) {
    auto* button = GetDlgItem<ui::Button>(id);
    if (!button) continue;
    if (const QPixmap picture = ui::LoadAlphaIconPixmap(icon); !picture.isNull())
      button->SetIcon(QIcon(picture));
  }
  if (auto* fonts = GetDlgItem<CFontComboBox>(kFont)) fonts->FillFonts();
  SelectDefaultFont();
  fontSize = 20;
  FillFontSizes();
  // Makes the control report its angle as a pointer to a double, the form OnAngle reads.
  SendDlgItemMessage(kStemAngle, foundation::WM_ANGLE_REPORTDOUBLE, 0, 1);
  if (auto* style = GetDlgItem<ui::ComboBox>(kStyle)) {
    // The position in this list is the style number that Style() returns, so the entries must stay
    // in this order.
    for (const char* text : {"僅文字", "對話泡泡", "思考泡泡"}) style->AddString(text);
    style->SetCurSel(0);
  }
  if (auto* opacity = GetDlgItem<ui::SliderCtrl>(kOpacity)) {
    opacity->SetRange(0, 100);
    opacity->SetTicFreq(5);
    opacity->SetPos(100);
  }
  if (auto* width = GetDlgItem<ui::SliderCtrl>(kBorderWidth)) width->SetPos(borderWidth);
  if (auto* stem = GetDlgItem<ui::SliderCtrl>(kStemLength)) stem->SetPos(stemLength);
  SendDlgItemMessage(kTextColour, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(textColor));
  SendDlgItemMessage(kFillColour, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(fillColor));
  SendDlgItemMessage(kBorderColour, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(borderColor));
  ApplyStyle();
  // FillFontSizes may already have started the timer; the flush cancels it and sends the first
  // bubble at once.
  FlushPreview();
  return true;
}

int CBubbleTextDlg::Style() const {
  const auto* style = GetDlgItem<ui::ComboBox>(kStyle);
  return style ? std::clamp(style->GetCurSel(), 0, 2) : 0;
}

int CBubbleTextDlg::Opacity() const {
  const auto* opacity = GetDlgItem<ui::SliderCtrl>(kOpacity);
  return opacity ? opacity->GetPos() : 100;
}

// Fits the controls to the style. Text alone has no border, fill or stem, so those controls are
// disabled, but their values stay in the fields. A stem of 8 is cut to 5 on changing to a thought
// bubble and stays 5 on changing back.
void CBubbleTextDlg::ApplyStyle() {
  const int style = Style();
  const bool bubble = style != TextBubble::kTextOnly;
  for (UINT id : {kBorderColour, kFillColour})
    SendDlgItemMessage(id, foundation::WM_COLORPICKER_ENABLE, 0, bubble ? 1 : 0);
  for (UINT id : {kStemAngle, kBorderWidth, kStemLength}) EnableDlgItem(id, bubble);
  auto* stem = GetDlgItem<ui::SliderCtrl>(kStemLength);
  if (style == TextBubble::kThought) stemLength = std::min(stemLength, kMaxThoughtTrail);
  if (stem) {
    stem->SetRange(0, style == TextBubble::kThought ? kMaxThoughtTrail : kMaxSpeechStem);
    stem->SetPos(stemLength);
  }
}

void CBubbleTextDlg::OnStyle() {
  ApplyStyle();
  SchedulePreview();
}

void CBubbleTextDlg::OnFace() {
  FillFontSizes();
}

void CBubbleTextDlg::OnSize() {
  const auto* list = GetDlgItem<ui::ComboBox>(kFontSize);
  if (list && list->GetCurSel() >= 0) {
    const int size = std::atoi(list->GetLBText(list->GetCurSel()).c_str());
    if (size >= 1 && size <= 256) fontSize = size;
  }
  SchedulePreview();
}

// The message is not examined to see which slider moved; both fields are simply read again.
// Opacity has no field and is read when a bubble is made, so here it only needs the new preview.
LRESULT CBubbleTextDlg::OnScroll(WPARAM, LPARAM) {
  if (const auto* width = GetDlgItem<ui::SliderCtrl>(kBorderWidth)) borderWidth = width->GetPos();
  if (const auto* stem = GetDlgItem<ui::SliderCtrl>(kStemLength)) stemLength = stem->GetPos();
  SchedulePreview();
  return 0;
}

// A null pointer, NaN or infinity leaves the angle as it was. The clamp comes before the cast
// because converting a double beyond the range of int is undefined; the cast drops the fraction,
// so -12.7 becomes -12.
LRESULT CBubbleTextDlg::OnAngle(WPARAM, LPARAM lParam) {
  if (const auto* reported = reinterpret_cast<const double*>(lParam);
      reported && std::isfinite(*reported))
    stemAngle = int(std::clamp(*reported, -1e6, 1e6));
  SchedulePreview();
  return 0;
}

// All three pickers are read, whichever one changed. The mask keeps the 24 colour bits, so the
// values stay non-negative when Serialize turns them into ints.
void CBubbleTextDlg::ReadColours() {
  const auto read = [this](UINT id) {
    return COLORREF(SendDlgItemMessage(id, foundation::WM_COLORPICKER_GETCOLOR)) & 0xFFFFFF;
  };
  textColor = read(kTextColour);
  fillColor = read(kFillColour);
  borderColor = read(kBorderColour);
}

LRESULT CBubbleTextDlg::OnColour(WPARAM, LPARAM) {
  ReadColours();
  SchedulePreview();
  return 0;
}

// Calling start() on a running timer begins the delay again, so a burst of changes, such as
// dragging a slider, ends in one preview after the last.
void CBubbleTextDlg::SchedulePreview() {
  if (Tool()) previewTimer.start();
}

void CBubbleTextDlg::FlushPreview() {
  previewTimer.stop();
  RunPreview();
}

TextBubble CBubbleTextDlg::MakeBubble(const RECT& r) const {
  TextBubble b;
  b.stemAngle = stemAngle;
  b.borderWidth = borderWidth;
  b.fontSize = fontSize;
  b.opacity = Opacity();
  b.style = Style();
  b.stemLength = stemLength;
  // Before the window exists there are no controls to ask, and these members keep TextBubble's
  // initial values.
  if (IsCreated()) {
    b.bold = IsDlgButtonChecked(kBold);
    b.italic = IsDlgButtonChecked(kItalic);
    b.underline = IsDlgButtonChecked(kUnderline);
    b.text = GetDlgItemText(kText);
  }
  b.charset = charset;
  b.borderColor = borderColor;
  b.textColor = textColor;
  b.fillColor = fillColor;
  if (const auto* fonts = GetDlgItem<CFontComboBox>(kFont)) b.fontName = fonts->GetSelectedFont();
  b.rect = r;
  return b;
}

void CBubbleTextDlg::RunPreview() {
  if (CBubbleTextTool* t = Tool()) t->SetBubble(new TextBubble(MakeBubble(rect)));
}

// Code 0 carries a RECT, which is copied for the next preview; other codes are ignored.
void CBubbleTextDlg::OnNotify(int code, void* data) {
  if (code == 0 && data) rect = *static_cast<const RECT*>(data);
}

// Returns null for an empty source or when the bubble cannot be rendered. The unique_ptrs free the
// colour and mask pictures on each path; the blended Dib goes to the caller as a plain pointer.
imaging::Dib* CBubbleTextDlg::Render(const PageRender& run) {
  if (run.source->IsEmpty()) return nullptr;
  const CBubbleTextTool* t = Tool();
  const TextBubble bubble = MakeBubble(t ? t->GetBubbleRect() : rect);
  std::unique_ptr<imaging::Dib> colour, mask;
  if (!RenderTextBubbleAndMask(bubble, &colour, &mask)) return nullptr;
  imaging::BlendSettings settings;
  settings.x = bubble.rect.left;
  settings.y = bubble.rect.top;
  settings.mode = imaging::kBlendNormal;
  settings.opacity = Opacity();
  return imaging::BlendOverDib(run.source, nullptr, colour.get(), mask.get(), settings);
}

// The parameter names must match those in ReadSettings, which rebuilds the page from this text.
void CBubbleTextDlg::Serialize(std::string* text) {
  if (!text) return;
  const CBubbleTextTool* t = Tool();
  const TextBubble b = MakeBubble(t ? t->GetBubbleRect() : rect);
  CommandDocument document;
  document.Create(kCommand);
  document.SetIntParameter("Border", b.borderWidth);
  document.SetIntParameter("FontSize", b.fontSize);
  document.SetIntParameter("Angle", b.stemAngle);
  document.SetIntParameter("Bold", b.bold);
  document.SetIntParameter("Italics", b.italic);
  document.SetIntParameter("Underline", b.underline);
  document.SetIntParameter("TextStyle", b.style);
  document.SetIntParameter("BorderColor", int(b.borderColor));
  document.SetIntParameter("BubbleColor", int(b.fillColor));
  document.SetIntParameter("TextColor", int(b.textColor));
  document.SetIntParameter("Opacity", b.opacity);
  document.SetIntParameter("StemLength", b.stemLength);
  document.SetStringParameter("FontName", b.fontName.c_str());
  document.SetStringParameter("Text", b.text.c_str());
  document.SetStringParameter("Rect", RectText(b.rect).c_str());
  document.Write(text);
}

// Returns 0 and leaves the page as it is when the blob does not parse or the window does not
// exist. A missing border, size, angle or stem keeps its current value; style, opacity and the
// B/I/U checks start from fixed defaults instead.
int CBubbleTextDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document) || !IsCreated()) return 0;
  int value = 0;
  if (ReadIntSetting(document, "Border", &value)) borderWidth = std::clamp(value, 0, 15);
  if (ReadIntSetting(document, "FontSize", &value) && value >= 1 && value <= 256) fontSize = value;
  if (ReadIntSetting(document, "Angle", &value)) stemAngle = value;
  int style = 0, opacity = 100, bold = 0, italic = 0, underline = 0;
  int border = int(borderColor), fill = int(fillColor), colour = int(textColor);
  ReadIntSetting(document, "TextStyle", &style);
  ReadIntSetting(document, "Opacity", &opacity);
  ReadIntSetting(document, "Bold", &bold);
  ReadIntSetting(document, "Italics", &italic);
  ReadIntSetting(document, "Underline", &underline);
  ReadIntSetting(document, "BorderColor", &border);
  ReadIntSetting(document, "BubbleColor", &fill);
  ReadIntSetting(document, "TextColor", &colour);
  if (ReadIntSetting(document, "StemLength", &value)) stemLength = std::clamp(value, 0, 8);
  // Zero-filled, so a missing parameter reads as an empty string: an empty face leaves the font
  // alone, and a Rect without four numbers gives 0,0,100,100.
  std::vector<char> face(kMaxRectText + 1, '\0'), place(kMaxRectText + 1, '\0');
  std::vector<char> words(kMaxText + 1, '\0');
  document.GetStringParameter("FontName", face.data(), int(face.size()));
  const bool hasText = document.GetStringParameter("Text", words.data(), int(words.size()));
  document.GetStringParameter("Rect", place.data(), int(place.size()));
  int l = 0, t = 0, r = 0, b = 0;
  rect = std::sscanf(place.data(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4 ? RECT{l, t, r, b}
                                                                       : RECT{0, 0, 100, 100};
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(kBorderWidth)) slider->SetPos(borderWidth);
  double angle = stemAngle;
  SendDlgItemMessage(kStemAngle, foundation::WM_ANGLE_SETANGLEDOUBLE, 0, LPARAM(&angle));
  CheckDlgButton(kBold, bold ? 1 : 0);
  CheckDlgButton(kItalic, italic ? 1 : 0);
  CheckDlgButton(kUnderline, underline ? 1 : 0);
  if (auto* list = GetDlgItem<ui::ComboBox>(kStyle)) list->SetCurSel(std::clamp(style, 0, 2));
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(kOpacity))
    slider->SetPos(std::clamp(opacity, 0, 100));
  SendDlgItemMessage(kBorderColour, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(COLORREF(border) & 0xFFFFFF));
  SendDlgItemMessage(kFillColour, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(COLORREF(fill) & 0xFFFFFF));
  SendDlgItemMessage(kTextColour, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(COLORREF(colour) & 0xFFFFFF));
  if (auto* fonts = GetDlgItem<CFontComboBox>(kFont); fonts && face[0])
    fonts->SelectFont(face.data());
  // Must follow SelectFont, as the sizes depend on the face. It may move fontSize to a listed
  // size, and the exact search below then looks for that value.
  FillFontSizes();
  if (auto* sizes = GetDlgItem<ui::ComboBox>(kFontSize)) {
    const int index = sizes->FindStringExact(-1, std::to_string(fontSize));
    if (index >= 0) sizes->SetCurSel(index);
  }
  if (hasText) SetDlgItemText(kText, words.data());
  // The loaded colours reach the fields by way of the pickers, so this has to come after the
  // SETCOLOR messages.
  ReadColours();
  // Also puts the loaded stem on its slider and caps it, so 8 with a thought bubble becomes 5; the
  // style must be selected first.
  ApplyStyle();
  SchedulePreview();
  SettingsChanged();
  return 1;
}

void CBubbleTextDlg::ResetToDefaults() {
  // A bare nullptr would fit both pointer overloads of Attach; the cast picks the one for a view.
  if (CBubbleTextTool* t = Tool()) t->Attach(static_cast<CEditDIBView*>(nullptr));
}

}  // namespace editor
