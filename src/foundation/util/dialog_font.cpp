/*
 * Chooses an interface font that can draw the dialog texts and writes its face and size into a
 * copy of a dialog template before the dialog is built. DialogBoxWithFont loads the copy, has its
 * font substituted and moves the result into the dialog, so the registered template keeps its
 * stored font. One shared double-byte flag decides both whether a font is tested for the probe
 * character and whether a template's own face may be replaced.
 */
#include "foundation/util/dialog_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "platform/utf8.h"
#include "ui/dialog.h"

namespace foundation {
namespace {

bool& DoubleByte() {
  static bool enabled = true;  // the interface texts are Traditional Chinese
  return enabled;
}

// A character every Traditional Chinese dialog shows ("確定" is the OK button).
constexpr char16_t kProbe = u'確';

std::string CutToCodePoints(const std::string& text, std::size_t count) {
  return std::string(platform::utf8::Left(text, count));
}

int PointsOf(const QFont& font) {
  if (font.pointSize() > 0) return font.pointSize();
  // A font sized in pixels: its height in points on the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  // A point is 1/72 inch, so 16 pixels at 96 dpi give 12 points; adding 0.5 rounds to the nearest,
  // and the result is at least 1.
  return std::max(1, int(std::abs(font.pixelSize()) * 72.0 / dpi + 0.5));
}

}  // namespace

bool IsDoubleByteEnabled() {
  return DoubleByte();
}
void SetDoubleByteEnabled(bool enabled) {
  DoubleByte() = enabled;
}

QFont DefaultGuiFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // With double-byte text off, the desktop's font is taken without looking for the character.
  if (!IsDoubleByteEnabled() || QFontMetrics(font).inFontUcs4(kProbe)) return font;
  QStringList faces = QFontDatabase::families(QFontDatabase::TraditionalChinese);
  // A sans-serif face of the interface kind reads best in dialogs.
  std::stable_partition(faces.begin(), faces.end(), [](const QString& f) {
    return f.contains(QLatin1String("Sans")) && f.contains(QLatin1String("TC"));
  });
  for (const QString& face : faces) {
    // Each candidate starts from the general font, so size and weight carry over and only the
    // family changes.
    QFont candidate = font;
    candidate.setFamily(face);
    if (QFontMetrics(candidate).inFontUcs4(kProbe)) return candidate;
  }
  // No installed face has the character: the general font is still returned, so callers get a
  // usable font.
  return font;
}

bool DialogTemplateCopy::LoadFromResource(UINT id) {
  const auto* make = ui::FindDialogTemplate(id);
  if (!make) return false;
  return Load((*make)());
}

bool DialogTemplateCopy::Load(const ui::DialogTemplate& t) {
  template_ = t;
  return true;
}

bool DialogTemplateCopy::GetFont(std::string* face, int* points) const {
  if (!template_ || !template_->hasFont) return false;
  if (face) *face = CutToCodePoints(template_->font.face, 32);
  if (points) *points = template_->font.points;
  return true;
}

bool DialogTemplateCopy::SetFont(const std::string& face, int points) {
  if (!template_) return false;
  if (!template_->hasFont) {
    // A template that had no font part gets a plain one around the new face and size.
    template_->font = ui::DialogFont{};
    template_->hasFont = true;
  }
  template_->font.face = CutToCodePoints(face, 31);
  template_->font.points = points;
  return true;
}

bool DialogTemplateCopy::SetDefaultFont(int points) {
  const QFont font = DefaultGuiFont();
  std::string face = font.family().toStdString();
  // A font without a family name falls back to "System", at 10 points unless the caller gave a
  // size.
  if (face.empty()) return SetFont("System", points > 0 ? points : 10);
  return SetFont(face, points > 0 ? points : PointsOf(font));
}

void SubstituteDialogFont(DialogTemplateCopy& copy) {
  std::string face;
  int points = 0;
  // GetFont also fails when nothing is loaded; SetDefaultFont then changes nothing, because
  // SetFont refuses an empty copy.
  if (!copy.GetFont(&face, &points)) {
    copy.SetDefaultFont(0);
    return;
  }
  // Passing 0 asks for the default font's own size, so a template at 8 points follows the desktop
  // while one at 9 stays at 9.
  if (IsDoubleByteEnabled() && face == ui::kShellDialogFace)
    copy.SetDefaultFont(points == 8 ? 0 : points);
}

std::optional<ui::DialogTemplate> LoadDialogTemplateWithFont(UINT id) {
  DialogTemplateCopy copy;
  if (!copy.LoadFromResource(id)) return std::nullopt;
  SubstituteDialogFont(copy);
  return copy.Template();
}

int DialogBoxWithFont(UINT id, QWidget* parent, const DialogFactory& factory) {
  auto t = LoadDialogTemplateWithFont(id);
  if (!t) return -1;
  std::unique_ptr<ui::Dialog> dialog = factory
                                           ? factory(std::move(*t), parent)
                                           : std::make_unique<ui::Dialog>(std::move(*t), parent);
  // A factory may decline by returning null, which gives the same -1 as an unknown template.
  if (!dialog) return -1;
  return dialog->DoModal();
}

}  // namespace foundation
