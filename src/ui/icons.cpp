/*
 * Finds icons by resource id in two ways. Themed icons go through LoadIcon, which prepares the
 * theme search once, draws tiles as a fallback and lets the desktop's theme take precedence. The
 * alpha icons bypass all that and are decoded straight from embedded PNG data. Both ways answer a
 * null object when there is nothing to load.
 */
#include "ui/icons.h"

#include <QPainter>
#include <QStringList>

#include "resources/bitmaps.h"
#include "resources/icons.h"
#include "ui/draw.h"

namespace ui {
namespace {

// Everything scales with `size`: at 16 pixels the glyph is 16 * 2 / 3 = 10 pixels high, at 48 it
// is 32. The floor of 6 keeps it from vanishing in tiny tiles.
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

// Desktops name their icon theme; without one (headless, bare window managers) the
// program's own theme is the fallback.
void EnsureThemeFallback() {
  // The static initialiser makes the set-up run once, on the first call.
  static const bool done = [] {
    // Headless platforms give no search paths: look where the XDG data folders say.
    QStringList paths = QIcon::themeSearchPaths();
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    const QStringList data =
        QString::fromLocal8Bit(dirs.isEmpty() ? QByteArray("/usr/local/share:/usr/share") : dirs)
            .split(':', Qt::SkipEmptyParts);
    // Appended after Qt's own paths, which therefore keep precedence; empty parts of the variable
    // are dropped, so "/a::/b" adds /a/icons and /b/icons.
    for (const QString& d : data)
      if (!paths.contains(d + "/icons")) paths << d + "/icons";
    QIcon::setThemeSearchPaths(paths);
    // hicolor is the bare base theme that others inherit from, so it is treated like no theme. Any
    // other name already set is kept.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
      QIcon::setThemeName(QStringLiteral("Adwaita"));
    if (QIcon::fallbackThemeName().isEmpty() ||
        QIcon::fallbackThemeName() == QLatin1String("hicolor"))
      QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    return true;
  }();
  (void)done;
}

QIcon LoadIcon(UINT id) {
  const resources::IconSource* s = resources::FindIcon(id);
  if (!s) return {};
  EnsureThemeFallback();
  QIcon fallback;
  // Several sizes, because QIcon scales its pixmaps down but not up: a tile asked for at 64 pixels
  // comes back at 48.
  for (int size : {16, 24, 32, 48}) fallback.addPixmap(Tile(*s, size));
  if (s->themeName.empty()) return fallback;
  return QIcon::fromTheme(QString::fromStdString(s->themeName), fallback);
}

QPixmap LoadIconPixmap(UINT id, int size) {
  return LoadIcon(id).pixmap(size, size);
}

// An image id of 0 stands for no image and gives a null icon.
QIcon ToolBarIcon(UINT bitmap, int index) {
  const UINT id = resources::ToolBarImage(bitmap, index);
  return id ? LoadIcon(id) : QIcon();
}

QPixmap LoadAlphaIconPixmap(UINT id) {
  const std::string png = resources::LoadIconPng(id);
  QPixmap picture;
  if (!png.empty())
    picture.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  return picture;
}

QImage LoadAlphaIconImage(UINT id, int width, int height) {
  const std::string png = resources::LoadIconPng(id);
  if (png.empty()) return {};
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()));
  // A picture of another size is refused, not scaled. The conversion after it gives callers one
  // pixel layout, with colours not premultiplied by alpha, whatever format the decoder chose.
  if (image.isNull() || image.width() != width || image.height() != height) return {};
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace ui
