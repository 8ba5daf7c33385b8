#include "ui/icons.h"

#include <QPainter>

#include "resources/icons.h"
#include "ui/draw.h"

namespace ui {
namespace {

QPixmap Tile(const resources::IconSource& s, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(ToQColor(s.colour));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(std::max(6, size * 2 / 3));
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromStdString(s.glyph));
  return pm;
}

}  // namespace

QIcon LoadIcon(UINT id) {
  const resources::IconSource* s = resources::FindIcon(id);
  if (!s) return {};
  QIcon fallback;
  for (int size : {16, 24, 32, 48}) fallback.addPixmap(Tile(*s, size));
  if (s->themeName.empty()) return fallback;
  return QIcon::fromTheme(QString::fromStdString(s->themeName), fallback);
}

QPixmap LoadIconPixmap(UINT id, int size) { return LoadIcon(id).pixmap(size, size); }

QIcon ToolBarIcon(UINT bitmap, int index) {
  const UINT id = resources::ToolBarImage(bitmap, index);
  return id ? LoadIcon(id) : QIcon();
}

}  // namespace ui
