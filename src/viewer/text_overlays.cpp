/*
 * Loads, saves, expands and paints the header and footer captions laid over an image. For display,
 * one set is loaded from the registry, expanded for the item on show and then drawn, in that
 * order. Expansion overwrites the template with its result, so another item needs a freshly loaded
 * copy, and an expanded copy must not be saved. Loading and saving take their value names from the
 * same helper, which keeps the two in step.
 */
#include "viewer/text_overlays.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/registry/reg_key.h"
#include "model/data_manager.h"
#include "platform/utf8.h"
#include "ui/draw.h"

namespace viewer {
namespace {

// The items of one overlay's values, after the set's prefix and "Header" or "Footer".
struct OverlayValues {
  std::string text, font, color, showBackground, backColor, horzPos, enabled;
};

// The initializers follow the field order of OverlayValues. All are strings, so a swapped pair
// would still compile but address the wrong value. Prefix "ViewerCaption" with part "Header" gives
// "ViewerCaptionHeaderText" as the first name.
OverlayValues NamesOf(const std::string& prefix, const char* part) {
  const std::string p = prefix + part;
  return {p + "Text",      p + "Font",    p + "Color",  p + "ShowBackground",
          p + "BackColor", p + "HorzPos", p + "Enabled"};
}

std::string ReadText(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetString(name.c_str(), &size);
  if (!data) return {};
  const auto* chars = reinterpret_cast<const char*>(data.get());
  // The text ends at the first NUL or after size bytes, so a stored value without a terminator is
  // not read past its end.
  return std::string(chars, strnlen(chars, size));
}

ui::LOGFONT ReadFont(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetData(name.c_str(), &size);
  ui::LOGFONT font;
  if (!data || !ui::LogFontFromBytes(data.get(), size, font)) font = CTextOverlay::DefaultFont();
  return font;
}

void LoadOverlay(const foundation::RegKey& key, const OverlayValues& n, CTextOverlay& o) {
  // A newly built overlay supplies the fallbacks for the colours and switches, so a default is
  // changed in the class, not here.
  const CTextOverlay defaults;
  o.text = ReadText(key, n.text);
  o.font = ReadFont(key, n.font);
  o.color = key.GetDWORD(n.color.c_str(), defaults.color);
  o.showBackground = int(key.GetDWORD(n.showBackground.c_str(), DWORD(defaults.showBackground)));
  o.backColor = key.GetDWORD(n.backColor.c_str(), defaults.backColor);
  o.horzPos = int(key.GetDWORD(n.horzPos.c_str(), DWORD(defaults.horzPos)));
  o.enabled = int(key.GetDWORD(n.enabled.c_str(), DWORD(defaults.enabled)));
}

void SaveOverlay(foundation::RegKey& key, const OverlayValues& n, const CTextOverlay& o) {
  key.SetString(n.text.c_str(), o.text);
  const auto bytes = ui::LogFontToBytes(o.font);
  key.SetBinary(n.font.c_str(), bytes.data(), DWORD(bytes.size()));
  key.SetDWORD(n.color.c_str(), o.color);
  key.SetDWORD(n.showBackground.c_str(), DWORD(o.showBackground));
  key.SetDWORD(n.backColor.c_str(), o.backColor);
  key.SetDWORD(n.horzPos.c_str(), DWORD(o.horzPos));
  key.SetDWORD(n.enabled.c_str(), DWORD(o.enabled));
}

// The inset of the text inside its box.
constexpr int kInset = 4;

}  // namespace

// Load and Save test this result for null before they open the key, so an unknown set touches
// neither the overlays nor the registry.
const char* OverlaySetPrefix(int set) {
  switch (set) {
    case kViewerCaptionSet:
      return "ViewerCaption";
    case kSlideShowCaptionSet:
      return "SlideShowCaption";
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------- one overlay

CTextOverlay::CTextOverlay()
    : font(DefaultFont()),
      color(ui::GetSysColor(ui::COLOR_INFOTEXT)),
      backColor(ui::GetSysColor(ui::COLOR_INFOBK)) {}

ui::LOGFONT CTextOverlay::DefaultFont() {
  return ui::LogFontFromFont(QApplication::font("QMenu"));
}

int CTextOverlay::Expand(const DirEntryRefCountPtr& item) {
  // A disabled overlay keeps its raw template. Set the switches before expanding, or an overlay
  // enabled afterwards is drawn with its tokens unexpanded.
  if (!enabled || text.empty()) return 1;
  if (!item) {
    text.clear();
    return 1;
  }
  auto* hub = dynamic_cast<DataManager*>(item->GetHub());
  const CMetadataManager* manager = MetadataManagerOf(hub);
  if (!manager) {
    // Without the window's field model no token can be named: only the literal text stays.
    text.clear();
    return 1;
  }
  std::string date, time;
  hub->GetCustomDateFormat(date);
  hub->GetCustomTimeFormat(time);
  const auto read = [&item](int group, int code, MetadataValue& value) {
    return item->GetFieldValue(group, code, value, 1);
  };
  std::string out;
  CMetadataUtility::ExpandMetadataTemplate(*manager, text, out, read, nullptr, false,
                                           hub->IsCustomDateFormatSelected(), date, time);
  text = std::string(platform::utf8::Left(out, kMaxOverlayChars));
  return 1;
}

void CTextOverlay::Draw(QPainter& dc, const QRect& area, bool footer, QRect* out) const {
  if (!enabled || text.empty()) return;
  dc.setFont(ui::FontFromLogFont(font));
  dc.setPen(ui::ToQColor(color));
  // The cut is repeated here because text is a public member and may be drawn without having gone
  // through Expand.
  const std::string shown(platform::utf8::Left(text, kMaxOverlayChars));

  // The text's extent, measured inside the area less the inset (no wider than that: a longer
  // line is shortened with an ellipsis), then the inset around it.
  const RECT whole = ui::ToRect(area);
  const RECT inner = ui::InflatedRect(whole, -kInset, -kInset);
  RECT box = inner;
  ui::DrawText(dc, shown, box, ui::DT_CALCRECT | ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS);
  // In an area narrower than two insets, inner.right lies left of inner.left; the max keeps the
  // limit from falling below the left edge.
  box.right = std::min(box.right, std::max(inner.left, inner.right));
  box = ui::InflatedRect(box, kInset, kInset);

  // The box starts in the top left corner and is shifted from there. In an 800 by 600 area, a text
  // measuring 200 by 16 gives a box of 208 by 24: a footer moves down by 576, a centred box right
  // by 296, a right-aligned one by 592. Other positions stay at the left.
  if (footer) box = ui::ShiftedRect(box, 0, whole.bottom - box.bottom);
  UINT align = ui::DT_LEFT;
  if (horzPos == kCentre) {
    box = ui::ShiftedRect(box, (whole.right - box.right) / 2, 0);
    align = ui::DT_CENTER;
  } else if (horzPos == kRight) {
    box = ui::ShiftedRect(box, whole.right - box.right, 0);
    align = ui::DT_RIGHT;
  }

  // The products are formed as doubles so that large sides cannot overflow an int. In the example
  // above, 4992 is below a tenth of 480000, so the box is drawn; a box of exactly a tenth is drawn
  // too.
  const double boxArea = double(box.right - box.left) * double(box.bottom - box.top);
  const double areaArea = double(whole.right - whole.left) * double(whole.bottom - whole.top);
  if (boxArea > 0.1 * areaArea) {
    if (out) *out = QRect();
    return;
  }
  const QRect drawn = ui::ToQRect(box);
  if (showBackground) {
    dc.fillRect(drawn, ui::ToQColor(backColor));
    dc.setPen(QPen(ui::ToQColor(color), 1));
    dc.setBrush(Qt::NoBrush);
    // A one-pixel pen paints an outline one pixel wider and taller than its rectangle, so the
    // rectangle is reduced by one to keep the frame inside the filled box.
    dc.drawRect(drawn.adjusted(0, 0, -1, -1));
    dc.setPen(ui::ToQColor(color));
  }
  RECT textBox = ui::InflatedRect(box, -kInset, -kInset);
  ui::DrawText(dc, shown, textBox, ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS | align);
  if (out) *out = drawn;
}

// ---------------------------------------------------------------- the set

int CTextOverlaySettings::Load(const std::string& keyPath, int set) {
  const char* prefix = OverlaySetPrefix(set);
  if (!prefix) return 0;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  LoadOverlay(key, NamesOf(prefix, "Header"), header);
  LoadOverlay(key, NamesOf(prefix, "Footer"), footer);
  return 1;
}

int CTextOverlaySettings::Save(const std::string& keyPath, int set) const {
  const char* prefix = OverlaySetPrefix(set);
  if (!prefix) return 0;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  SaveOverlay(key, NamesOf(prefix, "Header"), header);
  SaveOverlay(key, NamesOf(prefix, "Footer"), footer);
  return 1;
}

int CTextOverlaySettings::Expand(const DirEntryRefCountPtr& item) {
  header.Expand(item);
  return footer.Expand(item);
}

int CTextOverlaySettings::Draw(QPainter& dc, const QRect& area, QRect* headerOut,
                               QRect* footerOut) const {
  // Each overlay sets its own font and pen and may clear the brush; saving and restoring keeps
  // these changes from the caller's later painting.
  dc.save();
  header.Draw(dc, area, false, headerOut);
  footer.Draw(dc, area, true, footerOut);
  dc.restore();
  return 1;
}

bool CTextOverlaySettings::IsAnyShown() const {
  return (header.enabled || footer.enabled) && (!header.text.empty() || !footer.text.empty());
}

}  // namespace viewer
